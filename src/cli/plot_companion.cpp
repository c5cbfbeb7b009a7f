#include "cli/plot_companion.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/error_output.hpp"

extern char** environ;

namespace draveth::cli {

namespace {

// Where draveth-plot may be, in the order tried: beside the running program (the build tree)
// and the installed place, PREFIX/libexec/draveth beside PREFIX/bin. A helper that is not
// meant to be run by hand stays out of bin/.
std::vector<std::filesystem::path> CompanionCandidates() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path folder = error ? std::filesystem::path(".") : self.parent_path();
  return {folder / kPlotProgramName,
          folder.parent_path() / "libexec" / "draveth" / kPlotProgramName};
}

std::string JoinedWithOr(const std::vector<std::filesystem::path>& paths) {
  std::string joined;
  for (const std::filesystem::path& path : paths) {
    joined += (joined.empty() ? "" : " or ") + path.string();
  }
  return joined;
}

// Writes all of `text` to `fd`. A reader that has gone away is not an error here (the plot
// program reports its own failure), and must not end this program by SIGPIPE.
void WriteAllIgnoringBrokenPipe(int fd, std::string_view text) {
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  bool broken = false;
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      broken = errno == EPIPE;
      break;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  if (broken) {
    const timespec now{0, 0};
    sigtimedwait(&pipeSignal, nullptr, &now);  // take back the pending SIGPIPE
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Everything `fd` gives until its end.
std::string ReadAll(int fd) {
  std::string bytes;
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::optional<std::string> DrawPlotInCompanion(std::string_view sequence,
                                               const AnalysisSettings& settings,
                                               plots::PlotFileType type) {
  const std::vector<std::filesystem::path> candidates = CompanionCandidates();
  const auto found = std::ranges::find_if(candidates, [](const std::filesystem::path& path) {
    return ::access(path.c_str(), X_OK) == 0;
  });
  if (found == candidates.end()) {
    PrintError("analyze", "cannot start " + JoinedWithOr(candidates) +
                              " to draw the plot: " + std::strerror(ENOENT));
    return std::nullopt;
  }
  const std::string program = found->string();
  std::vector<std::string> args = {program,
                                   "--strand-window",
                                   std::to_string(settings.strandWindow),
                                   "--hairpin-window",
                                   std::to_string(settings.hairpinWindow),
                                   "--abundances",
                                   settings.useCisa ? "CISA" : "ABLA",
                                   "--format",
                                   type == plots::PlotFileType::kPng ? "png" : "bmp"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int input[2];
  int output[2];
  if (::pipe2(input, O_CLOEXEC) != 0) {
    PrintError("analyze", "cannot start " + program + ": " + std::strerror(errno));
    return std::nullopt;
  }
  if (::pipe2(output, O_CLOEXEC) != 0) {
    PrintError("analyze", "cannot start " + program + ": " + std::strerror(errno));
    ::close(input[0]);
    ::close(input[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  pid_t child = 0;
  const int spawnError =
      posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  ::close(output[1]);
  if (spawnError != 0) {
    ::close(input[1]);
    ::close(output[0]);
    PrintError("analyze",
               "cannot start " + program + " to draw the plot: " + std::strerror(spawnError));
    return std::nullopt;
  }
  // The program reads the whole sequence before it writes anything, so writing all of it
  // first and then reading cannot wait on each other.
  WriteAllIgnoringBrokenPipe(input[1], sequence);
  ::close(input[1]);
  std::string picture = ReadAll(output[0]);
  ::close(output[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) {
    PrintError("analyze", program + " ended abnormally while drawing the plot");
    return std::nullopt;
  }
  if (WEXITSTATUS(status) != 0) return std::nullopt;
  return picture;
}

}  // namespace draveth::cli
