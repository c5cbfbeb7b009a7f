// The subcommands of the `draveth` command. Each lives in its own file (<name>_command.cpp),
// adds its options to the parser and returns the function that runs it once parsing has
// succeeded; its result is the exit code (cli/exit_codes.hpp). A new subcommand is that one
// file plus one line in the table in subcommands.cpp.
#pragma once

#include <functional>
#include <span>

namespace CLI {
class App;
}

namespace draveth::cli {

using CommandRunner = std::function<int()>;

struct Subcommand {
  const char* name;                 // as typed: `draveth <name> ...`
  CommandRunner (*add)(CLI::App&);  // adds the subcommand `name` to the parser
};

// Every subcommand, in the order the help lists them.
std::span<const Subcommand> Subcommands();

// `draveth batch`: the batch scorer.
CommandRunner AddBatchCommand(CLI::App& app);

// `draveth analyze`: the single-sequence analyzer.
CommandRunner AddAnalyzeCommand(CLI::App& app);

// `draveth index`: the side file that sharded batch runs start from.
CommandRunner AddIndexCommand(CLI::App& app);

// `draveth merge`: joins the parts of a sharded batch run.
CommandRunner AddMergeCommand(CLI::App& app);

}  // namespace draveth::cli
