// Scaffolding: replaced by the real `draveth batch` command.
#include <CLI/CLI.hpp>
#include <iostream>

#include "cli/command_registry.hpp"

namespace draveth::cli {

CommandRunner AddBatchCommand(CLI::App& app) {
  app.add_subcommand("batch", "(not built yet)");
  return [] {
    std::cerr << "draveth batch: not built yet\n";
    return 2;
  };
}

}  // namespace draveth::cli
