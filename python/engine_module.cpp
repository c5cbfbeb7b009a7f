// draveth._engine: the native half of the Python package `draveth` (the Python half, in
// draveth/__init__.py, gives it its Pythonic shape). Scores, analyses and batch jobs run with
// the GIL released; a batch runs on the engine's own threads while Python waits in short
// steps, so that Ctrl+C (KeyboardInterrupt) stops it promptly.
#include <Python.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <structseq.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch_settings.hpp"
#include "batch/genome_thread.hpp"
#include "batch/result_rows.hpp"
#include "core/residues.hpp"
#include "python/pulled_batch.hpp"
#include "python/row_fields.hpp"
#include "single/analysis_settings.hpp"
#include "single/p_value.hpp"
#include "single/plot_file_type.hpp"
#include "single/sequence_analysis.hpp"
#include "single/sequence_input.hpp"
#include "text/file_error.hpp"
#include "text/output_file.hpp"

namespace py = pybind11;

namespace draveth::python {
namespace {

// Checks the arguments from Python, turns them into the engine's settings, runs the engine and
// converts what comes back. A single sequence is handled in one blocking call, while a batch is
// either pulled row by row through RowStream or written to a file by WriteCsv. Both batch paths
// wait through WaitInterruptibly in steps of this length, and the GIL is held between two steps so
// that signals and the abort callback can be looked at. Refusals and failures travel as C++
// exceptions, which the module block at the end maps to Python types.
constexpr auto kSignalCheck = std::chrono::milliseconds(50);

// Refused settings and refused input, raised as the package's ValueError subclasses.
class SettingsRefused : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
// Kept apart from SettingsRefused so that the module can give each its own Python type: a bad
// letter becomes InputError, a bad window SettingsError, and `except ValueError` catches both.
class InputRefused : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
// A job that failed: its message names the file and the reason, or the record out of memory.
class JobFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Case is ignored, so 'cisa' passes, while the message quotes the text as it was given. False can
// be relied on to mean ABLA, since any other text has thrown by then.
bool UseCisa(const std::string& abundances) {
  std::string upper = abundances;
  // The lambda takes unsigned char because std::toupper is undefined for negative values, and a
  // plain char holding a byte above 0x7F can be negative.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (upper != "CISA" && upper != "ABLA") {
    throw SettingsRefused("abundances: expected 'CISA' or 'ABLA', got '" + abundances + "'");
  }
  return upper == "CISA";
}

// The batch's windows, with the batch's messages (W 6..20, H -W..W-3).
ScoringSettings BatchWindows(int strandWindow, int hairpinWindow, const std::string& abundances) {
  // The strand window goes first because the hairpin window's range depends on it: W = 10 allows H
  // from -10 to 7. With several bad values, the first one found is the one reported.
  if (!StrandWindowValid(strandWindow)) throw SettingsRefused(std::string(kStrandWindowInvalid));
  if (!HairpinWindowValid(hairpinWindow, strandWindow)) {
    throw SettingsRefused(std::string(kHairpinWindowInvalid));
  }
  return {strandWindow, hairpinWindow, UseCisa(abundances)};
}

// The residues of `sequence` as the batch scores them (upper case, ambiguous letters
// substituted); anything else is refused, naming it and its position.
std::string Residues(const std::string& sequence) {
  // Sized in advance and filled by index, since one input byte gives exactly one residue; the
  // result has the length of the input.
  std::string residues(sequence.size(), '\0');
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    const auto c = static_cast<unsigned char>(sequence[i]);
    const char residue = SubstituteAmbiguousResidue(static_cast<char>(std::toupper(c)));
    // Bytes from 0x80 up are refused by their own test, whatever toupper and the substitution made
    // of them. Index 0 marks a char that is no residue.
    if (c >= 0x80 || ResidueIndex(residue) == 0) {
      throw InputRefused("sequence: '" + std::string(1, sequence[i]) + "' at position " +
                         std::to_string(i + 1) + " is not a residue letter");
    }
    residues[i] = residue;
  }
  return residues;
}

// The score of one sequence as a batch row gives it.
struct Score {
  double probability = 0;
  std::int64_t score = 0;
  std::int64_t length = 0;
  bool scored = false;  // false: shorter than 60 residues or than the windows need
};

// Scores by way of a batch row's text: ScoreRecord writes the score part and ReadRowFields reads
// it back, so the numbers carry the same rounding as a row of a batch. It touches no Python object
// and can run with or without the GIL.
Score ScoreOne(const std::string& residues, const RecordScoring& settings) {
  std::string part;
  Score result;
  result.length = static_cast<std::int64_t>(residues.size());
  try {
    part = ScoreRecord(residues, settings, 1);
    // Comes after ScoreRecord, so when that throws, `scored` keeps its false and the default part
    // takes the place of the score.
    result.scored = residues.size() >= kMinScoredLength;
  } catch (const NegativeHairpinCountError&) {
    part = DefaultScorePart(residues.size(), false);
  }
  // The prefix supplies the four fields that stand before the score part in a row: record number
  // 1, then empty GI, organism and name. They are there for the reader's sake; just the barrel
  // pair is used.
  const ScorePair pair = ReadRowFields("1,,,," + part).barrel;
  result.probability = pair.probability;
  result.score = pair.score;
  return result;
}

Score PyScore(const std::string& sequence, int strandWindow, int hairpinWindow,
              const std::string& abundances) {
  RecordScoring settings;
  settings.scoring = BatchWindows(strandWindow, hairpinWindow, abundances);
  // The largest 32-bit value lifts the length limit, as max_length = 0 does for a batch.
  settings.maxLength = std::numeric_limits<std::int32_t>::max();
  const std::string residues = Residues(sequence);
  // Short sequences are quicker scored than a release of the GIL.
  if (residues.size() < 4096) return ScoreOne(residues, settings);
  // The guard takes the GIL back on return, and also when an exception passes through, before
  // pybind11 builds the Python result.
  const py::gil_scoped_release release;
  return ScoreOne(residues, settings);
}

// Seconds per call of the scoring behind score(), timed in C++ (for the benchmark).
double TimeScoreCall(const std::string& sequence, int calls) {
  RecordScoring settings;
  settings.maxLength = std::numeric_limits<std::int32_t>::max();
  const py::gil_scoped_release release;
  const auto start = std::chrono::steady_clock::now();
  // The sum is used in the return value so that the compiler cannot drop the calls as having no
  // effect.
  double sink = 0;
  // Residues is inside the timed loop, because score() pays for that check too. `calls` must be at
  // least 1, as the elapsed time is divided by it.
  for (int i = 0; i < calls; ++i) sink += ScoreOne(Residues(sequence), settings).probability;
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return sink >= 0 ? elapsed.count() / calls : 0;
}

// Keeps the settings beside the result because some properties need both: the window positions are
// worked out from the window sizes and the number of scores when Python asks for them.
struct Analysis {
  std::string descriptor;
  std::string sequence;
  AnalysisSettings settings;
  SequenceAnalysis result;
};

// Thread counts as batch jobs take them: 1 to 4096, or 0 for None (all cores).
int CheckedThreads(std::optional<int> threads) {
  if (!threads) return 0;
  // A given 0 is refused just as 4097 is, so a returned 0 can only mean None.
  if (*threads < 1 || *threads > 4096) {
    throw SettingsRefused("threads: expected 1 to 4096, got " + std::to_string(*threads));
  }
  return *threads;
}

// Runs `work` on at most `threads` of the pool's threads (0: all of them).
template <class Work>
void OnThreads(int threads, Work work) {
  // Counts 0 and 1 run directly: 0 asks for no limit, and for 1 the caller keeps the work on its
  // own thread through the spread. With a default concurrency of 8, a count of 4 gets an arena,
  // while 8 or 16 need none.
  if (threads <= 1 || threads >= tbb::info::default_concurrency()) {
    work();
    return;
  }
  tbb::task_arena arena(threads);
  // execute returns when `work` has finished and passes its exceptions on, so `work` may refer to
  // the caller's locals and the caller can catch what it throws.
  arena.execute(work);
}

// The whole analysis runs with the GIL released. With threads == 1 it stays on the calling
// thread, so that Python threads, one analysis each, share the cores among themselves.
Analysis PyAnalyze(const std::string& text, int strandWindow, int hairpinWindow,
                   const std::string& abundances, std::optional<std::uint64_t> seed,
                   std::optional<int> threads) {
  // These are the analyzer's own checks and messages, not those of BatchWindows. The hairpin check
  // needs a valid strand window, so it comes second.
  if (!IsStrandWindowAccepted(strandWindow)) throw SettingsRefused(kStrandWindowMessage);
  if (const auto refusal = HairpinWindowRefusal(strandWindow, hairpinWindow)) {
    throw SettingsRefused(*refusal);
  }
  const int workers = CheckedThreads(threads);
  Analysis analysis;
  analysis.settings = {strandWindow, hairpinWindow, UseCisa(abundances)};
  // From here to the return no Python object may be touched. The refusals thrown below are plain
  // C++ exceptions, translated after unwinding has taken the GIL back.
  const py::gil_scoped_release release;
  SequenceInput input = PrepareSequenceInput(text);
  // Text that is not all letters once prepared, or whose length is outside the analyzer's limits,
  // stops here, before any scoring.
  if (!input.readable) throw InputRefused(kUnreadableSequenceMessage);
  analysis.descriptor = std::move(input.descriptor);
  analysis.sequence = std::move(input.sequence);
  // Only a count of 1 changes the spread. For 2 or more it is still kAllCores, and the arena made
  // by OnThreads holds the work to the count.
  const AnalysisSpread spread =
      workers == 1 ? AnalysisSpread::kCallingThread : AnalysisSpread::kAllCores;
  try {
    OnThreads(workers, [&] {
      analysis.result = AnalyzeSequence(analysis.sequence, analysis.settings, '.', seed, spread);
    });
  } catch (const AnalysisSettingsError& error) {
    // Rewrapped because the module registers SettingsRefused and not the analyzer's own error
    // type; Python then sees the same SettingsError as for a refused window.
    throw SettingsRefused(error.what());
  }
  return analysis;
}

// No base object is passed, so pybind11 copies the values: the array may outlive the Analysis, and
// writing to it leaves the stored result alone.
py::array_t<double> Array(const std::vector<double>& values) {
  return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

// Window centres: the strand list's and the hairpin list's first column.
py::array_t<double> Positions(std::size_t count, double first) {
  py::array_t<double> positions(static_cast<py::ssize_t>(count));
  auto view = positions.mutable_unchecked<1>();
  for (std::size_t i = 0; i < count; ++i) {
    // Added in single precision and then widened to the array's double. A start of 5.5 gives 5.5,
    // 6.5, 7.5; such halves are exact in a float below 8388608.
    view(static_cast<py::ssize_t>(i)) = static_cast<float>(first) + static_cast<float>(i);
  }
  return positions;
}

// The batch settings of batch() and to_csv(), checked as the command checks them.
RecordScoring BatchScoring(bool mrs, std::optional<std::uint64_t> seed,
                           const std::string& headerStyle, int strandWindow, int hairpinWindow,
                           const std::string& abundances, std::int64_t maxLength) {
  // Shared by the row stream, write_csv and check_batch_settings, so that the three refuse the
  // same values with the same messages.
  RecordScoring scoring;
  scoring.scoring = BatchWindows(strandWindow, hairpinWindow, abundances);
  scoring.performMrs = mrs;
  scoring.mrsSeed = seed;
  // Unlike the abundances, the style is matched exactly, so 'PDB' in capitals is refused.
  if (headerStyle == "genbank") {
    scoring.headerStyle = HeaderStyle::GenBank;
  } else if (headerStyle == "pdb") {
    scoring.headerStyle = HeaderStyle::ProteinDataBank;
  } else if (headerStyle == "uniprot") {
    scoring.headerStyle = HeaderStyle::UniProt;
  } else {
    throw SettingsRefused("header_style: expected 'genbank', 'pdb' or 'uniprot', got '" +
                          headerStyle + "'");
  }
  // Tested on the 64-bit value before the cast below; otherwise 4294967297 would wrap round to a
  // limit of 1.
  if (maxLength < 0 || maxLength > std::numeric_limits<std::int32_t>::max()) {
    throw SettingsRefused("max_length: expected 0 (no limit) to 2147483647, got " +
                          std::to_string(maxLength));
  }
  scoring.maxLength = maxLength == 0 ? std::numeric_limits<std::int32_t>::max()
                                     : static_cast<std::int32_t>(maxLength);
  return scoring;
}

// Rows as named tuples of a struct-sequence type (a tuple with named fields, as
// os.stat_result): quick to make for every row of a proteome.
PyTypeObject* RowType() {
  // The order is fixed by MakeRow, which sets the fields by index: a field added or moved here
  // needs the same change there and in the count below. The null name ends the table.
  static PyStructSequence_Field fields[] = {
      {"number", "Record number in the input, from 1"},
      {"gi", "GI column: 'gi.' and the text between the header's first two '|'"},
      {"organism", "Organism column (without its quotes), or 'Unidentified'"},
      {"name", "Name column (without its quotes), or ' '"},
      {"length", "Residues of the cleaned sequence"},
      {"probability", "Barrel probability, three decimals"},
      {"score", "Whole-numbered barrel score"},
      {"mrs_probability", "Probability of the randomized test's mean (None without it)"},
      {"mrs_score", "Mean of the randomized scores (None without the test)"},
      {"sd_probability_error", "Error term of the mean's probability (None without the test)"},
      {"sd", "Standard deviation of the randomized scores (None without the test)"},
      {"mrs_passed", "True when the test's z is significant (None without the test)"},
      {nullptr, nullptr}};
  // The 12 is the number of fields that show as tuple items. It covers the whole table, so
  // len(row) is 12 and unpacking gives every field.
  static PyStructSequence_Desc desc = {
      "draveth.Row", "One row of a batch job's results, with the command's numbers.", fields, 12};
  // Made once, on the first call, and shared by all rows. That call comes from the module block
  // during import, with the GIL held.
  static PyTypeObject* type = PyStructSequence_NewType(&desc);
  return type;
}

// Needs the GIL, as it creates Python objects throughout.
py::object MakeRow(const RowFields& f) {
  PyObject* row = PyStructSequence_New(RowType());
  if (row == nullptr) throw py::error_already_set();
  auto set = [row](Py_ssize_t i, py::object value) {
    // PyStructSequence_SetItem takes over the reference, hence release(); if `value` kept it, the
    // object would be given up twice.
    PyStructSequence_SetItem(row, i, value.release().ptr());
  };
  // One optional pair feeds two columns: f.mrs gives fields 7 and 8, f.sd gives 9 and 10. An
  // absent pair therefore shows as None in both.
  auto optionalFloat = [](const std::optional<ScorePair>& pair) -> py::object {
    return pair ? py::object(py::float_(pair->probability)) : py::object(py::none());
  };
  auto optionalInt = [](const std::optional<ScorePair>& pair) -> py::object {
    return pair ? py::object(py::int_(pair->score)) : py::object(py::none());
  };
  set(0, py::int_(f.number));
  set(1, py::str(f.gi));
  set(2, py::str(f.organism));
  set(3, py::str(f.name));
  set(4, py::int_(f.length));
  set(5, py::float_(f.barrel.probability));
  set(6, py::int_(f.barrel.score));
  set(7, optionalFloat(f.mrs));
  set(8, optionalInt(f.mrs));
  set(9, optionalFloat(f.sd));
  set(10, optionalInt(f.sd));
  set(11, f.mrsPassed ? py::object(py::bool_(*f.mrsPassed)) : py::object(py::none()));
  // Hands the reference owned since PyStructSequence_New to the caller; borrowing here would add
  // another one and leak the row.
  return py::reinterpret_steal<py::object>(row);
}

// Waits in short steps with the GIL released, checking between them for Ctrl+C and for
// `abort` (the Python side's feeder of the input has failed): either stops the job
// (`onStop`) and raises. Returns when `step` says it is done.
template <class Step>
void WaitInterruptibly(Step step, const py::object& abort, const std::function<void()>& onStop) {
  // Each round runs one step without the GIL and then the checks with it. Nothing can cut a step
  // short, so `step` has to return soon by itself, and it must not touch Python objects.
  for (;;) {
    bool done = false;
    {
      const py::gil_scoped_release release;
      done = step();
    }
    // Tested ahead of the signals, so a job that finishes in this step still delivers its result;
    // a Ctrl+C that arrived meanwhile stays pending for the interpreter.
    if (done) return;
    // Python's handlers do not run by themselves during native code, so they are run here.
    // Non-zero means that a handler raised; its error stays set while onStop works, and
    // error_already_set then picks it up.
    if (PyErr_CheckSignals() != 0) {
      onStop();
      throw py::error_already_set();
    }
    // None switches this check off. Otherwise the callable runs once after each unfinished step,
    // with the GIL held.
    if (!abort.is_none() && abort().cast<bool>()) {
      onStop();
      throw JobFailed("the input ended with an error");
    }
  }
}

// The rows of a running batch, pulled by the Python iterator.
class RowStream {
 public:
  RowStream(std::string path, RecordScoring scoring, int threads)
      : batch_(std::make_unique<PulledBatch>(std::move(path), std::move(scoring), threads)) {}

  // The next rows as Row tuples; an empty list at the end.
  py::list Next(const py::object& abort) {
    py::list out;
    if (!batch_) return out;
    std::vector<std::string> rows;
    // `rows` and `pull` are filled by the step without the GIL, which is why they are plain C++
    // values, turned into Python objects after the wait.
    PulledBatch::Pull pull = PulledBatch::Pull::kWaiting;
    WaitInterruptibly(
        [&] {
          // kWaiting means that nothing was ready within the interval, and sends the wait into
          // another round; rows or the end finish it.
          pull = batch_->Next(rows, kSignalCheck);
          return pull != PulledBatch::Pull::kWaiting;
        },
        abort, [this] { Close(); });
    // The end closes the batch at once, without waiting for Python to drop the stream. Later calls
    // find no batch and return an empty list again.
    if (pull == PulledBatch::Pull::kEnd) {
      Close();
      return out;
    }
    for (const std::string& row : rows) out.append(MakeRow(ReadRowFields(row)));
    return out;
  }

  void Close() {
    if (!batch_) return;
    // Other Python threads can go on while the batch is being taken down.
    const py::gil_scoped_release release;
    batch_.reset();
  }

 private:
  // Null once the stream has ended, been stopped or been closed. Next and Close both test for
  // that, so repeated calls do no harm.
  std::unique_ptr<PulledBatch> batch_;
};

// The owner of a to_csv job: keeps its outcome (called on the job's thread).
class CsvJobOutcome : public JobEvents {
 public:
  // WriteCsv needs just the way the job ends, so this event and the next two are dropped.
  void Started(const JobStarted&) override {}
  void Progress(const BatchProgress&) override {}
  void Note(const std::string&) override {}
  void Completed(const JobSummary& summary) override {
    const std::lock_guard lock(mutex_);
    records_ = summary.recordTotal;
  }
  void Failed(const std::string& message) override {
    const std::lock_guard lock(mutex_);
    failure_ = message;
  }
  std::optional<std::string> failure() {
    const std::lock_guard lock(mutex_);
    return failure_;
  }
  std::int64_t records() {
    const std::lock_guard lock(mutex_);
    return records_;
  }

 private:
  // Guards the two members below, which the job's thread writes and the waiting thread reads.
  std::mutex mutex_;
  // Set by a failure alone, so even an empty message counts as one.
  std::optional<std::string> failure_;
  std::int64_t records_ = 0;
};

// Writes the results file `output` exactly as `draveth batch -o output` does, through the same
// job; returns the number of records. Ctrl+C cancels it: nothing is written.
std::int64_t WriteCsv(const std::string& input, const std::string& output, RecordScoring scoring,
                      int threads, const py::object& abort) {
  // Refused before a job is created, and reported as a setting rather than as a file error.
  if (output.empty()) throw SettingsRefused("path: an empty file name");
  BatchJobSettings settings;
  settings.scoring = std::move(scoring);
  settings.threads = threads;
  settings.inputFile = input;
  settings.resultsFile = output;
  auto worker = TGenomeThread::Create();
  worker->setSettings(std::move(settings));
  CsvJobOutcome outcome;
  // Runs the owner's events at once on whichever thread raises them instead of passing them to
  // another, which is why CsvJobOutcome needs its lock.
  worker->SetOwner(&outcome, [](const std::function<void()>& fn) { fn(); });
  worker->Start();
  WaitInterruptibly([&] { return worker->WaitFor(kSignalCheck); }, abort,
                    [&] {
                      worker->Terminate();
                      const py::gil_scoped_release release;
                      // The job may still be running after Terminate and may still report to
                      // `outcome`, a local of this function, so the exception must not unwind it
                      // before the job has ended. Signals are not checked here: a second Ctrl+C
                      // waits too.
                      while (!worker->WaitFor(kSignalCheck)) {
                      }
                    });
  // Read after the job has ended, so the outcome is final. A failure goes before the record count,
  // which would be 0 if no completion was reported.
  if (const auto failure = outcome.failure()) throw JobFailed(*failure);
  return outcome.records();
}

}  // namespace
}  // namespace draveth::python

PYBIND11_MODULE(_engine, m) {
  using namespace draveth;
  using namespace draveth::python;
  m.doc() = "Native half of the draveth package; use the functions of draveth itself.";

  auto settingsError =
      py::register_exception<SettingsRefused>(m, "SettingsError", PyExc_ValueError);
  py::register_exception<InputRefused>(m, "InputError", PyExc_ValueError);
  // pybind11 asks the newest translator first, and an exception that leaves it uncaught goes on to
  // the older ones. SettingsRefused and InputRefused match no catch here and so reach the two
  // registered above.
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const TextFileError& error) {
      // The message names the file; the text after the name is the system's reason.
      PyErr_SetString(PyExc_OSError, error.what());
    } catch (const RecordOutOfMemoryError& error) {
      PyErr_SetString(PyExc_MemoryError, error.what());
    } catch (const JobFailed& error) {
      const std::string_view message = error.what();
      // A failed job hands over nothing but text, so a shortage of memory is told by its wording.
      // Rewording that message in the engine would turn the MemoryError into an OSError.
      const bool memory = message.find("out of memory") != std::string_view::npos;
      PyErr_SetString(memory ? PyExc_MemoryError : PyExc_OSError, error.what());
    }
  });
  (void)settingsError;

  m.def(
      "_plot_format",
      [](const std::string& path) -> py::object {
        const auto type = draveth::plots::PlotFileTypeOf(path);
        if (!type) return py::none();
        // Any type other than kPng is reported as "bmp", so a new file type needs a branch of its
        // own here.
        return py::str(*type == draveth::plots::PlotFileType::kPng ? "png" : "bmp");
      },
      py::arg("path"),
      "\"png\" or \"bmp\" by the name's ending, as --plot decides; None otherwise.");
  m.def(
      "_write_file",
      [](const std::string& path, const py::bytes& data) {
        // Copied out of the Python object while the GIL is still held, because the write below
        // runs without it.
        const std::string bytes = data;
        const py::gil_scoped_release release;
        // The rules of every file the command writes: a private temporary put in place once
        // complete, links, owner and mode kept, devices and streams written in place.
        OutputFile file(path);
        file.Write(bytes);
        // Comes after the whole Write: if that throws, this step is skipped and the temporary is
        // not put in place.
        file.Commit();
      },
      py::arg("path"), py::arg("data"),
      "Writes `data` to `path` as the command writes its files (OSError naming the file).");

  // No constructor is bound, so Python code gets a Score from score() and cannot make or alter one
  // itself.
  py::class_<Score>(m, "Score", "The barrel score of one sequence, as a batch row gives it.")
      .def_readonly("probability", &Score::probability, "Barrel probability, three decimals")
      .def_readonly("score", &Score::score, "Whole-numbered barrel score")
      .def_readonly("length", &Score::length, "Residues scored")
      .def_readonly("scored", &Score::scored,
                    "False when the sequence is shorter than 60 residues or than the windows "
                    "need: the row's default 0.046 (0)")
      .def("__repr__", [](const Score& s) {
        // Python's own repr prints the shortest form, 0.046, where std::to_string would give
        // 0.046000.
        return "Score(probability=" + py::repr(py::float_(s.probability)).cast<std::string>() +
               ", score=" + std::to_string(s.score) + ", length=" + std::to_string(s.length) +
               ", scored=" + (s.scored ? "True" : "False") + ")";
      });
  m.def("score", &PyScore, py::arg("sequence"), py::arg("strand_window"), py::arg("hairpin_window"),
        py::arg("abundances"));
  m.def("_time_score_call", &TimeScoreCall, py::arg("sequence"), py::arg("calls"));

  // The arrays and lists are built anew at every read of their property, so code that needs one
  // repeatedly should keep it in a variable.
  py::class_<Analysis>(m, "Analysis")
      .def_property_readonly("report", [](const Analysis& a) { return a.result.report; })
      .def_readonly("descriptor", &Analysis::descriptor)
      .def_readonly("sequence", &Analysis::sequence)
      .def_property_readonly("length", [](const Analysis& a) { return a.sequence.size(); })
      .def_property_readonly("strand_window",
                             [](const Analysis& a) { return a.settings.strandWindow; })
      .def_property_readonly("hairpin_window",
                             [](const Analysis& a) { return a.settings.hairpinWindow; })
      .def_property_readonly("abundances",
                             [](const Analysis& a) { return a.settings.useCisa ? "CISA" : "ABLA"; })
      .def_property_readonly(
          "barrel_score",
          [](const Analysis& a) { return static_cast<double>(a.result.barrelScore); })
      .def_property_readonly(
          "mrs_mean", [](const Analysis& a) { return static_cast<double>(a.result.mrs.mean); })
      .def_property_readonly("mrs_sd",
                             [](const Analysis& a) { return static_cast<double>(a.result.mrs.sd); })
      .def_property_readonly("z",
                             [](const Analysis& a) { return static_cast<double>(a.result.mrs.z); })
      .def_property_readonly(
          "p_text", [](const Analysis& a) { return PValueText(a.result.mrs.zHundredths, '.'); })
      .def_property_readonly("hairpin_turns",
                             [](const Analysis& a) { return a.result.hairpinTurns; })
      .def_property_readonly("helices", [](const Analysis& a) { return a.result.predictedHelices; })
      .def_property_readonly("strand_scores",
                             [](const Analysis& a) { return Array(a.result.strandScores); })
      .def_property_readonly("hairpin_scores",
                             [](const Analysis& a) { return Array(a.result.hairpinScores); })
      .def_property_readonly("strand_positions",
                             [](const Analysis& a) {
                               // The first window covers residues 1 to W and has its centre at (W
                               // + 1) / 2: W = 10 gives 5.5, then 6.5 and so on. Dividing by 2.0
                               // keeps the half.
                               return Positions(a.result.strandScores.size(),
                                                (a.settings.strandWindow + 1) / 2.0);
                             })
      .def_property_readonly("hairpin_positions",
                             [](const Analysis& a) {
                               const int w = a.settings.strandWindow;
                               // Starts from the first strand centre and adds half of 2W + H. With
                               // W = 10 and H = -3 that is 5.5 + 17 / 2 = 14. The 2.0 again keeps
                               // the half when H is odd.
                               return Positions(
                                   a.result.hairpinScores.size(),
                                   (w + 1) / 2.0 + (2 * w + a.settings.hairpinWindow) / 2.0);
                             })
      .def_property_readonly("strand_list", [](const Analysis& a) { return a.result.strandList; })
      .def_property_readonly("hairpin_list",
                             [](const Analysis& a) { return a.result.hairpinList; });
  m.def("analyze", &PyAnalyze, py::arg("text"), py::arg("strand_window"), py::arg("hairpin_window"),
        py::arg("abundances"), py::arg("seed"), py::arg("threads"));

  py::class_<RowStream>(m, "RowStream")
      .def(py::init([](const std::string& path, bool mrs, std::optional<std::uint64_t> seed,
                       std::optional<int> threads, const std::string& headerStyle, int strandWindow,
                       int hairpinWindow, const std::string& abundances, std::int64_t maxLength) {
             // The settings are checked while the arguments are evaluated, so a refusal leaves no
             // RowStream and no batch behind.
             return std::make_unique<RowStream>(path,
                                                BatchScoring(mrs, seed, headerStyle, strandWindow,
                                                             hairpinWindow, abundances, maxLength),
                                                CheckedThreads(threads));
           }),
           py::arg("path"), py::arg("mrs"), py::arg("seed"), py::arg("threads"),
           py::arg("header_style"), py::arg("strand_window"), py::arg("hairpin_window"),
           py::arg("abundances"), py::arg("max_length"))
      .def("next_rows", &RowStream::Next, py::arg("abort") = py::none())
      .def("close", &RowStream::Close);
  m.def(
      "check_batch_settings",
      [](bool mrs, std::optional<std::uint64_t> seed, std::optional<int> threads,
         const std::string& headerStyle, int strandWindow, int hairpinWindow,
         const std::string& abundances, std::int64_t maxLength) {
        // The returned values are dropped; the two calls are made for the refusals they throw, and
        // None comes back when all settings pass.
        BatchScoring(mrs, seed, headerStyle, strandWindow, hairpinWindow, abundances, maxLength);
        CheckedThreads(threads);
      },
      py::arg("mrs"), py::arg("seed"), py::arg("threads"), py::arg("header_style"),
      py::arg("strand_window"), py::arg("hairpin_window"), py::arg("abundances"),
      py::arg("max_length"));
  m.def(
      "write_csv",
      [](const std::string& input, const std::string& output, bool mrs,
         std::optional<std::uint64_t> seed, std::optional<int> threads,
         const std::string& headerStyle, int strandWindow, int hairpinWindow,
         const std::string& abundances, std::int64_t maxLength, const py::object& abort) {
        // Bad settings are reported ahead of an empty output name, as these arguments are
        // evaluated before WriteCsv begins.
        return WriteCsv(input, output,
                        BatchScoring(mrs, seed, headerStyle, strandWindow, hairpinWindow,
                                     abundances, maxLength),
                        CheckedThreads(threads), abort);
      },
      py::arg("input"), py::arg("output"), py::arg("mrs"), py::arg("seed"), py::arg("threads"),
      py::arg("header_style"), py::arg("strand_window"), py::arg("hairpin_window"),
      py::arg("abundances"), py::arg("max_length"), py::arg("abort") = py::none());
  // The static pointer in RowType keeps its own reference, so the attribute must add one by
  // borrowing. Stealing it would let the type go when the attribute is deleted, with the pointer
  // still in use.
  m.attr("Row") = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(RowType()));
}
