// Scaffolding: replaced by the real `draveth analyze` command.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/command_registry.hpp"

namespace draveth::cli {

CommandRunner AddAnalyzeCommand(CLI::App& app) {
  app.add_subcommand("analyze", "(not built yet)");
  return [] {
    std::cerr << "draveth analyze: not built yet\n";
    return 2;
  };
}

}  // namespace draveth::cli
