// The window operations of `draveth batch`: the batch job's event log on standard error and,
// when standard error is a terminal, a live progress bar in place of the activity bar: input
// bytes read against the file's size (compressed bytes for a compressed file), records per
// second and time left; for a stream of unknown size, records and records per second.
// The job's events go to the same log lines as in the window (JobLog); the window's buttons
// have no counterpart here.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "batch/job_events.hpp"
#include "batch/job_log.hpp"

namespace draveth::cli {

class ConsoleJobOwner final : public JobEvents {
 public:
  // `err` receives the log; `quiet` drops the log and the bar but not the failure message.
  ConsoleJobOwner(std::FILE* err, bool quiet, bool terminal);

  void Started(const JobStarted& start) override;
  void Progress(const BatchProgress& progress) override;
  void Note(const std::string& line) override;
  void Completed(const JobSummary& summary) override;
  void Failed(const std::string& message) override;

  // A line of the event log below the others (the command's own ones, such as the cancel).
  void AppendLog(const std::string& line);
  // The time of day as the log shows it: "13:05:09".
  static std::string FormatTimeOfDay(std::chrono::system_clock::time_point when);

  // Writes out a progress line that is still held back (call when the job has ended).
  void Flush();

  bool completed() const noexcept { return completed_; }
  bool failed() const noexcept { return failed_; }

 private:
  void ReplaceLastLog(const std::string& line);
  void StopBar();
  void WriteLine(const std::string& line);
  void ClearBar();
  void DrawBar();

  std::FILE* err_;
  JobLog log_;
  bool quiet_;
  bool terminal_;
  bool completed_ = false;
  bool failed_ = false;
  // The progress line "k of N Analyzed" is rewritten once per record: it is shown at most a
  // few times a second (in place on a terminal), and its last state is never lost.
  std::string heldLine_;
  bool lineHeld_ = false;
  std::chrono::steady_clock::time_point lastLineShown_;
  bool barActive_ = false;
  bool barDrawn_ = false;
  bool barPending_ = false;  // progress_ has not been drawn yet
  BatchProgress progress_;
  std::chrono::steady_clock::time_point barStart_;
  std::chrono::steady_clock::time_point barShown_;
};

// The progress bar after `seconds`, for a bar of `width` cells. With the input's size known,
// by bytes read: "[=====>     ]  18%  1234 records  850/s  0:06 left" (time left once some
// input is read); for a stream of unknown size, records and their rate: "1234 records  850/s".
std::string ProgressBarText(const BatchProgress& progress, double seconds, int width);

}  // namespace draveth::cli
