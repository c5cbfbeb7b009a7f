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

}  // namespace draveth::cli
