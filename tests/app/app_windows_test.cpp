// The start menu, the help window and start-up, driven through their real controls.
#include "app/app_windows.hpp"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

#include "fonts/tahoma_font.hpp"
#include "support/find_control.hpp"
#include "support/scripted_dialogs.hpp"

using draveth::AppWindows;
using draveth::TMainMenuPage;
using draveth::testing::DialogKind;
using draveth::testing::ScriptedDialogs;

// Builds the program's windows in the test process, presses their buttons and keys, and compares
// what is then visible, focused or written. Before each test function, and before each row of a
// table, `init` makes new dialogs and new windows, and `cleanup` removes them, so no test sees
// what another left. A slot whose name ends in `_data` fills the table that the slot of the same
// name fetches its row from. Answers and file names must be queued in `dialogs` before the click
// that asks for them, because the scripted object replies in place of a user.
class AppWindowsTest : public QObject {
  Q_OBJECT

 private:
  // Declared before `windows`, which is built on a reference to it: members are destroyed in
  // reverse order, so the windows go first here too.
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<AppWindows> windows;

  TMainMenuPage& menu() { return windows->MainMenuPage; }
  // Looks a start menu button up by its object name, so a renamed button breaks the tests that
  // press it.
  QPushButton* menuButton(const char* name) {
    return draveth::testing::FindControl<QPushButton>(menu(), name);
  }
  // Start-up amounts to showing the start menu; the other windows already exist by then, but
  // hidden.
  void startProgram() { menu().show(); }
  // The casts give both arms of the conditional one type, so a test can treat either tool as a
  // plain QWidget. Passing `!vindel` yields the other tool.
  QWidget* toolWindow(bool vindel) {
    return vindel ? static_cast<QWidget*>(&windows->Form1)
                  : static_cast<QWidget*>(&windows->PelkForm);
  }

 private slots:
  // QtTest runs this once, before the first `init`, so the font is registered before a window is
  // built.
  void initTestCase() { draveth::RegisterTahoma(); }

  void init() {
    dialogs = std::make_unique<ScriptedDialogs>();
    windows = std::make_unique<AppWindows>(*dialogs);
  }

  void cleanup() {
    // The windows must go before the dialogs they were given a reference to. After
    // `exitDuringARealJob`, which has already reset them, this does nothing.
    windows.reset();
    dialogs.reset();
  }

  void startUpShowsOnlyTheStartMenu() {
    startProgram();
    QVERIFY(menu().isVisible());
    QVERIFY(!windows->Form1.isVisible());
    QVERIFY(!windows->PelkForm.isVisible());
    QVERIFY(!windows->HelpBox.isVisible());
    QCOMPARE(menu().windowTitle(), QStringLiteral("Draveth Algorithm Apps"));
    QCOMPARE(windows->Form1.windowTitle(), QStringLiteral("Vindel"));
    QCOMPARE(windows->PelkForm.windowTitle(), QStringLiteral("Pelk"));
    QCOMPARE(windows->HelpBox.windowTitle(), QStringLiteral("Help"));
    // No job may be running at start-up, or closing the menu would ask its question at once.
    QVERIFY(!windows->Form1.AnalysisRunning());
    // Separate top-level windows, not parts of the start menu.
    QVERIFY(windows->Form1.isWindow());
    QVERIFY(windows->PelkForm.isWindow());
    QVERIFY(windows->HelpBox.isWindow());
  }

  void startMenuHasItsControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("shown");
    // The geometry is x, y, width, height. The two upper buttons span the same width as the lower
    // ones: 40 to 145 and 151 to 256 above, 40 to 40 + 216 = 256 below. In a caption, `&` marks
    // the letter used as keyboard shortcut.
    QTest::newRow("btnRunPelk") << "btnRunPelk" << QRect(40, 177, 105, 60) << " Run    &Pelk" << 19
                                << true;
    QTest::newRow("btnRunVindel") << "btnRunVindel" << QRect(151, 177, 105, 60) << "Run &Vindel"
                                  << 19 << true;
    QTest::newRow("btnShowHelp") << "btnShowHelp" << QRect(40, 240, 216, 34) << "&Help" << 19
                                 << false;
    QTest::newRow("btnExit") << "btnExit" << QRect(40, 279, 216, 34) << "&Exit" << 19 << true;
  }

  void startMenuHasItsControls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(int, pixelSize);
    QFETCH(bool, shown);
    // A child widget counts as visible only once its window is shown, so without this the `shown`
    // column could not hold.
    startProgram();
    auto* button = menu().findChild<QPushButton*>(name);
    QVERIFY(button != nullptr);
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->font().pixelSize(), pixelSize);
    // Compared with the family `TahomaFont` yields rather than a fixed name, so the check follows
    // whatever font was registered.
    QCOMPARE(button->font().family(), draveth::TahomaFont(pixelSize).family());
    QCOMPARE(button->isVisible(), shown);
    // The same column serves twice: the help button is expected to be both hidden and disabled.
    QCOMPARE(button->isEnabled(), shown);
  }

  void startMenuTextAndSize() {
    // The height leaves no margin below the Exit button, which ends at 279 + 34 = 313.
    QCOMPARE(menu().size(), QSize(297, 313));
    QCOMPARE(menu().font().pixelSize(), 11);
    auto* memo = menu().findChild<QPlainTextEdit*>("Memo1");
    QVERIFY(memo != nullptr);
    QCOMPARE(memo->geometry(), QRect(0, 0, 297, 169));
    QVERIFY(memo->isReadOnly());
    const QStringList lines = memo->toPlainText().split('\n');
    // Thirteen lines, numbered 0 to 12. The last one is empty because the text ends with a line
    // break, and `split` keeps the empty piece after it.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines[0], QStringLiteral("This application suite is for the analysis of "));
    QCOMPARE(lines[1], QStringLiteral("protein sequences using the Draveth"));
    QCOMPARE(lines[2], QStringLiteral("algorithm (insert citation)."));
    QVERIFY(lines[4].contains("Pelk"));
    QCOMPARE(lines[5], QStringLiteral("which gives a sequence topology "));
    QCOMPARE(lines[6], QStringLiteral("prediction for a single sequence."));
    QVERIFY(lines[8].contains("Vindel"));
    QVERIFY(lines[9].endsWith("and is used for the analysis of "));
    // The spelling is part of the expected text; correcting it here alone makes the test fail.
    QCOMPARE(lines[10], QStringLiteral("multiple sequences.  The anaylsis results "));
    QCOMPARE(lines[11], QStringLiteral("are more abbreviated than in Pelk."));
    for (int empty : {3, 7, 12}) QVERIFY(lines[empty].isEmpty());
  }

  void startMenuTabOrder() {
    startProgram();
    // Without an active window `focusWidget()` is null, and the loop below dereferences it.
    QVERIFY(QTest::qWaitForWindowActive(&menu()));
    menuButton("btnRunPelk")->setFocus();
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
      // The name is noted before Tab is pressed, so the starting button is the first entry, and
      // where the fourth Tab leads is not checked.
      seen << QApplication::focusWidget()->objectName();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The hidden help button is skipped.
    QCOMPARE(seen, (QStringList{"btnRunPelk", "btnRunVindel", "Memo1", "btnExit"}));
  }

  // Tab and Shift+Tab leave every multi-line box of every window, editable or read-only, and
  // type nothing into it (a tab in a sequence box would make the sequence unreadable).
  void tabLeavesEveryMultiLineBox() {
    const std::vector<std::pair<QWidget*, QStringList>> windowsAndBoxes = {
        {&windows->Form1, {"memGenome", "memLog"}},
        {&windows->PelkForm,
         {"Sequence", "memBSScore", "memHPScore", "memSeqOut", "memBBScoreOutput"}},
        {&menu(), {"Memo1"}},
        {&windows->HelpBox, {"HelpRichEdit"}},
    };
    for (const auto& [window, expected] : windowsAndBoxes) {
      QList<QAbstractScrollArea*> boxes;
      // Two searches are needed because neither QPlainTextEdit nor QTextEdit derives from the
      // other; QAbstractScrollArea is the base that lets one list hold both.
      for (auto* box : window->findChildren<QPlainTextEdit*>()) boxes << box;
      for (auto* box : window->findChildren<QTextEdit*>()) boxes << box;
      QStringList names;
      for (const QAbstractScrollArea* box : boxes) names << box->objectName();
      // Both lists are sorted, since the search yields plain boxes before rich ones and the table
      // follows neither order.
      names.sort();
      QStringList expectedSorted = expected;
      expectedSorted.sort();
      QCOMPARE(names, expectedSorted);  // a new box must be added here

      window->show();
      QVERIFY(QTest::qWaitForWindowActive(window));
      // The help window's box is its only stop: Tab keeps the focus there.
      const bool onlyStop = window == &windows->HelpBox;
      for (QAbstractScrollArea* box : boxes) {
        // Exactly one of the two casts succeeds for each box, which is why `text` may use `rich`
        // whenever `plain` is null.
        auto* plain = qobject_cast<QPlainTextEdit*>(box);
        auto* rich = qobject_cast<QTextEdit*>(box);
        const auto text = [&] { return plain ? plain->toPlainText() : rich->toPlainText(); };
        for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
          // Gives plain boxes known content before each key press, so an inserted tab or a
          // replaced text shows up in the comparison below. The help window's rich text box keeps
          // its own text.
          if (plain) plain->setPlainText(QStringLiteral("MKV"));
          const QString before = text();
          box->setFocus();
          QCOMPARE(QApplication::focusWidget(), box);
          QTest::keyClick(box, Qt::Key_Tab, modifiers);
          // The two sides must differ: where the box is the only stop, focus must not have moved;
          // elsewhere it must have.
          QVERIFY2(onlyStop != (QApplication::focusWidget() != box), qPrintable(box->objectName()));
          // Focus must land inside the same window; if no widget has it, this fails as well.
          QVERIFY2(window->isAncestorOf(QApplication::focusWidget()),
                   qPrintable(box->objectName()));
          QCOMPARE(text(), before);
        }
      }
      // Hidden again so that the next window can become the active one.
      window->hide();
    }
  }

  void helpWindowHoldsTheUnfinishedGuide() {
    QCOMPARE(windows->HelpBox.size(), QSize(464, 549));
    auto* help = windows->HelpBox.findChild<QTextEdit*>("HelpRichEdit");
    QVERIFY(help != nullptr);
    QCOMPARE(help->geometry(), QRect(0, 0, 465, 513));
    QVERIFY(help->isReadOnly());
    QCOMPARE(help->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Counted by line breaks, not by wrapped rows on the screen, so the window's width does not
    // affect the result.
    const QStringList lines = help->toPlainText().split('\n');
    QCOMPARE(lines.size(), 29);
    QVERIFY(lines.contains("I. Introduction........."));
    QVERIFY(lines.contains("II. How to use Pelk"));
    QCOMPARE(lines.back(), QStringLiteral("        A sequence"));
    // With 29 lines this is index 26, two above the last line.
    QCOMPARE(lines[lines.size() - 3], QStringLiteral("1. Sequence input:"));
  }

  // Each tool button shows its window; pressing it again changes nothing, and a closed tool
  // window comes back as it was left.
  void toolButtonsShowTheirWindow_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("vindel");
    QTest::newRow("Vindel") << "btnRunVindel" << true;
    QTest::newRow("Pelk") << "btnRunPelk" << false;
  }

  // The button is pressed three times: with the tool hidden, already open, and closed. The text
  // put into `edtFileName` serves as a marker that the same window, with its contents, came back.
  void toolButtonsShowTheirWindow() {
    QFETCH(QString, button);
    QFETCH(bool, vindel);
    startProgram();
    QWidget* tool = toolWindow(vindel);
    QWidget* other = toolWindow(!vindel);
    auto* press = menu().findChild<QPushButton*>(button);
    QTest::mouseClick(press, Qt::LeftButton);
    QVERIFY(tool->isVisible());
    QVERIFY(!other->isVisible());
    QVERIFY(menu().isVisible());

    auto* memo = tool->findChild<QLineEdit*>("edtFileName");
    QVERIFY(memo != nullptr);
    memo->setText("kept");
    // Recorded after the first showing, so a second press that moved or resized the window would
    // be noticed.
    const QRect placed = tool->geometry();
    QTest::mouseClick(press, Qt::LeftButton);
    QVERIFY(tool->isVisible());
    QCOMPARE(tool->geometry(), placed);
    QCOMPARE(memo->text(), QStringLiteral("kept"));

    QVERIFY(tool->close());
    QVERIFY(!tool->isVisible());
    QVERIFY(menu().isVisible());
    QTest::mouseClick(press, Qt::LeftButton);
    QVERIFY(tool->isVisible());
    QCOMPARE(memo->text(), QStringLiteral("kept"));
    // Neither opening nor closing an idle tool may bring up a dialog.
    QVERIFY(dialogs->calls().empty());
  }

  // A tool window left minimized comes back to the screen, as it was, when its button is
  // pressed.
  void toolButtonsRestoreAMinimizedWindow_data() { toolButtonsShowTheirWindow_data(); }

  void toolButtonsRestoreAMinimizedWindow() {
    QFETCH(QString, button);
    QFETCH(bool, vindel);
    startProgram();
    QWidget* tool = toolWindow(vindel);
    auto* press = menu().findChild<QPushButton*>(button);
    QTest::mouseClick(press, Qt::LeftButton);
    tool->findChild<QLineEdit*>("edtFileName")->setText("kept");
    tool->showMinimized();
    // The window system may report a changed window state later, so the check is retried while
    // events are processed.
    QTRY_VERIFY(tool->isMinimized());
    QTest::mouseClick(press, Qt::LeftButton);
    QTRY_VERIFY(!tool->isMinimized());
    QVERIFY(tool->isVisible());
    QCOMPARE(tool->findChild<QLineEdit*>("edtFileName")->text(), QStringLiteral("kept"));
  }

  // Closing the start menu: by its close box or by Exit, asked only while a job runs.
  void closingAsksOnlyWhileAJobRuns_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<std::optional<bool>>("answer");  // nothing: the box is dismissed
    QTest::addColumn<bool>("byExitButton");
    QTest::addColumn<bool>("closes");
    // Idle rows carry no answer because no question is expected; they differ only in how the menu
    // is closed.
    QTest::newRow("idle, close box") << false << std::optional<bool>() << false << true;
    QTest::newRow("idle, Exit") << false << std::optional<bool>() << true << true;
    QTest::newRow("running, Yes") << true << std::optional<bool>(true) << true << true;
    QTest::newRow("running, No") << true << std::optional<bool>(false) << true << false;
    QTest::newRow("running, dismissed") << true << std::optional<bool>() << false << false;
    QTest::newRow("running, close box, Yes") << true << std::optional<bool>(true) << false << true;
  }

  void closingAsksOnlyWhileAJobRuns() {
    QFETCH(bool, running);
    QFETCH(std::optional<bool>, answer);
    QFETCH(bool, byExitButton);
    QFETCH(bool, closes);
    startProgram();
    // Sets the running state directly, without a job, so each row depends on the flag alone.
    windows->Form1.setAnalysisRunning(running);
    // A row without an answer leaves the queue empty, which stands for a dismissed box.
    if (answer) dialogs->queueAnswer(*answer);
    QSignalSpy closed(&menu(), &TMainMenuPage::closed);
    if (byExitButton) {
      QTest::mouseClick(menuButton("btnExit"), Qt::LeftButton);
    } else {
      menu().close();
    }
    // Comparing the whole list also catches a question asked twice, or one asked while idle.
    QCOMPARE(dialogs->messages(),
             running ? QStringList{TMainMenuPage::kExitWhileRunningQuestion} : QStringList());
    // Guarded because the list of calls is empty in the idle rows, where `front()` would be
    // undefined.
    if (running) QCOMPARE(dialogs->calls().front().kind, DialogKind::Question);
    QCOMPARE(closed.count(), closes ? 1 : 0);
    QCOMPARE(menu().isVisible(), !closes);
    // Closing the menu, or declining to, must leave the running state as it was.
    QCOMPARE(windows->Form1.AnalysisRunning(), running);
  }

  void closingTheStartMenuEndsTheEventLoop() {
    startProgram();
    QTest::mouseClick(menuButton("btnRunVindel"), Qt::LeftButton);
    // A zero timer fires only once events are processed, so the menu closes inside `exec()` and
    // not before it.
    QTimer::singleShot(0, &menu(), [this] { menu().close(); });
    // Returns only because closing the start menu quits, though Vindel is still open.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!menu().isVisible());
  }

  // A real job: hiding Vindel keeps it running and the question still comes; Yes ends the
  // program at once, and the windows go without waiting for the job to finish its records.
  void exitDuringARealJob() {
    QTemporaryDir dir;
    startProgram();
    QTest::mouseClick(menuButton("btnRunVindel"), Qt::LeftButton);
    auto& form = windows->Form1;
    // The input is 400 records of 15 x 300 = 4500 residues each, meant to keep the job busy
    // through the steps that follow.
    form.findChild<QPlainTextEdit*>("memGenome")
        ->setPlainText(
            (">x\n" + QStringLiteral("YVYVYVYVYVGGGGG").repeated(300) + "\n").repeated(400));
    form.findChild<QAbstractButton*>("cbMRSTest")->setChecked(true);
    // Queued before Analyze is pressed, as the reply to its request for a file.
    dialogs->queueFile(dir.filePath("never.txt"));
    QTest::mouseClick(form.findChild<QPushButton*>("btnAnalyze"), Qt::LeftButton);
    QVERIFY(form.AnalysisRunning());
    form.close();
    QVERIFY(form.AnalysisRunning());

    // First round: No must leave both the menu and the job in place.
    dialogs->queueAnswer(false);
    QTest::mouseClick(menuButton("btnExit"), Qt::LeftButton);
    QVERIFY(menu().isVisible());
    QVERIFY(form.AnalysisRunning());

    dialogs->queueAnswer(true);
    QSignalSpy closed(&menu(), &TMainMenuPage::closed);
    QTest::mouseClick(menuButton("btnExit"), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    // One question for each press of Exit; closing Vindel's window added none.
    QCOMPARE(dialogs->count(DialogKind::Question), 2);
    windows.reset();  // the program's end: must neither hang nor crash
    // A job cut short must leave no results file behind. This comes after the reset, when nothing
    // is left that could still write one.
    QVERIFY(!QFile::exists(dir.filePath("never.txt")));
  }
};

// Creates the QApplication that widgets need before the first slot runs, then runs the slots.
QTEST_MAIN(AppWindowsTest)
#include "app_windows_test.moc"
