// The exit codes of every `draveth` subcommand.
#pragma once

namespace draveth::cli {

inline constexpr int kExitDone = 0;
// The work could not be done: an input that cannot be read, a file that cannot be written,
// an unreadable sequence.
inline constexpr int kExitFailed = 1;
// Invalid settings or usage; nothing was read or written.
inline constexpr int kExitUsage = 2;
// Cancelled by Ctrl+C or SIGTERM (128 + SIGINT, as shells report it); nothing was written.
inline constexpr int kExitCancelled = 130;

}  // namespace draveth::cli
