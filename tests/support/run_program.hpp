// The one way tests run the built `draveth` program: in a given working folder, standard input
// from a file, standard output and standard error captured (or standard output sent to a given
// file), with chosen environment variables removed or set. For tests.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.hpp"

namespace draveth::test_files {

struct ProgramRun {
  int exitCode = -1;  // -1 when the program did not exit normally (a signal)
  int endSignal = 0;  // the signal that ended the program, or 0
  std::string out;    // "" when standard output went to `stdoutTarget`
  std::string err;
};

struct DravethCall {
  std::vector<std::string> args;  // after the program name
  std::filesystem::path folder;   // working folder; empty: the test's own
  std::string stdinFile = "/dev/null";
  std::string stdoutTarget;  // empty: captured into ProgramRun::out
  std::vector<std::string> unsetEnvironment;
  std::vector<std::pair<std::string, std::string>> setEnvironment;
};

// A started `draveth` process; waits for it (and kills it if still running) when destroyed.
class DravethProcess {
 public:
  explicit DravethProcess(const DravethCall& call);
  ~DravethProcess();
  DravethProcess(const DravethProcess&) = delete;
  DravethProcess& operator=(const DravethProcess&) = delete;

  // What the program has written to standard error so far.
  std::string ErrorSoFar() const;
  // True while the program runs (it has not been waited for).
  bool Running();
  void Signal(int signalNumber) const;
  // The process's id, to look at it under /proc.
  pid_t pid() const noexcept { return pid_; }
  // Waits for the end and returns the exit code and the captured output.
  ProgramRun Wait();

 private:
  TempFolder capture_;
  std::string stdoutTarget_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// Runs `draveth ARGS...` to its end.
ProgramRun RunDraveth(const DravethCall& call);

// Splits a command line written as in a shell into words: blanks separate words, single quotes
// keep blanks (and make '' an empty word); no other shell syntax.
std::vector<std::string> ShellWords(const std::string& line);

// `text` in single quotes for ShellWords; throws std::invalid_argument if it holds a quote.
std::string Quote(const std::string& text);

}  // namespace draveth::test_files
