// The batch job end to end against a recording owner: reports and their order, the results
// file, failures, cancel, thread counts and the worker's lifetime.
#include "batch/genome_thread.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "batch/job_log.hpp"
#include "batch/result_rows.hpp"
#include "support/example_sequences.hpp"
#include "support/temp_folder.hpp"

namespace draveth {
namespace {

using test_files::Example100;

namespace fs = std::filesystem;
using test_files::ReadBytes;

// Records every event as a short text, in order, with the log lines they give (JobLog, as a
// window shows them); the progress counts and the cancel apart from them.
class RecordingOperations : public JobEvents {
 public:
  std::vector<std::string> events;
  // The log text as it stands: a replaced line overwrites the last one, so three progress updates
  // leave one line here but three "replace:" entries in events.
  std::vector<std::string> log;
  std::vector<std::int64_t> recordsDone;  // records done of each progress event
  // Counted apart from events, so a test can require that no event follows a cancel and still see
  // that the cancel was reported.
  int cancelled = 0;
  // Runs inside the report, on the thread that delivers it, which lets a test cancel the job at an
  // exact event.
  std::function<void(const std::string&)> onEvent;

  // The log is fed first, so its lines stand before "started: ..." in events. The fixed "T" takes
  // the place of a time text and keeps the expected lines constant.
  void Started(const JobStarted& start) override {
    log_.Started(start, "T");
    Add("started: " +
        (start.recordTotal ? std::to_string(*start.recordTotal) : std::string("unknown")) +
        " records");
  }
  void Progress(const BatchProgress& progress) override {
    recordsDone.push_back(progress.recordsDone);
    log_.Progress(progress);
  }
  void Note(const std::string& line) override { log_.Note(line); }
  // Here the event is added before the log is fed, so "completed: ..." comes ahead of the closing
  // log lines. Tests that compare the whole order depend on this.
  void Completed(const JobSummary& summary) override {
    Add("completed: " + std::to_string(summary.recordTotal) + " records");
    log_.Completed(summary, "T", '.');
  }
  void Failed(const std::string& message) override { Add("failure: " + message); }
  void Cancelled() override { ++cancelled; }

 private:
  // The event is stored before the callback runs, so a callback that reads events.size() already
  // counts the event it is reacting to.
  void Add(const std::string& event) {
    events.push_back(event);
    if (onEvent) onEvent(event);
  }
  // The first callback appends a line, the second rewrites the last one. The run time differs from
  // run to run, so events gets a fixed text for it while log keeps the real line.
  JobLog log_{[this](const std::string& line) {
                log.push_back(line);
                Add("log: " + (line.starts_with("Total runtime: ") ? "Total runtime: *" : line));
              },
              [this](const std::string& line) {
                if (!log.empty()) log.back() = line;
                Add("replace: " + line);
              }};
};

// Runs the report at once on the calling thread, so no owner thread or event loop has to serve it.
const SynchronousCall kDirectCall = [](const std::function<void()>& fn) { fn(); };

// Several records of different lengths, some long enough for the randomized test.
std::vector<std::string> SeveralRecords(int count) {
  // Three lines per record: a header, the example without its first 0, 5 or 10 letters, and 7 * i
  // copies of one letter. Records 0, 1 and 2 therefore have 100, 95 + 7 = 102 and 90 + 14 = 104
  // residues; the third line of record 0 is empty.
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    lines.push_back(">gi|" + std::to_string(i) + "|ref|x| protein " + std::to_string(i) + " [Org]");
    lines.push_back(Example100().substr(static_cast<std::size_t>(i % 3) * 5));
    lines.push_back(std::string(static_cast<std::size_t>(i * 7), "ACDEFGHIKLMNPQRSTVWY"[i % 20]));
  }
  return lines;
}

class GenomeThreadTest : public ::testing::Test {
 protected:
  std::shared_ptr<TGenomeThread> Job(std::vector<std::string> lines, const fs::path& out,
                                     int threads = 1) {
    BatchJobSettings settings;
    settings.inputLines = std::move(lines);
    settings.resultsFile = out.string();
    settings.threads = threads;
    // A fixed seed makes the randomized test repeatable, so files from separate runs can be
    // compared byte for byte.
    settings.scoring.mrsSeed = 11;
    auto worker = TGenomeThread::Create();
    worker->setSettings(std::move(settings));
    return worker;
  }

  // Calls Execute directly instead of Start, so the job is over when this returns and the results
  // can be checked without waiting.
  void Run(TGenomeThread& worker) {
    worker.SetOwner(&ops_, kDirectCall);
    worker.Execute();
  }

  // Must stay above dir_, which is initialized from it; members are initialized in the order of
  // their declaration.
  test_files::TempFolder folder_;
  const fs::path dir_ = folder_.path();
  RecordingOperations ops_;
};

TEST_F(GenomeThreadTest, HeaderlessExampleWritesTwoLinesAndReportsInOrder) {
  const fs::path out = dir_ / "results.txt";
  auto worker = Job({Example100()}, out);
  Run(*worker);
  EXPECT_EQ(ReadBytes(out),
            "ID,GI,Organism,Name,BBProb (BBScore),Length\r\n"
            "1,gi.,Unidentified, ,0.791 (95),100\r\n");
  // The total is known at the start because the lines are already in memory. No progress line
  // appears, as the randomized test is off.
  const std::vector<std::string> expected = {"log: Analysis started: T",
                                             "started: 1 records",
                                             "completed: 1 records",
                                             "log: 1 genes analyzed",
                                             "log: Analysis Completed: T",
                                             "log: Total runtime: *",
                                             "log: Data saved to: " + out.string()};
  EXPECT_EQ(ops_.events, expected);
}

// A job far shorter than the live count's interval still ends on done == total, so an owner's
// count never stops short of the end.
TEST_F(GenomeThreadTest, LiveCountEndsWithEveryRecordDone) {
  auto worker = Job(SeveralRecords(5), dir_ / "results.csv");
  Run(*worker);
  ASSERT_FALSE(ops_.recordsDone.empty());
  EXPECT_EQ(ops_.recordsDone.back(), 5);
}

class ProgressLine : public GenomeThreadTest, public ::testing::WithParamInterface<int> {};

TEST_P(ProgressLine, WithMrsIsRewrittenInRecordOrder) {
  const fs::path out = dir_ / "results.csv";
  auto worker = Job(SeveralRecords(3), out, GetParam());
  worker->setPerformMRS(true);
  Run(*worker);
  std::vector<std::string> progress;
  for (const auto& e : ops_.events) {
    // The capital A picks out the progress line and leaves out "3 genes analyzed"; "log: Analysis
    // started" does not match either, since the entry begins with "log: ".
    if (e.find("Analyzed") != std::string::npos || e.starts_with("started")) progress.push_back(e);
  }
  EXPECT_EQ(progress, (std::vector<std::string>{
                          "log: 0 of 3 Analyzed", "started: 3 records", "replace: 1 of 3 Analyzed",
                          "replace: 2 of 3 Analyzed", "replace: 3 of 3 Analyzed"}));
  EXPECT_EQ(ops_.log[1], "3 of 3 Analyzed");
  EXPECT_EQ(ops_.log[2], "3 genes analyzed");
  const std::string file = ReadBytes(out);
  // The compared text stops just before the columns of the randomized test, whose values are not
  // spelled out here.
  EXPECT_TRUE(
      file.starts_with("ID,GI,Organism,Name,BBProb (BBScore),MRSProb (MRS),SD,MRSPassed,Length\r\n"
                       "1,gi.0,\"Org\",\"protein 0\",0.791 (95),"))
      << file;
}

INSTANTIATE_TEST_SUITE_P(Threads, ProgressLine, ::testing::Values(1, 2));

TEST_F(GenomeThreadTest, SameSeedGivesTheSameFileForAnyThreadCount) {
  std::string files[2];
  for (int threads : {1, 2}) {
    const fs::path out = dir_ / ("t" + std::to_string(threads) + ".csv");
    auto worker = Job(SeveralRecords(12), out, threads);
    worker->setPerformMRS(true);
    Run(*worker);
    files[threads - 1] = ReadBytes(out);
  }
  EXPECT_EQ(files[0], files[1]);
  // One line feed for the header and one for each of the 12 rows. This also rules out two files
  // that are equal because both are empty.
  EXPECT_EQ(std::count(files[0].begin(), files[0].end(), '\n'), 13);
}

// Thousands of records pass through many pipeline items, whose strings are reused by later
// items and records; among them records too long to keep a buffer for and records with a
// note. Every row is still the one its record gives alone, and every note comes once.
TEST_F(GenomeThreadTest, ManyItemsGiveEveryRecordItsOwnRow) {
  const fs::path input = dir_ / "many.fasta";
  std::string fasta;
  std::vector<std::string> records;
  std::size_t shortRecords = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string header = ">gi|" + std::to_string(i) + "|ref| protein " + std::to_string(i) +
                               " [Org " + std::to_string(i % 7) + "]";
    // Drops up to 39 letters, so the shortest of these records has 61 residues, exactly what
    // windows 19 and 4 need; none of them adds a note.
    std::string sequence = Example100().substr(static_cast<std::size_t>(i % 40));
    // Six records (7, 507, up to 2507) become 1,572,864 residues long. The condition never meets
    // the one below, because these indexes leave 7, not 3, when divided by 250.
    if (i % 500 == 7) sequence.assign(std::size_t{3} << 19, "ACDEFGHIKLMNPQRSTVWY"[i % 20]);
    if (i % 250 == 3) {
      sequence.assign(60, 'A');  // scored, but too short for the windows below: a note
      ++shortRecords;
    }
    fasta += header + "\n" + sequence + "\n";
    records.push_back(header + "\n" + sequence);
  }
  std::ofstream(input, std::ios::binary) << fasta;
  // These values must match the ones set on the worker below, or the expected rows would come from
  // a different scoring.
  RecordScoring scoring;
  scoring.scoring = {19, 4, true};
  scoring.maxLength = std::int32_t{1} << 30;
  std::string expected = std::string(kResultsHeader) + "\r\n";
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Each row is built from its record alone, outside the pipeline, so text left over from
    // another record would show up as a difference. Row numbers start at 1.
    expected += BuildRecordRow(i + 1, records[i], scoring).row + "\r\n";
  }
  for (int threads : {1, 2}) {
    const fs::path out = dir_ / ("many" + std::to_string(threads) + ".csv");
    auto worker = Job({}, out, threads);
    worker->setLoadFromFile(input.string());
    worker->setStrandWindow(19);
    worker->setHairpinWindow(4);
    worker->setMaxSequenceLength(scoring.maxLength);
    // The recorder is shared by both runs; without clearing it, the notes of the first would be
    // counted again in the second.
    ops_.events.clear();
    ops_.log.clear();
    Run(*worker);
    // Compared as a plain condition, so a mismatch prints the thread count rather than two texts
    // of 3001 lines.
    EXPECT_TRUE(ReadBytes(out) == expected) << threads << " threads";
    const auto notes = std::count_if(ops_.log.begin(), ops_.log.end(), [](const std::string& line) {
      return line.find("not scored") != std::string::npos;
    });
    EXPECT_EQ(static_cast<std::size_t>(notes), shortRecords) << threads << " threads";
  }
}

TEST_F(GenomeThreadTest, RecordTooShortForTheWindowsIsNotedAndTheJobGoesOn) {
  const fs::path out = dir_ / "results.csv";
  auto worker = Job({">a", std::string(60, 'A'), ">b", Example100()}, out);
  worker->setStrandWindow(19);
  worker->setHairpinWindow(4);
  worker->setPerformMRS(true);
  Run(*worker);
  const std::string note =
      "Record 1 not scored: its 60 residues are fewer than the 61 that the strand and hairpin "
      "windows need";
  // The note ends the life of this progress line: a replace touches just the last log line, so the
  // count goes on in a new line below the note and this one stays at "0 of 2".
  EXPECT_EQ(ops_.log[1], "0 of 2 Analyzed");
  EXPECT_EQ(ops_.log[2], note);
  EXPECT_EQ(ops_.log[3], "2 of 2 Analyzed");
  EXPECT_EQ(ops_.log[4], "2 genes analyzed");
  const std::string file = ReadBytes(out);
  // The record that was not scored still gets a row, with N in the passed column and its length of
  // 60, so the next record keeps number 2.
  EXPECT_NE(file.find("\r\n1,gi.,Unidentified, ,0.046 (0),0.046 (0),0.046 (0),N,60\r\n2,"),
            std::string::npos)
      << file;
}

TEST_F(GenomeThreadTest, PreloadedLinesAreUsedAndTheFileIsNotRead) {
  const fs::path out = dir_ / "results.csv";
  auto worker = Job({"MKV"}, out);
  // This file does not exist, so an attempt to read it would end in a failure report instead of a
  // results file.
  worker->setLoadFromFile((dir_ / "missing.fasta").string());
  Run(*worker);
  EXPECT_EQ(ReadBytes(out),
            "ID,GI,Organism,Name,BBProb (BBScore),Length\r\n"
            "1,gi.,Unidentified, ,0.046 (0),3\r\n");
}

TEST_F(GenomeThreadTest, InputFileIsReadWhenNoLinesAreGiven) {
  const fs::path in = dir_ / "in.fasta";
  // Mixes a byte order mark, CR LF, a lone CR inside the sequence, a bare LF and a last line
  // without an ending. The lengths 5 and 2 show that none of these bytes is counted as a residue.
  std::ofstream(in, std::ios::binary) << "\xEF\xBB\xBF>p\r\nmkv\rwy\n>q\nAA";
  const fs::path out = dir_ / "results.csv";
  auto worker = Job({}, out);
  worker->setLoadFromFile(in.string());
  Run(*worker);
  EXPECT_EQ(ReadBytes(out),
            "ID,GI,Organism,Name,BBProb (BBScore),Length\r\n"
            "1,gi.,Unidentified, ,0.046 (0),5\r\n"
            "2,gi.,Unidentified, ,0.046 (0),2\r\n");
  EXPECT_EQ(ops_.log[1], "2 genes analyzed");
}

TEST_F(GenomeThreadTest, EmptyResultsFileNameEndsSilently) {
  auto worker = Job({"MKV"}, "");
  Run(*worker);
  EXPECT_TRUE(ops_.events.empty());
}

TEST_F(GenomeThreadTest, UnreadableInputIsReportedAndNothingElse) {
  const fs::path in = dir_ / "missing.fasta";
  const fs::path out = dir_ / "results.csv";
  auto worker = Job({}, out);
  worker->setLoadFromFile(in.string());
  Run(*worker);
  // The whole event list is compared: the input fails before any start report or log line, and the
  // results file is not created.
  EXPECT_EQ(ops_.events, std::vector<std::string>{"failure: cannot read '" + in.string() +
                                                  "': No such file or directory"});
  EXPECT_FALSE(fs::exists(out));
}

struct WriteFailureCase {
  std::string name;
  std::string target;  // "<dir>" is replaced by the test's folder
  // The system's error text, expected after the quoted path in the failure message.
  std::string reason;
};

std::ostream& operator<<(std::ostream& out, const WriteFailureCase& c) {
  return out << c.name;
}

class UnwritableOutput : public GenomeThreadTest,
                         public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(UnwritableOutput, IsReportedWithoutSummary) {
  std::string target = GetParam().target;
  // Six characters cut "<dir>" and the slash after it. With the slash left in, the rest would be
  // an absolute path, and joining it would discard dir_. For "<dir>/" the rest is empty, so the
  // target is the folder itself.
  if (target.starts_with("<dir>")) target = (dir_ / target.substr(6)).string();
  auto worker = Job({Example100()}, target);
  Run(*worker);
  ASSERT_FALSE(ops_.events.empty());
  // Only the last event is fixed; a start report may come before the failure, but the two searches
  // below rule out a summary.
  EXPECT_EQ(ops_.events.back(), "failure: cannot write '" + target + "': " + GetParam().reason);
  EXPECT_EQ(std::find(ops_.events.begin(), ops_.events.end(), "log: 1 genes analyzed"),
            ops_.events.end());
  EXPECT_EQ(std::find(ops_.events.begin(), ops_.events.end(), "completed: 1 records"),
            ops_.events.end());
}

INSTANTIATE_TEST_SUITE_P(
    Targets, UnwritableOutput,
    ::testing::Values(WriteFailureCase{"MissingFolder", "<dir>/no/such/folder/out.csv",
                                       "No such file or directory"},
                      WriteFailureCase{"FullDevice", "/dev/full", "No space left on device"},
                      WriteFailureCase{"Folder", "<dir>/", "Is a directory"}),
    [](const auto& info) { return info.param.name; });

TEST_F(GenomeThreadTest, CancelDuringJobWritesNothingAndReportsNothingMore) {
  const fs::path out = dir_ / "results.csv";
  auto worker = Job(SeveralRecords(5), out, 2);
  worker->setPerformMRS(true);
  std::size_t eventsAtCancel = 0;
  ops_.onEvent = [&](const std::string& event) {
    if (event == "replace: 2 of 5 Analyzed") {
      worker->Terminate();
      // The triggering event is already in the list, so equal sizes after the run mean that
      // nothing followed it, even with a second thread still working on records.
      eventsAtCancel = ops_.events.size();
    }
  };
  Run(*worker);
  EXPECT_EQ(ops_.events.size(), eventsAtCancel);
  EXPECT_EQ(ops_.log.back(), "2 of 5 Analyzed");
  EXPECT_EQ(ops_.cancelled, 1);
  EXPECT_FALSE(fs::exists(out));
}

// Before the point of no return a cancel keeps the earlier results file as it was.
TEST_F(GenomeThreadTest, CancelKeepsAnEarlierResultsFileUntouched) {
  const fs::path out = dir_ / "results.csv";
  std::ofstream(out) << "earlier results";
  auto worker = Job(SeveralRecords(5), out);
  worker->setPerformMRS(true);
  ops_.onEvent = [&](const std::string& event) {
    if (event == "replace: 3 of 5 Analyzed") {
      // True means the cancel was accepted: with 3 of 5 records reported, the job is still before
      // its point of no return.
      EXPECT_TRUE(worker->Terminate());
    }
  };
  Run(*worker);
  EXPECT_TRUE(worker->Terminated());
  EXPECT_EQ(ReadBytes(out), "earlier results");
  // The folder holds the earlier file and nothing else, so the cancelled job leaves no partial
  // output beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Once every row is in, the job is past its point of no return: a cancel is refused, the
// results are put in place and the completion report says so.
TEST_F(GenomeThreadTest, CancelAfterThePointOfNoReturnIsRefusedAndTheJobCompletes) {
  const fs::path out = dir_ / "results.csv";
  std::ofstream(out) << "earlier results";
  auto worker = Job(SeveralRecords(3), out);
  bool refused = false;
  ops_.onEvent = [&](const std::string& event) {
    // Asks for the cancel from within the completion report. The log lines that follow must still
    // arrive, as the check of the last event shows.
    if (event == "completed: 3 records") refused = !worker->Terminate();
  };
  Run(*worker);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(worker->PastPointOfNoReturn());
  EXPECT_FALSE(worker->Terminated());
  EXPECT_EQ(ops_.events.back(), "log: Data saved to: " + out.string());
  EXPECT_EQ(ops_.cancelled, 0);
  EXPECT_TRUE(ReadBytes(out).starts_with("ID,GI,Organism,Name,BBProb (BBScore),Length\r\n1,"));
}

// For a file, the record total comes from a first pass when the randomized test needs it for
// its progress line; otherwise it is known at the end, and the bar is a busy bar meanwhile.
TEST_F(GenomeThreadTest, RecordTotalOfAFile) {
  const fs::path in = dir_ / "in.fasta";
  {
    // The inner block closes the stream, and so writes out its buffer, before a job reads the
    // file.
    std::ofstream file(in, std::ios::binary);
    for (const std::string& line : SeveralRecords(3)) file << line << "\n";
  }
  for (const bool mrs : {true, false}) {
    SCOPED_TRACE(mrs);
    ops_.events.clear();
    ops_.log.clear();
    auto worker = Job({}, dir_ / "results.csv");
    worker->setLoadFromFile(in.string());
    worker->setPerformMRS(mrs);
    Run(*worker);
    std::vector<std::string> seen;
    for (const auto& e : ops_.events) {
      // Both spellings are wanted here: "Analyzed" for the progress line and "analyzed" for the
      // summary, which gives the count even when the start report had none.
      if (e.find("Analyzed") != std::string::npos || e.find("analyzed") != std::string::npos ||
          e.starts_with("started")) {
        seen.push_back(e);
      }
    }
    const std::vector<std::string> withMrs = {
        "log: 0 of 3 Analyzed",     "started: 3 records",       "replace: 1 of 3 Analyzed",
        "replace: 2 of 3 Analyzed", "replace: 3 of 3 Analyzed", "log: 3 genes analyzed"};
    const std::vector<std::string> withoutMrs = {"started: unknown records",
                                                 "log: 3 genes analyzed"};
    EXPECT_EQ(seen, mrs ? withMrs : withoutMrs);
  }
}

TEST_F(GenomeThreadTest, CancelBeforeTheJobStartsReportsNothing) {
  const fs::path out = dir_ / "results.csv";
  auto worker = Job({Example100()}, out);
  worker->SetOwner(&ops_, kDirectCall);
  worker->Terminate();
  // The thread is started although the job is already cancelled; it must end by itself, report the
  // cancel once and leave the event list empty.
  worker->Start();
  // WaitFor gives false when the time runs out, so it is repeated until the thread has ended; the
  // recorder is read after that.
  while (!worker->WaitFor(std::chrono::milliseconds(50))) {
  }
  EXPECT_TRUE(ops_.events.empty());
  EXPECT_EQ(ops_.cancelled, 1);
  EXPECT_FALSE(fs::exists(out));
}

// An owner thread that runs the worker's synchronous calls from a queue, as a window's event
// loop does with blocking queued calls.
class QueuedOwner {
 public:
  SynchronousCall Call() {
    return [this](const std::function<void()>& fn) {
      std::unique_lock lock(mutex_);
      bool done = false;
      // The queued function refers to fn and done on the caller's stack. They stay alive because
      // the caller does not return until done is set.
      queue_.push_back([&] {
        fn();
        // The lock is taken after fn has run, so a report can take its time without blocking
        // others that want to queue a call.
        std::lock_guard doneLock(mutex_);
        done = true;
        changed_.notify_all();
      });
      // One condition variable serves both waits, for a queued call and for a finished one, so all
      // waiters are woken and each tests its own condition.
      changed_.notify_all();
      changed_.wait(lock, [&] { return done; });
    };
  }
  // Runs the queued calls until none is waiting.
  void Service() {
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
      auto fn = std::move(queue_.front());
      queue_.pop_front();
      // The queued function locks the same mutex to set done, so running it with the lock held
      // would deadlock. The lock is taken again before the queue is looked at.
      lock.unlock();
      fn();
      lock.lock();
    }
  }
  // Waits until a call is queued.
  void WaitForCall() {
    // Returns with the call still in the queue, so the worker stays blocked until Service runs it.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !queue_.empty(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
};

TEST_F(GenomeThreadTest, OwnerShutdownWhileAReportWaitsEndsWithoutHangOrLateReport) {
  const fs::path out = dir_ / "results.csv";
  QueuedOwner owner;
  auto worker = Job(SeveralRecords(40), out);
  worker->setPerformMRS(true);
  worker->SetOwner(&ops_, owner.Call());
  worker->Start();
  owner.WaitForCall();  // the start report waits for the owner
  owner.Service();
  owner.WaitForCall();  // a progress report is waiting
  // Cancels while the worker is blocked in its report. The loop below must keep serving the queue,
  // or the worker could never return from that call and end; the served call may add no event.
  worker->Terminate();
  const std::size_t eventsAtShutdown = ops_.events.size();
  while (!worker->WaitFor(std::chrono::milliseconds(10))) owner.Service();
  EXPECT_EQ(ops_.events.size(), eventsAtShutdown);
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(GenomeThreadTest, StartedWorkerReleasesItselfWhenItsThreadEnds) {
  const fs::path out = dir_ / "results.csv";
  std::weak_ptr<TGenomeThread> weak;
  std::mutex mutex;
  std::condition_variable changed;
  bool completed = false;
  ops_.onEvent = [&](const std::string& event) {
    // Runs on the worker's thread, as the calls are direct, so the flag is set under the mutex
    // that the test thread waits on.
    if (!event.starts_with("completed")) return;
    std::lock_guard lock(mutex);
    completed = true;
    changed.notify_all();
  };
  {
    auto worker = Job(SeveralRecords(4), out);
    worker->SetOwner(&ops_, kDirectCall);
    // A weak pointer does not keep the worker alive, so once the block ends, whatever still holds
    // it must belong to the running job.
    weak = worker;
    worker->Start();
  }  // the owner lets go while the job runs
  std::unique_lock lock(mutex);
  changed.wait(lock, [&] { return completed; });
  // The loop below waits until the worker is gone. The callback refers to locals of this test, so
  // returning while reports can still arrive would leave it with dangling references.
  lock.unlock();
  while (!weak.expired()) std::this_thread::yield();
  EXPECT_TRUE(fs::exists(out));
}

}  // namespace
}  // namespace draveth
