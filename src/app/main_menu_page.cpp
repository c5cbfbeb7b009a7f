/*
 * Opens the tool windows from the start menu's buttons and decides whether the menu may close. The
 * Exit button and the window's own close control both reach closeEvent, which asks FormCloseQuery
 * and emits closed only when the answer is yes. Until setToolWindows has been called, the tool
 * buttons do nothing and no running job is noticed.
 */
#include "app/main_menu_page.hpp"

#include <QCloseEvent>
#include <QScreen>

#include "app/tool_placement.hpp"
#include "ui/form_fonts.hpp"
#include "ui/scrolling_form.hpp"
#include "ui_main_menu_page.h"
#include "vindel/vindel_form.hpp"

namespace draveth {

const QString TMainMenuPage::kExitWhileRunningQuestion =
    QStringLiteral("Vindel is analyzing data, do you still want to exit?");

TMainMenuPage::TMainMenuPage(draveth::UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TMainMenuPage>()), dialogs_(dialogs) {
  ui->setupUi(this);
  ApplyFormFonts(this);
  connect(ui->btnRunPelk, &QPushButton::clicked, this, &TMainMenuPage::btnRunPelkClick);
  connect(ui->btnRunVindel, &QPushButton::clicked, this, &TMainMenuPage::btnRunVindelClick);
  connect(ui->btnExit, &QPushButton::clicked, this, &TMainMenuPage::btnExitClick);
}

// Defined here because unique_ptr needs the complete Ui::TMainMenuPage to delete it.
TMainMenuPage::~TMainMenuPage() = default;

void TMainMenuPage::setToolWindows(TForm1* vindel, QWidget* pelk) {
  FVindel = vindel;
  FPelk = pelk;
}

void TMainMenuPage::ShowTool(QWidget* window) {
  if (window == nullptr) return;
  if (!placedTools_.contains(window)) {
    PlaceBesideMenu(*window);
    placedTools_.insert(window);
  }
  // Clears the minimized bit alone, so a maximized window comes back maximized.
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

void TMainMenuPage::PlaceBesideMenu(QWidget& window) const {
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  // A window not yet shown has no frame: count the menu's frame around it, as the window
  // manager will draw the same kind of frame.
  const QRect menuFrame = frameGeometry();
  const QRect menuClient = geometry();
  // A menu frame of 408 by 331 around a client area of 400 by 300 gives 8 by 31.
  const QSize frameExtra(menuFrame.width() - menuClient.width(),
                         menuFrame.height() - menuClient.height());
  // On a screen too small for the window's designed size its contents scroll.
  const QRect available = screen->availableGeometry();
  // The resize comes before the move, because the position is worked out from the fitted size.
  window.resize(FittedClientSize(window, available, frameExtra));
  window.move(ToolPositionBesideMenu(menuFrame, window.size() + frameExtra, available));
}

void TMainMenuPage::btnRunPelkClick() {
  ShowTool(FPelk);
}

void TMainMenuPage::btnRunVindelClick() {
  ShowTool(FVindel);
}

void TMainMenuPage::btnExitClick() {
  close();
}

void TMainMenuPage::FormCloseQuery(bool& CanClose) {
  CanClose = true;
  if (FVindel != nullptr && FVindel->AnalysisRunning()) {
    CanClose = dialogs_.askYesNo(this, kExitWhileRunningQuestion);
  }
}

void TMainMenuPage::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) {
    // An ignored close event leaves the menu open, and without closed the program keeps running.
    event->ignore();
    return;
  }
  event->accept();
  emit closed();
}

}  // namespace draveth
