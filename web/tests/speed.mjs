// Speed of the web page's batch scorer in headless chromium against the native command, for
// bench/web_speed.sh. Prints one line per run: the best wall time of RUNS runs.
//   node speed.mjs SITE_DIR DRAVETH INPUT RUNS
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serveSite } from '../serve.mjs';

const [siteDir, draveth, input] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const runs = Number(process.argv[5] || 3);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'draveth-web-speed-'));

function native(args) {
  let best = Infinity;
  for (let i = 0; i < runs; ++i) {
    const start = process.hrtime.bigint();
    const run = spawnSync(draveth, ['batch', '-q', '-o', path.join(work, 'out.csv'), ...args, input]);
    if (run.status !== 0) throw new Error(run.stderr.toString());
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
  }
  return best;
}

const { server, port } = await serveSite(siteDir);
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true, userDataDir: path.join(work, 'profile'),
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
async function page(settings) {
  const tab = await browser.newPage();
  await tab.goto(`http://127.0.0.1:${port}/`);
  await tab.waitForSelector('body[data-ready="true"]');
  await tab.click('#tabBatch');
  await (await tab.$('#batchFile')).uploadFile(input);
  await tab.$eval('#batchWorkers', (el, v) => { el.value = v; }, String(settings.workers));
  if (settings.mrs) {
    await tab.click('#batchMrs');
    await tab.$eval('#batchSeed', (el) => { el.value = '1'; });
  }
  let best = Infinity;
  for (let i = 0; i < runs; ++i) {
    await tab.click('#btnScore');
    await tab.waitForFunction(() => document.body.dataset.batchDone !== undefined ||
                                    document.getElementById('batchError').textContent !== '',
                              { timeout: 600000, polling: 50 });
    const status = await tab.$eval('#batchStatus', (el) => el.textContent);
    const seconds = Number(/in ([\d.]+) s/.exec(status)?.[1]);
    if (!(seconds > 0)) throw new Error(status);
    best = Math.min(best, seconds);
  }
  await tab.close();
  return best;
}

try {
  const rows = [
    ['native --threads 1', native(['--threads', '1'])],
    ['page, 1 worker', await page({ workers: 1 })],
    ['page, 2 workers', await page({ workers: 2 })],
    ['native --mrs --seed 1 --threads 1', native(['--mrs', '--seed', '1', '--threads', '1'])],
    ['page --mrs --seed 1, 1 worker', await page({ workers: 1, mrs: true })],
    ['page --mrs --seed 1, 2 workers', await page({ workers: 2, mrs: true })],
  ];
  for (const [name, seconds] of rows) console.log(`${name.padEnd(36)} ${seconds.toFixed(3)} s`);
  const t = Object.fromEntries(rows);
  console.log(`page/native, no MRS, one thread: ${(t['page, 1 worker'] / t['native --threads 1']).toFixed(2)}x`);
  console.log(`page/native, MRS, one thread:    ${(t['page --mrs --seed 1, 1 worker'] / t['native --mrs --seed 1 --threads 1']).toFixed(2)}x`);
  console.log(`1 worker / 2 workers, no MRS:    ${(t['page, 1 worker'] / t['page, 2 workers']).toFixed(2)}x`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
