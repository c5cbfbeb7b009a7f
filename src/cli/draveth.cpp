// Entry of the `draveth` command: parses the subcommand and runs it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "cli/command_registry.hpp"
#include "core/simd_target.hpp"

int main(int argc, char** argv) {
  CLI::App app{"Draveth: transmembrane beta-barrel scoring of protein sequences", "draveth"};
  app.set_version_flag("--version", "draveth 0.1.0");
  app.require_subcommand(1);

  auto batch = draveth::cli::AddBatchCommand(app);
  auto analyze = draveth::cli::AddAnalyzeCommand(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version: exit 0 on standard output; usage errors: exit 2 on standard error.
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }

  // A DRAVETH_SIMD this machine cannot honour is a usage error, refused before any work.
  if (const auto refusal = draveth::SimdEnvironmentRefusal()) {
    std::cerr << "draveth: " << *refusal << "\n";
    return 2;
  }
  const int code = app.got_subcommand("batch") ? batch() : analyze();
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::cerr << "draveth: cannot write to standard output\n";
    return 1;
  }
  return code;
}
