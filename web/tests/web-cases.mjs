// The cases of the browser tests, in tables: each compares the page with `draveth`.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';

async function setValue(page, selector, value) {
  await page.$eval(selector, (el, v) => { el.value = v; el.dispatchEvent(new Event('input')); }, value);
}

async function selectView(page, tab) {
  await page.click(tab);
}

// Analyses `input` ({ text } pasted, or { file } chosen) on the page.
async function analyzeOnPage(page, input, settings) {
  await selectView(page, '#tabAnalyze');
  if (input.file) {
    const chooser = await page.$('#seqFile');
    await chooser.uploadFile(input.file);
    await page.waitForFunction(() => document.getElementById('seqInput').placeholder !== '');
  } else {
    await setValue(page, '#seqInput', input.text);
  }
  await setValue(page, '#edtBSWindow', String(settings.w ?? 10));
  await setValue(page, '#edtHPWindow', String(settings.h ?? 5));
  await page.click(`input[name="abundances"][value="${settings.abundances ?? 'CISA'}"]`);
  await setValue(page, '#analyzeSeed', settings.seed === undefined ? '' : String(settings.seed));
  await page.click('#btnAnalyze');
  await page.waitForFunction(() => !document.getElementById('btnAnalyze').disabled &&
                                   document.getElementById('analyzeError').textContent !== 'Analysing\u2026',
                             { timeout: 120000 });
  return page.evaluate(() => ({
    error: document.getElementById('analyzeError').textContent,
    report: document.getElementById('report').textContent,
    strandList: document.getElementById('memBSScore').value,
    hairpinList: document.getElementById('memHPScore').value,
    length: document.getElementById('seqLength').textContent,
    descriptor: document.getElementById('descriptor').textContent,
  }));
}

function cliArgs(settings) {
  const args = ['--strand-window', String(settings.w ?? 10), '--hairpin-window',
                String(settings.h ?? 5), '--abundances', settings.abundances ?? 'CISA'];
  if (settings.seed !== undefined) args.push('--seed', String(settings.seed));
  return args;
}

async function scoreOnPage(t, file, settings) {
  const { page } = t;
  await selectView(page, '#tabBatch');
  const chooser = await page.$('#batchFile');
  await chooser.uploadFile(file);
  await setValue(page, '#batchStrand', String(settings.w ?? 10));
  await setValue(page, '#batchHairpin', String(settings.h ?? 5));
  await page.click(`input[name="batchAbundances"][value="${settings.abundances ?? 'CISA'}"]`);
  await page.select('#batchSource', settings.source ?? 'genbank');
  await setValue(page, '#batchMaxLength', String(settings.maxLength ?? 4000));
  const mrs = await page.$eval('#batchMrs', (el) => el.checked);
  if (mrs !== Boolean(settings.mrs)) await page.click('#batchMrs');
  await setValue(page, '#batchSeed', settings.seed === undefined ? '' : String(settings.seed));
  await setValue(page, '#batchWorkers', String(settings.workers ?? 2));
  await page.click('#btnScore');
  await page.waitForFunction(() => document.body.dataset.batchDone !== undefined ||
                                   document.getElementById('batchError').textContent !== '',
                             { timeout: 300000, polling: 100 });
  const error = await page.$eval('#batchError', (el) => el.textContent);
  if (error) return { error };
  const name = `${path.basename(file).replace(/\.(gz|bgz)$/i, '').replace(/\.[^.]*$/, '')}_results.csv`;
  fs.rmSync(path.join(t.downloads, name), { force: true });
  await page.click('#btnSaveCsv');
  return { csv: fs.readFileSync(await t.waitForDownload(name)) };
}

function batchArgs(settings) {
  const args = ['--strand-window', String(settings.w ?? 10), '--hairpin-window',
                String(settings.h ?? 5), '--abundances', settings.abundances ?? 'CISA',
                '--source', settings.source ?? 'genbank', '--max-length',
                String(settings.maxLength ?? 4000), '-q'];
  if (settings.mrs) args.push('--mrs');
  if (settings.seed !== undefined) args.push('--seed', String(settings.seed));
  return args;
}

const NUL_FILE = 'MKV\nAAAA\0BBBB\n';

export default [
  ['analyze: report lines and lists equal draveth analyze', async (t) => {
    const beta = t.records(path.join(t.dataDir, 'tmb_beta.fasta'));
    const proteins = t.records(path.join(t.dataDir, 'proteins_6517.fasta'));
    const longest = proteins.filter((r) => r.sequence.length <= 5000)
      .reduce((a, b) => (b.sequence.length > a.sequence.length ? b : a));
    const sixty = 'MKKLLPTAAAGLLLLAAQPAMAAETTVKLYGQVRAGYEYNTNDSDAGKKSLDYGVLGLKY';
    const cases = [
      { name: 'barrel, defaults', text: `>${beta[0].header}\n${beta[0].sequence}\n`, s: { seed: 1 } },
      { name: 'barrel, W 9, ABLA', text: `>${beta[3].header}\n${beta[3].sequence}\n`,
        s: { w: 9, h: 5, abundances: 'ABLA', seed: 7 } },
      { name: 'W 19, H -19', text: beta[5].sequence, s: { w: 19, h: -19, seed: 3 } },
      { name: 'longest sequence up to 5000', text: `>${longest.header}\n${longest.sequence}\n`,
        s: { w: 12, h: 2, seed: 11 } },
      { name: '60 residues, no hairpin values (L = 3W + H)', text: sixty, s: { w: 19, h: 3, seed: 5 } },
      { name: '60 residues, defaults', text: sixty.toLowerCase(), s: { seed: 2 } },
    ];
    for (const c of cases) {
      const input = t.fixture('analyze_input.fasta', c.text);
      const strand = path.join(t.work, 'strand.txt');
      const hairpin = path.join(t.work, 'hairpin.txt');
      const expected = t.cli(['analyze', ...cliArgs(c.s), '--strand-list', strand,
                              '--hairpin-list', hairpin, input]);
      t.check(expected.code === 0, `${c.name}: draveth analyze ran (${expected.err})`);
      const got = await analyzeOnPage(t.page, { text: c.text }, c.s);
      t.checkEqual(got.error, '', `${c.name}: no error`);
      t.checkEqual(got.report + '\n', expected.out, `${c.name}: report`);
      const lines = (file) => fs.readFileSync(file, 'utf8').replace(/\r\n$/, '').split('\r\n').join('\n');
      t.checkEqual(got.strandList, lines(strand), `${c.name}: strand list`);
      t.checkEqual(got.hairpinList, fs.statSync(hairpin).size ? lines(hairpin) : '', `${c.name}: hairpin list`);
    }
  }],

  ['analyze: refusals use the command line texts', async (t) => {
    const seq = 'ACDEFGHIKLMNPQRSTVWY'.repeat(4);
    const cases = [
      { name: 'strand window 5', text: seq, s: { w: 5 }, cliError: true },
      { name: 'hairpin window below -W', text: seq, s: { h: -11 }, cliError: true },
      { name: 'hairpin window too large', text: seq, s: { h: 60 }, cliError: true },
      { name: 'too short', text: seq.slice(0, 59), s: {} },
      { name: 'digits', text: `${seq}12`, s: {} },
    ];
    for (const c of cases) {
      const input = t.fixture('refused.txt', c.text);
      const expected = t.cli(['analyze', ...cliArgs(c.s), input]);
      t.check(expected.code !== 0, `${c.name}: the command refuses it`);
      const got = await analyzeOnPage(t.page, { text: c.text }, c.s);
      const message = expected.err.trim().split('\n').pop()
        .replace(/^draveth analyze: /, '').replace(/^'[^']*': /, '');
      t.checkEqual(got.error, message, `${c.name}: message`);
      t.checkEqual(got.report, '', `${c.name}: no report`);
    }
  }],

  ['analyze: a binary file is refused', async (t) => {
    const file = t.fixture('binary.fasta', NUL_FILE);
    const expected = t.cli(['analyze', 'binary.fasta']);
    const got = await analyzeOnPage(t.page, { file }, {});
    t.checkEqual(got.error, expected.err.trim().replace(/^draveth analyze: /, ''), 'message');
    t.checkEqual(got.report, '', 'no report');
  }],

  ['analyze: cursor readout and plot downloads', async (t) => {
    const beta = t.records(path.join(t.dataDir, 'tmb_beta.fasta'));
    await analyzeOnPage(t.page, { text: `>${beta[0].header}\n${beta[0].sequence}\n` }, { seed: 1 });
    const box = await t.page.$eval('#strandPane', (el) => {
      const r = el.getBoundingClientRect();
      return { x: r.left, y: r.top };
    });
    await t.page.mouse.move(box.x + 0.5, box.y + 50);
    const first = await t.page.$eval('#edtCursorPos', (el) => el.value);
    const window = await t.page.$eval('#edtSeqWindow', (el) => el.value);
    t.checkEqual(first, '0', 'residue at x 0');
    t.checkEqual(window, beta[0].sequence.slice(0, 10), 'first W letters at x 0');
    await t.page.mouse.move(box.x + 300.5, box.y + 50);
    // x 300 over a span of 550 residues: r = 302.75..., residue 303, window from 302 - 5.
    t.checkEqual(await t.page.$eval('#edtCursorPos', (el) => el.value), '303', 'residue at x 300');
    t.checkEqual(await t.page.$eval('#edtSeqWindow', (el) => el.value),
                 beta[0].sequence.slice(296, 306), 'window at x 300');
    for (const [button, name, magic] of [['#savePng', 'plots.png', '\x89PNG'],
                                         ['#saveSvg', 'plots.svg', '<svg']]) {
      fs.rmSync(path.join(t.downloads, name), { force: true });
      await t.page.click(button);
      const bytes = fs.readFileSync(await t.waitForDownload(name));
      t.check(bytes.toString('latin1').startsWith(magic), `${name} starts with ${magic}`);
    }
    const png = fs.readFileSync(path.join(t.downloads, 'plots.png'));
    t.checkEqual(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, '560x350', 'PNG size');
    if (t.screenshotDir) {
      await t.page.screenshot({ path: path.join(t.screenshotDir, 'web_analyze.png'), fullPage: true });
    }
  }],

  ['batch: CSV equals draveth batch', async (t) => {
    const proteins = path.join(t.dataDir, 'proteins_6517.fasta');
    const beta = path.join(t.dataDir, 'tmb_beta.fasta');
    const alpha = path.join(t.dataDir, 'tm_alpha.fasta');
    const gzip = path.join(t.work, 'tmb_beta.fasta.gz');
    fs.writeFileSync(gzip, execFileSync('gzip', ['-c', '-9', beta]));
    const bgzf = path.join(t.work, 'tm_alpha.fasta.bgz');
    fs.writeFileSync(bgzf, execFileSync('bgzip', ['-c', alpha]));
    const cases = [
      { name: 'shared data, 2 workers', file: proteins, s: { workers: 2 } },
      { name: 'shared data, ABLA W 12 H -4, PDB, 3 workers', file: proteins,
        s: { w: 12, h: -4, abundances: 'ABLA', source: 'pdb', maxLength: 0, workers: 3 } },
      { name: 'gzip', file: gzip, s: { workers: 2 } },
      { name: 'BGZF (several gzip members)', file: bgzf, s: { source: 'uniprot' } },
      { name: 'seeded MRS, 3 workers', file: alpha, s: { mrs: true, seed: 1, workers: 3 } },
      { name: 'seeded MRS, 1 worker, W 7 H 4', file: beta,
        s: { mrs: true, seed: 2026, w: 7, h: 4, workers: 1 } },
      { name: 'UTF-16 text', file: t.fixture('utf16.fasta', Buffer.concat([
        Buffer.from([0xFF, 0xFE]), Buffer.from(`>a|1|b [c]\r\n${'ACDEFGHIKLMNPQRSTVWY'.repeat(4)}\r\n`, 'utf16le')])),
        s: { workers: 4 } },
      { name: 'headers only, many workers for a small file', file: t.fixture('small.fasta',
        Array.from({ length: 300 }, (_, i) => `>x|${i}|n [o]\n${'MKV'.repeat(30 + (i % 7))}\n`).join('')),
        s: { workers: 8 } },
      { name: 'no header line', file: t.fixture('bare.txt', 'acdefghiklmnpqrstvwy\n'.repeat(5)),
        s: { workers: 8 } },
      // Large enough to be cut into parts: the cut falls inside the first record's lines.
      { name: 'cut inside a record, 2 workers', file: t.fixture('long_first.fasta',
        `>p|1|long [o]\n${'MKVLAGWYTR\n'.repeat(1300)}` +
        Array.from({ length: 5 }, (_, i) => `>q|${i}|n [o]\n${'ACDEFGHIKL'.repeat(9)}\n`).join('')),
        s: { workers: 2, maxLength: 0 } },
      // The page cuts the text into pieces at record starts as it reads it: a start line
      // whose ">" comes only in the next slice read (the piece is fed that line again). Its
      // early Windows-1252 byte makes the whole line Windows-1252, header included.
      { name: 'record start line begun a slice earlier, 2 workers', file: t.fixture('late_mark.fasta',
        Buffer.concat([
          Buffer.from(`>p|1|first [o]\n${`${'MKVLAGWYTR'.repeat(7)}\n`.repeat(2800)}`),
          Buffer.from(`${'A'.repeat(1000)}\xE9${'A'.repeat(100000)}`, 'latin1'),
          Buffer.from(` late>q|2|x \u00E9t\u00E9 [o]\n${Array.from({ length: 900 },
            (_, i) => `>r|${i}|n [o]\n${'ACDEFGHIKL'.repeat(10)}\n`).join('')}`)])),
        s: { workers: 2, maxLength: 0 } },
      // Many small pieces with CR and with CR LF line ends (a piece ends at a line start).
      { name: 'CR line ends, many pieces', file: t.fixture('cr.fasta',
        Array.from({ length: 400 }, (_, i) => `>c|${i}|n [o]\r${'MKVLAGWYTR'.repeat(3 + (i % 9))}\r`).join('')),
        s: { workers: 7 } },
      { name: 'CR LF line ends, many pieces, seeded MRS', file: t.fixture('crlf.fasta',
        Array.from({ length: 300 }, (_, i) => `>d|${i}|n [o]\r\n${'MKVLAGWYTR'.repeat(6 + (i % 5))}\r\n`).join('')),
        s: { workers: 5, mrs: true, seed: 11 } },
      // A record of 9 MB among short ones: scored as it streams without a limit, counted over
      // the default one (neither held whole in the worker's memory).
      ...['no limit', 'the default limit'].map((limit) => ({
        name: `a record of 9 MB, ${limit}, 2 workers`, file: t.fixture('huge_record.fasta',
          `>s|1|short [o]\n${'MKVLAGWYTR'.repeat(20)}\n>h|2|huge [o]\n` +
          `${t.records(path.join(t.dataDir, 'tmb_beta.fasta'))[0].sequence.repeat(30000)
            .slice(0, 9000000).replace(/.{60}/g, '$&\n')}\n>s|3|after [o]\n${'ACDEFGHIKL'.repeat(30)}\n`),
        s: limit === 'no limit' ? { workers: 2, maxLength: 0 } : { workers: 2 } })),
      // Text before the first header line through several pieces: the pieces after it learn
      // that no header line came before them (their first one is record 1's, not a start).
      ...[{}, { mrs: true, seed: 3 }].map((extra) => ({
        name: `lead-in through several pieces, 3 workers${extra.mrs ? ', seeded MRS' : ''}`,
        file: t.fixture('lead_in.fasta', 'LEADINTEXT\n'.repeat(2000) + Array.from({ length: 200 },
          (_, i) => `>l|${i}|n [o]\n${'MKVLAGWYTR'.repeat(7 + (i % 4))}\n`).join('')),
        s: { workers: 3, maxLength: 0, ...extra } })),
      // One header line: the whole file (text before the header included) is one record,
      // also when two parts are made of it.
      { name: 'one record, 2 workers', file: t.fixture('one_record.fasta',
        `lead-in text\r\n>p|1|only [o]\r\n${'MKVLAGWYTR\r\n'.repeat(1300)}`),
        s: { workers: 2, maxLength: 0 } },
    ];
    for (const c of cases) {
      const expected = t.cli(['batch', ...batchArgs(c.s), c.file]);
      t.check(expected.code === 0, `${c.name}: draveth batch ran (${expected.err})`);
      const got = await scoreOnPage(t, c.file, c.s);
      t.checkEqual(got.error ?? '', '', `${c.name}: no error`);
      if (got.csv) {
        t.check(got.csv.equals(Buffer.from(expected.out, 'utf8')), `${c.name}: CSV bytes`);
        if (!got.csv.equals(Buffer.from(expected.out, 'utf8'))) {
          t.checkEqual(got.csv.toString('utf8'), expected.out, `${c.name}: CSV text`);
        }
      }
      if (t.screenshotDir && c === cases[0]) {
        await t.page.screenshot({ path: path.join(t.screenshotDir, 'web_batch.png'), fullPage: true });
      }
    }
  }],

  ['seeded goldens of the repository, byte for byte', async (t) => {
    const data = path.join(path.dirname(new URL(import.meta.url).pathname), '..', '..', 'tests', 'data');
    const batches = [
      { golden: 'batch_tmb_mixed_mrs_seed7.csv', s: { mrs: true, seed: 7, workers: 1 } },
      { golden: 'batch_tmb_mixed_mrs_seed2026_abla_w12_h-4.csv',
        s: { mrs: true, seed: 2026, abundances: 'ABLA', w: 12, h: -4, workers: 1 } },
      { golden: 'batch_headers.csv', input: 'batch_headers.fasta', s: { workers: 1 } },
      { golden: 'batch_headers_uniprot.csv', input: 'batch_headers_uniprot.fasta',
        s: { source: 'uniprot', workers: 1 } },
    ];
    for (const c of batches) {
      const got = await scoreOnPage(t, path.join(data, c.input ?? 'batch_tmb_mixed.fasta'), c.s);
      t.checkEqual(got.error ?? '', '', `${c.golden}: no error`);
      if (got.csv) {
        t.checkEqual(got.csv.toString('utf8'), fs.readFileSync(path.join(data, c.golden), 'utf8'),
                     c.golden);
      }
    }
    const report = await analyzeOnPage(t.page, { file: path.join(data, 'single_p0a927.fasta') },
                                       { seed: 9 });
    t.checkEqual(report.report + '\n',
                 fs.readFileSync(path.join(data, 'single_p0a927_seed9_report.txt'), 'utf8'),
                 'single_p0a927_seed9_report.txt');
  }],

  ['batch: refused input and settings', async (t) => {
    const beta = path.join(t.dataDir, 'tmb_beta.fasta');
    const cases = [
      { name: 'NUL byte', file: t.fixture('binary.fasta', `>a\n${'MKV'.repeat(3000)}\n${NUL_FILE}`), s: {} },
      // Two NUL bytes in different pieces: the first one is named, as by the command.
      { name: 'NUL bytes in two pieces', file: t.fixture('binary2.fasta',
        `${Array.from({ length: 200 }, (_, i) => `>a|${i}|n [o]\n${'MKV'.repeat(40)}\n`).join('')}x\0y\n` +
        `${Array.from({ length: 200 }, (_, i) => `>b|${i}|n [o]\n${'MKV'.repeat(40)}\n`).join('')}\0\n`), s: {} },
      { name: 'xz data', file: t.fixture('packed.xz', '\xFD7zXZ\0\0rest'), s: {} },
      { name: 'corrupt gzip', file: t.fixture('broken.gz', Buffer.concat([
        execFileSync('gzip', ['-c', beta]).subarray(0, 2000)])), s: {} },
      { name: 'BGZF without its end-of-file marker', file: t.fixture('cut.fasta.bgz',
        execFileSync('bgzip', ['-c', beta]).subarray(0, -28)), s: {} },
      { name: 'strand window', file: beta, s: { w: 21 } },
      { name: 'hairpin window', file: beta, s: { h: 8 } },
      { name: 'length limit', file: beta, s: { maxLength: 'abc' } },
    ];
    for (const c of cases) {
      const expected = t.cli(['batch', ...batchArgs(c.s), path.relative(t.work, c.file)]);
      t.check(expected.code !== 0, `${c.name}: the command refuses it`);
      const got = await scoreOnPage(t, c.file, { ...c.s, workers: 4 });
      t.checkEqual(got.error ?? '', expected.err.trim().split('\n').pop().replace(/^draveth batch: /, ''),
                   `${c.name}: message`);
    }
  }],

  // The browser refuses to read a chosen file that has changed since: the run fails, naming
  // it, and offers nothing to download.
  ['batch: a file changed after it was chosen', async (t) => {
    const file = t.fixture('changed.fasta', Array.from({ length: 400 },
      (_, i) => `>c|${i}|n [o]\n${'MKVLAGWYTR'.repeat(8)}\n`).join(''));
    const page = t.page;
    await selectView(page, '#tabBatch');
    await (await page.$('#batchFile')).uploadFile(file);
    fs.appendFileSync(file, '>late|1|n [o]\nMKV\n');
    for (const [box, value] of [['#batchStrand', '10'], ['#batchHairpin', '5'],
                                ['#batchMaxLength', '4000'], ['#batchWorkers', '2']]) {
      await setValue(page, box, value);
    }
    if (await page.$eval('#batchMrs', (el) => el.checked)) await page.click('#batchMrs');
    await page.click('#btnScore');
    await page.waitForFunction(() => document.body.dataset.batchDone !== undefined ||
                                     document.getElementById('batchError').textContent !== '',
                               { timeout: 60000, polling: 100 });
    const state = await page.evaluate(() => ({
      error: document.getElementById('batchError').textContent,
      save: document.getElementById('btnSaveCsv').disabled,
    }));
    t.check(state.error.startsWith("cannot read 'changed.fasta': "), `message: ${state.error}`);
    t.check(state.save, 'nothing to download');
  }],

  ['batch: cancel writes nothing', async (t) => {
    const proteins = path.join(t.dataDir, 'proteins_6517.fasta');
    const page = t.page;
    await selectView(page, '#tabBatch');
    await (await page.$('#batchFile')).uploadFile(proteins);
    await setValue(page, '#batchStrand', '10');
    await setValue(page, '#batchHairpin', '5');
    await setValue(page, '#batchMaxLength', '4000');
    if (!(await page.$eval('#batchMrs', (el) => el.checked))) await page.click('#batchMrs');
    await setValue(page, '#batchSeed', '');
    await page.click('#btnScore');
    await page.waitForFunction(() => /records done/.test(document.getElementById('batchStatus').textContent));
    await page.click('#btnCancel');
    const state = await page.evaluate(() => ({
      status: document.getElementById('batchStatus').textContent,
      save: document.getElementById('btnSaveCsv').disabled,
      score: document.getElementById('btnScore').disabled,
    }));
    t.checkEqual(state.status, 'Cancelled: nothing written.', 'status');
    t.check(state.save && !state.score, 'no CSV to save, a new run possible');
    await new Promise((r) => setTimeout(r, 500));
    t.checkEqual(await page.$eval('#batchStatus', (el) => el.textContent),
                 'Cancelled: nothing written.', 'no worker reports after the cancel');
    await page.click('#batchMrs');
  }],
];
