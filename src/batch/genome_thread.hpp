// The batch job: scores every record of a multi-record input and writes one results file.
// Standard library, oneTBB and the text library only, no Qt. The window, the command line and
// the Python package drive it through JobEvents (job_events.hpp) and a synchronous call of
// their own.
//
// Streaming. The input is read in blocks and cut into records as the blocks arrive
// (RecordReader); records are scored in parallel and their rows go, in record order, into the
// results file as they are produced (OutputFile). What is in flight between reading and
// writing is bounded in bytes of record text, so memory does not grow with the input, and
// one huge record is never held more than once.
//
// The record total. The reports name the number of records ("0 of 12 Analyzed", the
// activity bar's maximum) before scoring starts. It is known at once for the window's lines;
// for a file it is counted by a first pass over the file when the randomized test is on (a
// pass costs little next to the test). Otherwise, and for standard input, it is known only
// at the end: the start report then sets the bar's maximum to 0 (a busy bar) and the
// progress line reads "3 Analyzed".
// One part of a sharded run (setInputPart) counts its records only as it scores them, so its
// total too is known only at its end.
//
// Cancel and the point of no return. Terminate() before the results are complete makes the
// job stop (also while it waits for more of a piped input) and write nothing (a results file
// keeps its old contents; a stream target has received RowsSent() rows). Once every row is in
// the temporary file the job passes its point of no return: from then on Terminate() is
// refused (returns false), the results are put in place and the completion report says so.
//
// Life of a worker
//   auto worker = TGenomeThread::Create();      // prepared, not running ("created suspended")
//   worker->setStrandWindow(10); ... worker->setSaveToFile(path);  // or setSettings(settings)
//   worker->SetOwner(&events, synchronousCall);
//   worker->Start();                              // the job runs on a thread of its own
//   ...
//   worker->Terminate();                          // cancel: sets the terminate flag only
//
// A prepared worker that is never started is simply dropped (its shared_ptr released).
// Once started, the running thread holds its own reference to the worker, so the worker
// "releases itself when its thread ends": the owner may drop its shared_ptr at any time, also
// while the job runs, and must not use the worker after the completion report or a failure.
//
// Events. The job tells its owner what happens in job terms (job_events.hpp: started,
// progress, notes, completed, failed, cancelled), always through the owner's
// SynchronousCall, which runs the function on the owner's thread and returns once it has run
// (a window: QMetaObject::invokeMethod(form, fn, Qt::BlockingQueuedConnection); the command
// line and tests: a direct call). Every such function first re-reads the terminate flag:
// after Terminate() nothing more is reported but Cancelled, and no file is written, even by a
// call that was already queued when the flag was set. The events come one at a time, never
// concurrently, though not always from the same thread (the rows are handed on by the
// in-order stage of the scoring pipeline, scoring_pipeline.hpp).
//
// Shutting down while a job runs (program exit, owner destroyed). Terminate() makes the job
// stop after the records in hand (a few per core, each at most 101 scorings); it then calls
// nothing more. But a report may already be waiting in the owner's SynchronousCall, and the
// job's thread still uses oneTBB, which must not outlive the program's static objects. So an
// owner that goes away while a job may run does, on its own thread:
//   worker->Terminate();
//   while (!worker->WaitFor(std::chrono::milliseconds(20))) {
//     service or refuse pending synchronous calls (a window: QCoreApplication::processEvents());
//   }
// after which the thread no longer touches the owner. A SynchronousCall may also return
// without running the function (for instance once the owner knows it is closing); the job
// treats that like a report that did nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "batch/job_events.hpp"
#include "batch/record_reader.hpp"
#include "batch/result_rows.hpp"

namespace draveth {

// The settings of one job, written by the owner before Start() (not while the job runs). The
// worker does not check them: the window and the command line do (W 6..20, H -W..W-3).
struct BatchJobSettings {
  // W, H, CISA or ABLA, the randomized test and its seed, the header style, the length limit.
  RecordScoring scoring;
  // Threads that score records; 0: all cores.
  int threads = 0;
  // The input lines, without line breaks. When empty, `inputFile` is read instead.
  std::vector<std::string> inputLines;
  // Input file ("-" is standard input), read only when `inputLines` holds none.
  std::string inputFile;
  // Results file ("-" is standard output). Empty: the job ends at once, silently.
  std::string resultsFile;
  // Scores only one part of `inputFile` (see part_plan.hpp): the rows carry the records'
  // numbers in the whole input, so the randomized test draws the shuffles of the whole run.
  // `partLabel` (e.g. "Part 2/3") starts the job's progress lines. `partEmpty`: the part holds
  // no record, the results file gets its header line only.
  std::optional<RecordReaderPart> part;
  bool partEmpty = false;
  std::string partLabel;
};

// Runs `fn` on the owner's thread and returns when it has run (window: a blocking queued
// call; CLI and tests: a direct call). May return without running `fn` when the owner is
// gone or closing.
using SynchronousCall = std::function<void(const std::function<void()>& fn)>;

class TGenomeThread : public std::enable_shared_from_this<TGenomeThread> {
 public:
  // A prepared worker with the window's default settings; nothing runs yet.
  static std::shared_ptr<TGenomeThread> Create();

  TGenomeThread(const TGenomeThread&) = delete;
  TGenomeThread& operator=(const TGenomeThread&) = delete;
  ~TGenomeThread();

  // The settings, written by the owner before Start() (not while the job runs); the default
  // ones are the window's.
  const BatchJobSettings& Settings() const noexcept { return settings_; }
  void setSettings(BatchJobSettings settings) { settings_ = std::move(settings); }
  // The window's names for them.
  int StrandWindow() const noexcept { return settings_.scoring.scoring.strandWindow; }
  void setStrandWindow(int value) noexcept { settings_.scoring.scoring.strandWindow = value; }
  int HairpinWindow() const noexcept { return settings_.scoring.scoring.hairpinWindow; }
  void setHairpinWindow(int value) noexcept { settings_.scoring.scoring.hairpinWindow = value; }
  bool UseCISA() const noexcept { return settings_.scoring.scoring.useCisa; }  // false: ABLA
  void setUseCISA(bool value) noexcept { settings_.scoring.scoring.useCisa = value; }
  bool PerformMRS() const noexcept { return settings_.scoring.performMrs; }
  void setPerformMRS(bool value) noexcept { settings_.scoring.performMrs = value; }
  HeaderStyle SequenceListSource() const noexcept { return settings_.scoring.headerStyle; }
  void setSequenceListSource(HeaderStyle value) noexcept { settings_.scoring.headerStyle = value; }
  // Longest sequence scored (inclusive); longer ones get the default row. "No limit" is
  // INT32_MAX (the window maps 0 to it); a negative value scores nothing.
  std::int32_t MaxSequenceLength() const noexcept { return settings_.scoring.maxLength; }
  void setMaxSequenceLength(std::int32_t value) noexcept { settings_.scoring.maxLength = value; }
  const std::vector<std::string>& PreLoadedData() const noexcept { return settings_.inputLines; }
  void setPreLoadedData(std::vector<std::string> lines) { settings_.inputLines = std::move(lines); }
  const std::string& LoadFromFile() const noexcept { return settings_.inputFile; }
  void setLoadFromFile(std::string path) { settings_.inputFile = std::move(path); }
  const std::string& SaveToFile() const noexcept { return settings_.resultsFile; }
  void setSaveToFile(std::string path) { settings_.resultsFile = std::move(path); }

  // The owner's events and synchronous call; both must stay usable until the job's thread has
  // ended (see "Shutting down" above). Set before Start() or Execute(). A job without an
  // owner reports nothing.
  void SetOwner(JobEvents* events, SynchronousCall synchronousCall);

  // Runs the job on a new thread (once; later calls do nothing). Throws std::system_error
  // when no thread can be made (the worker then stays prepared).
  void Start();
  // Sets the terminate flag; does not stop or wait for the worker. Async-signal-safe.
  // Returns true when the job is (now) cancelled, false when it has already passed its point
  // of no return: it then completes and reports its completion.
  bool Terminate() noexcept {
    int state = kRunning;
    state_.compare_exchange_strong(state, kCancelled, std::memory_order_relaxed);
    return state_.load(std::memory_order_relaxed) == kCancelled;
  }
  bool Terminated() const noexcept { return state_.load(std::memory_order_relaxed) == kCancelled; }
  // True once the results are complete and being put in place (a cancel comes too late).
  bool PastPointOfNoReturn() const noexcept {
    return state_.load(std::memory_order_relaxed) == kCommitting;
  }
  // After Start(): true once the job's thread has finished with the owner, waiting at most
  // `timeout`. Before Start(): true at once.
  bool WaitFor(std::chrono::milliseconds timeout);

  // The job itself, on the calling thread (Start() calls it on the worker's thread; the CLI
  // calls it directly). Never throws: failures go to JobEvents::Failed.
  void Execute();

  // Names the calling thread "GenomeThread" for debuggers; a failure is ignored.
  static void NameThread() noexcept;

  // Counters as the reports see them (also handy for tests once the job has ended).
  std::int32_t GeneTotal() const noexcept { return FGeneTotal; }
  std::int32_t GeneCounted() const noexcept { return FGeneCounted; }
  // Result rows that reached a stream target (a pipe, a terminal, standard output) before the
  // job was cancelled or failed; 0 for a results file, which is then left untouched.
  std::uint64_t RowsSent() const noexcept { return rowsSent_; }

 private:
  TGenomeThread() = default;

  // Runs `report` on the owner's thread unless the job has been terminated.
  void Report(const std::function<void(JobEvents&)>& report);
  void ReportStart(const RecordReader& reader);
  void ReportCompletion();
  void ReportFailure(const std::string& message);
  void ReportCancel();
  std::unique_ptr<class RecordReader> OpenInput();
  void ScoreAllRecords(RecordReader& reader, class OutputFile& results);
  void OnRowsDone(const struct RowBatch& rows, const RecordReader& reader);
  // `atStart`: before the first record, shown as nothing read yet.
  void ReportProgress(const RecordReader& reader, bool atStart = false);
  // Running -> committing, unless a cancel came first. True when the job goes on.
  bool PassPointOfNoReturn() noexcept {
    int state = kRunning;
    return state_.compare_exchange_strong(state, kCommitting, std::memory_order_relaxed);
  }
  void MarkFinished();

  // The input lines are handed to the reader; the rows are not kept in memory: they stream
  // into the results file, and the records are cut from the input as it is read.
  BatchJobSettings settings_;
  std::int32_t FGeneTotal = 0;
  bool geneTotalKnown_ = false;
  std::int32_t FGeneCounted = 0;
  bool totalKnownAtStart_ = false;
  std::chrono::system_clock::time_point FStartTime;
  std::chrono::steady_clock::time_point startClock_;

  JobEvents* events_ = nullptr;
  SynchronousCall synchronousCall_;
  static constexpr int kRunning = 0;
  static constexpr int kCancelled = 1;
  static constexpr int kCommitting = 2;
  std::atomic<int> state_{kRunning};
  static_assert(std::atomic<int>::is_always_lock_free, "Terminate() is called from signals");
  std::uint64_t rowsSent_ = 0;

  std::chrono::steady_clock::time_point lastShownDone_;

  std::mutex stateMutex_;
  std::condition_variable stateChanged_;
  bool started_ = false;
  bool finished_ = false;
};

}  // namespace draveth
