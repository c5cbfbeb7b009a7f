#include "cli/batch_console.hpp"

#include <ctime>

#include "cli/error_output.hpp"

namespace draveth::cli {

namespace {

constexpr auto kHeldLineInterval = std::chrono::milliseconds(1000);
constexpr int kBarWidth = 30;

// "m:ss", or "h:mm:ss" from an hour on.
std::string Clock(long long seconds) {
  auto twoDigits = [](long long value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  const long long minutes = seconds / 60;
  if (minutes < 60) return std::to_string(minutes) + ':' + twoDigits(seconds % 60);
  return std::to_string(minutes / 60) + ':' + twoDigits(minutes % 60) + ':' +
         twoDigits(seconds % 60);
}

}  // namespace

std::string ProgressBarText(int done, int total, double seconds, int width) {
  const double share = total > 0 ? static_cast<double>(done) / total : 1.0;
  const int filled = static_cast<int>(share * width);
  std::string text = "[";
  for (int i = 0; i < width; ++i) text += i < filled ? '=' : (i == filled ? '>' : ' ');
  text += "] " + std::to_string(done) + '/' + std::to_string(total) + " records";
  if (seconds > 0 && done > 0) {
    const double rate = done / seconds;
    text += "  " + std::to_string(static_cast<long long>(rate)) + "/s  " +
            Clock(static_cast<long long>((total - done) / rate)) + " left";
  }
  return text;
}

ConsoleJobOwner::ConsoleJobOwner(std::FILE* err, bool quiet, bool terminal)
    : err_(err), quiet_(quiet), terminal_(terminal) {}

void ConsoleJobOwner::WriteLine(const std::string& line) {
  ClearBar();
  std::fputs(line.c_str(), err_);
  std::fputc('\n', err_);
}

void ConsoleJobOwner::AppendLog(const std::string& line) {
  if (quiet_) return;
  Flush();
  WriteLine(line);
  std::fflush(err_);
}

void ConsoleJobOwner::ReplaceLastLog(const std::string& line) {
  if (quiet_) return;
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
  WriteLine(heldLine_);
  DrawBar();
  std::fflush(err_);
}

void ConsoleJobOwner::StartProgressTimer() {
  barActive_ = terminal_ && !quiet_;
  barStart_ = std::chrono::steady_clock::now();
  DrawBar();
}

void ConsoleJobOwner::StopProgressTimer() {
  ClearBar();
  barActive_ = false;
  std::fflush(err_);
}

void ConsoleJobOwner::ShowRecordsDone(int done, int total) {
  done_ = done;
  total_ = total;
  DrawBar();
}

void ConsoleJobOwner::DrawBar() {
  if (!barActive_) return;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - barStart_;
  std::fputs("\r\033[K", err_);
  std::fputs(ProgressBarText(done_, total_, elapsed.count(), kBarWidth).c_str(), err_);
  barDrawn_ = true;
  std::fflush(err_);
}

void ConsoleJobOwner::ClearBar() {
  if (!barDrawn_) return;
  std::fputs("\r\033[K", err_);
  barDrawn_ = false;
}

void ConsoleJobOwner::ReportFailure(const std::string& message) {
  failed_ = true;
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
