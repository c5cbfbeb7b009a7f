// The desktop program's own command-line options, answered before any window system is
// touched, so that `draveth-gui --help` works without a display (and the manual page can be
// built from it). Everything else on the command line is left to Qt (-platform, -display, ...).
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace draveth {

// When args (argv without the program name) hold -h, --help or --version, writes the help text
// or "draveth-gui VERSION" to out and returns the exit code (0, or 1 when out failed);
// otherwise writes nothing and returns nothing.
std::optional<int> AnswerInfoOption(std::span<char* const> args, std::ostream& out);

// Qt ends the program by abort() when it finds no window system. When nothing names one (no
// -platform option, no QT_QPA_PLATFORM, neither DISPLAY nor WAYLAND_DISPLAY set; `environment`
// answers a variable's value or null), returns the message to print before exiting with 1;
// otherwise nothing, and Qt starts as usual.
std::optional<std::string> MissingDisplay(
    std::span<char* const> args, const std::function<const char*(const char*)>& environment);

}  // namespace draveth
