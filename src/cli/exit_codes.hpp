// The exit codes of every `draveth` subcommand.
#pragma once

namespace draveth::cli {

inline constexpr int kExitDone = 0;
// The work could not be done: an input that cannot be read, a file that cannot be written,
// an unreadable sequence.
inline constexpr int kExitFailed = 1;
// Invalid settings or usage; nothing was read or written.
inline constexpr int kExitUsage = 2;
// Cancelled by Ctrl+C (SIGINT) or SIGTERM: 128 + the signal's number, as shells report a
// program ended by it (130, 143); nothing was written.
inline constexpr int kExitInterrupted = 130;
inline constexpr int kExitTerminated = 143;
constexpr int ExitCodeForCancel(int signalNumber) noexcept {
  return 128 + signalNumber;
}

}  // namespace draveth::cli
