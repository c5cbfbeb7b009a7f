// The batch window driven through its real controls, with scripted dialogs and real jobs.
#include "vindel/vindel_form.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <memory>

#include "fonts/tahoma_font.hpp"
#include "support/find_control.hpp"
#include "support/scripted_dialogs.hpp"
#include "text/text_file.hpp"

using draveth::TForm1;
using draveth::testing::DialogKind;
using draveth::testing::ScriptedDialogs;

namespace {

// 100 residues that score 95 with the default CISA settings (95 with ABLA would be 105).
QString ExampleSequence() {
  return QStringLiteral("YVYVYVYVYVGGGGG").repeated(4) + QString(40, QLatin1Char('X'));
}

QString Records(int count) {
  QString text;
  for (int i = 1; i <= count; ++i) {
    text += QStringLiteral(">gi|%1|ref|NP_%1| test protein [Test organism]\n").arg(i);
    text += ExampleSequence() + QLatin1Char('\n');
  }
  return text;
}

// What the state table says about the window at one moment.
struct WindowState {
  bool running;
  bool analyze;
  bool load;
  bool cancel;
  bool bar;  // the activity bar follows a job
  bool operator==(const WindowState&) const = default;
};

const WindowState kIdle{false, true, true, false, false};
const WindowState kStarted{true, true, true, false, false};
const WindowState kRunning{true, false, false, true, true};

char* toString(const WindowState& s) {
  return qstrdup(QStringLiteral("running %1 analyze %2 load %3 cancel %4 bar %5")
                     .arg(s.running)
                     .arg(s.analyze)
                     .arg(s.load)
                     .arg(s.cancel)
                     .arg(s.bar)
                     .toLatin1());
}

}  // namespace

class VindelFormTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<QTemporaryDir> dir;

  template <class T>
  T* control(const char* name) {
    return draveth::testing::FindControl<T>(*form, name);
  }
  QPlainTextEdit* memGenome() { return control<QPlainTextEdit>("memGenome"); }
  QPlainTextEdit* memLog() { return control<QPlainTextEdit>("memLog"); }
  QLineEdit* box(const char* name) { return control<QLineEdit>(name); }
  QPushButton* button(const char* name) { return control<QPushButton>(name); }

  WindowState state() {
    return {form->AnalysisRunning(), button("btnAnalyze")->isEnabled(),
            button("btnLoad")->isEnabled(), button("btnCancel")->isEnabled(),
            form->ProgressActive()};
  }
  QStringList logLines() { return memLog()->toPlainText().split(QLatin1Char('\n')); }
  QString path(const QString& name) { return dir->filePath(name); }
  void clickAnalyze() { QTest::mouseClick(button("btnAnalyze"), Qt::LeftButton); }
  // Starts a job on `input` into `resultsName` and waits for it to leave the window.
  void runJob(const QString& input, const QString& resultsName) {
    memGenome()->setPlainText(input);
    dialogs->queueFile(path(resultsName));
    clickAnalyze();
    QTRY_VERIFY_WITH_TIMEOUT(!form->AnalysisRunning(), 60000);
  }

 private slots:
  void initTestCase() { draveth::RegisterTahoma(); }

  void init() {
    dialogs = std::make_unique<ScriptedDialogs>();
    form = std::make_unique<TForm1>(*dialogs);
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
  }

  void cleanup() {
    form.reset();  // waits for any job it started
    dialogs.reset();
    dir.reset();
  }

  void startsIdleWithTheDefaultSettings() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Vindel"));
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->size(), QSize(252, 636));
    QCOMPARE(form->palette().color(QPalette::Window), QColor(192, 220, 192));
    QCOMPARE(state(), kIdle);
    QCOMPARE(box("edtBSWindow")->text(), QStringLiteral("10"));
    QCOMPARE(box("edtBSWindow")->maxLength(), 2);
    QCOMPARE(box("edtHPWidth")->text(), QStringLiteral("5"));
    QCOMPARE(box("edtHPWidth")->maxLength(), 2);
    QCOMPARE(box("edtSeqLengthLimit")->text(), QStringLiteral("4000"));
    QVERIFY(box("edtFileName")->text().isEmpty());
    QVERIFY(memGenome()->toPlainText().isEmpty());
    QVERIFY(memLog()->isReadOnly());
    QVERIFY(control<QRadioButton>("rbGenBank")->isChecked());
    QVERIFY(control<QRadioButton>("rbCisa")->isChecked());
    QVERIFY(!control<QCheckBox>("cbMRSTest")->isChecked());
    QCOMPARE(control<QProgressBar>("ProgressBar")->minimum(), 0);
    QCOMPARE(control<QProgressBar>("ProgressBar")->value(), 0);
  }

  void controlsHaveTheirPlaceAndCaption_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pixelSize");
    const auto row = [](const char* name, QRect geometry, const char* caption, int pixels) {
      QTest::newRow(name) << QString::fromLatin1(name) << geometry << QString::fromUtf8(caption)
                          << pixels;
    };
    row("Label1", {2, 0, 234, 16}, "Paste sequences below or load from file:", 13);
    row("memGenome", {2, 19, 250, 142}, "", 11);
    row("edtFileName", {7, 173, 153, 21}, "", 11);
    row("btnLoad", {166, 171, 75, 25}, "&Browse", 13);
    row("radgrpSeqSource", {16, 197, 161, 63}, "Sequence Source", 11);
    row("lblBSWindow", {16, 264, 112, 16}, "Strand window size", 13);
    row("edtBSWindow", {134, 261, 48, 24}, "10", 13);
    row("Label7", {13, 291, 115, 16}, "Hairpin turn window", 13);
    row("edtHPWidth", {134, 288, 48, 24}, "5", 13);
    row("Label2", {5, 317, 123, 16}, "Sequence length limit", 13);
    row("edtSeqLengthLimit", {134, 314, 48, 24}, "4000", 13);
    row("radgrpAbundances", {0, 355, 111, 49}, "Abundance values", 11);
    row("cbMRSTest", {134, 355, 113, 58}, "Perform MRS (mean randomized score) analysis", 11);
    row("btnAnalyze", {21, 419, 161, 25}, "&Analyze Genes", 13);
    row("btnCancel", {80, 445, 102, 25}, "&Cancel Analysis", 13);
    row("Label5", {0, 466, 60, 16}, "Event Log:", 13);
    row("memLog", {2, 488, 250, 121}, "", 11);
    row("ProgressBar", {2, 619, 250, 17}, "", 11);
    row("rbGenBank", {6, 14, 153, 17}, "GenBank (Protein FASTA)", 11);
    row("rbProteinDataBank", {6, 29, 153, 17}, "Protein Data Bank (FASTA)", 11);
    row("rbUniProt", {6, 44, 153, 17}, "UniProt (FASTA)", 11);
    row("rbCisa", {8, 15, 95, 17}, "CISA", 11);
    row("rbAbla", {8, 30, 95, 17}, "ABLA", 11);
  }

  void controlsHaveTheirPlaceAndCaption() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(int, pixelSize);
    QWidget* widget = form->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->font().pixelSize(), pixelSize);
    QCOMPARE(widget->font().family(), draveth::TahomaFont(pixelSize).family());
    QString text;
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) text = b->text();
    if (auto* l = qobject_cast<QLabel*>(widget)) text = l->text();
    if (auto* e = qobject_cast<QLineEdit*>(widget)) text = e->text();
    if (auto* g = qobject_cast<QGroupBox*>(widget)) text = g->title();
    QCOMPARE(text, caption);
  }

  // Tab walks the controls in the form's order; a radio group counts by its buttons, and the
  // activity bar takes no focus.
  void tabOrderFollowsTheForm() {
    button("btnCancel")->setEnabled(true);  // disabled controls are skipped
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    memGenome()->setFocus();
    QStringList seen;
    for (int i = 0; i < 20; ++i) {
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus != nullptr);
      const QWidget* group = qobject_cast<QGroupBox*>(focus->parentWidget());
      const QString name = group != nullptr ? group->objectName() : focus->objectName();
      if (seen.isEmpty() || seen.back() != name) seen << name;
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    const QStringList order = {"memGenome",       "edtFileName", "btnLoad",    "btnAnalyze",
                               "edtBSWindow",     "memLog",      "edtHPWidth", "radgrpAbundances",
                               "radgrpSeqSource", "cbMRSTest",   "btnCancel",  "edtSeqLengthLimit"};
    QCOMPARE(seen.mid(0, order.size()), order);
    QCOMPARE(seen.at(order.size()), QStringLiteral("memGenome"));
  }

  // Each row: the three settings texts -> the one message shown, or "" when the settings are
  // accepted (then the results dialog opens; it is cancelled here).
  void settingsAreCheckedInOrder_data() {
    QTest::addColumn<QString>("strand");
    QTest::addColumn<QString>("hairpin");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<QString>("message");
    const char* strand = "ERROR: Strand window invalid.";
    const char* hairpin = "ERROR: Hairpin window invalid.";
    const char* limit = "ERROR: Invalid sequence length value. Must be an integer.";
    const char* accepted = "";
    const auto row = [](const char* name, const char* w, const char* h, const char* n,
                        const char* message) {
      QTest::newRow(name) << QString(w) << QString(h) << QString(n) << QString(message);
    };
    row("strand 5", "5", "2", "4000", strand);
    row("strand 21", "21", "5", "4000", strand);
    row("strand 6", "6", "3", "4000", accepted);
    row("strand 20", "20", "5", "4000", accepted);
    row("strand ab is 0", "ab", "5", "4000", strand);
    row("strand empty is 0", "", "5", "4000", strand);
    row("hairpin 7 of 10", "10", "7", "4000", accepted);
    row("hairpin 8 of 10", "10", "8", "4000", hairpin);
    row("hairpin ab is 0", "10", "ab", "4000", accepted);
    row("hairpin -9 of 10", "10", "-9", "4000", accepted);
    row("hairpin -6 of 6", "6", "-6", "4000", accepted);
    row("hairpin -7 of 6", "6", "-7", "4000", hairpin);
    row("both wrong: strand only", "5", "99", "abc", strand);
    row("limit abc", "10", "5", "abc", limit);
    row("limit -1", "10", "5", "-1", limit);
    row("limit 0", "10", "5", "0", accepted);
    row("limit -5", "10", "5", "-5", accepted);
  }

  void settingsAreCheckedInOrder() {
    QFETCH(QString, strand);
    QFETCH(QString, hairpin);
    QFETCH(QString, limit);
    QFETCH(QString, message);
    memGenome()->setPlainText(ExampleSequence());
    box("edtBSWindow")->setText(strand);
    box("edtHPWidth")->setText(hairpin);
    box("edtSeqLengthLimit")->setText(limit);
    clickAnalyze();
    QCOMPARE(dialogs->messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(dialogs->count(DialogKind::SaveFile), message.isEmpty() ? 1 : 0);
    // Refused or not, nothing starts here (the results dialog was cancelled).
    QCOMPARE(state(), kIdle);
    QVERIFY(memLog()->toPlainText().isEmpty());
    QCOMPARE(box("edtBSWindow")->text(), strand);
    QCOMPARE(box("edtHPWidth")->text(), hairpin);
    QCOMPARE(box("edtSeqLengthLimit")->text(), limit);
  }

  void withoutInputNothingHappens() {
    box("edtSeqLengthLimit")->setText("abc");  // checked only after the input
    clickAnalyze();
    QVERIFY(dialogs->calls().empty());
    QCOMPARE(state(), kIdle);
  }

  void cancelledOrEmptyResultsNameStartsNoJob_data() {
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("cancelled") << std::optional<QString>();
    QTest::newRow("empty name") << std::optional<QString>(QString());
  }

  void cancelledOrEmptyResultsNameStartsNoJob() {
    QFETCH(std::optional<QString>, answer);
    memGenome()->setPlainText(ExampleSequence());
    dialogs->queueFile(answer);
    clickAnalyze();
    QCOMPARE(dialogs->count(DialogKind::SaveFile), 1);
    QCOMPARE(state(), kIdle);
    QVERIFY(memLog()->toPlainText().isEmpty());
    QVERIFY(QDir(dir->path()).isEmpty());
  }

  void fileDialogsAskWhatTheyShould() {
    const draveth::FileDialogOptions& save = form->SaveResultsTextDlg();
    QCOMPARE(save.defaultSuffix, QStringLiteral("txt"));
    QCOMPARE(save.nameFilters, QStringList{"Text (*.txt)"});
    QVERIFY(save.confirmOverwrite);
    QVERIFY(save.confirmCreate);
    QVERIFY(save.initialName.isEmpty());
    const draveth::FileDialogOptions& load = form->LoadTextDlg();
    QCOMPARE(load.defaultSuffix, QStringLiteral("txt"));
    QCOMPARE(load.nameFilters, (QStringList{"Text Files (*.txt)", "All Files (*)"}));
  }

  void browseChoosesTheInput_data() {
    QTest::addColumn<bool>("picked");
    QTest::newRow("file picked") << true;
    QTest::newRow("dialog cancelled") << false;
  }

  void browseChoosesTheInput() {
    QFETCH(bool, picked);
    memGenome()->setPlainText("ACDEF");
    box("edtFileName")->setText("earlier.txt");
    const QString chosen = path("input.txt");
    dialogs->queueFile(picked ? std::optional<QString>(chosen) : std::nullopt);
    QTest::mouseClick(button("btnLoad"), Qt::LeftButton);
    QCOMPARE(dialogs->count(DialogKind::OpenFile), 1);
    QCOMPARE(box("edtFileName")->text(), picked ? chosen : QString());
    QCOMPARE(memGenome()->toPlainText(), picked ? QString() : QStringLiteral("ACDEF"));
  }

  // From pasted text to the results file, with the state table at each step.
  void fullJobWritesTheResultsAndLogsInOrder() {
    memGenome()->setPlainText(ExampleSequence());
    const QString results = path("results.txt");
    dialogs->queueFile(results);
    clickAnalyze();
    QCOMPARE(state(), kStarted);  // the job's start report has not run yet
    QTRY_VERIFY_WITH_TIMEOUT(!form->AnalysisRunning(), 60000);
    QCOMPARE(state(), kIdle);
    QCOMPARE(control<QProgressBar>("ProgressBar")->value(), 0);

    const std::vector<std::string> lines = draveth::ReadTextLines(results.toStdString());
    QCOMPARE(lines, (std::vector<std::string>{"ID,GI,Organism,Name,BBProb (BBScore),Length",
                                              "1,gi.,Unidentified, ,0.791 (95),100"}));
    const QStringList log = logLines();
    QCOMPARE(log.size(), 5);
    QVERIFY2(log[0].startsWith("Analysis started: "), qPrintable(log[0]));
    QCOMPARE(log[1], QStringLiteral("1 genes analyzed"));
    QVERIFY2(log[2].startsWith("Analysis Completed: "), qPrintable(log[2]));
    QVERIFY2(log[3].startsWith("Total runtime: 0:00:"), qPrintable(log[3]));
    QCOMPARE(log[4], "Data saved to: " + results);
    QVERIFY(form->SaveResultsTextDlg().initialName.isEmpty());
  }

  // Settings reach the job: ABLA, Protein Data Bank headers, the file input, the limit.
  void settingsReachTheJob() {
    const QString input = path("input.txt");
    draveth::WriteTextLines(input.toStdString(),
                            {">101M:A|PDBID|CHAIN|SEQUENCE", ExampleSequence().toStdString()});
    box("edtFileName")->setText(input);
    control<QRadioButton>("rbAbla")->setChecked(true);
    control<QRadioButton>("rbProteinDataBank")->setChecked(true);
    runJob(QString(), "abla.txt");
    QCOMPARE(draveth::ReadTextLines(path("abla.txt").toStdString()).at(1),
             std::string("1,gi.PDBID,\"101M:A\",\"\",0.857 (105),100"));

    box("edtSeqLengthLimit")->setText("99");
    runJob(QString(), "limited.txt");
    QCOMPARE(draveth::ReadTextLines(path("limited.txt").toStdString()).at(1),
             std::string("1,gi.PDBID,\"101M:A\",\"\",0.046 (0),100"));
  }

  // "UniProt (FASTA)" gives the very rows of `draveth batch --source uniprot` on the same file.
  void uniProtItemGivesTheCommandLineRows() {
    const QString fixtures = QStringLiteral(DRAVETH_TEST_DATA);
    box("edtFileName")->setText(fixtures + "/batch_headers_uniprot.fasta");
    control<QRadioButton>("rbUniProt")->setChecked(true);
    runJob(QString(), "uniprot.txt");
    QFile written(path("uniprot.txt"));
    QFile expected(fixtures + "/batch_headers_uniprot.csv");
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), expected.readAll());
  }

  void pastedTextWinsOverTheFileName() {
    const QString input = path("two.txt");
    std::vector<std::string> lines;
    for (const QString& line : Records(2).split('\n', Qt::SkipEmptyParts)) {
      lines.push_back(line.toStdString());
    }
    draveth::WriteTextLines(input.toStdString(), lines);
    box("edtFileName")->setText(input);
    runJob(Records(1), "one.txt");
    QCOMPARE(draveth::ReadTextLines(path("one.txt").toStdString()).size(), 2u);
  }

  // With the randomized test: the progress line is rewritten in place, and the state table's
  // Running row holds while the job reports progress.
  void progressLineIsRewrittenInPlace() {
    control<QCheckBox>("cbMRSTest")->setChecked(true);
    QStringList lastLines;
    std::optional<WindowState> whileRunning;
    connect(memLog(), &QPlainTextEdit::textChanged, this, [&] {
      const QString last = memLog()->document()->lastBlock().text();
      if (lastLines.isEmpty() || lastLines.back() != last) lastLines << last;
      if (last == QStringLiteral("1 of 3 Analyzed")) whileRunning = state();
    });
    runJob(Records(3), "mrs.txt");
    const QStringList progress = lastLines.filter(" Analyzed");
    QCOMPARE(progress, (QStringList{"0 of 3 Analyzed", "1 of 3 Analyzed", "2 of 3 Analyzed",
                                    "3 of 3 Analyzed"}));
    QVERIFY(whileRunning.has_value());
    QCOMPARE(*whileRunning, kRunning);
    const QStringList log = logLines();
    QCOMPARE(log[1], QStringLiteral("3 of 3 Analyzed"));
    QCOMPARE(log[2], QStringLiteral("3 genes analyzed"));
    const auto rows = draveth::ReadTextLines(path("mrs.txt").toStdString());
    QCOMPARE(rows.size(), 4u);
    QCOMPARE(rows[0], std::string("ID,GI,Organism,Name,BBProb (BBScore),MRSProb (MRS),SD,"
                                  "MRSPassed,Length"));
  }

  void cancelStopsTheJobWithoutWriting() {
    control<QCheckBox>("cbMRSTest")->setChecked(true);
    auto* bar = control<QProgressBar>("ProgressBar");
    // Cancel once the bar has moved, with records left to do. The job waits while its report
    // of the first record runs here; waiting past the job's interval between records-done
    // reports makes the bar move right after it.
    connect(memLog(), &QPlainTextEdit::textChanged, this, [&] {
      if (memLog()->document()->lastBlock().text() == QStringLiteral("1 of 40 Analyzed")) {
        QThread::msleep(250);
      }
    });
    int barAtCancel = 0;
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
      if (value <= 0 || barAtCancel > 0) return;
      barAtCancel = value;
      QMetaObject::invokeMethod(
          this, [&] { QTest::mouseClick(button("btnCancel"), Qt::LeftButton); },
          Qt::QueuedConnection);
    });
    memGenome()->setPlainText(Records(40));
    dialogs->queueFile(path("cancelled.txt"));
    clickAnalyze();
    QTRY_VERIFY_WITH_TIMEOUT(logLines().back().startsWith("**Analysis Canceled "), 60000);
    QVERIFY(barAtCancel > 0);
    QCOMPARE(state(), kIdle);  // at once, without waiting for the job
    QCOMPARE(bar->value(), 0);
    QVERIFY(logLines().back().endsWith("**"));
    QTRY_VERIFY_WITH_TIMEOUT(!form->JobThreadsActive(), 60000);
    QVERIFY(logLines().back().startsWith("**Analysis Canceled "));
    QVERIFY(!QFile::exists(path("cancelled.txt")));
    QVERIFY(logLines().filter("genes analyzed").isEmpty());
  }

  // Once the results file is in place the job is past its point of no return: a cancel then is
  // too late, says so, and the completion report follows.
  void cancelAfterTheResultsAreCompleteIsTooLate() {
#if defined(__SANITIZE_THREAD__)
    // The window of time this test needs (results in place, completion report not yet served)
    // is one event-loop turn; ThreadSanitizer's slowdown closes it almost every time. The point
    // of no return itself is covered without timing by the job's own tests.
    QSKIP(
        "needs the completion report to wait one event-loop turn, which ThreadSanitizer's "
        "slowdown does not leave");
#endif
    memGenome()->setPlainText(Records(3));
    const QString results = path("saved.txt");
    // The job's reports run only when this thread serves them, so once the results file is
    // in place the completion report usually still waits; when it slipped through with the
    // last progress call, the job is simply run again.
    bool caught = false;
    for (int attempt = 0; attempt < 50 && !caught; ++attempt) {
      QFile::remove(results);
      dialogs->queueFile(results);
      clickAnalyze();
      QElapsedTimer waited;
      waited.start();
      while (!QFile::exists(results) && waited.elapsed() < 60000) {
        QCoreApplication::processEvents();
      }
      QVERIFY(QFile::exists(results));
      caught = form->AnalysisRunning() && button("btnCancel")->isEnabled();
      if (!caught) QTRY_VERIFY_WITH_TIMEOUT(!form->AnalysisRunning(), 60000);
    }
    QVERIFY(caught);
    form->btnCancelClick();  // the handler itself: a simulated click would serve the reports
    QCOMPARE(logLines().back(),
             QStringLiteral("Too late to cancel: the complete results are being saved"));
    QTRY_VERIFY_WITH_TIMEOUT(!form->AnalysisRunning(), 60000);
    QCOMPARE(logLines().back(), "Data saved to: " + results);
    QVERIFY(logLines().filter("Analysis Canceled").isEmpty());
    QCOMPARE(state(), kIdle);
  }

  void cancelWithoutAJobDoesNothing() {
    form->btnCancelClick();
    QVERIFY(memLog()->toPlainText().isEmpty());
    QCOMPARE(state(), kIdle);
  }

  void aFinishedWindowStartsTheNextJob() {
    runJob(ExampleSequence(), "first.txt");
    runJob(ExampleSequence(), "second.txt");
    QVERIFY(QFile::exists(path("first.txt")));
    QVERIFY(QFile::exists(path("second.txt")));
    QCOMPARE(logLines().filter("Data saved to: ").size(), 2);
  }

  void hiddenWindowKeepsItsJobRunning() {
    form->show();
    memGenome()->setPlainText(Records(3));
    dialogs->queueFile(path("hidden.txt"));
    clickAnalyze();
    form->close();
    QVERIFY(!form->isVisible());
    QVERIFY(form->AnalysisRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!form->AnalysisRunning(), 60000);
    QVERIFY(QFile::exists(path("hidden.txt")));
    QCOMPARE(memGenome()->toPlainText(), Records(3));
  }

  // Input that cannot be read, results that cannot be written: a box naming the file and the
  // reason, a log line, back to Idle, and no file made.
  void jobFailuresAreReported_data() {
    QTest::addColumn<bool>("badInput");
    QTest::newRow("input missing") << true;
    QTest::newRow("results folder missing") << false;
  }

  void jobFailuresAreReported() {
    QFETCH(bool, badInput);
    const QString missingInput = path("no-such-input.txt");
    const QString results = badInput ? path("results.txt") : path("no-such-folder/results.txt");
    if (badInput) {
      box("edtFileName")->setText(missingInput);
    } else {
      memGenome()->setPlainText(ExampleSequence());
    }
    dialogs->queueFile(results);
    clickAnalyze();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->count(DialogKind::Error), 1, 60000);
    const QString named = badInput ? missingInput : results;
    QVERIFY2(dialogs->messages().back().contains(named), qPrintable(dialogs->messages().back()));
    QVERIFY(logLines().back().contains(named));
    QCOMPARE(logLines().back(), "**Analysis Failed** " + dialogs->messages().back());
    QCOMPARE(state(), kIdle);
    QCOMPARE(control<QProgressBar>("ProgressBar")->value(), 0);
    QVERIFY(!QFile::exists(results));
  }

  // However a job ends, the bar is left empty and still: a job whose record total is not
  // known beforehand (a file without the randomized test) runs with a busy bar, which must
  // not go on moving at rest. Each row: the input file's bytes and how the job ends.
  void barIsEmptyAndStillAfterAJob_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("fails");
    const QByteArray record =
        ">gi|1|ref|NP_1| test protein [Test organism]\n" + ExampleSequence().toLatin1() + "\n";
    QTest::newRow("completed") << record.repeated(3) << false;
    QTest::newRow("failed while reading") << record + QByteArray("AC\0DE\n", 7) << true;
  }

  void barIsEmptyAndStillAfterAJob() {
    QFETCH(QByteArray, input);
    QFETCH(bool, fails);
    const QString inputPath = path("input.txt");
    QFile file(inputPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(input), input.size());
    file.close();
    auto* bar = control<QProgressBar>("ProgressBar");
    box("edtFileName")->setText(inputPath);
    dialogs->queueFile(path("results.txt"));
    clickAnalyze();
    QTRY_VERIFY_WITH_TIMEOUT(!form->AnalysisRunning(), 60000);
    // A failure's box comes from the event loop just after the window is back at rest, so a
    // slow machine may not have shown it yet.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs->count(DialogKind::Error), fails ? 1 : 0, 10000);
    QVERIFY2(bar->maximum() > bar->minimum(), "a busy bar at rest");
    QCOMPARE(bar->value(), bar->minimum());
    QCOMPARE(state(), kIdle);
  }

  void ctrlASelectsTheWholeBox_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("input, Ctrl+A") << "memGenome" << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("input, Ctrl+Shift+A")
        << "memGenome" << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("log, Ctrl+A") << "memLog" << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("log, Ctrl+Shift+A")
        << "memLog" << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
  }

  void ctrlASelectsTheWholeBox() {
    QFETCH(QString, name);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    auto* memo = form->findChild<QPlainTextEdit*>(name);
    const QString text = QStringLiteral(">first line\nsecond line\nthird");
    memo->setPlainText(text);
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(3);
    memo->setTextCursor(cursor);
    QTest::keyClick(memo, Qt::Key_A, modifiers);
    // QTextCursor gives paragraph separators in place of line breaks.
    QCOMPARE(memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n'), text);
    QCOMPARE(memo->toPlainText(), text);  // the key was swallowed
  }

  void plainAStillTypes() {
    QTest::keyClicks(memGenome(), QStringLiteral("A"));
    QCOMPARE(memGenome()->toPlainText(), QStringLiteral("A"));
  }

  // The bar's position after k of n records: the share done of the maximum that the job's
  // start report set (n, or n x 100 with the randomized test).
  void activityBarShowsTheRecordsDone_data() {
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("position");
    QTest::newRow("none done") << 7 << 0 << 7 << 0;
    QTest::newRow("3 of 7") << 7 << 3 << 7 << 3;
    QTest::newRow("all done") << 7 << 7 << 7 << 7;
    QTest::newRow("3 of 7, randomized test") << 700 << 3 << 7 << 300;
    QTest::newRow("half of a proteome, randomized test") << 3258500 << 16292 << 32585 << 1629200;
    QTest::newRow("largest maximum, one short")
        << 2147483647 << 2147483646 << 2147483647 << 2147483646;
  }

  void activityBarShowsTheRecordsDone() {
    QFETCH(int, maximum);
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(int, position);
    auto* bar = control<QProgressBar>("ProgressBar");
    form->SetProgressMaximum(maximum);
    form->ShowRecordsDone(done, total);
    QCOMPARE(bar->value(), 0);  // no job: the bar stays put
    form->StartProgressTimer();
    form->ShowRecordsDone(done, total);
    QCOMPARE(bar->value(), position);
    form->StopProgressTimer();
    form->ResetProgress();
    form->ShowRecordsDone(total, total);  // a late report after the end
    QCOMPARE(bar->value(), 0);
  }

  // The job's events move the window through its state table and write the log (a job sends
  // them from its thread through a blocking call; here they come directly).
  void jobEventsDriveTheControls_data() {
    QTest::addColumn<bool>("fails");
    QTest::newRow("completed") << false;
    QTest::newRow("failed") << true;
  }

  void jobEventsDriveTheControls() {
    QFETCH(bool, fails);
    auto* bar = control<QProgressBar>("ProgressBar");
    form->setAnalysisRunning(true);
    QCOMPARE(state(), kStarted);
    draveth::JobStarted start;
    start.recordTotal = 3;
    start.performMrs = true;
    form->Started(start);
    QCOMPARE(state(), kRunning);
    QCOMPARE(bar->maximum(), 300);
    QCOMPARE(logLines().back(), QStringLiteral("0 of 3 Analyzed"));
    form->Progress({2, 0, std::nullopt, 3});
    QCOMPARE(bar->value(), 200);
    QCOMPARE(logLines().back(), QStringLiteral("2 of 3 Analyzed"));
    form->Note("Record 3 not scored: a reason");
    form->Progress({3, 0, std::nullopt, 3});
    QCOMPARE(logLines().mid(logLines().size() - 3),
             (QStringList{QStringLiteral("2 of 3 Analyzed"),
                          QStringLiteral("Record 3 not scored: a reason"),
                          QStringLiteral("3 of 3 Analyzed")}));
    if (fails) {
      form->Failed("cannot write 'x.txt': No space left on device");
      QCOMPARE(logLines().back(),
               QStringLiteral("**Analysis Failed** cannot write 'x.txt': No space left on device"));
      QTRY_COMPARE(dialogs->count(DialogKind::Error), 1);
    } else {
      draveth::JobSummary summary;
      summary.recordTotal = 3;
      summary.resultsFile = "x.txt";
      form->Completed(summary);
      QCOMPARE(logLines().filter(QStringLiteral("3 genes analyzed")).size(), 1);
      QCOMPARE(logLines().back(), QStringLiteral("Data saved to: x.txt"));
    }
    QCOMPARE(state(), kIdle);
    QCOMPARE(bar->value(), 0);
  }

  // A real job: the bar only moves forward, is full when the last record is done, and goes
  // back to 0 at the end; the log lines stay as they were.
  void activityBarFillsOnceOverAJob_data() {
    QTest::addColumn<bool>("mrs");
    QTest::addColumn<int>("maximum");
    QTest::newRow("plain") << false << 30;
    QTest::newRow("randomized test") << true << 3000;
  }

  void activityBarFillsOnceOverAJob() {
    QFETCH(bool, mrs);
    QFETCH(int, maximum);
    control<QCheckBox>("cbMRSTest")->setChecked(mrs);
    auto* bar = control<QProgressBar>("ProgressBar");
    QList<int> positions;
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) { positions << value; });
    runJob(Records(30), "bar.txt");
    QCOMPARE(bar->maximum(), maximum);
    QVERIFY(positions.size() >= 2);
    QCOMPARE(positions.back(), 0);
    positions.removeLast();
    QCOMPARE(positions.back(), maximum);
    for (qsizetype i = 1; i < positions.size(); ++i) {
      QVERIFY2(positions[i] > positions[i - 1], qPrintable(QString::number(positions[i])));
    }
    QCOMPARE(logLines().filter(" Analyzed").size(), mrs ? 1 : 0);
    QCOMPARE(logLines().filter("30 genes analyzed").size(), 1);
  }

  // The window may go (the program ends) while a job runs: no hang, no crash, no file.
  void destroyingTheWindowDuringAJobEndsIt() {
    control<QCheckBox>("cbMRSTest")->setChecked(true);
    connect(memLog(), &QPlainTextEdit::textChanged, this, [&] {
      if (memLog()->document()->lastBlock().text() == QStringLiteral("1 of 200 Analyzed")) {
        QMetaObject::invokeMethod(
            this, [&] { form.reset(); }, Qt::QueuedConnection);
      }
    });
    memGenome()->setPlainText(Records(200));
    dialogs->queueFile(path("never.txt"));
    clickAnalyze();
    QTRY_VERIFY_WITH_TIMEOUT(form == nullptr, 60000);
    QVERIFY(!QFile::exists(path("never.txt")));
  }
};

QTEST_MAIN(VindelFormTest)
#include "vindel_form_test.moc"
