#include "batch/scoring_pipeline.hpp"

#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

#include "batch/streamed_record.hpp"

namespace draveth {

namespace {

// Scoring work per pipeline item: bytes of record text, times 101 with the randomized test.
// Small enough to spread a few records over the threads, large enough to make the item
// overhead vanish.
constexpr std::size_t kChunkWork = std::size_t{64} << 10;
// Record text between reading and the sink, at most (one larger record is let in alone).
constexpr std::size_t kInFlightBytes = std::size_t{8} << 20;

// Records on their way through the pipeline: texts in, rows out, with their notes.
// The first `count` entries of each vector belong to this item; the vectors and their strings
// are reused by later items, so that the strings' storage stays with the run instead of being
// allocated on one thread and released on another for every record.
struct RecordChunk {
  std::int64_t firstIndex = 0;
  std::size_t count = 0;
  std::vector<std::string> texts;     // record texts (cleaned sequences once scored)
  std::vector<std::string> rows;      // their rows
  std::vector<std::string> notes;     // per row; empty when there is none
  std::vector<std::int64_t> tallied;  // a record counted, not kept: its length (text: header)
  std::vector<char> skeleton;         // the record's header is a skeleton (see RecordCutter)
  // A record that streamed: what came before its text (see RecordCutter); else null.
  std::vector<std::unique_ptr<SequenceTextSink>> streamed;
  const HeaderStretches* stretches = nullptr;  // of the skeleton headers
  std::size_t bytes = 0;                       // record text admitted, released once handed on
};

// Items done with, for the reading stage to fill again. Strings that grew large for one long
// record are released rather than kept.
class ChunkPool {
 public:
  ChunkPool() = default;
  ChunkPool(const ChunkPool&) = delete;
  ChunkPool& operator=(const ChunkPool&) = delete;
  // Under the lock too: the strings were last written by the pipeline's threads, and the lock
  // is what orders that before their release here for the thread sanitizer as well.
  ~ChunkPool() {
    const std::lock_guard lock(mutex_);
    chunks_.clear();
  }

  RecordChunk Take() {
    const std::lock_guard lock(mutex_);
    if (chunks_.empty()) return {};
    RecordChunk chunk = std::move(chunks_.back());
    chunks_.pop_back();
    return chunk;
  }
  void Give(RecordChunk chunk) {
    for (auto* strings : {&chunk.texts, &chunk.rows, &chunk.notes}) {
      for (std::string& text : *strings) {
        if (text.capacity() > kLargestKeptBytes) std::string().swap(text);
      }
    }
    for (auto& streamed : chunk.streamed) streamed.reset();
    chunk.count = 0;
    chunk.bytes = 0;
    chunk.stretches = nullptr;
    const std::lock_guard lock(mutex_);
    if (chunks_.size() < kKeptChunks) chunks_.push_back(std::move(chunk));
  }

 private:
  static constexpr std::size_t kKeptChunks = 64;
  static constexpr std::size_t kLargestKeptBytes = std::size_t{1} << 20;
  std::mutex mutex_;
  std::vector<RecordChunk> chunks_;
};

// The first failure of any stage, kept until the pipeline has drained: an exception thrown
// through the pipeline would cancel it with items still in flight, and oneTBB does not
// destroy those.
class FirstFailure {
 public:
  void Keep() {
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::current_exception();
    failed_.store(true, std::memory_order_release);
  }
  bool Failed() const noexcept { return failed_.load(std::memory_order_acquire); }
  void Rethrow() const {
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr failure_;
  std::atomic<bool> failed_{false};
};

}  // namespace

std::int64_t RunScoringPipeline(RecordReader& reader, const RecordScoring& scoring,
                                const PipelineOptions& options, const StopFlag& stopFlag,
                                const RowSink& sink) {
  const int threads = options.threads > 0 ? options.threads : tbb::info::default_concurrency();
  FirstFailure failure;
  auto stopped = [&] { return (stopFlag && stopFlag()) || failure.Failed(); };
  RecordScoring settings = scoring;
  // A stop also ends the shuffles of a randomized test and the scoring of a huge record.
  settings.scoring.cancelled = stopped;
  const std::size_t workPerByte = settings.performMrs ? 101 : 1;
  // A record over the length limit is only counted, a long one within it scored as it
  // streams: neither text need be held whole.
  ReadLongRecordsFor(reader, settings, options.streamFromBytes);

  std::int64_t next = 0;
  std::string held;  // a record read but not yet admitted
  std::int64_t heldTally = -1;
  bool heldSkeleton = false;
  std::unique_ptr<SequenceTextSink> heldStream;
  bool holding = false;
  std::atomic<std::size_t> inFlight{0};
  ChunkPool pool;

  // In order: the next records, as many as make one item's work. When the record text in
  // flight would pass its bound, the item goes out empty: it waits behind the records in
  // flight and holds a token, so reading pauses without blocking a thread.
  auto take = [&](tbb::flow_control& control) -> RecordChunk {
    RecordChunk chunk = pool.Take();
    chunk.firstIndex = next;
    if (stopped()) {
      control.stop();
      return chunk;
    }
    std::size_t work = 0;
    while (work < kChunkWork) {
      if (!holding) {
        bool more = false;
        try {
          more = reader.Next(held);
        } catch (const ScoringCancelled&) {
          // A stop while a streaming record was scored: the next take ends the run.
        } catch (...) {
          failure.Keep();
        }
        if (!more) break;
        holding = true;
        heldTally = reader.TalliedLength();
        heldSkeleton = reader.HeaderIsSkeleton();
        heldStream = reader.TakenStream();
      }
      const std::size_t already = inFlight.load(std::memory_order_acquire) + chunk.bytes;
      if (already > 0 && already + held.size() > kInFlightBytes) break;
      chunk.bytes += held.size();
      work += held.size() * workPerByte;
      if (chunk.count == chunk.texts.size()) {
        chunk.texts.emplace_back();
        chunk.tallied.emplace_back();
        chunk.skeleton.emplace_back();
        chunk.streamed.emplace_back();
      }
      chunk.streamed[chunk.count] = std::move(heldStream);
      chunk.tallied[chunk.count] = heldTally;
      chunk.skeleton[chunk.count] = heldSkeleton;
      if (heldSkeleton) chunk.stretches = reader.Stretches();
      chunk.texts[chunk.count++].swap(held);
      holding = false;
    }
    if (chunk.count == 0 && !holding) {
      control.stop();
      return chunk;
    }
    next += static_cast<std::int64_t>(chunk.count);
    inFlight.fetch_add(chunk.bytes, std::memory_order_acq_rel);
    return chunk;
  };
  auto score = [&](RecordChunk chunk) {
    if (chunk.rows.size() < chunk.count) chunk.rows.resize(chunk.count);
    if (chunk.notes.size() < chunk.count) chunk.notes.resize(chunk.count);
    // After a stop the rows are dropped anyway: do not spend time on them.
    try {
      for (std::size_t i = 0; i < chunk.count && !stopped(); ++i) {
        const auto number =
            static_cast<std::uint64_t>(options.firstNumber + chunk.firstIndex) + i + 1;
        const HeaderStretches* stretches = chunk.skeleton[i] ? chunk.stretches : nullptr;
        BuildCutRecordRowInto(number, chunk.texts[i], chunk.streamed[i].get(), chunk.tallied[i],
                              settings, chunk.rows[i], chunk.notes[i], stretches);
        chunk.streamed[i].reset();
      }
    } catch (const ScoringCancelled&) {
      // Only a stop cancels the scoring; its rows are dropped.
    } catch (...) {
      failure.Keep();
    }
    return chunk;
  };
  auto handOn = [&](RecordChunk chunk) {
    inFlight.fetch_sub(chunk.bytes, std::memory_order_acq_rel);
    if (stopped()) return;
    try {
      sink(RowBatch{chunk.firstIndex, std::span(chunk.rows).first(chunk.count),
                    std::span(chunk.notes).first(chunk.count)});
    } catch (...) {
      failure.Keep();
    }
    pool.Give(std::move(chunk));
  };

  // A few items per thread in flight keep every core busy while bounding the memory. More
  // threads than the machine offers would gain nothing, and oneTBB would warn on standard
  // error about the workers it cannot add: the arena is capped there (the rows are the same
  // for any thread count).
  // A gzip file is decompressed ahead on a thread of its own; with ISA-L that thread is busy
  // for about a third of the scoring's time, so scoring keeps every thread asked for and the
  // system shares the cores (measured: on 2 cores, 0.64-0.70 s for 200 MB against 0.55-0.75 s
  // with one scoring thread less).
  const auto tokens = static_cast<std::size_t>(threads) * 4;
  tbb::task_arena arena(std::min(threads, tbb::info::default_concurrency()));
  arena.execute([&] {
    tbb::parallel_pipeline(
        tokens, tbb::make_filter<void, RecordChunk>(tbb::filter_mode::serial_in_order, take) &
                    tbb::make_filter<RecordChunk, RecordChunk>(tbb::filter_mode::parallel, score) &
                    tbb::make_filter<RecordChunk, void>(tbb::filter_mode::serial_in_order, handOn));
  });
  failure.Rethrow();
  return next;
}

}  // namespace draveth
