/*
 * Turns the batch job's events into log lines and a progress bar on one stream. Log text arrives
 * through log_ at AppendLog or ReplaceLastLog; a replaced line is held until its interval has
 * passed or another line is appended, and Flush then writes it. The bar sits on the unfinished
 * last line of the terminal, so WriteLine erases it first, and Flush or a later Progress draws it
 * again.
 */
#include "cli/batch_console.hpp"

#include <algorithm>
#include <ctime>

#include "cli/error_output.hpp"

namespace draveth::cli {

namespace {

constexpr auto kHeldLineInterval = std::chrono::milliseconds(1000);
// A job with the randomized test reports every record; the bar is redrawn at most this often.
constexpr auto kBarInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

// "m:ss", or "h:mm:ss" from an hour on.
std::string Clock(long long seconds) {
  auto twoDigits = [](long long value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  const long long minutes = seconds / 60;
  if (minutes < 60) return std::to_string(minutes) + ':' + twoDigits(seconds % 60);
  // 3725 seconds are 62 minutes, which gives "1:02:05".
  return std::to_string(minutes / 60) + ':' + twoDigits(minutes % 60) + ':' +
         twoDigits(seconds % 60);
}

}  // namespace

std::string ProgressBarText(const BatchProgress& progress, double seconds, int width) {
  std::string text;
  const bool sized = progress.bytesTotal.has_value() && *progress.bytesTotal > 0;
  const double share = sized ? std::min(1.0, static_cast<double>(progress.bytesRead) /
                                                 static_cast<double>(*progress.bytesTotal))
                             : 0.0;
  if (sized) {
    const int filled = static_cast<int>(share * width);
    text = "[";
    // 45 of 180 bytes is a share of 0.25: with 30 cells, 7 are '=', the eighth is '>' and 22 stay
    // blank. At a full share every cell is '=' and no '>' is drawn.
    for (int i = 0; i < width; ++i) text += i < filled ? '=' : (i == filled ? '>' : ' ');
    const std::string percent = std::to_string(static_cast<int>(share * 100));
    text += "] " + std::string(3 - std::min<std::size_t>(3, percent.size()), ' ') + percent + "%  ";
  }
  text += std::to_string(progress.recordsDone) + " records";
  if (seconds > 0 && progress.recordsDone > 0) {
    text += "  " + std::to_string(static_cast<long long>(progress.recordsDone / seconds)) + "/s";
  }
  if (sized && seconds > 0 && share > 0) {
    // Assumes the rest is read at the average speed so far: 30 seconds for a quarter of the input
    // leave 30 * 0.75 / 0.25 = 90, shown as "1:30 left". A share of 0 would divide by zero.
    text += "  " + Clock(static_cast<long long>(seconds * (1 - share) / share)) + " left";
  }
  return text;
}

ConsoleJobOwner::ConsoleJobOwner(std::FILE* err, bool quiet, bool terminal)
    : err_(err),
      log_([this](const std::string& line) { AppendLog(line); },
           [this](const std::string& line) { ReplaceLastLog(line); }),
      quiet_(quiet),
      terminal_(terminal) {}

void ConsoleJobOwner::Started(const JobStarted& start) {
  log_.Started(start, FormatTimeOfDay(start.startTime));
  barActive_ = terminal_ && !quiet_;
  barStart_ = std::chrono::steady_clock::now();
  DrawBar();
}

void ConsoleJobOwner::Progress(const BatchProgress& progress) {
  log_.Progress(progress);
  progress_ = progress;
  // The first state (nothing read yet) is always shown; the last one at the latest when the
  // job completes.
  barPending_ =
      progress.recordsDone > 0 && std::chrono::steady_clock::now() - barShown_ < kBarInterval;
  if (!barPending_) DrawBar();
}

void ConsoleJobOwner::Note(const std::string& line) {
  log_.Note(line);
}

void ConsoleJobOwner::Completed(const JobSummary& summary) {
  if (barPending_) DrawBar();
  // The bar is switched off before the closing lines are logged, so that a Flush they cause cannot
  // draw it again.
  StopBar();
  log_.Completed(summary, FormatTimeOfDay(summary.endTime), '.');
  completed_ = true;
}

void ConsoleJobOwner::WriteLine(const std::string& line) {
  ClearBar();
  std::fputs(line.c_str(), err_);
  std::fputc('\n', err_);
}

void ConsoleJobOwner::AppendLog(const std::string& line) {
  if (quiet_) return;
  // The held line belongs above the new one; written later, it would overwrite the new line on a
  // terminal.
  Flush();
  WriteLine(line);
  std::fflush(err_);
}

void ConsoleJobOwner::ReplaceLastLog(const std::string& line) {
  if (quiet_) return;
  // A newer text replaces one still held, so states in between are dropped and only the latest is
  // shown.
  heldLine_ = line;
  lineHeld_ = true;
  if (std::chrono::steady_clock::now() - lastLineShown_ >= kHeldLineInterval) Flush();
}

void ConsoleJobOwner::Flush() {
  if (!lineHeld_) return;
  lineHeld_ = false;
  lastLineShown_ = std::chrono::steady_clock::now();
  if (terminal_) {
    // The line above the bar is the log's last line: rewrite it there.
    ClearBar();
    std::fputs("\033[1A\r\033[K", err_);
  }
  // Off a terminal nothing is rewritten: each state shown becomes a line of its own.
  WriteLine(heldLine_);
  DrawBar();
  std::fflush(err_);
}

void ConsoleJobOwner::StopBar() {
  ClearBar();
  barActive_ = false;
  std::fflush(err_);
}

void ConsoleJobOwner::DrawBar() {
  if (!barActive_) return;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - barStart_;
  std::fputs("\r\033[K", err_);
  std::fputs(ProgressBarText(progress_, elapsed.count(), kBarWidth).c_str(), err_);
  barDrawn_ = true;
  barShown_ = std::chrono::steady_clock::now();
  std::fflush(err_);
}

void ConsoleJobOwner::ClearBar() {
  // A bar is drawn only on a terminal, so this check also keeps escape codes out of a redirected
  // log.
  if (!barDrawn_) return;
  std::fputs("\r\033[K", err_);
  barDrawn_ = false;
}

void ConsoleJobOwner::Failed(const std::string& message) {
  failed_ = true;
  // Flush may draw the bar again, so it comes before ClearBar; otherwise the error would start on
  // the bar's line.
  Flush();
  ClearBar();
  barActive_ = false;
  PrintError("batch", message, err_);
}

std::string ConsoleJobOwner::FormatTimeOfDay(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

}  // namespace draveth::cli
