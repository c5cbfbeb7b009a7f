// The desktop program's own command-line options, answered before any window system is
// touched, so that `draveth-gui --help` works without a display (and the manual page can be
// built from it). Everything else on the command line is left to Qt (-platform, -display, ...).
#pragma once

#include <optional>
#include <ostream>
#include <span>

namespace draveth {

// When args (argv without the program name) hold -h, --help or --version, writes the help text
// or "draveth-gui VERSION" to out and returns the exit code (0, or 1 when out failed);
// otherwise writes nothing and returns nothing.
std::optional<int> AnswerInfoOption(std::span<char* const> args, std::ostream& out);

}  // namespace draveth
