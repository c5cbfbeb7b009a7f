// `draveth batch`: the batch job without a window, for servers and pipelines. The results
// file goes to standard output or -o FILE, the event log to standard error.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_settings.hpp"
#include "batch/genome_thread.hpp"
#include "batch/input_index.hpp"
#include "batch/part_plan.hpp"
#include "cli/batch_console.hpp"
#include "cli/cancel_signals.hpp"
#include "cli/command_errors.hpp"
#include "cli/error_output.hpp"
#include "cli/exit_codes.hpp"
#include "cli/file_options.hpp"
#include "cli/number_options.hpp"
#include "cli/overlapping_files.hpp"
#include "cli/subcommands.hpp"
#include "text/text_ops.hpp"

namespace draveth::cli {

namespace {

// What the command line sets; texts where the window reads a text box, so that a value that
// is not a number is refused with the window's own message.
struct BatchCommandOptions {
  std::string input;
  std::string output = "-";
  std::string strandWindow = "10";
  std::string hairpinWindow = "5";
  std::string abundances = "CISA";
  std::string source = "genbank";
  std::string maxLength = "4000";
  bool mrs = false;
  std::string seed;  // when seeded; otherwise seeded from the clock
  std::string threads;
  bool seeded = false;
  bool threadsGiven = false;  // otherwise all cores
  bool quiet = false;
  std::string shard;  // "K/N"; empty: the whole input
};

constexpr char kName[] = "batch";
constexpr std::int64_t kMostThreads = 4096;

// Ctrl+C (or SIGTERM) cancels the job like the Cancel button; a second one ends the program.
// Once the job is past its point of no return (the results are complete and being put in
// place), a cancel is refused with a note and the job completes. The handler only sets the
// job's flag: every wait of the job (for input, for a pipe's reader or room in it, between
// blocks of a huge record, between shuffles) asks that flag in short steps.
std::atomic<TGenomeThread*> gInterruptTarget{nullptr};
static_assert(std::atomic<TGenomeThread*>::is_always_lock_free);
// The signal that cancelled the job, for the exit code.
std::atomic<int> gCancelSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnInterrupt(int signal) {
  TGenomeThread* worker = gInterruptTarget.load();
  if (worker == nullptr || worker->Terminated()) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  if (worker->Terminate()) {
    gCancelSignal.store(signal);
  } else {
    static constexpr char kTooLate[] =
        "draveth batch: too late to cancel, the complete results are being saved\n";
    (void)!::write(STDERR_FILENO, kTooLate, sizeof kTooLate - 1);
  }
}

// Ctrl+C and SIGTERM cancel `worker` while the guard lives. The target is set before the
// handler is installed and cleared after the earlier handler is back.
class InterruptGuard {
 public:
  explicit InterruptGuard(TGenomeThread* worker) : target_(worker), signals_(OnInterrupt) {}

 private:
  struct Target {
    explicit Target(TGenomeThread* worker) { gInterruptTarget.store(worker); }
    ~Target() { gInterruptTarget.store(nullptr); }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
  };
  Target target_;
  CancelSignals signals_;
};

int Refuse(std::string_view message) {
  PrintError(kName, message);
  return kExitUsage;
}

// --source has been checked against these names by the parser.
HeaderStyle HeaderStyleNamed(std::string_view name) {
  if (name == "pdb") return HeaderStyle::ProteinDataBank;
  if (name == "uniprot") return HeaderStyle::UniProt;
  return HeaderStyle::GenBank;
}

int RunBatch(const BatchCommandOptions& options) {
  // The window reads a strand window that is no whole number as 0, which it refuses.
  const std::int32_t w = ReadWholeNumber(options.strandWindow, 0);
  if (!StrandWindowValid(w)) return Refuse(kStrandWindowInvalid);
  // The window reads a hairpin window that is no whole number as 0, a valid value: here it is
  // refused instead.
  const std::optional<std::int32_t> h = ParseWholeNumber(options.hairpinWindow);
  if (!h) {
    return Refuse(NumberRefusal("--hairpin-window",
                                std::to_string(-w) + " to " + std::to_string(w - 3),
                                options.hairpinWindow));
  }
  if (!HairpinWindowValid(*h, w)) return Refuse(kHairpinWindowInvalid);
  const auto limit = LengthLimitFromText(options.maxLength);
  if (!limit) return Refuse(kLengthLimitInvalid);
  // The window scores nothing for a negative limit; here that is refused like -1.
  if (*limit < 0) {
    return Refuse(NumberRefusal("--max-length", "0 (no limit) to 2147483647", options.maxLength));
  }
  std::optional<std::uint64_t> seed;
  if (options.seeded) {
    seed = ParseWholeNumber<std::uint64_t>(options.seed);
    if (!seed) return Refuse(NumberRefusal("--seed", kSeedRange, options.seed));
  }
  std::int64_t threads = 0;
  if (options.threadsGiven) {
    const auto count = ParseWholeNumber<std::int64_t>(options.threads, 1, kMostThreads);
    if (!count) {
      return Refuse(
          NumberRefusal("--threads", "1 to " + std::to_string(kMostThreads), options.threads));
    }
    threads = *count;
  }

  std::vector<NamedFile> inputs = {{"INPUT", options.input}};
  if (!options.shard.empty()) {
    inputs.push_back({"its index", IndexPathFor(options.input)});
    inputs.push_back({"its block index", options.input + ".gzi"});
  }
  if (const auto refusal = OverlapRefusal(inputs, {{"-o", options.output}}))
    return Refuse(*refusal);

  std::optional<PartNumber> part;
  PartPlan plan;
  if (!options.shard.empty()) {
    part = ParsePartNumber(options.shard);
    if (!part) {
      return Refuse("--shard " + options.shard +
                    ": expected K/N with whole numbers 1 <= K <= N <= 1000000");
    }
    const int planned = RunReportingErrors(kName, [&] {
      plan = PlanPart(options.input, *part, threads > 0 ? static_cast<int>(threads) : 1);
      return kExitDone;
    });
    if (planned != kExitDone) return planned;
    if (!plan.indexUsed && plan.bytesScanned > 0 && !options.quiet) {
      std::fprintf(stderr,
                   "draveth batch: no index %s: part %d/%d read %llu bytes of text to find its "
                   "first record (draveth index %s saves that)\n",
                   IndexPathFor(options.input).c_str(), part->k, part->n,
                   static_cast<unsigned long long>(plan.bytesScanned), options.input.c_str());
    }
  }

  BatchJobSettings settings;
  if (part) {
    settings.part = plan.range;
    settings.partEmpty = plan.empty;
    settings.partLabel = "Part " + std::to_string(part->k) + "/" + std::to_string(part->n);
  }
  settings.scoring.scoring = {w, *h, options.abundances == "CISA"};
  settings.scoring.headerStyle = HeaderStyleNamed(options.source);
  settings.scoring.maxLength = *limit;
  settings.scoring.performMrs = options.mrs;
  settings.scoring.mrsSeed = seed;
  settings.threads = static_cast<int>(threads);
  settings.inputFile = options.input;
  settings.resultsFile = options.output;
  auto worker = TGenomeThread::Create();
  worker->setSettings(std::move(settings));

  // Rows reach standard output while the job runs: when that is a terminal too, a live bar
  // would be torn by them, so the log comes as plain lines then.
  const bool rowsOnTerminal = worker->SaveToFile() == "-" && ::isatty(STDOUT_FILENO) == 1;
  ConsoleJobOwner console(stderr, options.quiet, ::isatty(STDERR_FILENO) == 1 && !rowsOnTerminal);
  worker->SetOwner(&console, [](const std::function<void()>& fn) { fn(); });
  {
    InterruptGuard guard(worker.get());
    worker->Execute();
  }
  console.Flush();
  if (worker->Terminated()) {
    if (!options.quiet) {
      console.AppendLog("**Analysis Canceled " +
                        console.FormatTimeOfDay(std::chrono::system_clock::now()) + "**");
    }
    if (worker->RowsSent() > 0) {
      PrintError(kName, "cancelled after " + std::to_string(worker->RowsSent()) +
                            " rows had been sent to " +
                            (worker->SaveToFile() == "-" ? std::string("standard output")
                                                         : worker->SaveToFile()));
    } else {
      PrintError(kName, "cancelled, no results written");
    }
    const int signal = gCancelSignal.load();
    return signal != 0 ? ExitCodeForCancel(signal) : kExitInterrupted;
  }
  if (console.failed() || !console.completed()) return kExitFailed;
  return kExitDone;
}

}  // namespace

CommandRunner AddBatchCommand(CLI::App& app) {
  auto options = std::make_shared<BatchCommandOptions>();
  CLI::App* batch = app.add_subcommand(
      kName,
      "Score every record of a multi-record (FASTA) input and write one comma-separated "
      "results file, one row per record.");
  batch->add_option("INPUT", options->input, "Input file, or - for standard input")
      ->type_name("PATH")
      ->required()
      ->check(NamesSomething());
  batch
      ->add_option("-o,--output", options->output,
                   "Results file; - or absent: standard output. An existing file is replaced "
                   "only once the results are complete")
      ->type_name("FILE")
      ->check(NamesSomething());
  batch->add_option("--strand-window", options->strandWindow, "Strand window W in residues, 6..20")
      ->type_name("W")
      ->capture_default_str();
  batch->add_option("--hairpin-window", options->hairpinWindow, "Hairpin window H, -W..W-3")
      ->type_name("H")
      ->capture_default_str();
  batch->add_option("--abundances", options->abundances, "Propensity columns: CISA or ABLA")
      ->transform(CLI::IsMember({"CISA", "ABLA"}, CLI::ignore_case))
      ->capture_default_str();
  batch
      ->add_option("--source", options->source,
                   "Header style for the Organism and Name columns: genbank, pdb or uniprot "
                   "(UniProtKB and UniRef)")
      ->transform(CLI::IsMember({"genbank", "pdb", "uniprot"}, CLI::ignore_case))
      ->capture_default_str();
  batch
      ->add_option("--max-length", options->maxLength,
                   "Longest sequence scored; longer ones get the default row. 0 = no limit")
      ->type_name("N")
      ->capture_default_str();
  batch
      ->add_flag("--mrs", options->mrs,
                 "Run the randomized-score (MRS) test, 100 shuffles per record, and add its "
                 "columns")
      ->default_str(options->mrs ? "on" : "off");
  // These two have no default value, only a default behaviour, so their help says it.
  batch
      ->add_option("--seed", options->seed,
                   "Seed of the MRS test: the same seed gives the same results for any "
                   "--threads (default: seeded from the clock)")
      ->type_name("S");
  batch
      ->add_option("--threads", options->threads,
                   "Threads that score records, 1..4096 (default: all cores)")
      ->type_name("N");
  batch
      ->add_option("--shard", options->shard,
                   "Score only part K of N of the input (a file, plain or BGZF): whole records, "
                   "numbered as in the whole input; the parts' results files joined by draveth "
                   "merge equal the whole run's")
      ->type_name("K/N")
      ->check(NamesSomething());
  batch->add_flag("-q,--quiet", options->quiet,
                  "No event log and no progress on standard error (errors are still shown)");
  return [batch, options] {
    options->seeded = batch->count("--seed") > 0;
    options->threadsGiven = batch->count("--threads") > 0;
    return RunBatch(*options);
  };
}

}  // namespace draveth::cli
