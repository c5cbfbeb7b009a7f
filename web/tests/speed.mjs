// Speed of the web page's batch scorer in headless chromium against the native command, for
// bench/web_speed.sh. Prints one line per setting: the best and the median wall time of RUNS
// runs; the ratios of the best times, and of the medians. NO_MRS=1: without the MRS runs.
//   node speed.mjs SITE_DIR DRAVETH INPUT RUNS
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serveSite } from '../serve.mjs';
import { launchChromium } from './browser.mjs';

const [siteDir, draveth, input] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const runs = Number(process.argv[5] || 3);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'draveth-web-speed-'));

// One run of the native command (a whole process), in seconds.
function native(args) {
  const start = process.hrtime.bigint();
  const run = spawnSync(draveth, ['batch', '-q', '-o', path.join(work, 'out.csv'), ...args, input]);
  if (run.status !== 0) throw new Error(run.stderr.toString());
  return Number(process.hrtime.bigint() - start) / 1e9;
}

const best = (times) => Math.min(...times);
const median = (times) => {
  const sorted = [...times].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const { server, port } = await serveSite(siteDir);
const browser = await launchChromium(work);
// The page's times for each number of workers (from Score File to the last row, as the page
// measures it), and the native command's with `nativeArgs`; they take turns, so that a change
// in the machine's load meets them alike.
async function page(settings, workerCounts, nativeArgs) {
  const tab = await browser.newPage();
  await tab.goto(`http://127.0.0.1:${port}/`);
  await tab.waitForSelector('body[data-ready="true"]');
  await tab.click('#tabBatch');
  await (await tab.$('#batchFile')).uploadFile(input);
  if (settings.mrs) {
    await tab.click('#batchMrs');
    await tab.$eval('#batchSeed', (el) => { el.value = '1'; });
  }
  const times = workerCounts.map(() => []);
  const nativeTimes = [];
  for (let i = 0; i < runs; ++i) {
    for (const [k, workers] of workerCounts.entries()) {
      await tab.$eval('#batchWorkers', (el, v) => { el.value = v; }, String(workers));
      await tab.click('#btnScore');
      await tab.waitForFunction(() => document.body.dataset.batchDone !== undefined ||
                                      document.getElementById('batchError').textContent !== '',
                                { timeout: 600000, polling: 50 });
      const seconds = Number(await tab.$eval('body', (el) => el.dataset.batchSeconds));
      if (!(seconds > 0)) throw new Error(await tab.$eval('#batchStatus', (el) => el.textContent));
      times[k].push(seconds);
    }
    nativeTimes.push(native(nativeArgs));
  }
  await tab.close();
  return [nativeTimes, ...times];
}

try {
  console.log(`load average before: ${os.loadavg().map((l) => l.toFixed(2)).join(' ')} ` +
              `(${os.cpus().length} cores)`);
  const plain = await page({}, [1, 2], ['--threads', '1']);
  const withMrs = !process.env.NO_MRS;
  const mrs = withMrs ? await page({ mrs: true }, [1, 2], ['--mrs', '--seed', '1', '--threads', '1'])
    : null;
  const rows = [
    ['native --threads 1', plain[0]],
    ['page, 1 worker', plain[1]],
    ['page, 2 workers', plain[2]],
    ...(withMrs ? [
      ['native --mrs --seed 1 --threads 1', mrs[0]],
      ['page --mrs --seed 1, 1 worker', mrs[1]],
      ['page --mrs --seed 1, 2 workers', mrs[2]],
    ] : []),
  ];
  for (const [name, times] of rows) {
    console.log(`${name.padEnd(36)} best ${best(times).toFixed(3)} s, median ${median(times).toFixed(3)} s`);
  }
  const t = Object.fromEntries(rows);
  const ratio = (label, a, b) => console.log(`${label.padEnd(33)} ${(best(t[a]) / best(t[b])).toFixed(2)}x ` +
                                              `(medians: ${(median(t[a]) / median(t[b])).toFixed(2)}x)`);
  ratio('page/native, no MRS, one thread:', 'page, 1 worker', 'native --threads 1');
  if (withMrs) ratio('page/native, MRS, one thread:', 'page --mrs --seed 1, 1 worker', 'native --mrs --seed 1 --threads 1');
  ratio('1 worker / 2 workers, no MRS:', 'page, 1 worker', 'page, 2 workers');
  if (withMrs) ratio('1 worker / 2 workers, MRS:', 'page --mrs --seed 1, 1 worker', 'page --mrs --seed 1, 2 workers');
  console.log(`load average after: ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
