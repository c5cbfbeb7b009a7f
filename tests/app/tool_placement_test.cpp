// Where the tool windows open: beside the start menu, on its screen. Runs on the offscreen
// platform with two screens of its own (a 1280 x 800 one and a 1024 x 768 one to its right).
#include "app/tool_placement.hpp"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/app_windows.hpp"
#include "support/find_control.hpp"
#include "support/scripted_dialogs.hpp"

using draveth::AppWindows;
using draveth::ToolPositionBesideMenu;

class ToolPlacementTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<draveth::testing::ScriptedDialogs> dialogs;
  std::unique_ptr<AppWindows> windows;

  QWidget* tool(bool vindel) {
    return vindel ? static_cast<QWidget*>(&windows->Form1)
                  : static_cast<QWidget*>(&windows->PelkForm);
  }
  void press(bool vindel) {
    QTest::mouseClick(draveth::testing::FindControl<QPushButton>(
                          windows->MainMenuPage, vindel ? "btnRunVindel" : "btnRunPelk"),
                      Qt::LeftButton);
  }
  // Shows the start menu with its frame's top-left corner at `corner`.
  void showMenuAt(QPoint corner) {
    windows->MainMenuPage.move(corner);
    windows->MainMenuPage.show();
    QVERIFY(QTest::qWaitForWindowExposed(&windows->MainMenuPage));
  }

 private slots:
  void init() {
    dialogs = std::make_unique<draveth::testing::ScriptedDialogs>();
    windows = std::make_unique<AppWindows>(*dialogs);
  }
  void cleanup() {
    windows.reset();
    dialogs.reset();
  }

  void screensAreTheConfiguredOnes() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    QCOMPARE(screens.size(), 2);
    QCOMPARE(screens[0]->geometry(), QRect(0, 0, 1280, 800));
    QCOMPARE(screens[1]->geometry(), QRect(1280, 0, 1024, 768));
  }

  void positionBesideTheMenu_data() {
    QTest::addColumn<QRect>("menu");
    QTest::addColumn<QSize>("tool");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("corner");
    const QRect wide(0, 0, 1280, 800);
    QTest::newRow("room on the right")
        << QRect(0, 0, 297, 313) << QSize(890, 696) << wide << QPoint(297, 0);
    QTest::newRow("exactly room") << QRect(93, 50, 297, 313) << QSize(890, 696) << wide
                                  << QPoint(390, 50);
    QTest::newRow("one pixel short: moved left")
        << QRect(94, 0, 297, 313) << QSize(890, 696) << wide << QPoint(390, 0);
    QTest::newRow("low menu: moved up")
        << QRect(0, 300, 297, 313) << QSize(890, 696) << wide << QPoint(297, 104);
    QTest::newRow("wider than the screen: left edge")
        << QRect(0, 0, 297, 313) << QSize(1400, 696) << wide << QPoint(0, 0);
    QTest::newRow("taller than the screen: top edge")
        << QRect(0, 0, 297, 313) << QSize(252, 900) << wide << QPoint(297, 0);
    QTest::newRow("second screen with a top panel")
        << QRect(1290, 10, 297, 313) << QSize(252, 636) << QRect(1280, 30, 1024, 738)
        << QPoint(1587, 30);
  }

  void positionBesideTheMenu() {
    QFETCH(QRect, menu);
    QFETCH(QSize, tool);
    QFETCH(QRect, available);
    QFETCH(QPoint, corner);
    QCOMPARE(ToolPositionBesideMenu(menu, tool, available), corner);
  }

  // The real windows: each tool's frame touches the menu's right side, level with its top,
  // covers none of it and lies on the menu's screen.
  void toolsOpenBesideTheMenu_data() {
    QTest::addColumn<bool>("vindel");
    QTest::addColumn<QPoint>("menuCorner");
    QTest::addColumn<bool>("touches");  // false: moved to stay on the screen
    QTest::newRow("Vindel") << true << QPoint(20, 30) << true;
    QTest::newRow("Pelk") << false << QPoint(20, 30) << true;
    QTest::newRow("Pelk, menu far right") << false << QPoint(900, 30) << false;
    QTest::newRow("Vindel, second screen, low") << true << QPoint(1500, 400) << false;
    QTest::newRow("Vindel, second screen") << true << QPoint(1290, 0) << true;
    QTest::newRow("Pelk, second screen: moved left") << false << QPoint(1290, 0) << false;
  }

  void toolsOpenBesideTheMenu() {
    QFETCH(bool, vindel);
    QFETCH(QPoint, menuCorner);
    QFETCH(bool, touches);
    showMenuAt(menuCorner);
    const QRect menu = windows->MainMenuPage.frameGeometry();
    const QRect screen = windows->MainMenuPage.screen()->availableGeometry();
    press(vindel);
    QWidget* window = tool(vindel);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect placed = window->frameGeometry();
    QVERIFY2(screen.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                     .arg(placed.x())
                                                     .arg(placed.y())
                                                     .arg(placed.width())
                                                     .arg(placed.height())));
    if (touches) {
      QCOMPARE(placed.topLeft(), QPoint(menu.right() + 1, menu.top()));
      QVERIFY(!placed.intersects(menu));
    } else {
      QCOMPARE(placed.topLeft(), ToolPositionBesideMenu(menu, placed.size(), screen));
    }
  }

  // Only the first showing places a tool: later it comes back where the user left it.
  void aMovedToolKeepsItsPlace() {
    showMenuAt(QPoint(0, 0));
    press(false);
    QWidget* pelk = tool(false);
    QVERIFY(QTest::qWaitForWindowExposed(pelk));
    pelk->move(QPoint(350, 60));
    const QPoint left = pelk->frameGeometry().topLeft();
    pelk->close();
    press(false);
    QVERIFY(QTest::qWaitForWindowExposed(pelk));
    QCOMPARE(pelk->frameGeometry().topLeft(), left);
  }
};

// The offscreen platform reads its screens from a configuration file named on the platform
// argument; this program sets both before the application starts.
int main(int argc, char** argv) {
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  const QString config = folder.filePath(QStringLiteral("screens.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(R"({"screens": [
    {"name": "main", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96,
     "logicalBaseDpi": 96, "dpr": 1},
    {"name": "side", "x": 1280, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96,
     "logicalBaseDpi": 96, "dpr": 1}]})");
  file.close();
  qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
  QApplication application(argc, argv);
  ToolPlacementTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tool_placement_test.moc"
