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
  FEvents = events;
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
  if (FSettings.resultsFile.empty()) return;
  std::unique_ptr<OutputFile> results;
  auto keepRowsSent = [&] {
    if (results && results->IsStream() && results->LinesSent() > 0) {
      FRowsSent = results->LinesSent() - 1;  // less the header line
    }
  };
  try {
    const std::unique_ptr<RecordReader> reader = OpenInput();
    if (Terminated()) {
      ReportCancel();
      return;
    }
    // A cancel also ends a wait for a reader of a pipe, or for room in it.
    results = std::make_unique<OutputFile>(FSettings.resultsFile, [this] { return Terminated(); });
    ReportStart(*reader);
    results->WriteLine(FSettings.scoring.performMrs ? kResultsHeaderMrs : kResultsHeader);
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
  const int threads = ThreadsFor(FSettings);
  if (!FSettings.inputLines.empty()) {
    FGeneTotal = std::max(CountRecords(FSettings.inputLines), 1);
    FGeneTotalKnown = true;
    return std::make_unique<RecordReader>(std::move(FSettings.inputLines));
  }
  const std::string& path = FSettings.inputFile;
  if (FSettings.part) {
    // The part's record total is known only at its end (counting would read the part twice).
    if (FSettings.partEmpty) return RecordReader::NoRecords();
    return std::make_unique<RecordReader>(path, threads, *FSettings.part,
                                          [this] { return Terminated(); });
  }
  // A cancel also ends a wait for the data of a stream (standard input, a pipe).
  auto reader = std::make_unique<RecordReader>(path, threads, [this] { return Terminated(); });
  if (FSettings.scoring.performMrs && reader->IsRegularFile()) {
    FGeneTotal = ClampedCount(CountRecordsInFile(path, threads, [this] { return Terminated(); }));
    FGeneTotalKnown = true;
  }
  return reader;
}

void TGenomeThread::ScoreAllRecords(RecordReader& reader, OutputFile& results) {
  PipelineOptions options;
  options.threads = FSettings.threads;
  options.firstNumber = FSettings.part ? FSettings.part->headerLinesBefore : 0;
  const std::int64_t taken = RunScoringPipeline(
      reader, FSettings.scoring, options, [this] { return Terminated(); },
      [&](const RowBatch& rows) {
        for (const std::string& row : rows.rows) results.WriteLine(row);
        OnRowsDone(rows, reader);
        results.FlushStream();
      });
  if (Terminated()) return;
  FGeneTotal = ClampedCount(FSettings.part ? taken : std::max<std::int64_t>(taken, 1));
  FGeneTotalKnown = true;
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
    if (FSettings.scoring.performMrs || now - FLastShownDone >= kRecordsDoneInterval) {
      FLastShownDone = now;
      FGeneCounted = done;
      ReportProgress(reader);
    }
  }
}

void TGenomeThread::ReportProgress(const RecordReader& reader, bool atStart) {
  BatchProgress progress;
  progress.recordsDone = FGeneTotalKnown ? std::min(FGeneCounted, FGeneTotal) : FGeneCounted;
  progress.bytesRead = atStart ? 0 : reader.BytesRead();
  progress.bytesTotal = reader.Size();
  if (FTotalKnownAtStart) progress.recordsTotal = FGeneTotal;
  Report([&progress](JobEvents& events) { events.Progress(progress); });
}

void TGenomeThread::Report(const std::function<void(JobEvents&)>& report) {
  if (Terminated() || FEvents == nullptr || !FSynchronousCall) return;
  FSynchronousCall([this, &report] {
    // A cancel may have come while this call waited for the owner's thread.
    if (!Terminated()) report(*FEvents);
  });
}

void TGenomeThread::ReportStart(const RecordReader& reader) {
  FTotalKnownAtStart = FGeneTotalKnown;
  JobStarted start;
  start.startTime = FStartTime;
  if (FGeneTotalKnown) start.recordTotal = FGeneTotal;
  start.performMrs = FSettings.scoring.performMrs;
  start.partLabel = FSettings.partLabel;
  if (FSettings.part && !FSettings.partEmpty) {
    start.partFirstRecord = FSettings.part->headerLinesBefore + 1;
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
                                     std::chrono::steady_clock::now() - FStartClock);
  summary.resultsFile = FSettings.resultsFile;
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
  if (FEvents == nullptr || !FSynchronousCall) return;
  FSynchronousCall([this] { FEvents->Cancelled(); });
}

}  // namespace draveth
