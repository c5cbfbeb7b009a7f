// `draveth merge`: joins the results files of the parts of a sharded batch run (draveth batch
// --shard K/N) into the results file of the whole run, refusing parts that do not belong
// together.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "batch/input_index.hpp"
#include "batch/merge_parts.hpp"
#include "batch/record_reader.hpp"
#include "cli/cancel_signals.hpp"
#include "cli/command_errors.hpp"
#include "cli/error_output.hpp"
#include "cli/exit_codes.hpp"
#include "cli/file_options.hpp"
#include "cli/overlapping_files.hpp"
#include "cli/subcommands.hpp"

namespace draveth::cli {

namespace {

constexpr char kName[] = "merge";

struct MergeCommandOptions {
  std::vector<std::string> parts;
  std::string output = "-";
  std::string input;  // empty: the record total is not checked
};

// The input's record total: from its index when there is a fresh one, else by reading it.
std::int64_t RecordsOf(const std::string& input) {
  if (const auto index = LoadInputIndex(input)) {
    return std::max<std::int64_t>(index->headerLines, 1);
  }
  return CountRecordsInFile(input, 1, CancelOnSignal::Requested);
}

int RunMerge(const MergeCommandOptions& options) {
  std::vector<NamedFile> inputs;
  for (const std::string& part : options.parts) inputs.push_back({"PART", part});
  if (!options.input.empty()) {
    inputs.push_back({"--input", options.input});
    inputs.push_back({"its index", IndexPathFor(options.input)});
  }
  if (const auto refusal = OverlapRefusal(inputs, {{"-o", options.output}})) {
    PrintError(kName, *refusal);
    return kExitUsage;
  }
  const CancelOnSignal cancelOnSignal;
  return RunReportingErrors(kName, [&options] {
    std::optional<std::int64_t> expected;
    if (!options.input.empty()) expected = RecordsOf(options.input);
    if (CancelOnSignal::Requested()) throw OperationCancelled();
    (void)MergeParts(options.parts, options.output, expected, CancelOnSignal::Requested);
    return kExitDone;
  });
}

}  // namespace

CommandRunner AddMergeCommand(CLI::App& app) {
  auto options = std::make_shared<MergeCommandOptions>();
  CLI::App* merge = app.add_subcommand(
      kName,
      "Join the results files of the parts of a sharded batch run (batch --shard K/N), in "
      "part order, into the results file of the whole run.");
  merge->add_option("PART", options->parts, "Results files of the parts, in part order")
      ->type_name("FILE")
      ->required()
      ->check(NamesSomething());
  merge
      ->add_option("-o,--output", options->output,
                   "Results file; - or absent: standard output. An existing file is replaced "
                   "only once the merge is complete")
      ->type_name("FILE")
      ->check(NamesSomething());
  merge
      ->add_option("--input", options->input,
                   "The input the parts were scored from: the merged rows must number its "
                   "records, so that a missing last part is noticed")
      ->type_name("PATH")
      ->check(NamesSomething());
  return [options] { return RunMerge(*options); };
}

}  // namespace draveth::cli
