// Speed of the score plots: the composite of an analysis (axes, gridlines, both curves,
// caption) for short and the longest sequences, and the BMP and PNG bytes of the composite.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "plots/offscreen_gui.hpp"
#include "plots/plot_file.hpp"
#include "plots/score_plots.hpp"

namespace {

using draveth::PlotPoint;

struct Curves {
  std::vector<PlotPoint> strand;
  std::vector<PlotPoint> hairpin;
};

// Curves of a W 10, H 5 analysis of `length` residues with values swinging across the panes.
Curves SampleCurves(int length) {
  Curves curves;
  for (int i = 0; i < length - 10; ++i) {
    curves.strand.push_back(draveth::StrandPoint(i, 5.0 * std::sin(i / 7.0), 10, length));
  }
  for (int i = 0; i < length - 35; ++i) {
    curves.hairpin.push_back(
        draveth::HairpinPoint(i, 6.0 + 5.0 * std::sin(i / 11.0), 10, 5, length));
  }
  return curves;
}

void BM_RenderAnalysisComposite(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  const Curves curves = SampleCurves(length);
  for (auto _ : state) {
    QImage composite =
        draveth::plots::RenderAnalysisComposite(length, curves.strand, curves.hairpin, 83.63L, '.');
    benchmark::DoNotOptimize(composite.constBits());
  }
}
BENCHMARK(BM_RenderAnalysisComposite)->Arg(60)->Arg(505)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_EncodePlotFile(benchmark::State& state) {
  const Curves curves = SampleCurves(505);
  const QImage composite =
      draveth::plots::RenderAnalysisComposite(505, curves.strand, curves.hairpin, 83.63L, '.');
  const auto type = static_cast<draveth::plots::PlotFileType>(state.range(0));
  for (auto _ : state) {
    QByteArray bytes = draveth::plots::EncodePlotFile(composite, type);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetLabel(type == draveth::plots::PlotFileType::kBmp ? "bmp" : "png");
}
BENCHMARK(BM_EncodePlotFile)
    ->Arg(static_cast<int>(draveth::plots::PlotFileType::kBmp))
    ->Arg(static_cast<int>(draveth::plots::PlotFileType::kPng))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const draveth::plots::OffscreenGui gui;  // text drawing needs an application object
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
