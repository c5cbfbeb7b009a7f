// What a batch job tells its owner (a window, the command line, a script, a test), in job
// terms: it has started, it got so far, a note for the log, it completed, it failed, it was
// cancelled. How an owner shows them (buttons, a bar, a log, exceptions) is the owner's
// business. No Qt.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace draveth {

// The job has read what it needs of its input and starts scoring.
struct JobStarted {
  std::chrono::system_clock::time_point startTime;
  // The number of records when known now: at once for lines held in memory, and for a file
  // when the randomized test is on (a first pass counts them). Otherwise known only at the end.
  std::optional<std::int64_t> recordTotal;
  bool performMrs = false;
  // One part of a sharded input: its label ("Part 2/3") and the whole input's number of its
  // first record, absent when no record starts in the part. Empty label: the whole input.
  std::string partLabel;
  std::optional<std::int64_t> partFirstRecord;
};

// How far a running job is. Reported in record order: with the randomized test after every
// record, otherwise now and then (at most about ten times a second); once right after the
// start (nothing read yet) and once at the end.
struct BatchProgress {
  std::int64_t recordsDone = 0;
  // Input bytes read as stored (compressed bytes for a compressed file) and the file's stored
  // size; absent for a stream of unknown size and for lines held in memory.
  std::uint64_t bytesRead = 0;
  std::optional<std::uint64_t> bytesTotal;
  // The record total as JobStarted gave it.
  std::optional<std::int64_t> recordsTotal;
};

// The results are complete and in place.
struct JobSummary {
  std::int64_t recordTotal = 0;
  std::chrono::system_clock::time_point startTime;
  std::chrono::system_clock::time_point endTime;
  std::string resultsFile;  // as the job was given it ("-" for standard output)
};

// The owner's side of a job. The job calls these one at a time, in this order: Started, then
// Progress and Note in record order, then at most one of Completed or Failed; a cancelled job
// calls nothing more after the cancel but Cancelled, its last call. A job that is cancelled
// before it starts, or that has no results file, calls nothing but Cancelled or nothing.
class JobEvents {
 public:
  virtual ~JobEvents() = default;
  virtual void Started(const JobStarted& start) = 0;
  virtual void Progress(const BatchProgress& progress) = 0;
  // A line for the event log about one record ("Record 5 not scored: ...").
  virtual void Note(const std::string& line) = 0;
  virtual void Completed(const JobSummary& summary) = 0;
  // The input could not be read or the results could not be written: `message` names the
  // file and the system's reason ("cannot read 'in.fasta': No such file or directory"). The
  // job has ended and wrote nothing.
  virtual void Failed(const std::string& message) = 0;
  // The job has stopped after a cancel and wrote nothing (a stream target keeps the rows it
  // was sent). An owner that went idle on its own cancel may ignore it.
  virtual void Cancelled() {}
};

}  // namespace draveth
