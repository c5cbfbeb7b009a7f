// One run of the batch scorer over several workers. A plain text is read once, here, in
// slices; the engine's ChunkCutter finds a record start about every `chunkBytes` bytes and
// the records before it, and each piece so cut goes, as its bytes arrive, to the worker with
// the least work waiting (pieces are small, so the workers end close together even when the
// randomized test makes some records much dearer than others). A gzip or BGZF file is read
// and scored by one worker. The rows come back per piece; the CSV is the header line and the
// pieces' rows in order.

// Slices of the file grow from the first to the largest: each read of a File is a round trip
// to the browser's own process, so a few large reads are quicker than many small ones, while
// a small first one lets the workers start early. Two reads are under way at once.
const FIRST_SLICE = 1 << 18;
const LARGEST_SLICE = 4 << 20;
const READS_AHEAD = 2;
// A worker holds at most this many pieces (the one it scores and the next), and at most this
// many bytes handed over and not yet scored: memory stays flat whatever the file's size.
const HELD_PIECES = 2;
const BACKLOG_BYTES = 4 << 20;
const FOLD_BYTES = 8 << 20;

// The file's slices in order, with reads ahead; next() resolves to null at the end.
function sliceReader(file) {
  let offset = 0;
  let size = FIRST_SLICE;
  const reads = [];
  const fill = () => {
    while (reads.length < READS_AHEAD && offset < file.size) {
      const at = offset;
      const length = Math.min(size, file.size - at);
      const read = file.slice(at, at + length).arrayBuffer()
        .then((buffer) => ({ offset: at, bytes: new Uint8Array(buffer) }));
      read.catch(() => {});  // a read ahead that is never awaited (a cancel) fails silently
      reads.push(read);
      offset += length;
      size = Math.min(2 * size, LARGEST_SLICE);
    }
  };
  return {
    async next() {
      fill();
      const read = reads.shift();
      fill();
      return read ? read : null;
    },
  };
}

// state: { file, kind, form, workers, chunkBytes (null: one piece), onProgress(run),
//          onNotes(text), onEnd(run) }. Returns the run: `fed` (bytes scored; of a compressed
// file its compressed bytes), `records`, and once ended `failure` (a message) or
// csvParts() (the rows' Blobs and byte arrays, in order). stop() ends it; the caller ends
// or keeps the workers.
export function startRun(engine, state) {
  const run = {
    ...state, started: performance.now(), chunks: [], fed: 0, records: 0, dispatched: false,
    stopped: false, failedChunk: null, failure: undefined, waiters: [],
  };
  const wake = () => {
    const waiters = run.waiters;
    run.waiters = [];
    for (const resolve of waiters) resolve();
  };
  const waitForWorkers = () => new Promise((resolve) => run.waiters.push(resolve));
  run.stop = () => {
    run.stopped = true;
    wake();
  };

  // The lowest failing piece decides: its message is the one the single run would give.
  // `endedBelow`: the pieces before it have all ended.
  let endedBelow = 0;
  function settle() {
    if (run.stopped) return;
    while (endedBelow < run.chunks.length && run.chunks[endedBelow].ended) ++endedBelow;
    const upTo = run.failedChunk ?? run.chunks.length;
    if (endedBelow < upTo) return;
    if (run.failedChunk === null && !run.dispatched) return;
    run.stop();
    run.onEnd(run);
  }

  function fail(chunk, message) {
    if (run.failedChunk === null || chunk < run.failedChunk) {
      run.failedChunk = chunk;
      run.failure = message;
    }
    wake();
    settle();
  }

  // Per worker, the pieces handed to it that have not ended.
  const held = run.workers.map(() => new Set());
  const ended = (chunk) => {
    chunk.ended = true;
    held[chunk.worker].delete(chunk);
  };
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
      }
      if (m.type === 'progress') {
        run.onProgress(run);
        wake();
      } else if (m.type === 'done') {
        ended(chunk);
        if (loose >= FOLD_BYTES) fold();
        wake();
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

  const backlog = (w) => {
    let bytes = 0;
    for (const c of held[w]) bytes += c.sent - c.fed;
    return bytes;
  };

  // A new piece goes to the worker with the fewest pieces, then the fewest bytes, waiting.
  async function openChunk(start, recordsBefore) {
    for (;;) {
      if (run.stopped || run.failedChunk !== null) return null;
      let best = -1;
      for (let w = 0; w < run.workers.length; ++w) {
        const n = held[w].size;
        if (n >= HELD_PIECES) continue;
        if (best < 0 || n < held[best].size ||
            (n === held[best].size && backlog(w) < backlog(best))) best = w;
      }
      if (best >= 0) {
        const chunk = { index: run.chunks.length, worker: best, sent: 0, fed: 0, records: 0,
                        rows: [], ended: false };
        run.chunks.push(chunk);
        held[best].add(chunk);
        run.workers[best].postMessage({ type: 'piece', chunk: chunk.index, start, recordsBefore });
        return chunk;
      }
      await waitForWorkers();
    }
  }

  // Bytes `from`..`to` of the text (within `slice`) to the piece's worker, after waiting
  // while that worker holds too many bytes not yet scored.
  async function send(chunk, slice, from, to) {
    if (to <= from) return;
    while (!run.stopped && backlog(chunk.worker) > BACKLOG_BYTES) await waitForWorkers();
    if (run.stopped || run.failedChunk !== null) return;
    // A whole slice (one worker) is handed over as it is, not copied; the caller uses it no
    // more.
    const whole = from === slice.offset && to === slice.offset + slice.bytes.length &&
      slice.bytes.byteLength === slice.bytes.buffer.byteLength;
    const bytes = whole ? slice.bytes.buffer
      : slice.bytes.slice(from - slice.offset, to - slice.offset).buffer;
    chunk.sent += bytes.byteLength;
    run.workers[chunk.worker].postMessage({ type: 'bytes', chunk: chunk.index, bytes }, [bytes]);
  }

  // A piece's start line that began before the slice in hand (its ">" came late) is read
  // again from the file.
  async function sendAgain(chunk, from, to) {
    for (let at = from; at < to && !run.stopped; at += LARGEST_SLICE) {
      const end = Math.min(to, at + LARGEST_SLICE);
      const bytes = new Uint8Array(await run.file.slice(at, end).arrayBuffer());
      await send(chunk, { offset: at, bytes }, at, end);
    }
  }

  function endChunk(chunk, textEnds) {
    run.workers[chunk.worker].postMessage({ type: 'end', chunk: chunk.index, textEnds });
  }

  async function dispatchText() {
    const cutter = run.chunkBytes ? new engine.ChunkCutter(run.chunkBytes) : null;
    try {
      let current = await openChunk(0, 0);
      const slices = sliceReader(run.file);
      for (;;) {
        if (!current) return;
        const slice = await slices.next();
        if (run.stopped || run.failedChunk !== null) return;
        if (!slice) break;
        // The slice is cut and handed out a piece's length at a time, so that the workers
        // get their first bytes early and the cut of a large slice never keeps them waiting.
        const step = run.chunkBytes ?? slice.bytes.length;
        for (let at = 0; at < slice.bytes.length; at += step) {
          const block = { offset: slice.offset + at, bytes: slice.bytes.subarray(at, at + step) };
          const starts = cutter ? cutter.feed(block.bytes) : [];
          let from = block.offset;
          for (const start of starts) {
            await send(current, slice, from, start.offset);
            endChunk(current, false);
            current = await openChunk(start.offset, start.recordsBefore);
            if (!current) return;
            if (start.offset < slice.offset) await sendAgain(current, start.offset, slice.offset);
            from = Math.max(start.offset, slice.offset);
          }
          await send(current, slice, from, block.offset + block.bytes.length);
        }
      }
      if (run.stopped || run.failedChunk !== null) return;
      endChunk(current, true);
      run.dispatched = true;
      settle();
    } catch (error) {
      fail(run.chunks.length - 1, `cannot read '${run.file.name}': ${error.message || error}`);
    } finally {
      cutter?.delete();
    }
  }

  if (run.kind === 'gzip' || run.kind === 'bgzf') {
    const chunk = { index: 0, worker: 0, sent: 0, fed: 0, records: 0, rows: [], ended: false };
    run.chunks.push(chunk);
    held[0].add(chunk);
    run.workers[0].postMessage({ type: 'compressed', file: run.file, form: run.form, chunk: 0,
                                 kind: run.kind });
    run.dispatched = true;
  } else {
    for (const worker of run.workers) {
      worker.postMessage({ type: 'run', form: run.form, name: run.file.name });
    }
    void dispatchText();
  }
  return run;
}
