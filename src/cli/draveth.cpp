// Entry of the `draveth` command: parses the subcommand and runs it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/error_output.hpp"
#include "cli/exit_codes.hpp"
#include "cli/help_format.hpp"
#include "cli/subcommands.hpp"
#include "core/simd_target.hpp"
#include "draveth/version.hpp"

namespace {

// The subcommand a failed parse belongs to, for the error prefix: the first argument when it
// names one, else none.
std::string_view NamedSubcommand(int argc, char** argv) {
  if (argc < 2) return {};
  for (const draveth::cli::Subcommand& subcommand : draveth::cli::Subcommands()) {
    if (std::string_view(argv[1]) == subcommand.name) return subcommand.name;
  }
  return {};
}

// "--name=" with nothing after the "=": CLI11 would take the next argument as the value
// ("--source= in.fa" reads in.fa as the source). An empty value names nothing, so it is
// refused as such. Arguments after "--" are operands and are not looked at.
std::string_view EmptyAssignedOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg.size() > 3 && arg.starts_with("--") && arg.ends_with('=')) return arg;
  }
  return {};
}

// Writes out what went to standard output; false when it could not be written (a full
// device). A closed pipe never gets here: SIGPIPE keeps its default action, so the program
// ends at that write without a word, as Unix tools do, and the shell reports 141.
bool StandardOutputWritten() {
  std::cout.flush();
  return std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace draveth::cli;
  CLI::App app{"Draveth: transmembrane beta-barrel scoring of protein sequences", "draveth"};
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("--version", std::string("draveth ") + draveth::kVersion);
  app.require_subcommand(1);

  std::vector<CommandRunner> runners;
  for (const Subcommand& subcommand : Subcommands()) runners.push_back(subcommand.add(app));

  const std::string_view subcommandName = NamedSubcommand(argc, argv);
  if (const std::string_view empty = EmptyAssignedOption(argc, argv); !empty.empty()) {
    PrintError(subcommandName,
               std::string(empty.substr(0, empty.size() - 1)) + ": an empty value names nothing");
    return kExitUsage;
  }
  // Help and the version are the program's output: they fail as any output does.
  int helpCode = kExitDone;
  bool helpShown = true;
  try {
    app.parse(argc, argv);
    helpShown = false;
  } catch (const CLI::CallForHelp& e) {
    helpCode = app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    helpCode = app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    helpCode = app.exit(e);
  } catch (const CLI::ParseError& e) {
    PrintError(subcommandName, e.what());
    std::fputs("Run with --help for more information.\n", stderr);
    return kExitUsage;
  }
  if (helpShown) {
    if (StandardOutputWritten()) return helpCode;
    PrintError(subcommandName, "cannot write to standard output");
    return kExitFailed;
  }

  // A DRAVETH_SIMD this machine cannot honour is a usage error, refused before any work.
  if (const auto refusal = draveth::SimdEnvironmentRefusal()) {
    PrintError("", *refusal);
    return kExitUsage;
  }
  int code = kExitUsage;
  for (std::size_t i = 0; i < runners.size(); ++i) {
    if (app.got_subcommand(Subcommands()[i].name)) code = runners[i]();
  }
  // A failed write of the report (a full device) is an error of the subcommand that wrote it.
  if (!StandardOutputWritten()) {
    PrintError(subcommandName, "cannot write to standard output");
    return kExitFailed;
  }
  return code;
}
