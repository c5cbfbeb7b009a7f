#include "app/app_windows.hpp"

#include <QCoreApplication>

namespace draveth {

AppWindows::AppWindows(UserDialogs& dialogs)
    : MainMenuPage(dialogs), Form1(dialogs), PelkForm(dialogs), HelpBox() {
  MainMenuPage.setToolWindows(&Form1, &PelkForm);
  // The tool windows may be open when the start menu closes; the program ends all the same.
  QObject::connect(&MainMenuPage, &TMainMenuPage::closed, QCoreApplication::instance(),
                   &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace draveth
