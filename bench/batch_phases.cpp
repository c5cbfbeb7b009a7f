// Where the time of a batch job without the randomized test goes, phase by phase, for one
// input file (plain, gzip or BGZF): reading the stored bytes, decompressing, splitting
// (line decoding and record cutting), scoring (header fields, cleaning, scores) and writing
// the results file. Each phase is timed on one thread by itself: decompressing as the
// difference between a pass that decompresses and one that only reads, splitting on the text
// held in memory, scoring as the time of the scoring calls. Run by bench/batch_end_to_end.sh.
//
//   batch_phases INPUT [THREADS]     THREADS: BGZF decompression threads (default 1)
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "batch/record_cutter.hpp"
#include "batch/record_reader.hpp"
#include "batch/result_rows.hpp"
#include "text/block_reader.hpp"
#include "text/line_decoder.hpp"
#include "text/output_file.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads the stored bytes as they are; returns their count.
std::uint64_t ReadStored(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  std::vector<char> block(draveth::BlockReader::kBlockBytes);
  std::uint64_t total = 0;
  for (ssize_t n; (n = ::read(fd, block.data(), block.size())) > 0;) total += n;
  ::close(fd);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: batch_phases INPUT [THREADS]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int threads = argc > 2 ? std::atoi(argv[2]) : 1;
  try {
    auto start = Clock::now();
    const std::uint64_t stored = ReadStored(path);
    const double read = Since(start);

    start = Clock::now();
    draveth::BlockReader blocks(path, threads);
    std::uint64_t textBytes = 0;
    for (std::string_view block = blocks.Next(); !block.empty(); block = blocks.Next()) {
      textBytes += block.size();
    }
    const double decompressed = Since(start);

    // The text in memory for the next phase (untimed; this tool holds the whole input).
    std::string text;
    text.reserve(textBytes);
    {
      draveth::BlockReader again(path, threads);
      for (std::string_view block = again.Next(); !block.empty(); block = again.Next()) {
        text.append(block);
      }
    }

    // Splitting by itself, on the text in memory: a compressed file's reader would overlap it
    // with the decompression.
    start = Clock::now();
    std::uint64_t records = 0;
    {
      draveth::RecordCutter cutter;
      std::string record;
      draveth::LineDecoder decoder([&](std::string_view line) {
        cutter.AddLine(line);
        while (cutter.TakeRecord(record)) ++records;
      });
      const std::string_view all = text;
      for (std::size_t at = 0; at < all.size(); at += draveth::BlockReader::kBlockBytes) {
        decoder.Feed(all.substr(at, draveth::BlockReader::kBlockBytes));
      }
      decoder.Finish();
      cutter.Finish();
      while (cutter.TakeRecord(record)) ++records;
    }
    const double split = Since(start);
    std::string().swap(text);

    // Only the scoring calls are timed: a compressed file is decompressed ahead on another
    // thread meanwhile, so the difference of two passes would hide part of the scoring.
    double scored = 0;
    std::vector<std::string> rows;
    rows.reserve(records);
    {
      draveth::RecordReader reader(path, threads);
      const draveth::RecordScoring settings;
      std::uint64_t number = 0;
      std::string row, note;
      for (std::string record; reader.Next(record);) {
        start = Clock::now();
        draveth::BuildRecordRowInto(++number, record, settings, row, note);
        scored += Since(start);
        rows.push_back(row);
      }
    }

    std::string folder =
        (std::filesystem::temp_directory_path() / "draveth_phases_XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return 1;
    start = Clock::now();
    {
      draveth::OutputFile results(folder + "/results.csv");
      results.WriteLine(draveth::kResultsHeader);
      for (const std::string& row : rows) results.WriteLine(row);
      results.Commit();
    }
    const double written = Since(start);
    std::filesystem::remove_all(folder);

    std::printf("%s: %s, %.1f MB stored, %.1f MB of text, %llu records\n", path.c_str(),
                draveth::InputFormatName(blocks.source().format()), stored / 1e6, textBytes / 1e6,
                static_cast<unsigned long long>(records));
    std::printf("  read        %6.2f s\n", read);
    std::printf("  decompress  %6.2f s\n", decompressed > read ? decompressed - read : 0.0);
    std::printf("  split       %6.2f s   (decode lines, cut records)\n", split);
    std::printf("  score       %6.2f s   (one thread: fields, cleaning, scores, rows)\n", scored);
    std::printf("  write       %6.2f s\n", written);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "batch_phases: %s\n", error.what());
    return 1;
  }
  return 0;
}
