// The start menu "Draveth Algorithm Apps" (TMainMenuPage), the program's main window: it shows
// the two tool windows and, while a batch job runs, asks before the program ends.
// Qt Widgets.
#pragma once

#include <QSet>
#include <QWidget>
#include <memory>

#include "ui/user_dialogs.hpp"

class QCloseEvent;

namespace Ui {
class TMainMenuPage;
}

namespace draveth {

class TForm1;

class TMainMenuPage : public QWidget {
  Q_OBJECT

 public:
  // The question asked on closing while the batch window's job runs.
  static const QString kExitWhileRunningQuestion;

  // Dialogs go through `dialogs`, which must outlive the window.
  explicit TMainMenuPage(draveth::UserDialogs& dialogs, QWidget* parent = nullptr);
  ~TMainMenuPage() override;

  // The tool windows that the buttons show (created after the start menu, so handed in
  // afterwards). `vindel` also tells whether a batch job runs. Null: the button does nothing.
  // A tool opens beside the start menu the first time it is shown (ToolPositionBesideMenu),
  // at its designed size or, on a smaller screen, as large as the free area allows,
  // and afterwards wherever it was left.
  void setToolWindows(TForm1* vindel, QWidget* pelk);

  // Handlers, as the controls call them.
  void btnRunPelkClick();
  void btnRunVindelClick();
  void btnExitClick();
  // Decides whether the start menu may close (CanClose starts true).
  void FormCloseQuery(bool& CanClose);

 signals:
  // The start menu has closed: the program ends.
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Shows a tool window without blocking and brings it to the front, as it was left; the
  // first time, beside the start menu.
  void ShowTool(QWidget* window);
  void PlaceBesideMenu(QWidget& window) const;

  std::unique_ptr<Ui::TMainMenuPage> ui;
  UserDialogs& dialogs_;
  TForm1* FVindel = nullptr;
  QWidget* FPelk = nullptr;
  QSet<const QWidget*> placedTools_;
};

}  // namespace draveth
