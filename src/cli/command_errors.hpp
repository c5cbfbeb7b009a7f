// The one mapping from what went wrong to a subcommand's message and exit code (exit_codes.hpp):
//  - RefusedInputError: the input cannot serve the request as it is (a missing or damaged
//    part, a stale index, a stream where a file is needed): refused, 2;
//  - OperationCancelled: "cancelled, nothing written", 130 or 143 (CancelOnSignal);
//  - std::bad_alloc: "out of memory", 1;
//  - any other std::exception (a file that cannot be read or written, input that is not
//    text, a corrupt compressed file): failed, 1.
// Each message goes out as "draveth <subcommand>: <what()>".
#pragma once

#include <functional>
#include <string_view>

namespace draveth::cli {

// Runs `work` and returns its exit code, or the code of what it threw.
int RunReportingErrors(std::string_view subcommand, const std::function<int()>& work);

}  // namespace draveth::cli
