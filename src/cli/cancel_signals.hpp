// Ctrl+C (SIGINT) and SIGTERM as a cancel request: while a CancelSignals lives, both go to
// the subcommand's handler, which only records the request (and, on a second signal, ends the
// program); the earlier handlers come back when it goes.
#pragma once

#include <signal.h>

namespace draveth::cli {

class CancelSignals {
 public:
  // `handler` runs in signal context: async-signal-safe work only.
  explicit CancelSignals(void (*handler)(int));
  ~CancelSignals();
  CancelSignals(const CancelSignals&) = delete;
  CancelSignals& operator=(const CancelSignals&) = delete;

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

// What a cancelled subcommand says when it has written nothing.
inline constexpr char kCancelledNothingWritten[] = "cancelled, nothing written";

// The common use: while it lives, the first Ctrl+C or SIGTERM records a cancel request that
// the work asks for between its steps and in its waits; a second one ends the program at once.
class CancelOnSignal {
 public:
  CancelOnSignal();
  // A cancel was requested. Any thread, also from a signal handler.
  static bool Requested() noexcept;
  // The exit code of the cancel: 130 after SIGINT, 143 after SIGTERM.
  static int ExitCode() noexcept;

 private:
  CancelSignals signals_;
};

}  // namespace draveth::cli
