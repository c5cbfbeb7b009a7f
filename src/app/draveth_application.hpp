// The application object of the desktop program. An error that escapes a window's handler
// is shown in an error box (the program's default error report) instead of ending the
// program; the action it interrupted is abandoned and the program keeps running.
// Qt Widgets.
#pragma once

#include <QApplication>

#include "ui/user_dialogs.hpp"

namespace draveth {

class DravethApplication : public QApplication {
  Q_OBJECT

 public:
  DravethApplication(int& argc, char** argv);

  // Where the error boxes go; without one (the default) they go to standard error.
  void setErrorReport(UserDialogs* dialogs) { FErrorReport = dialogs; }

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void ReportError(const QString& text);

  UserDialogs* FErrorReport = nullptr;
};

}  // namespace draveth
