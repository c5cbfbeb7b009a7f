// The event log of a batch job, the same in the window's log box and on the command line's
// standard error: the lines each job event adds, and the progress line "k of N Analyzed" of
// a job with the randomized test, rewritten in place until another line comes below it.
// No Qt.
#pragma once

#include <functional>
#include <string>

#include "batch/job_events.hpp"

namespace draveth {

// "Analysis started: 12:00:01"; for a part, "Part 2/3: records from number 41" (or ": no
// record starts in this part"); with the randomized test the progress line "0 of 12 Analyzed".
// At the end: "12 genes analyzed", "Analysis Completed: <time>", "Total runtime: ...",
// "Data saved to: <file>". A part's progress and count lines start with its label.
class JobLog {
 public:
  using LineOutput = std::function<void(const std::string& line)>;
  // `append` adds a line below the others, `replaceLast` rewrites the last one.
  JobLog(LineOutput append, LineOutput replaceLast);

  // `timeOfDay`: the start (or end) time in the owner's format.
  void Started(const JobStarted& start, const std::string& timeOfDay);
  // Rewrites the progress line of a job with the randomized test (or starts it again below
  // a note); a job without the test has no progress line.
  void Progress(const BatchProgress& progress);
  void Note(const std::string& line);
  void Completed(const JobSummary& summary, const std::string& timeOfDay, char decimalSeparator);

 private:
  void Append(const std::string& line);

  LineOutput append_;
  LineOutput replaceLast_;
  bool performMrs_ = false;
  std::string partLabel_;
  std::string progressLine_;
  bool progressLineIsLast_ = false;
};

// "k of N Analyzed", or "k Analyzed" while the total is unknown; after "<label>: " for a part.
std::string ProgressLine(const std::string& partLabel, std::int64_t done,
                         std::optional<std::int64_t> total);

}  // namespace draveth
