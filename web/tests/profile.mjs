// Where a batch run's time goes in headless chromium: the CPU profile of the workers and of
// the page's main thread over RUNS runs of the batch scorer (after two runs to warm up), as
// self time per function, most first. Build the engine with --profiling-funcs for its
// functions' names.
//   node profile.mjs SITE_DIR INPUT WORKERS RUNS [--mrs] [OUT.cpuprofile]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serveSite } from '../serve.mjs';
import { launchChromium } from './browser.mjs';

const [siteDir, input] = process.argv.slice(2, 4).map((p) => path.resolve(p));
const workers = Number(process.argv[4] || 1);
const runs = Number(process.argv[5] || 3);
const mrs = process.argv.includes('--mrs');
const out = process.argv.slice(6).find((a) => a.endsWith('.cpuprofile'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'draveth-web-profile-'));

const { server, port } = await serveSite(siteDir);
const browser = await launchChromium(work,
  // JS_FLAGS: V8's flags for the run (e.g. --no-liftoff, to see the optimised tier alone).
  process.env.JS_FLAGS ? [`--js-flags=${process.env.JS_FLAGS}`] : []);

function selfTimes(profile) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const dt = profile.timeDeltas;
  for (let i = 0; i < profile.samples.length; ++i) {
    const node = byId.get(profile.samples[i]);
    const f = node.callFrame;
    const name = `${f.functionName || '(anonymous)'} ${f.url ? path.basename(f.url) : ''}`;
    self.set(name, (self.get(name) || 0) + (dt[i + 1] ?? 0) / 1000);
  }
  return [...self].sort((a, b) => b[1] - a[1]);
}

try {
  const tab = await browser.newPage();
  await tab.goto(`http://127.0.0.1:${port}/`);
  await tab.waitForSelector('body[data-ready="true"]');
  await tab.click('#tabBatch');
  await (await tab.$('#batchFile')).uploadFile(input);
  if (mrs) {
    await tab.click('#batchMrs');
    await tab.$eval('#batchSeed', (el) => { el.value = '1'; });
  }
  await tab.$eval('#batchWorkers', (el, v) => { el.value = v; }, String(workers));
  const once = async () => {
    await tab.click('#btnScore');
    await tab.waitForFunction(() => document.body.dataset.batchDone !== undefined ||
                                    document.getElementById('batchError').textContent !== '',
                              { timeout: 600000, polling: 50 });
    return Number(await tab.$eval('body', (el) => el.dataset.batchSeconds));
  };
  for (let i = 0; i < 2; ++i) console.log(`warm-up run: ${(await once()).toFixed(3)} s`);
  const sessions = [await tab.createCDPSession(), ...tab.workers().map((w) => w.client)];
  for (const s of sessions) {
    await s.send('Profiler.enable');
    await s.send('Profiler.setSamplingInterval', { interval: 100 });
    await s.send('Profiler.start');
  }
  const times = [];
  for (let i = 0; i < runs; ++i) times.push(await once());
  console.log(`profiled runs: ${times.map((t) => t.toFixed(3)).join(' ')} s`);
  for (const [k, s] of sessions.entries()) {
    const { profile } = await s.send('Profiler.stop');
    if (out && k === 1) fs.writeFileSync(out, JSON.stringify(profile));
    const rows = selfTimes(profile);
    // The batch view keeps idle workers started ahead: only those that ran are shown.
    if (k > 0 && rows.every(([name]) => name.startsWith('(idle)'))) continue;
    console.log(k === 0 ? '--- page main thread' : `--- worker ${k}`);
    const total = rows.reduce((a, r) => a + r[1], 0);
    for (const [name, ms] of rows.slice(0, 25)) {
      console.log(`${(ms / runs).toFixed(2).padStart(9)} ms/run ${(100 * ms / total).toFixed(1).padStart(5)}%  ${name}`);
    }
  }
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
