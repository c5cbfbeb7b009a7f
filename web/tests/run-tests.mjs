// Browser tests of the web page: headless Debian chromium driven by puppeteer-core. The page's
// report lines, score lists and results files are compared with the `draveth` command's
// output for the same inputs and settings. Every file the tests make lives in a temporary
// folder. Usage:
//   node run-tests.mjs SITE_DIR DRAVETH DATA_DIR [--screenshots DIR]
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serveSite } from '../serve.mjs';
import { launchChromium } from './browser.mjs';

const [siteDir, draveth, dataDir] = process.argv.slice(2, 5).map((p) => p && path.resolve(p));
const rest = process.argv.slice(5);
const shotsAt = rest.indexOf('--screenshots');
const screenshotDir = shotsAt >= 0 ? path.resolve(rest[shotsAt + 1]) : null;
// --only TEXT: only the suites whose names contain TEXT (while working on one of them).
const onlyAt = rest.indexOf('--only');
const only = onlyAt >= 0 ? rest[onlyAt + 1] : '';
if (!siteDir || !draveth || !dataDir) {
  console.error('usage: node run-tests.mjs SITE_DIR DRAVETH DATA_DIR [--screenshots DIR] ' +
                '[--only TEXT]');
  process.exit(2);
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'draveth-web-tests-'));
const downloads = path.join(work, 'downloads');
fs.mkdirSync(downloads);
let failures = 0;
let current = '';

function check(condition, what) {
  if (!condition) {
    failures += 1;
    console.error(`FAIL [${current}] ${what}`);
  }
}

function checkEqual(actual, expected, what) {
  if (actual === expected) return;
  const a = String(actual).split('\n');
  const e = String(expected).split('\n');
  let line = 0;
  while (line < a.length && a[line] === e[line]) line += 1;
  check(false, `${what}: differs at line ${line + 1}: got ${JSON.stringify(a[line])}, ` +
               `expected ${JSON.stringify(e[line])}`);
}

// A file in the temporary folder.
function fixture(name, content) {
  const file = path.join(work, name);
  fs.writeFileSync(file, content);
  return file;
}

// The command's output, run in the temporary folder so that messages name files alike.
function cli(args) {
  const run = spawnSync(draveth, args, { cwd: work, maxBuffer: 1 << 28 });
  return { code: run.status, out: run.stdout.toString('utf8'), err: run.stderr.toString('utf8') };
}

function records(file) {
  const text = fs.readFileSync(file, 'latin1');
  const out = [];
  for (const block of text.split('>').slice(1)) {
    const lines = block.split('\n');
    out.push({ header: lines[0], sequence: lines.slice(1).join('') });
  }
  return out;
}

async function waitForDownload(name, timeout = 60000) {
  const file = path.join(downloads, name);
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (fs.existsSync(file)) {
      const size = fs.statSync(file).size;
      await new Promise((r) => setTimeout(r, 100));
      if (fs.statSync(file).size === size) return file;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`no download ${name}`);
}

function takeDownload(name) {
  return fs.readFileSync(path.join(downloads, name));
}

const { server, port, log } = await serveSite(siteDir);
const origin = `http://127.0.0.1:${port}`;
const browser = await launchChromium(work);

const requests = [];
try {
  const page = await browser.newPage();
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => check(false, `page error: ${error.message}`));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  // Requests of workers too: every target the page starts reports its own.
  browser.on('targetcreated', async (target) => {
    const session = await target.createCDPSession().catch(() => null);
    if (!session) return;
    session.on('Network.requestWillBeSent', (e) => requests.push(e.request.url));
    await session.send('Network.enable').catch(() => {});
  });
  await page.setViewport({ width: 1200, height: 1000 });
  await page.goto(`${origin}/`);
  await page.waitForSelector('body[data-ready="true"]');

  const suites = (await import('./web-cases.mjs')).default;
  for (const [name, run] of suites) {
    if (!name.includes(only)) continue;
    current = name;
    const before = failures;
    try {
      await run({ page, cli, fixture, records, check, checkEqual, waitForDownload, takeDownload,
                  dataDir, work, downloads, screenshotDir });
    } catch (error) {
      check(false, error.stack || String(error));
    }
    if (failures === before) console.log(`ok   ${name}`);
  }

  current = 'requests stay on the page origin';
  const foreign = requests.filter((u) => !u.startsWith(`${origin}/`) && !u.startsWith('blob:') &&
                                         !u.startsWith('data:'));
  checkEqual(foreign.join('\n'), '', 'requests that left the origin');
  check(requests.some((u) => u.endsWith('/engine/draveth_engine.wasm')),
        'the engine was fetched from the origin');
  check(log.length > 0 && log.every((u) => u.startsWith('/')), 'the server saw only its paths');
  console.log(`${foreign.length === 0 ? 'ok  ' : 'FAIL'} ${current} (${requests.length} requests)`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
if (failures) {
  console.error(`${failures} failure(s)`);
  process.exit(1);
}
console.log('all web tests passed');
