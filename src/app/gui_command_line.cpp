/*
 * Checks the raw arguments and the environment by plain string comparison, before the Qt
 * application object is made. Both functions return an empty optional to let start-up go on; a
 * value ends the program, as an exit code or as a message to print.
 */
#include "app/gui_command_line.hpp"

#include <string_view>

#include "draveth/version.hpp"

namespace draveth {

namespace {

constexpr std::string_view kHelp =
    "Opens Draveth's start menu, \"Draveth Algorithm Apps\": Run Vindel opens the batch scorer,\n"
    "Run Pelk the single-sequence analyzer. Needs a display; without one, use the draveth\n"
    "command (draveth batch, draveth analyze).\n"
    "Usage: draveth-gui [OPTIONS] [QT-OPTIONS]\n"
    "\n"
    "Options:\n"
    "  -h,--help                   Print this help message and exit\n"
    "  --version                   Display program version information and exit\n"
    "\n"
    "Qt's standard options, such as -platform NAME or -display DISPLAY, are passed to Qt.\n";

}  // namespace

// The first known option wins: "--version --help" writes the version only. Other arguments are
// skipped.
std::optional<int> AnswerInfoOption(std::span<char* const> args, std::ostream& out) {
  for (const char* arg : args) {
    const std::string_view option(arg);
    if (option == "-h" || option == "--help") {
      out << kHelp;
    } else if (option == "--version") {
      out << "draveth-gui " << kVersion << "\n";
    } else {
      continue;
    }
    // Flushing before the test lets a failed write of buffered text show in the stream's state,
    // and so in the exit code.
    out.flush();
    return out ? 0 : 1;
  }
  return std::nullopt;
}

std::optional<std::string> MissingDisplay(
    std::span<char* const> args, const std::function<const char*(const char*)>& environment) {
  for (const char* arg : args) {
    const std::string_view option(arg);
    if (option == "-platform" || option == "--platform") return std::nullopt;
  }
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = environment(name);
    // A variable set to an empty string counts as not set.
    if (value != nullptr && *value != '\0') return std::nullopt;
  }
  return "draveth-gui: no display to open the windows on (DISPLAY and WAYLAND_DISPLAY are not "
         "set); without one, use the draveth command (draveth batch, draveth analyze)";
}

}  // namespace draveth
