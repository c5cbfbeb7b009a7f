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
#include "cli/error_output.hpp"
#include "cli/exit_codes.hpp"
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
  return CountRecordsInFile(input, 1);
}

int RunMerge(const MergeCommandOptions& options) {
  try {
    std::optional<std::int64_t> expected;
    if (!options.input.empty()) expected = RecordsOf(options.input);
    (void)MergeParts(options.parts, options.output.empty() ? "-" : options.output, expected);
  } catch (const MergeRefusedError& error) {
    PrintError(kName, error.what());
    return kExitUsage;
  } catch (const PartRefusedError& error) {
    PrintError(kName, error.what());
    return kExitUsage;
  } catch (const std::exception& error) {
    PrintError(kName, error.what());
    return kExitFailed;
  }
  return kExitDone;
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
      ->required();
  merge
      ->add_option("-o,--output", options->output,
                   "Results file; - or absent: standard output. An existing file is replaced "
                   "only once the merge is complete")
      ->type_name("FILE");
  merge
      ->add_option("--input", options->input,
                   "The input the parts were scored from: the merged rows must number its "
                   "records, so that a missing last part is noticed")
      ->type_name("PATH");
  return [options] { return RunMerge(*options); };
}

}  // namespace draveth::cli
