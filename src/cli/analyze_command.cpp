// `draveth analyze`: the single-sequence analyzer without a window. The five report lines go
// to standard output ("." as decimal separator, UTF-8); the descriptor, the cleaned length and
// every error go to standard error.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/cancel_signals.hpp"
#include "cli/error_output.hpp"
#include "cli/exit_codes.hpp"
#include "cli/file_options.hpp"
#include "cli/number_options.hpp"
#include "cli/overlapping_files.hpp"
#include "cli/plot_companion.hpp"
#include "cli/subcommands.hpp"
#include "single/analysis_settings.hpp"
#include "single/plot_file_type.hpp"
#include "single/sequence_analysis.hpp"
#include "single/sequence_input.hpp"
#include "text/output_file.hpp"
#include "text/text_file.hpp"
#include "text/text_ops.hpp"

namespace draveth::cli {
namespace {

// What the command line sets. The window sizes stay texts, as in the window's boxes, so that a
// value that is not a whole number gets the same message there and here.
struct AnalyzeCommandOptions {
  std::string input;
  std::string strandWindow = "10";
  std::string hairpinWindow = "5";
  std::string abundances = "CISA";
  std::string seed;  // when seeded
  bool seeded = false;
  std::string strandListPath;   // empty: not written
  std::string hairpinListPath;  // empty: not written
  std::string plotPath;         // empty: not written; else ends in .bmp or .png
};

constexpr char kName[] = "analyze";

// A window size: the window's conversion message when `text` is not a whole number, with the
// option's range. Strict, unlike the window's box: blanks around the number are refused too.
std::optional<int> ParseWindow(const std::string& option, const std::string& text,
                               const std::string& range) {
  const std::optional<int> value = ParseWholeNumber(text);
  if (!value) {
    PrintError(kName,
               option + ": " + NotAnIntegerMessage(OneLine(text)) + " Accepted: " + range + ".");
  }
  return value;
}

// The checks the window makes before it clears anything; nothing when one refuses.
std::optional<AnalysisSettings> CheckedSettings(const AnalyzeCommandOptions& options) {
  const auto strandWindow = ParseWindow("--strand-window", options.strandWindow,
                                        "whole numbers from " + std::to_string(kMinStrandWindow) +
                                            " to " + std::to_string(kMaxStrandWindow));
  if (!strandWindow) return std::nullopt;
  if (!IsStrandWindowAccepted(*strandWindow)) {
    PrintError(kName, kStrandWindowMessage);
    return std::nullopt;
  }
  const auto hairpinWindow = ParseWindow(
      "--hairpin-window", options.hairpinWindow,
      "whole numbers from " + std::to_string(-*strandWindow) + " up, within the sequence's length");
  if (!hairpinWindow) return std::nullopt;
  if (const auto refusal = HairpinWindowRefusal(*strandWindow, *hairpinWindow)) {
    PrintError(kName, *refusal);
    return std::nullopt;
  }
  return AnalysisSettings{*strandWindow, *hairpinWindow, options.abundances == "CISA"};
}

std::string InputName(const std::string& input) {
  return input == "-" ? std::string("standard input") : "'" + input + "'";
}

// Ctrl+C or SIGTERM cancels the run. Waits for input or for a pipe's reader ask for it in
// short steps; the analysis itself takes well under a second and is not interrupted.
bool CancelRequested() {
  return CancelOnSignal::Requested();
}

int Cancelled() {
  PrintError(kName, kCancelledNothingWritten);
  return CancelOnSignal::ExitCode();
}

// The picture could not be drawn; the plot program has said why.
struct PlotNotDrawn {};

// All outputs or none. Every output is opened first (a folder or a file that may not be written
// is refused before anything is written) and written in full, the picture included; then each
// is finished (written out, synced and closed: a full disk shows here), and only when all are
// complete are the files put in place. Streams are finished first, as what went into a pipe
// cannot be taken back, while putting a complete file in place rarely fails.
void WriteOutputs(const AnalyzeCommandOptions& options, const SequenceInput& input,
                  const SequenceAnalysis& analysis, const AnalysisSettings& settings) {
  std::vector<std::unique_ptr<OutputFile>> files;
  auto open = [&files](const std::string& path) -> OutputFile& {
    files.push_back(std::make_unique<OutputFile>(path, CancelRequested));
    return *files.back();
  };
  if (!options.strandListPath.empty()) {
    OutputFile& file = open(options.strandListPath);
    for (const std::string& line : analysis.strandList) file.WriteLine(line);
  }
  if (!options.hairpinListPath.empty()) {
    OutputFile& file = open(options.hairpinListPath);
    for (const std::string& line : analysis.hairpinList) file.WriteLine(line);
  }
  if (!options.plotPath.empty()) {
    OutputFile& file = open(options.plotPath);
    // The window's composite of both score plots, drawn by the companion program.
    const std::optional<std::string> picture =
        DrawPlotInCompanion(input.sequence, settings, *plots::PlotFileTypeOf(options.plotPath));
    if (!picture) throw PlotNotDrawn();
    file.Write(*picture);
  }
  std::stable_partition(files.begin(), files.end(),
                        [](const std::unique_ptr<OutputFile>& file) { return file->IsStream(); });
  if (CancelRequested()) throw OperationCancelled();
  for (const std::unique_ptr<OutputFile>& file : files) file->Finish();
  if (CancelRequested()) throw OperationCancelled();
  for (const std::unique_ptr<OutputFile>& file : files) file->Commit();
}

int RunAnalyze(const AnalyzeCommandOptions& options) {
  const std::optional<AnalysisSettings> settings = CheckedSettings(options);
  if (!settings) return kExitUsage;
  std::optional<std::uint64_t> seed;
  if (options.seeded) {
    seed = ParseWholeNumber<std::uint64_t>(options.seed);
    if (!seed) {
      PrintError(kName, NumberRefusal("--seed", kSeedRange, options.seed));
      return kExitUsage;
    }
  }

  if (const auto refusal =
          OverlapRefusal({{"INPUT", options.input}}, {{"--strand-list", options.strandListPath},
                                                      {"--hairpin-list", options.hairpinListPath},
                                                      {"--plot", options.plotPath}})) {
    PrintError(kName, *refusal);
    return kExitUsage;
  }

  const CancelOnSignal cancelOnSignal;
  SequenceInput input;
  try {
    std::vector<std::string> lines =
        ReadTextLinesUpTo(options.input, kLongestInputTextBytes, CancelRequested);
    if (CancelRequested()) return Cancelled();
    input = PrepareSequenceInput(JoinInputLines(lines));
  } catch (const TextTooLongError&) {
    PrintError(kName, InputName(options.input) + ": more than " +
                          std::to_string(kLongestInputTextBytes >> 20) +
                          " MiB of text, far more than one sequence of at most " +
                          std::to_string(kMaxSequenceLength) +
                          " residues; nothing was analyzed (draveth batch scores many records)");
    return kExitFailed;
  } catch (const TextFileError& error) {
    if (CancelRequested()) return Cancelled();
    PrintError(kName, error.what());
    return kExitFailed;
  }
  std::cerr << "FASTA Descriptor: " << input.descriptor << '\n'
            << "Sequence Length: " << input.length << '\n';
  if (!input.readable) {
    PrintError(kName, InputName(options.input) + ": " + kUnreadableSequenceMessage);
    return kExitFailed;
  }

  SequenceAnalysis analysis;
  try {
    analysis = AnalyzeSequence(input.sequence, *settings, '.', seed);
  } catch (const AnalysisSettingsError& error) {
    PrintError(kName, error.what());
    return kExitUsage;
  }
  if (CancelRequested()) return Cancelled();

  // Files first, so that a failed write leaves standard output empty.
  try {
    WriteOutputs(options, input, analysis, *settings);
  } catch (const OperationCancelled&) {
    return Cancelled();
  } catch (const PlotNotDrawn&) {
    return kExitFailed;
  } catch (const TextFileError& error) {
    PrintError(kName, error.what());
    return kExitFailed;
  }
  for (const std::string& line : analysis.report) std::cout << line << '\n';
  return kExitDone;
}

}  // namespace

CommandRunner AddAnalyzeCommand(CLI::App& app) {
  auto options = std::make_shared<AnalyzeCommandOptions>();
  CLI::App* command = app.add_subcommand(
      kName, "Analyse one protein sequence: barrel score, randomized test, hairpin turns, helices");
  command->add_option("INPUT", options->input, "Sequence file (plain or FASTA), - for stdin")
      ->required()
      ->check(NamesSomething());
  command->add_option("--strand-window", options->strandWindow, "Beta-strand window, 7 to 19")
      ->capture_default_str();
  command->add_option("--hairpin-window", options->hairpinWindow, "Hairpin turn window")
      ->capture_default_str();
  command->add_option("--abundances", options->abundances, "Propensity columns")
      ->transform(CLI::IsMember({"CISA", "ABLA"}, CLI::ignore_case))
      ->capture_default_str();
  command
      ->add_option("--seed", options->seed,
                   "Seed for a repeatable randomized test, 0..18446744073709551615")
      ->each([options](const std::string&) { options->seeded = true; });
  command
      ->add_option("--strand-list", options->strandListPath,
                   "Write the strand list (residues, centre, score) to FILE")
      ->check(NamesSomething());
  command
      ->add_option("--hairpin-list", options->hairpinListPath,
                   "Write the hairpin list (centre, score) to FILE")
      ->check(NamesSomething());
  command
      ->add_option("--plot", options->plotPath,
                   "Write both score plots to FILE: a BMP (as Pelk saves) for .bmp, a PNG for .png")
      ->check(CLI::Validator(
          [](std::string& path) {
            return plots::PlotFileTypeOf(path) ? std::string()
                                               : "FILE must end in .bmp or .png: " + path;
          },
          "FILE.bmp|FILE.png"));
  return [options] {
    try {
      return RunAnalyze(*options);
    } catch (const std::bad_alloc&) {
      // A sequence too large for this machine's memory: a message, not an abort.
      PrintError(kName, InputName(options->input) + ": out of memory");
      return kExitFailed;
    }
  };
}

}  // namespace draveth::cli
