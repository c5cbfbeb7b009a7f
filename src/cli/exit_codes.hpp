// The exit codes of every `draveth` subcommand.
#pragma once

namespace draveth::cli {

inline constexpr int kExitDone = 0;
// Failed: the work was asked for properly but could not be done: a file the system cannot
// read or write (missing input, no permission, a full disk), input that is not text or a
// corrupt compressed file, an unreadable sequence, memory exhausted.
inline constexpr int kExitFailed = 1;
// Refused, before anything was written: invalid settings or usage (also an empty value or an
// output that is one of the inputs), or an input that cannot serve the request as it is
// (RefusedInputError: a missing, foreign, damaged, repeated or misordered part, a stale or
// damaged index, a stream where a file is needed, input that cannot be split).
inline constexpr int kExitUsage = 2;
// Cancelled by Ctrl+C (SIGINT) or SIGTERM: 128 + the signal's number, as shells report a
// program ended by it (130, 143); nothing was written.
inline constexpr int kExitInterrupted = 130;
inline constexpr int kExitTerminated = 143;
constexpr int ExitCodeForCancel(int signalNumber) noexcept {
  return 128 + signalNumber;
}

}  // namespace draveth::cli
