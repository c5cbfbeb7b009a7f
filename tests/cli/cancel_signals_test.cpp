// Ctrl+C (SIGINT) and SIGTERM end `draveth batch`, `analyze`, `merge` and `index` in every
// state where they wait: for input that does not come, for a reader of a pipe, for room in a full
// pipe, and inside the randomized test of one long record. Each case starts the real program, waits
// until it has its signal handlers (and the state is set up), signals it and expects the
// shell's exit code (128 + the signal) with nothing written. Each case has its own short time
// limits, so that a program that ignores a signal fails that case, named, within seconds
// instead of hanging the test run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "support/child_deadline.hpp"
#include "support/example_sequences.hpp"
#include "support/run_program.hpp"
#include "support/temp_folder.hpp"

namespace {

namespace fs = std::filesystem;
using draveth::test_files::DeadlineIn;
using draveth::test_files::DravethCall;
using draveth::test_files::DravethProcess;
using draveth::test_files::Example100;
using draveth::test_files::kCancelLimit;
using draveth::test_files::kSetUpLimit;
using draveth::test_files::PollUntil;
using draveth::test_files::ProgramRun;
using draveth::test_files::ReadBytes;
using draveth::test_files::ShellWords;
using draveth::test_files::TempFolder;

// True once the process catches SIGINT and SIGTERM (its handlers are in place).
bool CatchesCancelSignals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (!line.starts_with("SigCgt:")) continue;
    const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
    const unsigned long long wanted = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1));
    return (caught & wanted) == wanted;
  }
  return false;
}

// True once the process holds `path` open.
bool HoldsOpen(pid_t pid, const fs::path& path) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code ignored;
    if (fs::read_symlink(entry.path(), ignored) == path) return true;
  }
  return false;
}

// Bytes waiting in a pipe.
int Waiting(int fd) {
  int bytes = 0;
  return ::ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : 0;
}

enum class State {
  kInputPipeWithoutWriter,    // INPUT is a named pipe that no one opens for writing
  kStandardInputWithoutData,  // standard input is a pipe held open that never gets data
  kOutputPipeWithoutReader,   // the output is a named pipe that no one opens for reading
  kOutputPipeFull,            // the output pipe's reader never reads
  kLongRecordShuffles,        // the randomized test of one long record
  kPartToOutputPipe,          // IN is the part of a sharded run, OUT a pipe without a reader
  kPartToOutputPipeFull,      // IN is a large part, OUT a pipe whose reader never reads
  kIndexIntoPipe,             // the index of IN is to be written where a pipe lies
};

struct CancelCase {
  std::string name;
  std::string args;  // after the program; IN and OUT stand for the case's files
  State state;
  int signal;
};

std::ostream& operator<<(std::ostream& out, const CancelCase& c) {
  return out << c.name;
}

class CancelSignals : public ::testing::TestWithParam<CancelCase> {
 protected:
  // `copies` records of the 100-residue example.
  static void WriteRecords(const fs::path& path, int copies) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < copies; ++i) out << ">record\n" << Example100() << '\n';
  }

  TempFolder temp_;
  const fs::path dir_ = temp_.path();
};

TEST_P(CancelSignals, EndWithTheShellsCodeAndWriteNothing) {
  const CancelCase& c = GetParam();
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer runs a signal handler only once the receiving thread enters a call it
  // intercepts. Here the main thread sleeps inside oneTBB (not instrumented) while a worker
  // waits for room in the pipe, so the handler would never run in that build.
  if (c.state == State::kOutputPipeFull) GTEST_SKIP() << "signal handlers deferred by tsan";
#endif
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::path input = dir_ / "in.fasta";
  fs::path output = dir_ / "results.csv";
  DravethCall call;
  call.folder = dir_;
  int held = -1;  // the test's own end of the pipe, when it holds one
  switch (c.state) {
    case State::kInputPipeWithoutWriter:
      input = fifo;
      break;
    case State::kStandardInputWithoutData:
      held = ::open(fifo.c_str(), O_RDWR);  // a writer that never writes
      ASSERT_GE(held, 0);
      call.stdinFile = fifo.string();
      input = "-";
      break;
    case State::kOutputPipeWithoutReader:
      WriteRecords(input, 1);
      output = fifo;
      break;
    case State::kOutputPipeFull:
      WriteRecords(input, 3000);                           // far more rows than a pipe holds
      held = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a reader that never reads
      ASSERT_GE(held, 0);
      output = fifo;
      break;
    case State::kPartToOutputPipe:
    case State::kPartToOutputPipeFull: {
      std::ofstream part(input, std::ios::binary);
      part << "ID,GI,Organism,Name,BBProb (BBScore),Length\r\n";
      const int rows = c.state == State::kPartToOutputPipe ? 1 : 3000;
      for (int i = 1; i <= rows; ++i) part << i << ",gi.,Unidentified, ,0.046 (0),10\r\n";
      if (c.state == State::kPartToOutputPipeFull) {
        held = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a reader that never reads
        ASSERT_GE(held, 0);
      }
      output = fifo;
      break;
    }
    case State::kIndexIntoPipe:
      WriteRecords(input, 3);
      fs::rename(fifo, dir_ / "in.fasta.dri");
      break;
    case State::kLongRecordShuffles: {
      std::ofstream out(input, std::ios::binary);
      out << ">long\n";
      for (int i = 0; i < 30000; ++i) out << Example100() << '\n';  // 3 million residues
      break;
    }
  }
  std::string args = c.args;
  args.replace(args.find("IN"), 2, "'" + input.string() + "'");
  if (const auto at = args.find("OUT"); at != std::string::npos) {
    args.replace(at, 3, "'" + output.string() + "'");
  }
  call.args = ShellWords(args);
  // A program still running when a wait fails is killed as `program` goes.
  DravethProcess program(call);
  const auto setUp = DeadlineIn(kSetUpLimit);
  // Waits until `ready` holds; false when the program ended first or the set-up time ran out.
  const auto waitFor = [&](const std::function<bool()>& ready) {
    return PollUntil(setUp, [&] { return ready() || !program.Running(); }) && program.Running();
  };

  ASSERT_TRUE(waitFor([&] { return CatchesCancelSignals(program.pid()); }))
      << c.name << ": no handlers for SIGINT and SIGTERM\n"
      << program.ErrorSoFar();
  switch (c.state) {
    case State::kInputPipeWithoutWriter:
      ASSERT_TRUE(waitFor([&] { return HoldsOpen(program.pid(), fifo); }))
          << c.name << ": the input pipe was never opened\n"
          << program.ErrorSoFar();
      break;
    case State::kOutputPipeFull:
    case State::kPartToOutputPipeFull:
      // Full: the writes of the program now wait for room.
      ASSERT_TRUE(waitFor([&] { return Waiting(held) >= 60000; }))
          << c.name << ": the output pipe never filled\n"
          << program.ErrorSoFar();
      break;
    case State::kLongRecordShuffles:
      ASSERT_TRUE(waitFor([&] {
        return program.ErrorSoFar().find("0 of 1 Analyzed") != std::string::npos;
      })) << c.name
          << ": the record was never read\n"
          << program.ErrorSoFar();
      break;
    default:
      break;
  }
  program.Signal(c.signal);
  ASSERT_TRUE(PollUntil(DeadlineIn(kCancelLimit), [&] { return !program.Running(); }))
      << c.name << ": still running " << kCancelLimit.count() << " s after signal " << c.signal
      << "\n"
      << program.ErrorSoFar();
  const ProgramRun run = program.Wait();
  if (held >= 0) ::close(held);
  EXPECT_EQ(run.exitCode, 128 + c.signal) << run.err;
  EXPECT_NE(run.err.find("cancelled"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir_ / "results.csv"));
  EXPECT_FALSE(fs::exists(dir_ / "list.txt"));
  EXPECT_EQ(run.out, "");
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().find("incomplete"), std::string::npos)
        << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, CancelSignals,
    ::testing::Values(
        CancelCase{"BatchInputPipeWithoutWriter", "batch -q -o OUT IN",
                   State::kInputPipeWithoutWriter, SIGTERM},
        CancelCase{"BatchStandardInputWithoutData", "batch -q -o OUT IN",
                   State::kStandardInputWithoutData, SIGTERM},
        CancelCase{"BatchOutputPipeWithoutReader", "batch -q -o OUT IN",
                   State::kOutputPipeWithoutReader, SIGINT},
        CancelCase{"BatchOutputPipeFull", "batch -q -o OUT IN", State::kOutputPipeFull, SIGTERM},
        CancelCase{"BatchLongRecordShuffles",
                   "batch --mrs --seed 1 --max-length 0 --threads 1 -o OUT IN",
                   State::kLongRecordShuffles, SIGTERM},
        CancelCase{"AnalyzeInputPipeWithoutWriter", "analyze IN", State::kInputPipeWithoutWriter,
                   SIGINT},
        CancelCase{"AnalyzeStandardInputWithoutData", "analyze --strand-list list.txt IN",
                   State::kStandardInputWithoutData, SIGTERM},
        CancelCase{"AnalyzeOutputPipeWithoutReader", "analyze --strand-list OUT IN",
                   State::kOutputPipeWithoutReader, SIGTERM},
        CancelCase{"MergeOutputPipeWithoutReader", "merge IN -o OUT", State::kPartToOutputPipe,
                   SIGINT},
        CancelCase{"MergeOutputPipeFull", "merge IN -o OUT", State::kPartToOutputPipeFull, SIGTERM},
        CancelCase{"IndexIntoPipe", "index IN", State::kIndexIntoPipe, SIGTERM}),
    [](const auto& info) { return info.param.name; });

}  // namespace
