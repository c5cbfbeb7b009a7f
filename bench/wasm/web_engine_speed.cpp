// The web page's engine alone, under Node: a FASTA file scored by one BatchPart fed in slices
// of a mebibyte, as one worker of the page is fed, without the browser around it; with
// --pieces N cut as the page cuts it for several workers (ChunkCutter, a piece about every
// 1/N of the file), each piece scored by a BatchPart of its own, one after the other (the
// engine's cost per piece). Prints the best and the median wall time of RUNS runs and the size
// of the rows; with an output path, writes the CSV too (to compare with `draveth batch`).
//   node web_engine_speed.js INPUT RUNS [--mrs SEED] [--pieces N] [OUTPUT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/record_chunks.hpp"
#include "wasm/web_batch_part.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kSliceBytes = std::size_t{1} << 20;

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: web_engine_speed INPUT RUNS [--mrs SEED] [--pieces N] [OUTPUT]\n");
    return 2;
  }
  const std::string text = ReadAll(argv[1]);
  const int runs = std::max(1, std::atoi(argv[2]));
  draveth::web::BatchForm form;
  int next = 3;
  if (argc > next + 1 && std::string(argv[next]) == "--mrs") {
    form.mrs = true;
    form.seed = argv[next + 1];
    next += 2;
  }
  std::uint64_t pieces = 1;
  if (argc > next + 1 && std::string(argv[next]) == "--pieces") {
    pieces = std::max<std::uint64_t>(1, std::strtoull(argv[next + 1], nullptr, 10));
    next += 2;
  }
  const char* output = argc > next ? argv[next] : nullptr;
  const draveth::web::CheckedBatchForm checked = draveth::web::CheckBatchForm(form);
  if (!checked.scoring) {
    std::fprintf(stderr, "%s\n", checked.error.c_str());
    return 2;
  }
  std::vector<double> seconds;
  std::string csv;
  for (int run = 0; run < runs; ++run) {
    csv = draveth::web::ResultsHeaderLine(*checked.scoring);
    const auto start = Clock::now();
    std::vector<draveth::ChunkStart> starts = {{0, 0}};
    if (pieces > 1) {
      draveth::ChunkCutter cutter(std::max<std::uint64_t>(1, text.size() / pieces));
      for (std::size_t at = 0; at < text.size(); at += kSliceBytes) {
        const auto& found = cutter.Feed(std::string_view(text).substr(at, kSliceBytes));
        starts.insert(starts.end(), found.begin(), found.end());
      }
    }
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const bool last = k + 1 == starts.size();
      const std::size_t end = last ? text.size() : starts[k + 1].offset;
      draveth::web::BatchPart part(*checked.scoring, argv[1], starts[k].offset,
                                   starts[k].recordsBefore);
      for (std::size_t at = starts[k].offset; at < end; at += kSliceBytes) {
        part.Feed(std::string_view(text).substr(at, std::min(kSliceBytes, end - at)));
        csv += part.TakeRows();
      }
      if (last) {
        part.Finish();
      } else {
        part.EndAtRecordStart();
      }
      csv += part.TakeRows();
    }
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("best %.4f s, median %.4f s, %zu bytes of CSV\n", seconds.front(),
              seconds[seconds.size() / 2], csv.size());
  if (output != nullptr) std::ofstream(output, std::ios::binary) << csv;
  return 0;
}
