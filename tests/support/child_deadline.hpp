// Time limits for tests that drive a child program and wait for it to react (to a signal, to
// a pipe): a program that never does fails its own case within the limit, saying which wait
// ran out, instead of hanging the whole test run. For tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace draveth::test_files {

using Deadline = std::chrono::steady_clock::time_point;

// The limits of the signal tests, far above what the slowest (sanitizer) builds take: a
// program reaches the state a case wants well within a second in a release build, and honours
// a cancel within a fraction of one.
inline constexpr std::chrono::seconds kSetUpLimit{15};   // all waits of a case before its signal
inline constexpr std::chrono::seconds kCancelLimit{10};  // from the signal to the program's end

// The moment `limit` from now.
Deadline DeadlineIn(std::chrono::milliseconds limit);

// Asks `done` every few milliseconds until it holds (true) or `deadline` passes (false).
bool PollUntil(Deadline deadline, const std::function<bool()>& done);

// Waits until `fd` has bytes or its end to read: false when `deadline` passes first.
bool ReadableBy(int fd, Deadline deadline);

// Waits until `deadline` for the test's own child `pid` to end, and reaps it: true with its
// wait status in `status`. A child still running at the deadline is killed (SIGKILL) and
// reaped, and the answer is false.
bool ReapBy(pid_t pid, Deadline deadline, int& status);

}  // namespace draveth::test_files
