/*
 * Turns job events into log lines, sent to an owner through two callbacks: one adds a line, the
 * other overwrites the last. Started must come first, since it stores the part label and whether
 * progress is shown at all. progressLineIsLast_ decides between the callbacks in Progress, so it
 * has to mirror what the owner shows.
 */
#include "batch/job_log.hpp"

#include "batch/run_time.hpp"

namespace draveth {

std::string ProgressLine(const std::string& partLabel, std::int64_t done,
                         std::optional<std::int64_t> total) {
  std::string line = partLabel.empty() ? "" : partLabel + ": ";
  line += std::to_string(done);
  if (total) line += " of " + std::to_string(*total);
  return line + " Analyzed";
}

JobLog::JobLog(LineOutput append, LineOutput replaceLast)
    : append_(std::move(append)), replaceLast_(std::move(replaceLast)) {}

void JobLog::Append(const std::string& line) {
  append_(line);
  // Whatever was just added now stands last; left set, the flag would let the next Progress
  // overwrite it.
  progressLineIsLast_ = false;
}

void JobLog::Started(const JobStarted& start, const std::string& timeOfDay) {
  performMrs_ = start.performMrs;
  partLabel_ = start.partLabel;
  Append("Analysis started: " + timeOfDay);
  if (!partLabel_.empty()) {
    Append(partLabel_ + (start.partFirstRecord
                             ? ": records from number " + std::to_string(*start.partFirstRecord)
                             : std::string(": no record starts in this part")));
  }
  if (performMrs_) {
    progressLine_ = ProgressLine(partLabel_, 0, start.recordTotal);
    Append(progressLine_);
    // Set after Append, which clears it; the other way round the first Progress would add a second
    // line.
    progressLineIsLast_ = true;
  }
}

void JobLog::Progress(const BatchProgress& progress) {
  if (!performMrs_) return;
  const std::string line = ProgressLine(partLabel_, progress.recordsDone, progress.recordsTotal);
  if (progressLineIsLast_) {
    // The start and the end report the line as it already stands.
    if (line == progressLine_) return;
    replaceLast_(line);
  } else {
    // A note came in between: the progress line starts again below it.
    append_(line);
    progressLineIsLast_ = true;
  }
  progressLine_ = line;
}

void JobLog::Note(const std::string& line) {
  Append(line);
}

void JobLog::Completed(const JobSummary& summary, const std::string& timeOfDay,
                       char decimalSeparator) {
  // Only the count carries the label here, as in "Part 2/3: 40 genes analyzed".
  Append((partLabel_.empty() ? "" : partLabel_ + ": ") + std::to_string(summary.recordTotal) +
         " genes analyzed");
  Append("Analysis Completed: " + timeOfDay);
  Append(FormatRunTime(summary.startTime, summary.endTime, decimalSeparator));
  Append("Data saved to: " + summary.resultsFile);
}

}  // namespace draveth
