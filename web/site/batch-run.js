// One run of the batch scorer over several workers. A plain text is cut into byte ranges
// (pieces) that the workers read and score by themselves: the page never touches the file's
// bytes. A piece holds the records that start in it; the records' numbers come from the
// header lines before it, which the page adds up as the workers count each piece's. Without a
// seeded randomized test a worker scores a piece before that number is known and numbers its
// rows once told; with one (whose shuffles are drawn from the record numbers) it counts the
// piece's header lines first and scores once the pieces before have been counted. A gzip or
// BGZF file, a UTF-16 text and a run of one worker are one piece. The rows come back per
// piece; the CSV is the header line and the pieces' rows in order.

// A worker holds at most this many pieces not yet scored: the one it scores and the next (a
// piece scored and waiting for its number holds only its rows).
const HELD_PIECES = 2;
const FOLD_BYTES = 8 << 20;

// state: { file, kind, form, workers, pieceBytes (null: one piece), countFirst (the pieces'
//          header lines are counted before they are scored), onProgress(run), onNotes(text),
//          onEnd(run) }. Returns the run: `fed` (bytes scored; of a compressed file its
// compressed bytes), `records`, and once ended `failure` (a message) or csvParts() (the rows'
// Blobs and byte arrays, in order). stop() ends it; the caller ends or keeps the workers.
export function startRun(engine, state) {
  const run = {
    ...state, started: performance.now(), chunks: [], fed: 0, records: 0, stopped: false,
    failedChunk: null, failure: undefined,
  };
  run.stop = () => {
    run.stopped = true;
  };

  // The pieces: byte ranges [from, to) of the text (to -1: to its end), each with the header
  // lines before it once known.
  const onePiece = run.kind !== 'text' || run.workers.length === 1 || !run.pieceBytes;
  const step = onePiece ? run.file.size : run.pieceBytes;
  const count = onePiece ? 1 : Math.max(1, Math.ceil(run.file.size / step));
  for (let k = 0; k < count; ++k) {
    run.chunks.push({
      index: k, from: k * step, to: k + 1 === count ? -1 : (k + 1) * step, worker: -1,
      before: k === 0 ? 0 : null, headerLines: null, numberSent: false,
      fed: 0, records: 0, rows: [], ended: false,
    });
  }
  let dispatched = 0;  // pieces handed to a worker

  // The lowest failing piece decides: its message is the one the single run would give.
  // `endedBelow`: the pieces before it have all ended.
  let endedBelow = 0;
  function settle() {
    if (run.stopped) return;
    while (endedBelow < run.chunks.length && run.chunks[endedBelow].ended) ++endedBelow;
    const upTo = run.failedChunk ?? run.chunks.length;
    if (endedBelow < upTo) return;
    run.stop();
    run.onEnd(run);
  }

  function fail(chunk, message) {
    if (run.failedChunk === null || chunk < run.failedChunk) {
      run.failedChunk = chunk;
      run.failure = message;
    }
    settle();
  }

  // Per worker, the pieces handed to it that have not ended; of them, those not yet scored.
  const held = run.workers.map(() => new Set());
  const unscored = run.workers.map(() => new Set());
  const ended = (chunk) => {
    chunk.ended = true;
    held[chunk.worker].delete(chunk);
    unscored[chunk.worker].delete(chunk);
  };

  // A piece's header lines are known: the pieces after it learn the header lines before them,
  // as far as the pieces before them have all been counted.
  let numbered = 1;  // pieces before this one know the header lines before them
  function counted(chunk, headerLines) {
    chunk.headerLines = headerLines;
    while (numbered < run.chunks.length && run.chunks[numbered - 1].headerLines !== null) {
      const previous = run.chunks[numbered - 1];
      run.chunks[numbered].before = previous.before + previous.headerLines;
      sendNumber(run.chunks[numbered]);
      ++numbered;
    }
  }
  function sendNumber(chunk) {
    if (chunk.worker < 0 || chunk.numberSent || chunk.before === null) return;
    chunk.numberSent = true;
    run.workers[chunk.worker].postMessage({ type: 'number', chunk: chunk.index,
                                            headerLinesBefore: chunk.before });
  }

  run.workers.forEach((worker, w) => {
    worker.onmessage = (e) => {
      const m = e.data;
      if (run.stopped) return;
      const chunk = run.chunks[m.chunk];
      if (m.type === 'progress' || m.type === 'done') {
        if (m.rows.length) keepRows(chunk, m.rows);
        if (m.notes) run.onNotes(m.notes);
        chunk.fed += m.fed;
        run.fed += m.fed;
        run.records += m.records - chunk.records;
        chunk.records = m.records;
        run.onProgress(run);
      }
      if (m.type === 'counted') {
        counted(chunk, m.headerLines);
        if (m.scored) {
          unscored[w].delete(chunk);
          dispatch();
        }
      } else if (m.type === 'done') {
        ended(chunk);
        if (loose >= FOLD_BYTES) fold();
        dispatch();
        settle();
      } else if (m.type === 'error') {
        // (An error before any piece, such as refused settings, counts as the first's.)
        if (chunk) ended(chunk);
        fail(chunk ? m.chunk : 0, m.message);
      }
    };
    // A worker that dies (its engine aborted) ends its pieces: the first of them fails.
    worker.onerror = (e) => {
      if (run.stopped) return;
      let first = run.chunks.length;
      for (const chunk of [...held[w]]) {
        first = Math.min(first, chunk.index);
        ended(chunk);
      }
      fail(first, e.message || 'a worker stopped');
    };
  });

  // The rows (UTF-8 bytes) are kept per piece; once they add up to FOLD_BYTES, those of the
  // pieces ended in a row from the start are folded into one Blob (which the browser may keep
  // out of the page's memory). Making a Blob costs the page a round trip to the browser's
  // own process, so there are few of them.
  run.blobs = [];
  let folded = 0;  // pieces before this one are in run.blobs
  let loose = 0;   // bytes of rows not in a Blob
  function keepRows(chunk, rows) {
    chunk.rows.push(rows);
    loose += rows.length;
  }
  function fold() {
    const parts = [];
    while (folded < run.chunks.length && run.chunks[folded].ended) {
      const chunk = run.chunks[folded++];
      for (const rows of chunk.rows) loose -= rows.length;
      parts.push(...chunk.rows);
      chunk.rows = [];
    }
    if (parts.length) run.blobs.push(new Blob(parts));
  }
  run.csvParts = () => {
    const parts = [...run.blobs];
    for (let k = folded; k < run.chunks.length; ++k) parts.push(...run.chunks[k].rows);
    return parts;
  };

  // Hands out the next pieces, in order, each to the worker with the fewest waiting.
  function dispatch() {
    while (!run.stopped && run.failedChunk === null && dispatched < run.chunks.length) {
      let best = -1;
      for (let w = 0; w < run.workers.length; ++w) {
        const waiting = unscored[w].size;
        if (waiting < HELD_PIECES && (best < 0 || waiting < unscored[best].size)) best = w;
      }
      if (best < 0) return;
      const chunk = run.chunks[dispatched++];
      chunk.worker = best;
      held[best].add(chunk);
      unscored[best].add(chunk);
      chunk.numberSent = chunk.before !== null;
      run.workers[best].postMessage({ type: 'piece', chunk: chunk.index, from: chunk.from,
                                      to: chunk.to, headerLinesBefore: chunk.before ?? -1 });
    }
  }

  if (run.kind === 'gzip' || run.kind === 'bgzf') {
    const chunk = run.chunks[0];
    chunk.worker = 0;
    held[0].add(chunk);
    dispatched = 1;
    run.workers[0].postMessage({ type: 'compressed', file: run.file, form: run.form, chunk: 0,
                                 kind: run.kind });
  } else {
    for (const worker of run.workers) {
      worker.postMessage({ type: 'run', form: run.form, name: run.file.name, file: run.file,
                           countFirst: run.countFirst && !onePiece });
    }
    dispatch();
  }
  return run;
}
