// `draveth analyze --plot` draws through a companion program, draveth-plot, built next to
// draveth and installed under PREFIX/libexec/draveth/: only that program loads Qt, so every
// other command starts without it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "single/analysis_settings.hpp"
#include "single/plot_file_type.hpp"

namespace draveth::cli {

inline constexpr char kPlotProgramName[] = "draveth-plot";

// Runs draveth-plot, found beside the running program or in ../libexec/draveth/ from its
// folder (the first of the two that can be run): the cleaned `sequence` on its standard
// input, the settings and the picture type on its command line; the picture's bytes come back
// on its standard output, so that the caller writes them where it writes its other outputs
// (the program itself writes no file). Its messages go to standard error as its own. Nothing
// when no picture came back (after a message naming the program when it could not be found,
// started, or ended abnormally).
std::optional<std::string> DrawPlotInCompanion(std::string_view sequence,
                                               const AnalysisSettings& settings,
                                               plots::PlotFileType type);

}  // namespace draveth::cli
