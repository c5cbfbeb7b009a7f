// The program's four windows, created in this order and kept until the program ends: the
// start menu (the main window), the batch window, the analyzer window and the help window.
// Only the start menu is shown, by the caller. Qt Widgets.
#pragma once

#include <QWidget>

#include "app/help_box.hpp"
#include "app/main_menu_page.hpp"
#include "batch/window/vindel_form.hpp"
#include "common/user_dialogs.hpp"

#if DRAVETH_HAVE_PELK_FORM
#include "single/window/pelk_form.hpp"
#endif

namespace draveth {

#if DRAVETH_HAVE_PELK_FORM
using PelkWindow = TPelkForm;
#else
// Stands in for the analyzer window in builds that do not have it: an empty "Pelk" window.
class PelkWindow : public QWidget {
 public:
  explicit PelkWindow(UserDialogs&, QWidget* parent = nullptr) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Pelk"));
  }
};
#endif

struct AppWindows {
  // Creates the windows (members are built in declaration order) and wires the start menu:
  // its buttons show the tool windows, and its closing quits the application's event loop.
  explicit AppWindows(UserDialogs& dialogs);

  TMainMenuPage MainMenuPage;
  TForm1 Form1;
  PelkWindow PelkForm;
  THelpBox HelpBox;
};

}  // namespace draveth
