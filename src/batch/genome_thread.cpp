#include "batch/genome_thread.hpp"

#include <pthread.h>
#include <tbb/info.h>

#include <algorithm>
#include <limits>
#include <new>
#include <thread>

#include "batch/record_reader.hpp"
#include "batch/record_split.hpp"
#include "batch/result_rows.hpp"
#include "batch/scoring_pipeline.hpp"
#include "text/output_file.hpp"

namespace draveth {

namespace {

constexpr auto kRecordsDoneInterval = std::chrono::milliseconds(100);

std::int32_t ClampedCount(std::int64_t count) {
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

int ThreadsFor(const BatchJobSettings& settings) {
  return settings.threads > 0 ? settings.threads : tbb::info::default_concurrency();
}

}  // namespace

std::shared_ptr<TGenomeThread> TGenomeThread::Create() {
  return std::shared_ptr<TGenomeThread>(new TGenomeThread());
}

TGenomeThread::~TGenomeThread() = default;

void TGenomeThread::SetOwner(JobEvents* events, SynchronousCall synchronousCall) {
  events_ = events;
  synchronousCall_ = std::move(synchronousCall);
}

void TGenomeThread::Start() {
  {
    std::lock_guard lock(stateMutex_);
    if (started_) return;
    started_ = true;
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
    std::lock_guard lock(stateMutex_);
    started_ = false;
    throw;
  }
}

bool TGenomeThread::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(stateMutex_);
  if (!started_) return true;
  return stateChanged_.wait_for(lock, timeout, [this] { return finished_; });
}

void TGenomeThread::MarkFinished() {
  {
    std::lock_guard lock(stateMutex_);
    finished_ = true;
  }
  stateChanged_.notify_all();
}

void TGenomeThread::NameThread() noexcept {
  (void)pthread_setname_np(pthread_self(), "GenomeThread");
}

void TGenomeThread::Execute() {
  FStartTime = std::chrono::system_clock::now();
  startClock_ = std::chrono::steady_clock::now();
  lastShownDone_ = startClock_;
  if (settings_.resultsFile.empty()) return;
  std::unique_ptr<OutputFile> results;
  auto keepRowsSent = [&] {
    if (results && results->IsStream() && results->LinesSent() > 0) {
      rowsSent_ = results->LinesSent() - 1;  // less the header line
    }
  };
  try {
    const std::unique_ptr<RecordReader> reader = OpenInput();
    if (Terminated()) {
      ReportCancel();
      return;
    }
    // A cancel also ends a wait for a reader of a pipe, or for room in it.
    results = std::make_unique<OutputFile>(settings_.resultsFile, [this] { return Terminated(); });
    ReportStart(*reader);
    results->WriteLine(settings_.scoring.performMrs ? kResultsHeaderMrs : kResultsHeader);
    ScoreAllRecords(*reader, *results);
    // Every row of a stream is out before the point of no return, which a cancel cannot pass:
    // a reader that stops reading cannot hold the job there.
    results->FlushStream();
    if (!PassPointOfNoReturn()) {
      // Cancelled: the temporary file goes with `results`, the target keeps its contents.
      keepRowsSent();
      results.reset();
      ReportCancel();
      return;
    }
    results->Commit();
    ReportCompletion();
  } catch (const std::bad_alloc&) {
    // Outside the scoring of one record (that names the record): reading or cutting records.
    keepRowsSent();
    ReportFailure("out of memory while reading and splitting the input");
  } catch (const std::exception& error) {
    // The input (TextFileError), the results file (TextFileError) or an exhausted machine.
    keepRowsSent();
    ReportFailure(error.what());
  }
}

std::unique_ptr<RecordReader> TGenomeThread::OpenInput() {
  const int threads = ThreadsFor(settings_);
  if (!settings_.inputLines.empty()) {
    FGeneTotal = std::max(CountRecords(settings_.inputLines), 1);
    geneTotalKnown_ = true;
    return std::make_unique<RecordReader>(std::move(settings_.inputLines));
  }
  const std::string& path = settings_.inputFile;
  if (settings_.part) {
    // The part's record total is known only at its end (counting would read the part twice).
    if (settings_.partEmpty) return RecordReader::NoRecords();
    return std::make_unique<RecordReader>(path, threads, *settings_.part,
                                          [this] { return Terminated(); });
  }
  // A cancel also ends a wait for the data of a stream (standard input, a pipe).
  auto reader = std::make_unique<RecordReader>(path, threads, [this] { return Terminated(); });
  if (settings_.scoring.performMrs && reader->IsRegularFile()) {
    FGeneTotal = ClampedCount(CountRecordsInFile(path, threads, [this] { return Terminated(); }));
    geneTotalKnown_ = true;
  }
  return reader;
}

void TGenomeThread::ScoreAllRecords(RecordReader& reader, OutputFile& results) {
  PipelineOptions options;
  options.threads = settings_.threads;
  options.firstNumber = settings_.part ? settings_.part->headerLinesBefore : 0;
  const std::int64_t taken = RunScoringPipeline(
      reader, settings_.scoring, options, [this] { return Terminated(); },
      [&](const RowBatch& rows) {
        for (const std::string& row : rows.rows) results.WriteLine(row);
        OnRowsDone(rows, reader);
        results.FlushStream();
      });
  if (Terminated()) return;
  FGeneTotal = ClampedCount(settings_.part ? taken : std::max<std::int64_t>(taken, 1));
  geneTotalKnown_ = true;
  FGeneCounted = ClampedCount(taken);
  ReportProgress(reader);
}

void TGenomeThread::OnRowsDone(const RowBatch& rows, const RecordReader& reader) {
  // One clock reading per batch of rows (a few dozen records): one per row was about 1 % of a
  // plain run's time.
  const auto now = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < rows.rows.size(); ++i) {
    const std::string& note = rows.notes[i];
    if (!note.empty()) Report([&note](JobEvents& events) { events.Note(note); });
    const std::int32_t done = ClampedCount(rows.firstIndex + static_cast<std::int64_t>(i) + 1);
    // With the randomized test every record is reported (the log's progress line counts them).
    if (settings_.scoring.performMrs || now - lastShownDone_ >= kRecordsDoneInterval) {
      lastShownDone_ = now;
      FGeneCounted = done;
      ReportProgress(reader);
    }
  }
}

void TGenomeThread::ReportProgress(const RecordReader& reader, bool atStart) {
  BatchProgress progress;
  progress.recordsDone = geneTotalKnown_ ? std::min(FGeneCounted, FGeneTotal) : FGeneCounted;
  progress.bytesRead = atStart ? 0 : reader.BytesRead();
  progress.bytesTotal = reader.Size();
  if (totalKnownAtStart_) progress.recordsTotal = FGeneTotal;
  Report([&progress](JobEvents& events) { events.Progress(progress); });
}

void TGenomeThread::Report(const std::function<void(JobEvents&)>& report) {
  if (Terminated() || events_ == nullptr || !synchronousCall_) return;
  synchronousCall_([this, &report] {
    // A cancel may have come while this call waited for the owner's thread.
    if (!Terminated()) report(*events_);
  });
}

void TGenomeThread::ReportStart(const RecordReader& reader) {
  totalKnownAtStart_ = geneTotalKnown_;
  JobStarted start;
  start.startTime = FStartTime;
  if (geneTotalKnown_) start.recordTotal = FGeneTotal;
  start.performMrs = settings_.scoring.performMrs;
  start.partLabel = settings_.partLabel;
  if (settings_.part && !settings_.partEmpty) {
    start.partFirstRecord = settings_.part->headerLinesBefore + 1;
  }
  Report([&start](JobEvents& events) { events.Started(start); });
  // Before the first record the bar starts empty, even when a compressed file has already
  // been read ahead (its stored bytes would show a bar that is full before any record).
  ReportProgress(reader, true);
}

void TGenomeThread::ReportCompletion() {
  JobSummary summary;
  summary.recordTotal = FGeneTotal;
  summary.startTime = FStartTime;
  summary.endTime = FStartTime + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                     std::chrono::steady_clock::now() - startClock_);
  summary.resultsFile = settings_.resultsFile;
  Report([&summary](JobEvents& events) { events.Completed(summary); });
}

void TGenomeThread::ReportFailure(const std::string& message) {
  if (Terminated()) {
    ReportCancel();
    return;
  }
  Report([&message](JobEvents& events) { events.Failed(message); });
}

// The one event after a cancel: it skips the terminate flag's check.
void TGenomeThread::ReportCancel() {
  if (events_ == nullptr || !synchronousCall_) return;
  synchronousCall_([this] { events_->Cancelled(); });
}

}  // namespace draveth
