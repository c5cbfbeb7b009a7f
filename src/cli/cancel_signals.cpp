/*
 * Routes SIGINT and SIGTERM to one handler and puts the earlier actions back on destruction.
 * CancelOnSignal uses this with a handler that stores the first signal's number in a process-wide
 * atomic, which Requested and ExitCode read.
 */
#include "cli/cancel_signals.hpp"

#include <atomic>
#include <csignal>

#include "cli/exit_codes.hpp"

namespace draveth::cli {

CancelSignals::CancelSignals(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Interrupted reads and writes carry on; every wait asks for the cancel in short steps.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &previousInt_);
  sigaction(SIGTERM, &action, &previousTerm_);
}

CancelSignals::~CancelSignals() {
  sigaction(SIGINT, &previousInt_, nullptr);
  sigaction(SIGTERM, &previousTerm_, nullptr);
}

namespace {

std::atomic<int> gCancelSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RecordCancel(int signal) {
  int none = 0;
  // Succeeds only while no signal is stored. For a second one the default action is restored; the
  // raised signal stays blocked until this handler returns and then ends the program.
  if (!gCancelSignal.compare_exchange_strong(none, signal)) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

}  // namespace

CancelOnSignal::CancelOnSignal() : signals_(RecordCancel) {}

bool CancelOnSignal::Requested() noexcept {
  return gCancelSignal.load() != 0;
}

int CancelOnSignal::ExitCode() noexcept {
  const int signal = gCancelSignal.load();
  return signal != 0 ? ExitCodeForCancel(signal) : kExitInterrupted;
}

}  // namespace draveth::cli
