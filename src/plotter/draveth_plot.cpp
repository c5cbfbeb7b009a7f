// draveth-plot: the score plots of `draveth analyze --plot`, in a program of their own so that
// only it loads Qt. Reads the cleaned sequence on standard input and writes the composite of
// both plots, as a BMP or PNG file's bytes, to standard output: draveth puts them where the
// user asked, with its other outputs, so this program writes no file. Exit 0 when written, 1
// on any failure (with a message on standard error), 2 for a usage error. Started by draveth;
// not meant to be run by hand.
//
//   draveth-plot --strand-window W --hairpin-window H --abundances CISA|ABLA --format bmp|png
#include <exception>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "cli/error_output.hpp"
#include "plots/offscreen_gui.hpp"
#include "plots/plot_file.hpp"
#include "plots/score_plots.hpp"
#include "single/analysis_settings.hpp"
#include "single/sequence_analysis.hpp"
#include "text/text_ops.hpp"

namespace {

struct PlotRequest {
  draveth::AnalysisSettings settings;
  draveth::plots::PlotFileType type;
};

std::optional<PlotRequest> ParseArguments(int argc, char** argv) {
  if (argc != 9 || std::string_view(argv[1]) != "--strand-window" ||
      std::string_view(argv[3]) != "--hairpin-window" ||
      std::string_view(argv[5]) != "--abundances" || std::string_view(argv[7]) != "--format") {
    return std::nullopt;
  }
  const auto strandWindow = draveth::ParseWholeNumber(argv[2]);
  const auto hairpinWindow = draveth::ParseWholeNumber(argv[4]);
  const std::string_view abundances = argv[6];
  const std::string_view format = argv[8];
  if (!strandWindow || !hairpinWindow || (abundances != "CISA" && abundances != "ABLA") ||
      (format != "bmp" && format != "png")) {
    return std::nullopt;
  }
  return PlotRequest{
      {*strandWindow, *hairpinWindow, abundances == "CISA"},
      format == "png" ? draveth::plots::PlotFileType::kPng : draveth::plots::PlotFileType::kBmp};
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<PlotRequest> request = ParseArguments(argc, argv);
  if (!request) {
    std::cerr << "usage: draveth-plot --strand-window W --hairpin-window H --abundances "
                 "CISA|ABLA --format bmp|png < sequence > picture\n";
    return 2;
  }
  const std::string sequence{std::istreambuf_iterator<char>(std::cin),
                             std::istreambuf_iterator<char>()};
  try {
    const draveth::SequenceAnalysis analysis =
        draveth::AnalyzeProfiles(sequence, request->settings);
    // Drawing text needs a QGuiApplication: the offscreen one, so no display is needed.
    const draveth::plots::OffscreenGui gui;
    const QByteArray picture =
        draveth::plots::EncodePlotFile(draveth::plots::RenderAnalysisComposite(
                                           static_cast<int>(sequence.size()), analysis.strandPoints,
                                           analysis.hairpinPoints, analysis.barrelScore, '.'),
                                       request->type);
    if (picture.isEmpty()) {
      draveth::cli::PrintError("analyze", "the picture could not be encoded");
      return 1;
    }
    std::cout.write(picture.constData(), picture.size());
    std::cout.flush();
    if (!std::cout) {
      draveth::cli::PrintError("analyze", "the picture could not be handed to draveth");
      return 1;
    }
  } catch (const std::exception& error) {
    draveth::cli::PrintError("analyze", error.what());
    return 1;
  }
  return 0;
}
