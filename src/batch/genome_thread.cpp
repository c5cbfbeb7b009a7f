#include "batch/genome_thread.hpp"

#include <pthread.h>
#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>
#include <thread>

#include "batch/records.hpp"
#include "batch/result_rows.hpp"
#include "batch/run_time.hpp"
#include "text/text_file.hpp"

namespace draveth {

namespace {

constexpr auto kRecordsDoneInterval = std::chrono::milliseconds(100);

std::string ProgressLine(std::int32_t counted, std::int32_t total) {
  return std::to_string(counted) + " of " + std::to_string(total) + " Analyzed";
}

// A scored record on its way from the scoring stage to the in-order output stage.
struct ScoredRecord {
  std::int32_t index = 0;
  RecordRow row;
};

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
  try {
    if (FInputData.empty()) FInputData = ReadTextLines(FInputFileName);
    if (Terminated()) return;
    FGeneList = SplitRecords(FInputData);
    FGeneTotal = static_cast<std::int32_t>(FGeneList.size());
    ReportStart();
    FOutputData.clear();
    FOutputData.reserve(FGeneList.size() + 1);
    FOutputData.emplace_back(FPerformMRS ? kResultsHeaderMrs : kResultsHeader);
    ScoreAllRecords();
    if (!Terminated()) ReportCompletion();
  } catch (const std::bad_alloc&) {
    // Outside the scoring of one record (that names the record): reading or splitting.
    ReportFailure("out of memory while reading and splitting the input");
  } catch (const std::exception& error) {
    // Only the input file (TextFileError) or an exhausted machine get here.
    ReportFailure(error.what());
  }
  FOutputData.clear();
  FOutputData.shrink_to_fit();
  FGeneList.clear();
  FGeneList.shrink_to_fit();
}

void TGenomeThread::ScoreAllRecords() {
  const int threads = FThreadCount > 0 ? FThreadCount : tbb::info::default_concurrency();
  RecordScoring settings;
  settings.scoring = {FStrandWindowSize, FHairpinWindowSize, FUseCISA};
  settings.performMrs = FPerformMRS;
  settings.headerStyle = FSeqSource;
  settings.maxLength = FMaxSeqLength;
  settings.mrsSeed = FMrsSeed;

  std::int32_t next = 0;
  auto take = [&](tbb::flow_control& control) -> std::int32_t {
    if (next >= FGeneTotal || Terminated()) {
      control.stop();
      return 0;
    }
    return next++;
  };
  auto score = [&](std::int32_t index) {
    ScoredRecord scored{index, {}};
    // After a cancel the rows are dropped anyway: do not spend time on them.
    if (!Terminated()) {
      scored.row = BuildRecordRow(static_cast<std::uint64_t>(index) + 1,
                                  std::move(FGeneList[static_cast<std::size_t>(index)]), settings);
    }
    return scored;
  };
  auto append = [&](ScoredRecord scored) {
    if (Terminated()) return;
    FOutputData.push_back(std::move(scored.row.row));
    OnRowDone(scored.index, scored.row.note);
  };

  // A few records per thread in flight keep every core busy while bounding the memory.
  const auto tokens = static_cast<std::size_t>(threads) * 4;
  tbb::task_arena arena(threads);
  arena.execute([&] {
    tbb::parallel_pipeline(
        tokens,
        tbb::make_filter<void, std::int32_t>(tbb::filter_mode::serial_in_order, take) &
            tbb::make_filter<std::int32_t, ScoredRecord>(tbb::filter_mode::parallel, score) &
            tbb::make_filter<ScoredRecord, void>(tbb::filter_mode::serial_in_order, append));
  });
}

void TGenomeThread::OnRowDone(std::int32_t index, const std::string& note) {
  if (!note.empty()) LogNote(note);
  const std::int32_t done = index + 1;
  if (FPerformMRS) {
    FGeneCounted = done;
    ReportProgress();
  }
  const auto now = std::chrono::steady_clock::now();
  if (done == FGeneTotal || now - FLastShownDone >= kRecordsDoneInterval) {
    FLastShownDone = now;
    Report([done, total = FGeneTotal](BatchJobOwner& ops) { ops.ShowRecordsDone(done, total); });
  }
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
    FProgressLineIsLast = false;
    if (FPerformMRS) {
      ops.AppendLog(ProgressLine(0, FGeneTotal));
      FProgressLineIsLast = true;
    }
    ops.SetAnalyzeEnabled(false);
    ops.SetLoadEnabled(false);
    ops.SetCancelEnabled(true);
    const std::int64_t maximum = static_cast<std::int64_t>(FGeneTotal) * (FPerformMRS ? 100 : 1);
    ops.SetProgressMaximum(
        static_cast<int>(std::min<std::int64_t>(maximum, std::numeric_limits<int>::max())));
    ops.StartProgressTimer();
  });
}

void TGenomeThread::ReportProgress() {
  Report([this](BatchJobOwner& ops) {
    const std::string line = ProgressLine(FGeneCounted, FGeneTotal);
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
    try {
      WriteTextLines(FOutputFileName, FOutputData);
    } catch (const std::exception& error) {
      ops.ReportFailure(error.what());
      return;
    }
    FRunTime = FStartTime + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                std::chrono::steady_clock::now() - FStartClock);
    ops.StopProgressTimer();
    ops.ResetProgress();
    ops.SetAnalyzeEnabled(true);
    ops.SetLoadEnabled(true);
    ops.AppendLog(std::to_string(FGeneTotal) + " genes analyzed");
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
