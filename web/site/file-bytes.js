// Reading a user's file in a worker, for the engine's pieces. Each read of a File is a round
// trip to the browser's own process (a few milliseconds before the first bytes here), so a
// piece's bytes are asked for as soon as the piece is handed over, while the one before it
// is scored, and kept for as long as the piece needs them.

// Past the bytes asked for at first (a piece's last record runs on past its end), a file is
// read in spans that grow to the largest.
const FIRST_SPAN = 1 << 16;
const LARGEST_SPAN = 4 << 20;

// The message for a read of `file` that failed: the browser refuses a file that changed or
// went away after it was chosen.
export function readFailure(file, error) {
  return `cannot read '${file.name}': ${error.message || error}`;
}

// Bytes [from, to) of a file as a stream of pieces. (Not through a reader that fills a buffer
// of its own: in Chromium 156 such reads of file streams now and then never end when two
// workers read at once.)
function openReader(file, from, to) {
  const reader = file.slice(from, to).stream().getReader();
  return {
    async next() {
      let step;
      try {
        step = await reader.read();
      } catch (error) {
        throw new Error(readFailure(file, error));
      }
      return step.done ? null : step.value;
    },
    cancel() { reader.cancel().catch(() => {}); },
  };
}

// Bytes [from, to) of a file, read from the moment this is made and kept until release().
export class KeptBytes {
  constructor(file, from, to) {
    this.from = from;
    this.to = Math.min(to, file.size);
    this.chunks = [];  // { offset, bytes }, in order
    this.ended = false;
    this.failure = null;
    this.waiters = [];
    this.reader = this.from < this.to ? openReader(file, this.from, this.to) : null;
    if (this.reader) void this.fill();
    else this.ended = true;
  }

  async fill() {
    let offset = this.from;
    try {
      for (let bytes; this.reader && (bytes = await this.reader.next()) !== null;) {
        this.chunks.push({ offset, bytes });
        offset += bytes.length;
        this.wake();
      }
    } catch (error) {
      this.failure = error;
    }
    this.ended = true;
    this.wake();
  }

  wake() {
    const waiters = this.waiters;
    this.waiters = [];
    for (const resolve of waiters) resolve();
  }

  holds(offset) {
    return offset >= this.from && offset < this.to;
  }

  // The bytes kept from `offset` (which this holds) on, once read; null if the file ended
  // before them.
  async at(offset) {
    for (;;) {
      for (const { offset: start, bytes } of this.chunks) {
        if (offset >= start && offset < start + bytes.length) return bytes.subarray(offset - start);
      }
      if (this.failure) throw this.failure;
      if (this.ended) return null;
      await new Promise((resolve) => this.waiters.push(resolve));
    }
  }

  release() {
    this.reader?.cancel();
    this.reader = null;
    this.chunks = [];
  }
}

// Feeds `job` the bytes of `file` it asks for until it needs no more or the file has ended;
// returns whether the file ended first. The job: readOffset() (where its next bytes start),
// feed(bytes) (how many it took, or -1 after an error, which error() tells), finished(), and
// optionally pause() (awaited after each feed).
// Bytes that `kept` (a KeptBytes, or null) holds come from there, the others from streams of
// the file: the first runs at least to `end`. `onFed(offset)` follows each feed with the
// offset reached.
export async function pump(file, job, kept, end, onFed) {
  let reader = null;
  let at = 0;  // where the stream in hand is
  let stop = 0;
  let span = FIRST_SPAN;
  try {
    while (!job.finished()) {
      const want = job.readOffset();
      if (want >= file.size) return true;
      let bytes;
      if (kept?.holds(want)) {
        bytes = await kept.at(want);
        if (bytes === null) return true;
      } else {
        if (reader === null || want !== at || at >= stop) {
          reader?.cancel();
          if (reader !== null && want === at) {
            // The span is read: a longer one after it.
            stop = Math.min(file.size, at + span);
            span = Math.min(2 * span, LARGEST_SPAN);
          } else {
            stop = Math.min(file.size, Math.max(stop, end, want + span));
          }
          at = want;
          reader = openReader(file, at, stop);
        }
        bytes = await reader.next();
        if (bytes === null) {
          at = stop;
          continue;
        }
      }
      const taken = job.feed(bytes);
      if (taken < 0) throw new Error(job.error());
      if (!kept?.holds(want)) at += taken;
      onFed(want + taken);
      if (job.pause) await job.pause();
    }
    return false;
  } finally {
    reader?.cancel();
  }
}

// Resolves once the events waiting (messages, reads) have had their turn: a long run of work
// that awaits this now and then lets them in.
const turns = new MessageChannel();
const turnWaiters = [];
turns.port1.onmessage = () => turnWaiters.shift()?.();
export function nextTurn() {
  return new Promise((resolve) => {
    turnWaiters.push(resolve);
    turns.port2.postMessage(0);
  });
}
