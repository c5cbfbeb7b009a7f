// The web page's engine alone, under Node: a FASTA file scored by one BatchPart fed in slices
// of a mebibyte, as one worker of the page is fed, without the browser around it; with
// --pieces N as N byte ranges of about equal size, as the page cuts it for several workers,
// each scored by a BatchPart of its own, one after the other (the engine's cost per piece). Prints
// the best and the median wall time of RUNS runs and the size of the rows; with an output path,
// writes the CSV too (to compare with `draveth batch`).
//   node web_engine_speed.js INPUT RUNS [--mrs SEED] [--pieces N] [OUTPUT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/record_range.hpp"
#include "batch/record_starts.hpp"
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
    std::int64_t headerLines = 0;  // before the piece
    for (std::uint64_t k = 0; k < pieces; ++k) {
      const std::uint64_t from =
          draveth::PartTarget(text.size(), static_cast<int>(k), static_cast<int>(pieces));
      const std::uint64_t to =
          k + 1 == pieces
              ? draveth::RecordRange::kToTheEnd
              : draveth::PartTarget(text.size(), static_cast<int>(k + 1), static_cast<int>(pieces));
      // As a worker of the page does: without a seed the numbers come after the scoring.
      const bool numbersFirst = checked.scoring->mrsSeed.has_value() || from == 0;
      draveth::web::BatchPart part(*checked.scoring, argv[1], from, to,
                                   numbersFirst ? headerLines : -1);
      while (!part.Done()) {
        const std::uint64_t at = part.ReadOffset();
        if (at >= text.size()) {
          part.Finish();
          break;
        }
        part.Feed(std::string_view(text).substr(at, kSliceBytes));
        csv += part.TakeRows();
      }
      if (!part.Numbered()) part.NumberFrom(headerLines);
      csv += part.TakeRows();
      headerLines += part.HeaderLines();
    }
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("best %.4f s, median %.4f s, %zu bytes of CSV\n", seconds.front(),
              seconds[seconds.size() / 2], csv.size());
  if (output != nullptr) std::ofstream(output, std::ios::binary) << csv;
  return 0;
}
