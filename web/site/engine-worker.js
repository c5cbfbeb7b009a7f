// A Web Worker around the WebAssembly engine: analyses one sequence, or scores one part of a
// file, reading the file's bytes itself (a plain file by slices from where the engine asks,
// a gzip file through the browser's DecompressionStream). It only moves bytes: every decision
// is the engine's. The page's first message hands over the compiled engine module.
import { engineFrom } from './engine-module.js';

let enginePromise = null;
const SLICE_BYTES = 1 << 20;
// A plain file is read in slices that grow from the first to the largest: each read of a
// File costs the browser a round trip to its own process, so a few large reads are quicker
// than many small ones, while a small first one lets the engine start early. A slice does not
// reach far past the part's range (the engine needs little beyond it).
const FIRST_PLAIN_SLICE = 1 << 18;
const LARGEST_PLAIN_SLICE = 4 << 20;
const PAST_RANGE_SLICE = 1 << 16;

function post(message) {
  self.postMessage(message);
}

async function analyze(form) {
  const engine = await enginePromise;
  post({ type: 'analysis', result: engine.analyze(form) });
}

function flush(job, index) {
  const rows = job.takeRows();
  const notes = job.takeNotes();
  if (rows || notes) post({ type: 'rows', index, rows, notes });
}

// A plain text: slices of the File from wherever the engine wants the next bytes. The slice
// after the one being fed is already being read (the browser reads it meanwhile); it is
// dropped when the engine asks for other bytes. When the engine steps back into the slice
// it was fed (a part that found its first record goes back to that record's header line),
// the slice is fed again from there rather than read again.
async function scorePlain(job, file, index) {
  let start = null;
  const rangeEnd = job.rangeEnd();
  let sliceBytes = FIRST_PLAIN_SLICE;
  const read = (offset) => {
    const length = Math.min(sliceBytes, Math.max(PAST_RANGE_SLICE, rangeEnd - offset));
    sliceBytes = Math.min(2 * sliceBytes, LARGEST_PLAIN_SLICE);
    const bytes = file.slice(offset, offset + length).arrayBuffer();
    bytes.catch(() => {});  // a slice read ahead and dropped fails silently; one fed throws
    return { offset, bytes };
  };
  let ahead = null;
  let held = null;  // the last slice read: { offset, bytes }
  while (!job.done()) {
    const offset = job.nextOffset();
    if (offset >= file.size) {
      if (!job.finish()) throw new Error(job.error());
      break;
    }
    let bytes;
    if (held && offset >= held.offset && offset < held.offset + held.bytes.length) {
      bytes = held.bytes.subarray(offset - held.offset);
    } else {
      const current = ahead && ahead.offset === offset ? ahead : read(offset);
      bytes = new Uint8Array(await current.bytes);
      held = { offset, bytes };
      ahead = offset + bytes.length < file.size ? read(offset + bytes.length) : null;
    }
    if (!job.feed(bytes)) throw new Error(job.error());
    if (job.scoring()) {
      if (start === null) start = offset;
      flush(job, index);
      post({ type: 'progress', index, bytes: job.nextOffset() - start, records: job.records() });
    }
  }
  flush(job, index);
}

// gzip or BGZF (several gzip members): the browser decompresses as a stream; progress counts
// compressed bytes.
async function scoreGzip(job, file, index) {
  let stored = 0;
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
    flush(job, index);
    post({ type: 'progress', index, bytes: stored, records: job.records() });
  }
  if (!job.finish()) throw new Error(job.error());
  flush(job, index);
}

// BGZF: a series of small gzip members, each with its size in its header; the browser's
// DecompressionStream reads one member, so each block is decompressed by itself, in order.
async function scoreBgzf(job, file, index) {
  let offset = 0;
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
    flush(job, index);
    post({ type: 'progress', index, bytes: offset - pending.length, records: job.records() });
  }
  if (!job.finish()) throw new Error(job.error());
  flush(job, index);
}

async function scorePart({ file, form, index, count, kind }) {
  const engine = await enginePromise;
  const refusal = engine.batchFormError(form);
  if (refusal) throw new Error(refusal);
  const job = new engine.PartJob(form, file.name, file.size, index, count);
  try {
    if (kind === 'gzip') await scoreGzip(job, file, index);
    else if (kind === 'bgzf') await scoreBgzf(job, file, index);
    else await scorePlain(job, file, index);
    post({ type: 'done', index, records: job.records() });
  } finally {
    job.delete();
  }
}

self.onmessage = async (event) => {
  const message = event.data;
  if (message.type === 'engine') {
    enginePromise = engineFrom(message.module);
    return;
  }
  try {
    if (message.type === 'analyze') await analyze(message.form);
    else if (message.type === 'part') await scorePart(message);
  } catch (error) {
    post({ type: 'error', index: message.index, message: error.message || String(error) });
  }
};
