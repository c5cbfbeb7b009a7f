// Entry of the desktop program: the start menu and its two tools, Vindel and Pelk.
#include "app/app_windows.hpp"
#include "app/draveth_application.hpp"
#include "fonts/tahoma_font.hpp"

int main(int argc, char** argv) {
  draveth::DravethApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Draveth"));
  draveth::RegisterTahoma();

  draveth::QtUserDialogs dialogs;
  application.setErrorReport(&dialogs);
  draveth::AppWindows windows(dialogs);
  windows.MainMenuPage.show();
  // Returns once the start menu has closed; the windows then go in reverse order, the batch
  // window last but one, after any job it started has let go of it.
  return QApplication::exec();
}
