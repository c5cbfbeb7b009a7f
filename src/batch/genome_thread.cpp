#include "batch/genome_thread.hpp"

#include <pthread.h>
#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <thread>

#include "batch/record_reader.hpp"
#include "batch/records.hpp"
#include "batch/result_rows.hpp"
#include "batch/run_time.hpp"
#include "text/output_file.hpp"

namespace draveth {

namespace {

constexpr auto kRecordsDoneInterval = std::chrono::milliseconds(100);
// Scoring work per pipeline item: bytes of record text, times 101 with the randomized test.
// Small enough to spread a few records over the threads, large enough to make the item
// overhead vanish.
constexpr std::size_t kChunkWork = std::size_t{64} << 10;
// Record text between reading and writing, at most (one larger record is let in alone).
constexpr std::size_t kInFlightBytes = std::size_t{8} << 20;

std::string ProgressLine(const std::string& part, std::int32_t counted, std::int32_t total,
                         bool totalKnown) {
  const std::string prefix = part.empty() ? "" : part + ": ";
  if (!totalKnown) return prefix + std::to_string(counted) + " Analyzed";
  return prefix + std::to_string(counted) + " of " + std::to_string(total) + " Analyzed";
}

// Records on their way through the pipeline: texts in, rows out, with their notes.
// The first `count` entries of each vector belong to this item; the vectors and their strings
// are reused by later items, so that the strings' storage stays with the job instead of being
// allocated on one thread and released on another for every record.
struct RecordChunk {
  std::int64_t firstIndex = 0;
  std::size_t count = 0;
  std::vector<std::string> texts;  // record texts (cleaned sequences once scored)
  std::vector<std::string> rows;   // their rows
  std::vector<std::string> notes;  // per row; empty when there is none
  std::size_t bytes = 0;           // record text admitted, released once written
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
    chunk.count = 0;
    chunk.bytes = 0;
    const std::lock_guard lock(mutex_);
    if (chunks_.size() < kKeptChunks) chunks_.push_back(std::move(chunk));
  }

 private:
  static constexpr std::size_t kKeptChunks = 64;
  static constexpr std::size_t kLargestKeptBytes = std::size_t{1} << 20;
  std::mutex mutex_;
  std::vector<RecordChunk> chunks_;
};

std::int32_t ClampedCount(std::int64_t count) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::shared_ptr<TGenomeThread> TGenomeThread::Create() {
  return std::shared_ptr<TGenomeThread>(new TGenomeThread());
}

TGenomeThread::~TGenomeThread() = default;

void TGenomeThread::SetOwner(BatchJobOwner* operations, SynchronousCall synchronousCall) {
  FOperations = operations;
  FSynchronousCall = std::move(synchronousCall);
}

void TGenomeThread::Start() {
  {
    std::lock_guard lock(FStateMutex);
    if (FStarted) return;
    FStarted = true;
  }
  // The thread holds the worker alive until its job is over; the owner may let go at once.
  try {
    std::thread([self = shared_from_this()] {
      NameThread();
      self->Execute();
      self->MarkFinished();
    }).detach();
  } catch (...) {
    // No thread could be made: the worker stays prepared, and WaitFor does not wait for it.
    std::lock_guard lock(FStateMutex);
    FStarted = false;
    throw;
  }
}

bool TGenomeThread::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(FStateMutex);
  if (!FStarted) return true;
  return FStateChanged.wait_for(lock, timeout, [this] { return FFinished; });
}

void TGenomeThread::MarkFinished() {
  {
    std::lock_guard lock(FStateMutex);
    FFinished = true;
  }
  FStateChanged.notify_all();
}

void TGenomeThread::NameThread() noexcept {
  (void)pthread_setname_np(pthread_self(), "GenomeThread");
}

void TGenomeThread::Execute() {
  FStartTime = std::chrono::system_clock::now();
  FStartClock = std::chrono::steady_clock::now();
  FLastShownDone = FStartClock;
  if (FOutputFileName.empty()) return;
  std::unique_ptr<OutputFile> results;
  try {
    const std::unique_ptr<RecordReader> reader = OpenInput();
    if (Terminated()) return;
    // A cancel also ends a wait for a reader of a pipe, or for room in it.
    results = std::make_unique<OutputFile>(FOutputFileName, [this] { return Terminated(); });
    ReportStart();
    // Before the first record the bar starts empty, even when a compressed file has already
    // been read ahead (its stored bytes would show a bar that is full before any record).
    ShowProgressNow(*reader, true);
    results->WriteLine(FPerformMRS ? kResultsHeaderMrs : kResultsHeader);
    ScoreAllRecords(*reader, *results);
    // Every row of a stream is out before the point of no return, which a cancel cannot pass:
    // a reader that stops reading cannot hold the job there.
    results->FlushStream();
    if (!PassPointOfNoReturn()) {
      // Cancelled: the temporary file goes with `results`, the target keeps its contents.
      FRowsSent = results->IsStream() && results->LinesSent() > 0 ? results->LinesSent() - 1 : 0;
      return;
    }
    results->Commit();
    ReportCompletion();
  } catch (const std::bad_alloc&) {
    // Outside the scoring of one record (that names the record): reading or cutting records.
    if (results && results->IsStream() && results->LinesSent() > 0) {
      FRowsSent = results->LinesSent() - 1;
    }
    ReportFailure("out of memory while reading and splitting the input");
  } catch (const std::exception& error) {
    // The input (TextFileError), the results file (TextFileError) or an exhausted machine.
    if (results && results->IsStream() && results->LinesSent() > 0) {
      FRowsSent = results->LinesSent() - 1;
    }
    ReportFailure(error.what());
  }
}

std::unique_ptr<RecordReader> TGenomeThread::OpenInput() {
  const int threads = FThreadCount > 0 ? FThreadCount : tbb::info::default_concurrency();
  if (!FInputData.empty()) {
    FGeneTotal = std::max(CountRecords(FInputData), 1);
    FGeneTotalKnown = true;
    return std::make_unique<RecordReader>(std::move(FInputData));
  }
  if (FPart) {
    // The part's record total is known only at its end (counting would read the part twice).
    if (FPartEmpty) return RecordReader::NoRecords();
    return std::make_unique<RecordReader>(FInputFileName, threads, *FPart,
                                          [this] { return Terminated(); });
  }
  // A cancel also ends a wait for the data of a stream (standard input, a pipe).
  auto reader =
      std::make_unique<RecordReader>(FInputFileName, threads, [this] { return Terminated(); });
  if (FPerformMRS && reader->IsRegularFile()) {
    FGeneTotal =
        ClampedCount(CountRecordsInFile(FInputFileName, threads, [this] { return Terminated(); }));
    FGeneTotalKnown = true;
  }
  return reader;
}

void TGenomeThread::ScoreAllRecords(RecordReader& reader, OutputFile& results) {
  const int threads = FThreadCount > 0 ? FThreadCount : tbb::info::default_concurrency();
  RecordScoring settings;
  settings.scoring = {FStrandWindowSize, FHairpinWindowSize, FUseCISA};
  settings.performMrs = FPerformMRS;
  settings.headerStyle = FSeqSource;
  settings.maxLength = FMaxSeqLength;
  settings.mrsSeed = FMrsSeed;
  settings.scoring.cancelled = [this] { return Terminated(); };
  const std::size_t workPerByte = FPerformMRS ? 101 : 1;
  // Records before this part in the whole input.
  const std::int64_t firstNumber = FPart ? FPart->headerLinesBefore : 0;

  std::int64_t next = 0;
  std::string held;  // a record read but not yet admitted
  bool holding = false;
  std::atomic<std::size_t> inFlight{0};

  // In order: the next records, as many as make one item's work. When the record text in
  // flight would pass its bound, the item goes out empty: it waits behind the records in
  // flight and holds a token, so reading pauses without blocking a thread.
  // An error in any stage (input, memory, the results file) is kept and rethrown once the
  // pipeline has drained: an exception thrown through the pipeline would cancel it with items
  // still in flight, and oneTBB does not destroy those.
  std::mutex failureMutex;
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
  auto keepFailure = [&] {
    const std::lock_guard lock(failureMutex);
    if (!failure) failure = std::current_exception();
    failed.store(true, std::memory_order_release);
  };
  auto stopped = [&] { return Terminated() || failed.load(std::memory_order_acquire); };

  ChunkPool pool;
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
        } catch (...) {
          keepFailure();
        }
        if (!more) break;
        holding = true;
      }
      const std::size_t already = inFlight.load(std::memory_order_acquire) + chunk.bytes;
      if (already > 0 && already + held.size() > kInFlightBytes) break;
      chunk.bytes += held.size();
      work += held.size() * workPerByte;
      if (chunk.count == chunk.texts.size()) chunk.texts.emplace_back();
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
    // After a cancel the rows are dropped anyway: do not spend time on them.
    try {
      for (std::size_t i = 0; i < chunk.count && !stopped(); ++i) {
        const auto number = static_cast<std::uint64_t>(firstNumber + chunk.firstIndex) + i + 1;
        BuildRecordRowInto(number, chunk.texts[i], settings, chunk.rows[i], chunk.notes[i]);
      }
    } catch (...) {
      keepFailure();
    }
    return chunk;
  };
  auto append = [&](RecordChunk chunk) {
    inFlight.fetch_sub(chunk.bytes, std::memory_order_acq_rel);
    if (stopped()) return;
    try {
      for (std::size_t i = 0; i < chunk.count; ++i) {
        results.WriteLine(chunk.rows[i]);
        OnRowDone(chunk.firstIndex + static_cast<std::int64_t>(i), chunk.notes[i], reader);
      }
      results.FlushStream();
    } catch (...) {
      keepFailure();
    }
    pool.Give(std::move(chunk));
  };

  // A few items per thread in flight keep every core busy while bounding the memory. More
  // threads than the machine offers would gain nothing, and oneTBB would warn on standard
  // error about the workers it cannot add: the arena is capped there (the rows are the same
  // for any thread count).
  // A gzip file's decompression takes a core of its own: scoring on all of them as well would
  // make it share one, and it is the slowest stage.
  const int scoring = reader.InflatesOnItsOwnThread() ? std::max(threads - 1, 1) : threads;
  const auto tokens = static_cast<std::size_t>(threads) * 4;
  tbb::task_arena arena(std::min(scoring, tbb::info::default_concurrency()));
  arena.execute([&] {
    tbb::parallel_pipeline(
        tokens, tbb::make_filter<void, RecordChunk>(tbb::filter_mode::serial_in_order, take) &
                    tbb::make_filter<RecordChunk, RecordChunk>(tbb::filter_mode::parallel, score) &
                    tbb::make_filter<RecordChunk, void>(tbb::filter_mode::serial_in_order, append));
  });
  if (failure) std::rethrow_exception(failure);
  if (Terminated()) return;
  FGeneTotal = ClampedCount(FPart ? next : std::max<std::int64_t>(next, 1));
  FGeneTotalKnown = true;
  FGeneCounted = ClampedCount(next);
  ShowProgressNow(reader);
}

void TGenomeThread::OnRowDone(std::int64_t index, const std::string& note,
                              const RecordReader& reader) {
  if (!note.empty()) LogNote(note);
  const std::int32_t done = ClampedCount(index + 1);
  if (FPerformMRS) {
    FGeneCounted = done;
    ReportProgress();
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - FLastShownDone >= kRecordsDoneInterval) {
    FLastShownDone = now;
    FGeneCounted = done;
    ShowProgressNow(reader);
  }
}

void TGenomeThread::ShowProgressNow(const RecordReader& reader, bool atStart) {
  BatchProgress progress;
  progress.recordsDone = FGeneTotalKnown ? std::min(FGeneCounted, FGeneTotal) : FGeneCounted;
  progress.bytesRead = atStart ? 0 : reader.BytesRead();
  progress.bytesTotal = reader.Size();
  if (FGeneTotalKnown) progress.recordsTotal = FGeneTotal;
  Report([&progress](BatchJobOwner& ops) { ops.ShowProgress(progress); });
}

void TGenomeThread::Report(const std::function<void(BatchJobOwner&)>& report) {
  if (Terminated() || FOperations == nullptr || !FSynchronousCall) return;
  FSynchronousCall([this, &report] {
    // A cancel may have come while this call waited for the owner's thread.
    if (!Terminated()) report(*FOperations);
  });
}

void TGenomeThread::ReportStart() {
  Report([this](BatchJobOwner& ops) {
    ops.AppendLog("Analysis started: " + ops.FormatTimeOfDay(FStartTime));
    if (FPart) {
      ops.AppendLog(FPartLabel + (FPartEmpty ? ": no record starts in this part"
                                             : ": records from number " +
                                                   std::to_string(FPart->headerLinesBefore + 1)));
    }
    FProgressLineIsLast = false;
    if (FPerformMRS) {
      ops.AppendLog(ProgressLine(FPartLabel, 0, FGeneTotal, FGeneTotalKnown));
      FProgressLineIsLast = true;
    }
    ops.SetAnalyzeEnabled(false);
    ops.SetLoadEnabled(false);
    ops.SetCancelEnabled(true);
    // An unknown total gives 0: a busy bar.
    const std::int64_t maximum =
        FGeneTotalKnown ? static_cast<std::int64_t>(FGeneTotal) * (FPerformMRS ? 100 : 1) : 0;
    ops.SetProgressMaximum(
        static_cast<int>(std::min<std::int64_t>(maximum, std::numeric_limits<int>::max())));
    ops.StartProgressTimer();
  });
}

void TGenomeThread::ReportProgress() {
  Report([this](BatchJobOwner& ops) {
    const std::string line = ProgressLine(FPartLabel, FGeneCounted, FGeneTotal, FGeneTotalKnown);
    if (FProgressLineIsLast) {
      ops.ReplaceLastLog(line);
    } else {
      // A note came in between: the progress line starts again below it.
      ops.AppendLog(line);
      FProgressLineIsLast = true;
    }
  });
}

void TGenomeThread::LogNote(const std::string& line) {
  Report([this, &line](BatchJobOwner& ops) {
    ops.AppendLog(line);
    FProgressLineIsLast = false;
  });
}

void TGenomeThread::ReportCompletion() {
  Report([this](BatchJobOwner& ops) {
    ops.SetCancelEnabled(false);
    FRunTime = FStartTime + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                std::chrono::steady_clock::now() - FStartClock);
    ops.StopProgressTimer();
    ops.ResetProgress();
    ops.SetAnalyzeEnabled(true);
    ops.SetLoadEnabled(true);
    ops.AppendLog((FPartLabel.empty() ? "" : FPartLabel + ": ") + std::to_string(FGeneTotal) +
                  " genes analyzed");
    ops.AppendLog("Analysis Completed: " + ops.FormatTimeOfDay(FRunTime));
    ops.AppendLog(FormatRunTime(FStartTime, FRunTime, ops.DecimalSeparator()));
    ops.AppendLog("Data saved to: " + FOutputFileName);
    ops.ClearAnalysisRunning();
  });
}

void TGenomeThread::ReportFailure(const std::string& message) {
  Report([&message](BatchJobOwner& ops) { ops.ReportFailure(message); });
}

}  // namespace draveth
