// `draveth analyze --plot` draws through a companion program, draveth-plot, built next to
// draveth and installed under PREFIX/libexec/draveth/: only that program loads Qt, so every
// other command starts without it.
#pragma once

#include <string>
#include <string_view>

#include "single/analysis_settings.hpp"

namespace draveth::cli {

inline constexpr char kPlotProgramName[] = "draveth-plot";

// Runs draveth-plot, found beside the running program or in ../libexec/draveth/ from its
// folder (the first of the two that can be run): the cleaned `sequence` on its
// standard input, the settings and `path` on its command line. Its messages go to standard
// error as its own. Returns 0 when the picture was written, else 1 (after a message naming
// the program when it could not be started or ended abnormally).
int DrawPlotInCompanion(const std::string& path, std::string_view sequence,
                        const AnalysisSettings& settings);

}  // namespace draveth::cli
