// draveth-gui's own options, answered before Qt starts.
#include "app/gui_command_line.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the two decisions taken before a QApplication exists: whether an argument list is
// answered with text and an exit code, and whether a missing display must be reported. Both are
// table-driven and pass the arguments without a program name in front.
struct Case {
  std::vector<std::string> args;
  bool answered;
  std::string starts_with;
};

// Takes the arguments by value because `argv` needs pointers to writable characters; they point
// into this copy and are valid until the call returns.
std::optional<int> Answer(std::vector<std::string> args, std::ostream& out) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  return draveth::AnswerInfoOption(argv, out);
}

TEST(GuiCommandLine, AnswersHelpAndVersionAndLeavesTheRestToQt) {
  const std::vector<Case> cases = {
      {{"--help"}, true, "Opens Draveth's start menu"},
      {{"-h"}, true, "Opens Draveth's start menu"},
      {{"-platform", "offscreen", "--version"}, true, "draveth-gui " DRAVETH_VERSION "\n"},
      {{}, false, ""},
      {{"-platform", "offscreen"}, false, ""},
      {{"--helpful"}, false, ""},
  };
  // An option counts wherever it stands in the list, but only as a whole word: `--helpful` is left
  // to Qt.
  for (const Case& c : cases) {
    std::ostringstream out;
    const auto code = Answer(c.args, out);
    EXPECT_EQ(code.has_value(), c.answered) << c.args.size();
    if (!c.answered) {
      EXPECT_EQ(out.str(), "");
      // Without an answer there is no code to dereference below.
      continue;
    }
    EXPECT_EQ(*code, 0);
    // `rfind` with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(out.str().rfind(c.starts_with, 0), 0u) << out.str();
  }
}

TEST(GuiCommandLine, HelpShowsTheUsageLineAndBothOptions) {
  std::ostringstream out;
  Answer({"--help"}, out);
  EXPECT_NE(out.str().find("\nUsage: draveth-gui "), std::string::npos);
  EXPECT_NE(out.str().find("  -h,--help "), std::string::npos);
  EXPECT_NE(out.str().find("  --version "), std::string::npos);
}

TEST(GuiCommandLine, AFailedWriteIsExitCodeOne) {
  std::ostringstream out;
  // Makes each write to the stream fail, as a closed output would.
  out.setstate(std::ios::badbit);
  EXPECT_EQ(Answer({"--version"}, out), 1);
}

// Without any window system named, the program says so instead of letting Qt abort.
TEST(GuiCommandLine, NoDisplayIsSaidBeforeQtStarts) {
  // Hides the outer `Case` within this test. Variables set to an empty string count as not set,
  // and `-display` without a value names no display.
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> environment;
    bool refused;
  } cases[] = {
      {{}, {}, true},
      {{"--unknown-option"}, {}, true},
      {{}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, true},
      {{"-display"}, {}, true},
      {{}, {{"DISPLAY", ":0"}}, false},
      {{}, {{"WAYLAND_DISPLAY", "wayland-0"}}, false},
      {{}, {{"QT_QPA_PLATFORM", "offscreen"}}, false},
      {{"-platform", "offscreen"}, {}, false},
      {{"--platform", "offscreen"}, {}, false},
  };
  for (Case& c : cases) {
    std::vector<char*> argv;
    for (auto& arg : c.args) argv.push_back(arg.data());
    // Stands in for `getenv`, null for an unset name, so the real environment has no influence.
    const auto message = draveth::MissingDisplay(argv, [&](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      return found == c.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(message.has_value(), c.refused) << c.args.size() << " " << c.environment.size();
    if (message) {
      EXPECT_EQ(message->rfind("draveth-gui: no display", 0), 0u);
    }
  }
}

}  // namespace
