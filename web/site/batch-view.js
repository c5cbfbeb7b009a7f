// The batch view: one file scored by several workers at once, each over one part of the text
// (a gzip file, or UTF-16 text, as one part). Rows come back per part and are kept as Blobs;
// the CSV is the header line and the parts' rows in order.
import { download } from './download.js';
import { engineWorker } from './engine-module.js';

const $ = (id) => document.getElementById(id);
// Parts smaller than this are not worth a worker of their own.
const MIN_PART_BYTES = 4096;

export function setUpBatchView(engine) {
  let file = null;
  let run = null;
  let csv = null;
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
    if (state.failure) {
      for (const w of state.workers) w.terminate();
      $('batchError').textContent = state.failure;
      $('batchStatus').textContent = 'Nothing written.';
    } else {
      const records = state.records.reduce((a, b) => a + b, 0);
      const parts = [state.header];
      for (const rows of state.rows) parts.push(...rows);
      csv = new Blob(parts, { type: 'text/csv' });
      $('batchProgress').value = 1;
      const seconds = ((performance.now() - state.started) / 1000).toFixed(2);
      $('batchStatus').textContent =
        `${records} genes analyzed in ${seconds} s (${state.workers.length} workers)`;
      $('btnSaveCsv').disabled = false;
      document.body.dataset.batchDone = String(records);
      for (const w of state.workers) w.onmessage = null;
      idleWorkers.push(...state.workers);
    }
    idle();
  }

  // The lowest failing part decides: its message is the one the single run would give.
  function partEnded(state, index, failure) {
    state.ended[index] = true;
    if (failure !== undefined && (state.failedPart === null || index < state.failedPart)) {
      state.failedPart = index;
      state.failure = failure;
      state.workers.forEach((w, k) => { if (k > index) { w.terminate(); state.ended[k] = true; } });
    }
    const decided = state.failedPart === null ? state.ended.length : state.failedPart;
    if (state.ended.slice(0, decided).every(Boolean) && (state.failedPart !== null ||
        state.ended.every(Boolean))) {
      finish(state);
    }
  }

  function showProgress(state) {
    const bytes = state.bytes.reduce((a, b) => a + b, 0);
    const records = state.records.reduce((a, b) => a + b, 0);
    $('batchProgress').value = state.size ? Math.min(1, bytes / state.size) : 0;
    $('batchStatus').textContent = `${records} records done, ${bytes} of ${state.size} bytes`;
  }

  $('btnScore').addEventListener('click', async () => {
    $('batchError').textContent = '';
    $('batchLog').textContent = '';
    $('btnSaveCsv').disabled = true;
    delete document.body.dataset.batchDone;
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
    const head = new Uint8Array(await file.slice(0, 18).arrayBuffer());
    const tail = new Uint8Array(await file.slice(Math.max(0, file.size - 28)).arrayBuffer());
    const kind = engine.inputKind(head, tail, file.name);
    if (kind.error) {
      $('batchError').textContent = kind.error;
      return;
    }
    $('btnScore').disabled = true;
    const count = kind.kind === 'text'
      ? Math.max(1, Math.min(wanted, Math.floor(file.size / MIN_PART_BYTES))) : 1;
    const state = {
      started: performance.now(), size: file.size, header: engine.batchHeader(settings), workers: [],
      rows: [], bytes: [], records: [], ended: [], failedPart: null, failure: undefined,
    };
    run = state;
    $('btnCancel').disabled = false;
    $('batchProgress').value = 0;
    for (let index = 0; index < count; ++index) {
      const worker = idleWorkers.pop() ?? engineWorker();
      state.workers.push(worker);
      state.rows.push([]);
      state.bytes.push(0);
      state.records.push(0);
      state.ended.push(false);
      worker.onmessage = (e) => {
        const m = e.data;
        if (run !== state) return;
        if (m.type === 'rows') {
          if (m.rows) state.rows[index].push(new Blob([m.rows]));
          if (m.notes) $('batchLog').textContent += m.notes;
        } else if (m.type === 'progress') {
          state.bytes[index] = m.bytes;
          state.records[index] = m.records;
          showProgress(state);
        } else if (m.type === 'done') {
          state.records[index] = m.records;
          partEnded(state, index);
        } else if (m.type === 'error') {
          partEnded(state, index, m.message);
        }
      };
      worker.postMessage({ type: 'part', file, form: settings, index, count, kind: kind.kind });
    }
  });

  $('btnCancel').addEventListener('click', () => {
    if (!run) return;
    for (const w of run.workers) w.terminate();
    $('batchStatus').textContent = 'Cancelled: nothing written.';
    $('batchProgress').value = 0;
    idle();
  });

  $('btnSaveCsv').addEventListener('click', () => {
    if (csv) download(csv, `${file.name.replace(/\.(gz|bgz)$/i, '').replace(/\.[^.]*$/, '')}_results.csv`);
  });
}
