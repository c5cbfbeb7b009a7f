/*
 * Starts the built program in a child process and collects how it ended and what it wrote. The
 * constructor creates the capture file for errors, forks, and in the child redirects the streams
 * before execv. Running and Wait share status_ and ended_, so whichever reaps the child first
 * leaves its status for the other. ShellWords splits a line into arguments, and Quote wraps text
 * so that it comes back as one word.
 */
#include "support/run_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace draveth::test_files {

namespace {

// In the child only: on failure it ends with 127 like a shell that cannot run a program.
void RedirectOrDie(const char* path, int flags, int target) {
  const int fd = ::open(path, flags, 0644);
  // _exit skips the exit handlers and stdio buffers that the child inherited from the test
  // program.
  if (fd < 0 || ::dup2(fd, target) < 0) ::_exit(127);
  ::close(fd);
}

}  // namespace

DravethProcess::DravethProcess(const DravethCall& call) : stdoutTarget_(call.stdoutTarget) {
  const std::string out = (capture_.path() / "stdout").string();
  const std::string err = (capture_.path() / "stderr").string();
  const std::string target = stdoutTarget_.empty() ? out : stdoutTarget_;
  std::vector<std::string> words{DRAVETH_BINARY};
  words.insert(words.end(), call.args.begin(), call.args.end());
  // Holds pointers into `words`, which must therefore stay unchanged until execv.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Created before the fork, so that ErrorSoFar can read it at once.
  const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errFd < 0) throw std::runtime_error("cannot create " + err);
  ::close(errFd);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The parent leaves here; everything below runs in the child alone.
  if (pid_ != 0) return;
  RedirectOrDie(call.stdinFile.c_str(), O_RDONLY, STDIN_FILENO);
  RedirectOrDie(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
  RedirectOrDie(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
  // Follows the redirections, so relative stdin and stdout paths resolve against the test's own
  // folder, not call.folder.
  if (!call.folder.empty() && ::chdir(call.folder.c_str()) != 0) ::_exit(127);
  for (const std::string& name : call.unsetEnvironment) ::unsetenv(name.c_str());
  for (const auto& [name, value] : call.setEnvironment) ::setenv(name.c_str(), value.c_str(), 1);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

DravethProcess::~DravethProcess() {
  // A reaped child's id may be reused by the system, so it must not be signalled again.
  if (ended_ || pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status_, 0);
}

std::string DravethProcess::ErrorSoFar() const {
  return ReadBytes(capture_.path() / "stderr");
}

bool DravethProcess::Running() {
  if (ended_) return false;
  // waitpid gives 0 while the child runs. Once it gives the id, the child is gone and a second
  // wait would fail, hence the flag.
  ended_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
  return !ended_;
}

void DravethProcess::Signal(int signalNumber) const {
  ::kill(pid_, signalNumber);
}

ProgramRun DravethProcess::Wait() {
  if (!ended_) {
    if (::waitpid(pid_, &status_, 0) != pid_) throw std::runtime_error("waitpid failed");
    ended_ = true;
  }
  ProgramRun run;
  // 127 can also mean that the child failed before or at execv.
  run.exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  run.endSignal = WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
  if (stdoutTarget_.empty()) run.out = ReadBytes(capture_.path() / "stdout");
  run.err = ErrorSoFar();
  return run;
}

ProgramRun RunDraveth(const DravethCall& call) {
  return DravethProcess(call).Wait();
}

std::vector<std::string> ShellWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (char c : line) {
    if (c == '\'') {
      quoted = !quoted;
      // Set by the quote itself, so that '' counts as a word: a 'b c' '' gives three words, the
      // last one empty.
      inWord = true;
    } else if (c == ' ' && !quoted) {
      // In a run of blanks, the second finds inWord false and adds nothing.
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string Quote(const std::string& text) {
  // ShellWords has no escape for a quote, so such text could not come back unchanged.
  if (text.find('\'') != std::string::npos) throw std::invalid_argument("quote in " + text);
  return "'" + text + "'";
}

}  // namespace draveth::test_files
