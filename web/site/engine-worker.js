// A Web Worker around the WebAssembly engine: analyses one sequence, or scores pieces of a
// file, reading their bytes itself: byte ranges of a plain text that the page hands out (with
// the header lines before each, once the page knows them), or a whole gzip or BGZF file
// through the browser's DecompressionStream. It only moves bytes: every decision is the
// engine's. The page's first message hands over the compiled engine module; the pieces are
// scored one after the other, in the order given.
import { engineFrom } from './engine-module.js';
import { KeptBytes, nextTurn, pump, readFailure } from './file-bytes.js';

let enginePromise = null;
// A piece's bytes are read from the byte before it to a little past its end (its last record
// runs on) as soon as it is handed over.
const PAST_END = 1 << 16;
// With the count first, a piece is scored this many bytes at a time, each followed by a turn
// for the waiting events: the count of the piece handed over next, which another worker's
// piece waits for, is not held up by a long stretch of scoring.
const SCORED_AT_ONCE = 1 << 16;
// Rows and progress go to the page after this many bytes, or this long.
const REPORT_BYTES = 1 << 20;
const REPORT_MS = 100;
const BGZF_SLICE = 1 << 20;

function post(message) {
  self.postMessage(message);
}

async function analyze(form) {
  const engine = await enginePromise;
  post({ type: 'analysis', result: engine.analyze(form) });
}

// What a piece has done: `fed` more bytes, its records so far, and the rows and notes made
// since the last report (one message: each message costs both threads).
function report(type, job, chunk, fed) {
  const rows = job.takeRows();
  self.postMessage({ type, chunk, fed, records: job.records(), rows, notes: job.takeNotes() },
                   [rows.buffer]);
}

// Compressed data that does not decompress to its end, named as other failed reads are.
function corruptGzip(file) {
  return new Error(readFailure(file, 'corrupt or truncated gzip data'));
}

// gzip or BGZF (several gzip members): the browser decompresses as a stream; progress counts
// compressed bytes.
async function scoreGzip(job, file, chunk) {
  let stored = 0;
  let told = 0;
  const counter = new TransformStream({
    transform(block, controller) {
      stored += block.byteLength;
      controller.enqueue(block);
    },
  });
  const reader = file.stream().pipeThrough(counter)
    .pipeThrough(new DecompressionStream('gzip')).getReader();
  for (;;) {
    let step;
    try {
      step = await reader.read();
    } catch {
      throw corruptGzip(file);
    }
    if (step.done) break;
    if (job.feed(step.value) < 0) throw new Error(job.error());
    report('progress', job, chunk, stored - told);
    told = stored;
  }
  if (!job.finish()) throw new Error(job.error());
}

// BGZF: a series of small gzip members, each with its size in its header; the browser's
// DecompressionStream reads one member, so each block is decompressed by itself, in order.
async function scoreBgzf(job, file, chunk) {
  let offset = 0;
  let told = 0;
  let pending = new Uint8Array(0);
  const readMore = async () => {
    const more = new Uint8Array(await file.slice(offset, offset + BGZF_SLICE).arrayBuffer());
    offset += more.length;
    const joined = new Uint8Array(pending.length + more.length);
    joined.set(pending);
    joined.set(more, pending.length);
    pending = joined;
  };
  while (offset < file.size || pending.length) {
    if (pending.length < 18 && offset < file.size) await readMore();
    if (pending.length < 18) throw corruptGzip(file);
    const blockSize = (pending[16] | (pending[17] << 8)) + 1;
    while (pending.length < blockSize && offset < file.size) await readMore();
    if (pending.length < blockSize) throw corruptGzip(file);
    let text;
    try {
      text = new Uint8Array(await new Response(new Blob([pending.subarray(0, blockSize)]).stream()
        .pipeThrough(new DecompressionStream('gzip'))).arrayBuffer());
    } catch {
      throw corruptGzip(file);
    }
    pending = pending.subarray(blockSize);
    if (job.feed(text) < 0) throw new Error(job.error());
    report('progress', job, chunk, offset - pending.length - told);
    told = offset - pending.length;
  }
  if (!job.finish()) throw new Error(job.error());
}

async function checkedForm(form) {
  const engine = await enginePromise;
  const refusal = engine.batchFormError(form);
  if (refusal) throw new Error(refusal);
  return engine;
}

// A compressed file, read and scored here as one piece.
async function scoreCompressed({ file, form, chunk, kind }) {
  const engine = await checkedForm(form);
  const job = new engine.PieceJob(form, file.name, 0, -1, 0);
  try {
    if (kind === 'gzip') await scoreGzip(job, file, chunk);
    else await scoreBgzf(job, file, chunk);
    report('done', job, chunk, 0);
  } finally {
    job.delete();
  }
}

// The pieces of a plain text: 'run' gives the settings and the file, 'piece' a byte range and
// the header lines before it (-1: not known yet), 'number' those header lines once the page
// knows them. A piece scored before its number is known holds its rows until then. With the
// count first, each piece but the last has its header lines counted as soon as it comes, beside
// the piece being scored; it is scored once its number is known. A piece's bytes are read as
// soon as it comes (but those of a whole file, which are read as it is scored).
let run = null;
// chunk -> { from, to, before, known (resolves once `before` is), kept, job, scored, error }
const pieces = new Map();

function pieceOf({ chunk, from, to, headerLinesBefore }) {
  const whole = from === 0 && to < 0;
  const piece = {
    chunk, from, to, before: headerLinesBefore >= 0 ? headerLinesBefore : null, job: null,
    scored: false, error: null,
    kept: whole ? null : new KeptBytes(run.file, Math.max(0, from - 1),
                                       to < 0 ? run.file.size : to + PAST_END),
  };
  piece.known = new Promise((resolve) => { piece.tell = resolve; });
  if (piece.before !== null) piece.tell();
  pieces.set(chunk, piece);
  return piece;
}

function forget(piece) {
  piece.job?.delete();
  piece.kept?.release();
  pieces.delete(piece.chunk);
}

function fail(chunk, error) {
  const piece = pieces.get(chunk);
  if (piece) forget(piece);
  post({ type: 'error', chunk, message: error.message || String(error) });
}

// The header lines that start in a piece, for the pieces after it.
async function countPiece(piece) {
  const engine = await enginePromise;
  const counter = new engine.PieceCount(piece.from, piece.to);
  try {
    const counting = {
      readOffset: () => counter.readOffset(),
      feed: (bytes) => counter.feed(bytes),
      finished: () => counter.counted(),
    };
    if (await pump(run.file, counting, piece.kept, 0, () => {})) counter.endOfText();
    post({ type: 'counted', chunk: piece.chunk, headerLines: counter.headerLines(), scored: false });
  } finally {
    counter.delete();
  }
}

async function scorePiece(piece) {
  const engine = await enginePromise;
  if (run.countFirst) {
    // Its own count first (the pieces after it need it), then the number it waits for.
    await piece.counted;
    await piece.known;
  }
  const job = new engine.PieceJob(run.form, run.name, piece.from, piece.to, piece.before ?? -1);
  piece.job = job;
  const end = piece.to < 0 ? run.file.size : piece.to;
  let told = piece.from;  // progress: bytes of the range scored
  let toldAt = performance.now();
  const tell = (offset) => {
    const reached = Math.min(Math.max(offset, piece.from), end);
    if (reached - told < REPORT_BYTES && performance.now() - toldAt < REPORT_MS) return;
    report('progress', job, piece.chunk, reached - told);
    told = reached;
    toldAt = performance.now();
  };
  const scoring = {
    readOffset: () => job.readOffset(),
    feed: (bytes) => job.feed(run.countFirst ? bytes.subarray(0, SCORED_AT_ONCE) : bytes),
    error: () => job.error(),
    finished: () => job.done(),
    pause: run.countFirst ? nextTurn : null,
  };
  if (await pump(run.file, scoring, piece.kept, piece.kept ? 0 : end, tell) && !job.finish()) {
    throw new Error(job.error());
  }
  if (piece.error) throw piece.error;
  piece.kept?.release();
  if (!run.countFirst && piece.to >= 0) {
    post({ type: 'counted', chunk: piece.chunk, headerLines: job.headerLines(), scored: true });
  }
  piece.unreported = end - told;
  piece.scored = true;
  if (job.numbered()) finishPiece(piece);
  // Else its rows wait for its number.
}

function finishPiece(piece) {
  report('done', piece.job, piece.chunk, piece.unreported);
  forget(piece);
}

function number({ chunk, headerLinesBefore }) {
  const piece = pieces.get(chunk);
  if (!piece) return;
  piece.before = headerLinesBefore;
  piece.tell();
  if (!piece.job || piece.job.numbered()) return;
  if (!piece.job.numberFrom(headerLinesBefore)) piece.error = new Error(piece.job.error());
  if (!piece.scored) return;  // it ends as scorePiece goes on
  if (piece.error) fail(chunk, piece.error);
  else finishPiece(piece);
}

async function handle(message) {
  try {
    if (message.type === 'analyze') {
      await analyze(message.form);
    } else if (message.type === 'run') {
      await checkedForm(message.form);
    } else if (message.type === 'piece') {
      const piece = pieces.get(message.chunk);
      if (piece) await scorePiece(piece);
    } else if (message.type === 'compressed') {
      await scoreCompressed(message);
    }
  } catch (error) {
    fail(message.chunk, error);
  }
}

let queue = Promise.resolve();
self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'engine') {
    enginePromise = engineFrom(message.module);
    return;
  }
  if (message.type === 'number') {
    number(message);
    return;
  }
  if (message.type === 'run') {
    for (const piece of [...pieces.values()]) forget(piece);
    run = message;
  } else if (message.type === 'piece') {
    const piece = pieceOf(message);
    piece.counted = run.countFirst && piece.to >= 0
      ? countPiece(piece).catch((error) => fail(piece.chunk, error)) : null;
  }
  queue = queue.then(() => handle(message));
};
