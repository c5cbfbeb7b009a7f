// A Web Worker around the WebAssembly engine: analyses one sequence, or scores pieces of a
// file. A plain text's pieces come from the page as bytes (the page reads the file once and
// cuts it at record starts); a gzip or BGZF file the worker reads itself, through the
// browser's DecompressionStream. It only moves bytes: every decision is the engine's. The
// page's first message hands over the compiled engine module; the others are handled one at
// a time, in order.
import { engineFrom } from './engine-module.js';

let enginePromise = null;
const SLICE_BYTES = 1 << 20;

function post(message) {
  self.postMessage(message);
}

async function analyze(form) {
  const engine = await enginePromise;
  post({ type: 'analysis', result: engine.analyze(form) });
}

function flush(job, chunk) {
  const rows = job.takeRows();
  const notes = job.takeNotes();
  if (rows.length || notes) self.postMessage({ type: 'rows', chunk, rows, notes }, [rows.buffer]);
}

// gzip or BGZF (several gzip members): the browser decompresses as a stream; progress counts
// compressed bytes.
async function scoreGzip(job, file, chunk) {
  let stored = 0;
  let told = 0;
  const counter = new TransformStream({
    transform(chunk, controller) {
      stored += chunk.byteLength;
      controller.enqueue(chunk);
    },
  });
  const reader = file.stream().pipeThrough(counter)
    .pipeThrough(new DecompressionStream('gzip')).getReader();
  for (;;) {
    let step;
    try {
      step = await reader.read();
    } catch {
      throw new Error(`cannot read '${file.name}': corrupt or truncated gzip data`);
    }
    if (step.done) break;
    if (!job.feed(step.value)) throw new Error(job.error());
    flush(job, chunk);
    post({ type: 'progress', chunk, fed: stored - told, records: job.records() });
    told = stored;
  }
  if (!job.finish()) throw new Error(job.error());
  flush(job, chunk);
}

// BGZF: a series of small gzip members, each with its size in its header; the browser's
// DecompressionStream reads one member, so each block is decompressed by itself, in order.
async function scoreBgzf(job, file, chunk) {
  let offset = 0;
  let told = 0;
  let pending = new Uint8Array(0);
  const readMore = async () => {
    const more = new Uint8Array(await file.slice(offset, offset + SLICE_BYTES).arrayBuffer());
    offset += more.length;
    const joined = new Uint8Array(pending.length + more.length);
    joined.set(pending);
    joined.set(more, pending.length);
    pending = joined;
  };
  const corrupt = () => new Error(`cannot read '${file.name}': corrupt or truncated gzip data`);
  while (offset < file.size || pending.length) {
    if (pending.length < 18 && offset < file.size) await readMore();
    if (pending.length < 18) throw corrupt();
    const blockSize = (pending[16] | (pending[17] << 8)) + 1;
    while (pending.length < blockSize && offset < file.size) await readMore();
    if (pending.length < blockSize) throw corrupt();
    let text;
    try {
      text = new Uint8Array(await new Response(new Blob([pending.subarray(0, blockSize)]).stream()
        .pipeThrough(new DecompressionStream('gzip'))).arrayBuffer());
    } catch {
      throw corrupt();
    }
    pending = pending.subarray(blockSize);
    if (!job.feed(text)) throw new Error(job.error());
    flush(job, chunk);
    post({ type: 'progress', chunk, fed: offset - pending.length - told, records: job.records() });
    told = offset - pending.length;
  }
  if (!job.finish()) throw new Error(job.error());
  flush(job, chunk);
}

async function newJob(form, name, start, recordsBefore) {
  const engine = await enginePromise;
  const refusal = engine.batchFormError(form);
  if (refusal) throw new Error(refusal);
  return new engine.PartJob(form, name, start, recordsBefore);
}

// A compressed file, read and scored here as one piece.
async function scoreCompressed({ file, form, chunk, kind }) {
  const job = await newJob(form, file.name, 0, 0);
  try {
    if (kind === 'gzip') await scoreGzip(job, file, chunk);
    else await scoreBgzf(job, file, chunk);
    post({ type: 'done', chunk, records: job.records() });
  } finally {
    job.delete();
  }
}

// The pieces of a plain text, fed by the page: 'piece' begins one, 'bytes' are its next
// bytes (each acknowledged with the bytes fed, which the page uses to pace its reading),
// 'end' ends it where the next piece starts or where the text ends. A piece that failed
// ignores the rest of its messages.
const pieces = new Map();  // chunk -> job

async function begin({ form, name, chunk, start, recordsBefore }) {
  pieces.set(chunk, await newJob(form, name, start, recordsBefore));
}

function feed({ chunk, bytes }) {
  const job = pieces.get(chunk);
  if (!job) return;
  if (!job.feed(new Uint8Array(bytes))) throw new Error(job.error());
  flush(job, chunk);
  post({ type: 'progress', chunk, fed: bytes.byteLength, records: job.records() });
}

function end({ chunk, textEnds }) {
  const job = pieces.get(chunk);
  if (!job) return;
  pieces.delete(chunk);
  try {
    if (!(textEnds ? job.finish() : job.endAtRecordStart())) throw new Error(job.error());
    flush(job, chunk);
    post({ type: 'done', chunk, records: job.records() });
  } finally {
    job.delete();
  }
}

async function handle(message) {
  try {
    if (message.type === 'analyze') await analyze(message.form);
    else if (message.type === 'piece') await begin(message);
    else if (message.type === 'bytes') feed(message);
    else if (message.type === 'end') end(message);
    else if (message.type === 'compressed') await scoreCompressed(message);
  } catch (error) {
    const job = pieces.get(message.chunk);
    if (job) {
      pieces.delete(message.chunk);
      job.delete();
    }
    post({ type: 'error', chunk: message.chunk, message: error.message || String(error) });
  }
}

let queue = Promise.resolve();
self.onmessage = (event) => {
  const message = event.data;
  if (message.type === 'engine') {
    enginePromise = engineFrom(message.module);
    return;
  }
  queue = queue.then(() => handle(message));
};
