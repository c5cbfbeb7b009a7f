// The subcommands of the `draveth` command. Each adds its options to the parser and returns
// the function that runs it once parsing has succeeded (its result is the exit code).
#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace draveth::cli {

using CommandRunner = std::function<int()>;

// `draveth batch`: the batch scorer.
CommandRunner AddBatchCommand(CLI::App& app);

// `draveth analyze`: the single-sequence analyzer.
CommandRunner AddAnalyzeCommand(CLI::App& app);

}  // namespace draveth::cli
