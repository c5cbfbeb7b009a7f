// The tool windows on a laptop screen of 1024 x 600 pixels (an offscreen screen of that size):
// each keeps its designed size where the screen allows, fits the free area where it does not,
// and scrolls so that every control can be brought into view.
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <memory>

#include "app/app_windows.hpp"
#include "fonts/tahoma_font.hpp"
#include "support/scripted_dialogs.hpp"
#include "ui/scrolling_form.hpp"

using draveth::AppWindows;
using draveth::testing::ScriptedDialogs;

class SmallScreenTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<AppWindows> windows;

  QWidget* tool(bool vindel) {
    return vindel ? static_cast<QWidget*>(&windows->Form1)
                  : static_cast<QWidget*>(&windows->PelkForm);
  }

 private slots:
  void initTestCase() {
    draveth::RegisterTahoma();
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1024, 600));
  }

  void init() {
    dialogs = std::make_unique<ScriptedDialogs>();
    windows = std::make_unique<AppWindows>(*dialogs);
    windows->MainMenuPage.show();
  }

  void cleanup() {
    windows.reset();
    dialogs.reset();
  }

  // Each row: the tool, its button, and its designed width, which fits this screen; their
  // designed height does not, so the window takes the screen's whole height, frame included,
  // and a scroll bar's width more, so that nothing needs scrolling sideways.
  void toolFitsTheScreenAndEveryControlCanBeReached_data() {
    QTest::addColumn<bool>("vindel");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("width");
    QTest::newRow("Vindel, 252 x 636") << true << "btnRunVindel" << 252;
    QTest::newRow("Pelk, 890 x 696") << false << "btnRunPelk" << 890;
  }

  void toolFitsTheScreenAndEveryControlCanBeReached() {
    QFETCH(bool, vindel);
    QFETCH(QString, button);
    QFETCH(int, width);
    QWidget* window = tool(vindel);
    QTest::mouseClick(windows->MainMenuPage.findChild<QPushButton*>(button), Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, window);
    QCOMPARE(window->width(), width + bar);
    QCOMPARE(window->frameGeometry().height(), 600);
    QVERIFY(QRect(0, 0, 1024, 600).contains(window->frameGeometry()));

    auto* area = window->findChild<QScrollArea*>();
    QVERIFY(area != nullptr);
    QVERIFY(area->verticalScrollBar()->isVisible());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    const QWidget* page = area->widget();
    const QRect view(area->viewport()->mapTo(window, QPoint(0, 0)), area->viewport()->size());
    const QList<QWidget*> controls = page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QVERIFY(controls.size() > 10);
    for (QWidget* control : controls) {
      if (control->isHidden()) continue;
      // Scrolled as the user would, until the whole control is in view.
      const QRect place = control->geometry();
      area->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 1,
                          place.height() / 2 + 1);
      const QRect shown(control->mapTo(window, QPoint(0, 0)), control->size());
      QVERIFY2(view.contains(shown), qPrintable(control->objectName()));
    }
  }

  // The client size given a designed size, the free area and the frame: the designed size
  // wherever it fits, dimension by dimension.
  void fittedSizeKeepsWhatFits_data() {
    QTest::addColumn<QSize>("designed");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("large screen") << QSize(890, 696) << QRect(0, 0, 1920, 1040) << QSize(8, 31)
                                  << QSize(890, 696);
    QTest::newRow("exactly fits") << QSize(890, 696) << QRect(0, 0, 898, 727) << QSize(8, 31)
                                  << QSize(890, 696);
    QTest::newRow("too low: wider by a bar")
        << QSize(890, 696) << QRect(0, 24, 1024, 576) << QSize(8, 31) << QSize(906, 545);
    QTest::newRow("too low, no room for the bar")
        << QSize(890, 696) << QRect(0, 0, 900, 576) << QSize(8, 31) << QSize(892, 545);
    QTest::newRow("too narrow: higher by a bar")
        << QSize(890, 400) << QRect(0, 0, 800, 800) << QSize(8, 31) << QSize(792, 416);
    QTest::newRow("too narrow and low")
        << QSize(890, 696) << QRect(0, 0, 640, 480) << QSize(8, 31) << QSize(632, 449);
    QTest::newRow("tiny screen keeps a usable corner")
        << QSize(252, 636) << QRect(0, 0, 100, 100) << QSize(8, 31) << QSize(120, 120);
  }

  void fittedSizeKeepsWhatFits() {
    QFETCH(QSize, designed);
    QFETCH(QRect, available);
    QFETCH(QSize, frame);
    QFETCH(QSize, fitted);
    QCOMPARE(draveth::FittedClientSize(designed, available, frame, 16), fitted);
  }
};

QTEST_MAIN(SmallScreenTest)
#include "small_screen_test.moc"
