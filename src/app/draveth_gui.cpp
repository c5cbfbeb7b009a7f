// Entry of the desktop program: the start menu and its two tools, Vindel and Pelk.
#include <cstdlib>
#include <iostream>
#include <span>

#include "app/app_windows.hpp"
#include "app/draveth_application.hpp"
#include "app/gui_command_line.hpp"
#include "fonts/tahoma_font.hpp"

int main(int argc, char** argv) {
  if (const auto code = draveth::AnswerInfoOption(std::span(argv + 1, argv + argc), std::cout)) {
    return *code;
  }
  if (const auto message = draveth::MissingDisplay(std::span(argv + 1, argv + argc), std::getenv)) {
    std::cerr << *message << "\n";
    return 1;
  }
  draveth::DravethApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Draveth"));
  // Ties the windows to the installed menu entry (Wayland's app id; X11 uses the class name).
  QGuiApplication::setDesktopFileName(QStringLiteral("org.draveth.Draveth"));
  draveth::RegisterTahoma();

  draveth::QtUserDialogs dialogs;
  application.setErrorReport(&dialogs);
  draveth::AppWindows windows(dialogs);
  windows.MainMenuPage.show();
  // Returns once the start menu has closed; the windows then go in reverse order, the batch
  // window last but one, after any job it started has let go of it.
  return QApplication::exec();
}
