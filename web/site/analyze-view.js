// The analyzer view: the form, the report, the lists, the two panes and the cursor readout.
import { drawAxes, drawGrid, drawAnalysis, compositeSvg, compositePng, COLOURS, PANE_WIDTH }
  from './plots.js';
import { download } from './download.js';
import { engineWorker } from './engine-module.js';
import { readFailure } from './file-bytes.js';

const $ = (id) => document.getElementById(id);

export function setUpAnalyzeView(engine) {
  const strandPane = $('strandPane');
  const hairpinPane = $('hairpinPane');
  let worker = null;
  let analysed = null;  // the last accepted analysis: its sequence and lists
  let dropped = null;   // a dropped or chosen file: { name, bytes }

  drawAxes(strandPane, 0);
  drawAxes(hairpinPane, 6);

  function selectedAbundances() {
    return document.querySelector('input[name="abundances"]:checked').value;
  }

  function setDownloads(enabled) {
    for (const id of ['savePng', 'saveSvg', 'saveStrand', 'saveHairpin']) $(id).disabled = !enabled;
  }

  function clearOutputs() {
    $('analyzeError').textContent = '';
    $('report').textContent = '';
    $('descriptor').textContent = '';
    $('seqLength').textContent = '';
    $('memBSScore').value = '';
    $('memHPScore').value = '';
    $('edtCursorPos').value = '';
    $('edtSeqWindow').value = '';
    drawAxes(strandPane, 0);
    drawAxes(hairpinPane, 6);
    setDownloads(false);
    analysed = null;
  }

  function show(result) {
    $('descriptor').textContent = result.descriptor;
    $('seqLength').textContent = result.axisSpan ? String(result.length) : '';
    if (result.axisSpan) {
      drawGrid(strandPane, result.gridColumns);
      drawGrid(hairpinPane, result.gridColumns);
    }
    if (result.error) {
      $('analyzeError').textContent = result.error;
      return;
    }
    $('report').textContent = result.report.join('\n');
    drawAnalysis(strandPane, hairpinPane, result);
    $('memBSScore').value = result.strandList.join('\n');
    $('memHPScore').value = result.hairpinList.join('\n');
    analysed = result;
    setDownloads(true);
  }

  $('btnAnalyze').addEventListener('click', () => {
    const typed = $('seqInput').value;
    const bytes = dropped ? dropped.bytes : new TextEncoder().encode(typed);
    if (bytes.length === 0) {
      $('analyzeError').textContent = 'No sequence: paste one or choose a file.';
      return;
    }
    clearOutputs();
    if (worker) worker.terminate();
    worker = engineWorker();
    $('btnAnalyze').disabled = true;
    $('analyzeError').textContent = 'Analysing\u2026';
    worker.onmessage = (event) => {
      if (event.data.type !== 'analysis' && event.data.type !== 'error') return;
      $('btnAnalyze').disabled = false;
      $('analyzeError').textContent = '';
      if (event.data.type === 'error') $('analyzeError').textContent = event.data.message;
      else show(event.data.result);
      worker.terminate();
      worker = null;
    };
    worker.postMessage({ type: 'analyze', form: {
      bytes, name: dropped ? dropped.name : '', strandWindow: $('edtBSWindow').value,
      hairpinWindow: $('edtHPWindow').value, abundances: selectedAbundances(),
      seed: $('analyzeSeed').value.trim() } });
  });

  async function takeFile(file) {
    try {
      dropped = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
    } catch (error) {
      dropped = null;
      $('analyzeError').textContent = readFailure(file, error);
      return;
    }
    $('analyzeError').textContent = '';
    $('seqInput').value = '';
    $('seqInput').placeholder = `${file.name} (${file.size} bytes)`;
  }
  $('seqFile').addEventListener('change', (event) => {
    if (event.target.files[0]) takeFile(event.target.files[0]);
  });
  $('seqInput').addEventListener('input', () => {
    dropped = null;
    $('seqInput').placeholder = '';
    $('seqFile').value = '';
  });
  $('seqInput').addEventListener('dragover', (event) => event.preventDefault());
  $('seqInput').addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer.files[0]) takeFile(event.dataTransfer.files[0]);
  });

  // Cursor readout: the strand window as the box holds it now, the sequence of the last
  // accepted analysis; nothing changes before one.
  function readout(pane, colour) {
    return (event) => {
      if (!analysed) return;
      const w = Number.parseInt($('edtBSWindow').value, 10);
      if (!/^\s*[+-]?\d+\s*$/.test($('edtBSWindow').value)) return;
      const rect = pane.getBoundingClientRect();
      const x = Math.min(PANE_WIDTH - 1, Math.max(0, Math.floor(event.clientX - rect.left)));
      const r = engine.cursor(x, analysed.sequence, w);
      $('edtCursorPos').value = String(r.residue);
      $('edtSeqWindow').value = r.window;
      $('edtCursorPos').style.color = colour;
      $('edtSeqWindow').style.color = colour;
    };
  }
  strandPane.addEventListener('mousemove', readout(strandPane, COLOURS.strand));
  hairpinPane.addEventListener('mousemove', readout(hairpinPane, COLOURS.hairpin));

  const listBlob = (lines) => new Blob([lines.map((l) => `${l}\r\n`).join('')],
                                       { type: 'text/plain' });
  $('saveStrand').addEventListener('click', () => download(listBlob(analysed.strandList), 'strand_scores.txt'));
  $('saveHairpin').addEventListener('click', () => download(listBlob(analysed.hairpinList), 'hairpin_scores.txt'));
  $('saveSvg').addEventListener('click', () => download(
    new Blob([compositeSvg(strandPane, hairpinPane)], { type: 'image/svg+xml' }), 'plots.svg'));
  $('savePng').addEventListener('click', async () => download(
    await compositePng(strandPane, hairpinPane), 'plots.png'));
}
