// `draveth index`: writes the side file that lets every part of a sharded batch run find its
// first record without reading the input from its beginning (and, for BGZF input, the
// htslib block index that lets it start reading there).
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "batch/input_index.hpp"
#include "cli/cancel_signals.hpp"
#include "cli/command_errors.hpp"
#include "cli/exit_codes.hpp"
#include "cli/file_options.hpp"
#include "cli/subcommands.hpp"

namespace draveth::cli {

namespace {

constexpr char kName[] = "index";

struct IndexCommandOptions {
  std::string input;
  bool quiet = false;
  std::uint64_t interval = kIndexInterval;
};

int RunIndex(const IndexCommandOptions& options) {
  const CancelOnSignal cancelOnSignal;
  return RunReportingErrors(kName, [&options] {
    const InputIndex index =
        BuildInputIndex(options.input, options.interval, CancelOnSignal::Requested);
    if (!options.quiet) {
      std::fprintf(stderr, "%s: %lld header lines in %llu bytes of text, %zu entries\n",
                   IndexPathFor(options.input).c_str(), static_cast<long long>(index.headerLines),
                   static_cast<unsigned long long>(index.textSize), index.entries.size());
    }
    return kExitDone;
  });
}

}  // namespace

CommandRunner AddIndexCommand(CLI::App& app) {
  auto options = std::make_shared<IndexCommandOptions>();
  CLI::App* index = app.add_subcommand(
      kName,
      "Write INPUT.dri (and INPUT.gzi for BGZF input): where records start, so that every "
      "part of a sharded batch run (batch --shard K/N) finds its own without reading the "
      "input from its beginning.");
  index->add_option("INPUT", options->input, "Input file, plain text or BGZF")
      ->type_name("PATH")
      ->required()
      ->check(NamesSomething());
  index
      ->add_option("--interval", options->interval,
                   "Bytes of text between entries: at most this much text is read to find a "
                   "part's first record")
      ->check(CLI::Range(std::uint64_t{1}, std::uint64_t{1} << 40))
      ->capture_default_str();
  index->add_flag("-q,--quiet", options->quiet, "No summary on standard error");
  return [options] { return RunIndex(*options); };
}

}  // namespace draveth::cli
