/*
 * Runs a subcommand's work and turns an exception from it into an error line and an exit code;
 * without one, the work's own code is passed on.
 */
#include "cli/command_errors.hpp"

#include <new>

#include "cli/cancel_signals.hpp"
#include "cli/error_output.hpp"
#include "cli/exit_codes.hpp"
#include "text/file_error.hpp"

namespace draveth::cli {

int RunReportingErrors(std::string_view subcommand, const std::function<int()>& work) {
  try {
    return work();
  } catch (const RefusedInputError& error) {
    PrintError(subcommand, error.what());
    return kExitUsage;
  } catch (const OperationCancelled&) {
    PrintError(subcommand, kCancelledNothingWritten);
    return CancelOnSignal::ExitCode();
  } catch (const std::bad_alloc&) {
    PrintError(subcommand, "out of memory");
    return kExitFailed;
  } catch (const std::exception& error) {
    // This handler stays last: std::bad_alloc derives from std::exception, and the first match
    // wins.
    PrintError(subcommand, error.what());
    return kExitFailed;
  }
}

}  // namespace draveth::cli
