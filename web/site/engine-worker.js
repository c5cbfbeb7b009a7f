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

// What a piece has done: `fed` more bytes, its records so far, and the rows and notes made
// since the last report (one message: each message costs both threads).
function report(type, job, chunk, fed) {
  const rows = job.takeRows();
  self.postMessage({ type, chunk, fed, records: job.records(), rows, notes: job.takeNotes() },
                   [rows.buffer]);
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
      throw new Error(`cannot read '${file.name}': corrupt or truncated gzip data`);
    }
    if (step.done) break;
    if (!job.feed(step.value)) throw new Error(job.error());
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
    report('progress', job, chunk, offset - pending.length - told);
    told = offset - pending.length;
  }
  if (!job.finish()) throw new Error(job.error());
}

async function newJob(form, name) {
  const engine = await enginePromise;
  const refusal = engine.batchFormError(form);
  if (refusal) throw new Error(refusal);
  return new engine.PartJob(form, name);
}

// A compressed file, read and scored here as one piece.
async function scoreCompressed({ file, form, chunk, kind }) {
  const job = await newJob(form, file.name);
  try {
    job.begin(0, 0);
    if (kind === 'gzip') await scoreGzip(job, file, chunk);
    else await scoreBgzf(job, file, chunk);
    report('done', job, chunk, 0);
  } finally {
    job.delete();
  }
}

// The pieces of a plain text, fed by the page: 'run' gives the settings of the run, 'piece'
// begins a piece, 'bytes' are its next bytes (each acknowledged with the bytes fed, which the
// page uses to pace its reading), 'end' ends it where the next piece starts or where the text
// ends. A worker's pieces come one after the other; one that failed ignores the rest of its
// messages.
let job = null;
let current = null;  // the piece begun and not failed

async function beginRun({ form, name }) {
  job?.delete();
  job = null;
  job = await newJob(form, name);
}

function feed({ chunk, bytes }) {
  if (chunk !== current) return;
  if (!job.feed(new Uint8Array(bytes))) throw new Error(job.error());
  report('progress', job, chunk, bytes.byteLength);
}

function end({ chunk, textEnds }) {
  if (chunk !== current) return;
  current = null;
  if (!(textEnds ? job.finish() : job.endAtRecordStart())) throw new Error(job.error());
  report('done', job, chunk, 0);
}

async function handle(message) {
  try {
    if (message.type === 'analyze') {
      await analyze(message.form);
    } else if (message.type === 'run') {
      await beginRun(message);
    } else if (message.type === 'piece') {
      if (!job) throw new Error('no run begun');
      job.begin(message.start, message.recordsBefore);
      current = message.chunk;
    } else if (message.type === 'bytes') {
      feed(message);
    } else if (message.type === 'end') {
      end(message);
    } else if (message.type === 'compressed') {
      await scoreCompressed(message);
    }
  } catch (error) {
    if (message.chunk === current) current = null;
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
