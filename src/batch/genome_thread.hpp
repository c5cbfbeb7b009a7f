// The batch job: scores every record of a multi-record input and writes one results file.
// Standard library and oneTBB only, no Qt. The window and the command line drive it through
// BatchWindowOperations and a synchronous call of their own.
//
// DRAFT CONTRACT (to be completed by the batch engine work): names and responsibilities below
// are fixed; members may be added.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace draveth {

// What the job's three reports do to their owner (a window, the CLI, a test).
// Called only through the owner's synchronous call, i.e. on the owner's thread.
class BatchWindowOperations {
 public:
  virtual ~BatchWindowOperations() = default;
  virtual void AppendLog(const std::string& line) = 0;
  virtual void ReplaceLastLog(const std::string& line) = 0;
  virtual void SetAnalyzeEnabled(bool enabled) = 0;
  virtual void SetLoadEnabled(bool enabled) = 0;
  virtual void SetCancelEnabled(bool enabled) = 0;
  virtual void SetProgressMaximum(int maximum) = 0;
  virtual void ResetProgress() = 0;  // position 0
  virtual void StartProgressTimer() = 0;
  virtual void StopProgressTimer() = 0;
  virtual void ClearAnalysisRunning() = 0;
  // The input could not be read or the results could not be written: `message` names the
  // file and the reason. The job has ended; the owner returns to idle.
  virtual void ReportFailure(const std::string& message) = 0;
  // Time of day for the log lines, in the owner's format (the window: the user's long time).
  virtual std::string FormatTimeOfDay(std::chrono::system_clock::time_point when) = 0;
  // Decimal separator for "Total runtime: ..." seconds.
  virtual char DecimalSeparator() = 0;
};

// Runs `fn` on the owner's thread and returns when it has run (window: a blocking queued
// call; CLI and tests: a direct call). May return without running `fn` when the owner is
// gone (program ending).
using SynchronousCall = std::function<void(const std::function<void()>& fn)>;

}  // namespace draveth
