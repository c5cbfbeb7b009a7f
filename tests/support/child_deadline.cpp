/*
 * Puts a fixed end, on the steady clock, to waits on a child process. One deadline can be shared
 * by several waits, because each measures against the same moment; ReapBy polls through PollUntil
 * and kills a child that outlasts it.
 */
#include "support/child_deadline.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

namespace draveth::test_files {

Deadline DeadlineIn(std::chrono::milliseconds limit) {
  return std::chrono::steady_clock::now() + limit;
}

bool PollUntil(Deadline deadline, const std::function<bool()>& done) {
  for (;;) {
    // Asked before the clock is read, so a condition that already holds wins even after the
    // deadline.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool ReadableBy(int fd, Deadline deadline) {
  for (;;) {
    // Recomputed each turn, so a retry after EINTR waits only for the remainder; less than 1 ms
    // truncates to 0 and counts as passed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // let the read itself report the trouble
  }
}

bool ReapBy(pid_t pid, Deadline deadline, int& status) {
  const bool ended = PollUntil(deadline, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  return ended;
}

}  // namespace draveth::test_files
