// The program's four windows, created in this order and kept until the program ends: the
// start menu (the main window), the batch window, the analyzer window and the help window.
// Only the start menu is shown, by the caller. Qt Widgets.
#pragma once

#include <QWidget>

#include "app/help_box.hpp"
#include "app/main_menu_page.hpp"
#include "pelk/pelk_form.hpp"
#include "ui/user_dialogs.hpp"
#include "vindel/vindel_form.hpp"

namespace draveth {

struct AppWindows {
  // Creates the windows (members are built in declaration order) and wires the start menu:
  // its buttons show the tool windows, and its closing quits the application's event loop.
  explicit AppWindows(UserDialogs& dialogs);

  TMainMenuPage MainMenuPage;
  TForm1 Form1;
  TPelkForm PelkForm;
  THelpBox HelpBox;
};

}  // namespace draveth
