// Entry of the `draveth` command: parses the subcommand and runs it.
#include <CLI/CLI.hpp>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  using namespace draveth::cli;
  CLI::App app{"Draveth: transmembrane beta-barrel scoring of protein sequences", "draveth"};
  app.formatter(std::make_shared<HelpFormatter>());
  app.set_version_flag("--version", std::string("draveth ") + draveth::kVersion);
  app.require_subcommand(1);

  std::vector<CommandRunner> runners;
  for (const Subcommand& subcommand : Subcommands()) runners.push_back(subcommand.add(app));

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    PrintError(NamedSubcommand(argc, argv), e.what());
    std::fputs("Run with --help for more information.\n", stderr);
    return kExitUsage;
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
  // A failed write of the report (a full device) is an error. A closed pipe never gets here:
  // SIGPIPE keeps its default action, so the program ends at that write without a word, as
  // Unix tools do, and the shell reports 141.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    PrintError("", "cannot write to standard output");
    return kExitFailed;
  }
  return code;
}
