// The batch view: the form, the file, progress, cancel and the CSV of a run (batch-run.js
// spreads the work over the workers).
import { startRun } from './batch-run.js';
import { download } from './download.js';
import { engineWorker } from './engine-module.js';
import { readFailure } from './file-bytes.js';

const $ = (id) => document.getElementById(id);
// Pieces smaller than this are not worth handing out; a run has about this many pieces per
// worker (each costs a few reads of the file, and they balance the work: the workers end
// close together), more with the randomized test, where records cost far more and far more
// unevenly. A worker holds the bytes of at most two pieces.
const SMALLEST_PIECE = 4096;
const LARGEST_PIECE = 4 << 20;
const PIECES_PER_WORKER = 4;
const PIECES_PER_WORKER_MRS = 16;
const PROGRESS_MS = 16;

export function setUpBatchView(engine) {
  let file = null;
  let run = null;
  let csv = null;
  let progressShown = null;  // the update of the progress shown that is due
  // Workers started before Score File (when a file is chosen) and kept after a run that
  // ended well, so that a run does not wait for workers to start.
  const idleWorkers = [];

  function wantedWorkers() {
    return Number.parseInt($('batchWorkers').value, 10);
  }

  function warmUp(count) {
    while (idleWorkers.length < Math.min(count, 64)) idleWorkers.push(engineWorker());
  }

  const cores = Math.max(1, Math.min(navigator.hardwareConcurrency || 1, 16));
  $('batchWorkers').value = String(cores);

  function form() {
    return {
      strandWindow: $('batchStrand').value, hairpinWindow: $('batchHairpin').value,
      abundances: document.querySelector('input[name="batchAbundances"]:checked').value,
      source: $('batchSource').value, maxLength: $('batchMaxLength').value,
      mrs: $('batchMrs').checked, seed: $('batchSeed').value.trim(),
    };
  }

  function chooseFile(chosen) {
    file = chosen;
    $('batchStatus').textContent = `${file.name}: ${file.size} bytes`;
    $('batchError').textContent = '';
    warmUp(wantedWorkers() || 1);
  }
  $('batchFile').addEventListener('change', (e) => e.target.files[0] && chooseFile(e.target.files[0]));
  const drop = $('batchDrop');
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    if (e.dataTransfer.files[0]) chooseFile(e.dataTransfer.files[0]);
  });

  function idle() {
    $('btnScore').disabled = false;
    $('btnCancel').disabled = true;
    run = null;
    warmUp(wantedWorkers() || 1);
  }

  function finish(state) {
    if (state.failure !== undefined) {
      for (const w of state.workers) w.terminate();
      $('batchError').textContent = state.failure;
      $('batchStatus').textContent = 'Nothing written.';
    } else {
      csv = new Blob([state.header, ...state.csvParts()], { type: 'text/csv' });
      $('batchProgress').value = 1;
      const seconds = (performance.now() - state.started) / 1000;
      $('batchStatus').textContent =
        `${state.records} genes analyzed in ${seconds.toFixed(2)} s (${state.workers.length} workers)`;
      $('btnSaveCsv').disabled = false;
      document.body.dataset.batchSeconds = String(seconds);
      document.body.dataset.batchDone = String(state.records);
      for (const w of state.workers) w.onmessage = null;
      idleWorkers.push(...state.workers);
    }
    idle();
  }

  function showProgress(state) {
    $('batchProgress').value = state.size ? Math.min(1, state.fed / state.size) : 0;
    $('batchStatus').textContent =
      `${state.records} records done, ${Math.min(state.fed, state.size)} of ${state.size} bytes`;
  }

  $('btnScore').addEventListener('click', async () => {
    $('batchError').textContent = '';
    $('batchLog').textContent = '';
    $('btnSaveCsv').disabled = true;
    delete document.body.dataset.batchDone;
    delete document.body.dataset.batchSeconds;
    csv = null;
    if (!file) {
      $('batchError').textContent = 'Choose a FASTA file first.';
      return;
    }
    const settings = form();
    const wanted = wantedWorkers();
    if (!(wanted >= 1 && wanted <= 64)) {
      $('batchError').textContent = 'Workers: must be a whole number from 1 to 64';
      return;
    }
    const refusal = engine.batchFormError(settings);
    if (refusal) {
      $('batchError').textContent = refusal;
      return;
    }
    let head;
    let tail;
    try {
      head = new Uint8Array(await file.slice(0, 18).arrayBuffer());
      tail = new Uint8Array(await file.slice(Math.max(0, file.size - 28)).arrayBuffer());
    } catch (error) {
      $('batchError').textContent = readFailure(file, error);
      return;
    }
    const kind = engine.inputKind(head, tail, file.name);
    if (kind.error) {
      $('batchError').textContent = kind.error;
      return;
    }
    $('btnScore').disabled = true;
    // A plain text is cut into pieces for several workers; gzip, BGZF and UTF-16 go to one.
    const count = kind.kind === 'text'
      ? Math.max(1, Math.min(wanted, Math.floor(file.size / SMALLEST_PIECE))) : 1;
    const perWorker = settings.mrs ? PIECES_PER_WORKER_MRS : PIECES_PER_WORKER;
    const pieceBytes = count > 1 ? Math.min(LARGEST_PIECE, Math.max(SMALLEST_PIECE,
      Math.ceil(file.size / (count * perWorker)))) : null;
    const workers = [];
    for (let k = 0; k < count; ++k) workers.push(idleWorkers.pop() ?? engineWorker());
    $('btnCancel').disabled = false;
    $('batchProgress').value = 0;
    run = startRun(engine, {
      file, kind: kind.kind, form: settings, workers, pieceBytes, size: file.size,
      // A seeded randomized test draws each record's shuffles from its number.
      countFirst: settings.mrs && settings.seed !== '',
      header: engine.batchHeader(settings),
      onProgress: (state) => {
        // At most one update of the bar and the status a frame's time.
        if (progressShown) return;
        progressShown = setTimeout(() => {
          progressShown = null;
          if (run === state) showProgress(state);
        }, PROGRESS_MS);
      },
      onNotes: (notes) => { $('batchLog').textContent += notes; },
      onEnd: (state) => { if (run === state) finish(state); },
    });
  });

  $('btnCancel').addEventListener('click', () => {
    if (!run) return;
    run.stop();
    for (const w of run.workers) w.terminate();
    $('batchStatus').textContent = 'Cancelled: nothing written.';
    $('batchProgress').value = 0;
    idle();
  });

  $('btnSaveCsv').addEventListener('click', () => {
    if (csv) download(csv, `${file.name.replace(/\.(gz|bgz)$/i, '').replace(/\.[^.]*$/, '')}_results.csv`);
  });
}
