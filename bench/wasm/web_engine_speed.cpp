// The web page's engine alone, under Node: a FASTA file scored by one BatchPart fed in slices
// of a mebibyte, as one worker of the page is fed, without the browser around it. Prints the
// best and the median wall time of RUNS runs and the size of the rows; with an output path,
// writes the CSV too (to compare with `draveth batch`).
//   node web_engine_speed.js INPUT RUNS [--mrs SEED] [OUTPUT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    std::fprintf(stderr, "usage: web_engine_speed INPUT RUNS [--mrs SEED] [OUTPUT]\n");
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
    draveth::web::BatchPart part(*checked.scoring, argv[1]);
    for (std::size_t at = 0; at < text.size(); at += kSliceBytes) {
      part.Feed(std::string_view(text).substr(at, kSliceBytes));
      csv += part.TakeRows();
    }
    part.Finish();
    csv += part.TakeRows();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("best %.4f s, median %.4f s, %zu bytes of CSV\n", seconds.front(),
              seconds[seconds.size() / 2], csv.size());
  if (output != nullptr) std::ofstream(output, std::ios::binary) << csv;
  return 0;
}
