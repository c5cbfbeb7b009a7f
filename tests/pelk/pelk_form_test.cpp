// Behaviour of the analyzer window "Pelk": the Analyze click and its refusals, what stays on
// show after each, the Browse link, select-all keys, the cursor readout and the Copy and Save
// buttons. Dialogs are answered by ScriptedDialogs; files live in a temporary folder.
#include "pelk/pelk_form.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "pelk/plot_image_view.hpp"
#include "support/scripted_dialogs.hpp"

using draveth::TPelkForm;
using draveth::testing::DialogKind;
using draveth::testing::ScriptedDialogs;

namespace {

// Appears in the memSeqOut box, never in a dialog, when a sequence is rejected. The tests compare
// the whole text, so any change of wording in the form must be made here too.
const QString kUnreadable = QStringLiteral(
    "Unreadable sequence. Sequence must contain only single-letter code amino acids except in "
    "properly formatted FASTA sequence.");
// Shown in an information dialog, unlike kUnreadable. Both limits are exclusive: 6 and 20 are
// refused, 7 and 19 accepted.
const QString kStrandMessage =
    QStringLiteral("Inappropriate beta-strand window. Value must be > 6 and < 20.");

// Four repeats of 15 letters and 40 X make 100 residues. The line counts and cursor positions
// expected below are worked out from this length and from where the G runs fall, so a change here
// shifts them all.
QString Example100() {
  return QStringLiteral("YVYVYVYVYVGGGGG").repeated(4) + QString(40, QLatin1Char('X'));
}

}  // namespace

// Qt Test runs each private slot as a test, once per row when a slot of the same name ending in
// _data supplies rows. The helpers sit in the plain private section so that they are not run as
// tests. Every run gets a new form and new dialogs, so no row depends on what an earlier one left
// behind.
class PelkFormTest : public QObject {
  Q_OBJECT

 private:
  // The form is given a reference to these dialogs and uses them on later clicks, so they must
  // outlive it. Declared first, they are also destroyed last if cleanup has not run.
  std::unique_ptr<ScriptedDialogs> dialogs;
  std::unique_ptr<TPelkForm> form;

  // Finds a control by object name and class anywhere below the form. A wrong name or class stops
  // the whole program with qFatal: QVERIFY could not be used here, as it leaves the function
  // without returning a value.
  template <typename T>
  T* child(const char* name) {
    T* widget = form->findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr) qFatal("no control %s", name);
    return widget;
  }
  QPlainTextEdit* box(const char* name) { return child<QPlainTextEdit>(name); }
  QLineEdit* edit(const char* name) { return child<QLineEdit>(name); }
  QPushButton* button(const char* name) { return child<QPushButton>(name); }
  // Splitting an empty string gives one empty entry, so an empty box is handled apart and counts
  // as no lines.
  QStringList lines(const char* name) {
    const QString text = box(name)->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  }

  // Drives the form as a user would, through the input box and a real click. The windows and the
  // algorithm stay as the test set them beforehand.
  void analyze(const QString& input) {
    box("Sequence")->setPlainText(input);
    QTest::mouseClick(button("btnAnalyze"), Qt::LeftButton);
  }
  // Sends a plain move, with no button held, straight to the pane, so the result does not depend
  // on the real pointer. Only x varies between calls. sendEvent returns after the event is
  // handled, so the readout can be checked at once.
  void moveOver(const char* pane, int x) {
    auto* view = child<draveth::PlotImageView>(pane);
    const QPointF position(x, 20);
    QMouseEvent move(QEvent::MouseMove, position, view->mapToGlobal(position), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
  }
  // The outputs that a refused click must leave alone.
  QStringList outputs() {
    // The composite image and the cursor readout are not part of this list; a test that cares
    // about them checks them separately.
    return {box("memBBScoreOutput")->toPlainText(),
            box("memBSScore")->toPlainText(),
            box("memHPScore")->toPlainText(),
            box("memSeqOut")->toPlainText(),
            edit("edtSeqName")->text(),
            edit("edtSeqLength")->text()};
  }

 private slots:
  void init() {
    // The default locale belongs to the whole process. Without this reset the German locale of one
    // test would carry over and put decimal commas in the later ones.
    QLocale::setDefault(QLocale::c());
    dialogs = std::make_unique<ScriptedDialogs>();
    form = std::make_unique<TPelkForm>(*dialogs);
  }
  void cleanup() {
    // The form goes first because it still refers to the dialogs.
    form.reset();
    dialogs.reset();
  }

  void startsWithDefaultsAndDisabledButtons() {
    QCOMPARE(form->windowTitle(), QStringLiteral("Pelk"));
    QCOMPARE(form->size(), QSize(890, 696));
    QCOMPARE(edit("edtBSWindow")->text(), QStringLiteral("10"));
    QCOMPARE(edit("edtHPWindow")->text(), QStringLiteral("5"));
    QVERIFY(child<QRadioButton>("rbCisa")->isChecked());
    QCOMPARE(child<QGroupBox>("RadioGroup1")->title(), QStringLiteral("Agorithm"));
    QCOMPARE(button("btnAnalyze")->text(), QStringLiteral("&Analyze Sequence"));
    QCOMPARE(child<QWidget>("memBBScoreOutput")->geometry(), QRect(614, 577, 274, 104));
    QCOMPARE(child<QWidget>("imgPlotArea2")->geometry(), QRect(1, 175, 545, 174));
    QVERIFY(!button("btnCopyPlots")->isEnabled());
    QVERIFY(!button("btnSavePlots")->isEnabled());
    QCOMPARE(form->strandPane().size(), QSize(545, 174));
    // There is no composite until a sequence has been through Analyze. Even a rejected one
    // produces it.
    QVERIFY(form->composite().isNull());
  }

  void analysesTheExample() {
    analyze(Example100());
    // calls() records file dialogs as well as messages, so zero means that nothing at all was
    // opened.
    QCOMPARE(dialogs->calls().size(), std::size_t{0});
    const QStringList report = lines("memBBScoreOutput");
    QCOMPARE(report.size(), 5);
    QCOMPARE(report[0], QStringLiteral("\u03B2-Barrel Prob (Score) = 0.795 (95)"));
    QCOMPARE(report[3], QStringLiteral("Total hairpin turns = 2"));
    QCOMPARE(report[4], QStringLiteral("Total predicted TM helices = 2"));
    // With L = 100 and W = 10 the strand list holds L - W = 90 lines. With H = 5 the hairpin list
    // holds L - 3W - H = 100 - 30 - 5 = 65.
    QCOMPARE(lines("memBSScore").size(), 90);
    QCOMPARE(lines("memHPScore").size(), 65);
    QVERIFY(lines("memBSScore")[0].startsWith(QStringLiteral("YVYVYVYVYV\t5.5\t")));
    QVERIFY(lines("memHPScore")[0].startsWith(QStringLiteral("18\t")));
    QCOMPARE(edit("edtSeqLength")->text(), QStringLiteral("100"));
    QCOMPARE(edit("edtSeqName")->text(), QStringLiteral("No FASTA descriptor."));
    QCOMPARE(box("memSeqOut")->toPlainText(), Example100());
    QVERIFY(button("btnCopyPlots")->isEnabled());
    QVERIFY(button("btnSavePlots")->isEnabled());
    QCOMPARE(form->composite().size(), QSize(560, 350));
  }

  void usesTheUsersDecimalSeparator() {
    // The form was already built under the C locale in init, so this passes only if the separator
    // is looked up when the numbers are written.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    analyze(Example100());
    QCOMPARE(lines("memBBScoreOutput")[0],
             QStringLiteral("\u03B2-Barrel Prob (Score) = 0,795 (95)"));
    QVERIFY(lines("memBSScore")[0].startsWith(QStringLiteral("YVYVYVYVYV\t5,5\t")));
  }

  // Text that is no number gives an error dialog, while a number out of range gives an information
  // dialog. The row with empty input shows that the strand window is checked first: with a valid
  // window, empty input is ignored without a message.
  void refusesStrandWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    const int info = static_cast<int>(DialogKind::Information);
    const int error = static_cast<int>(DialogKind::Error);
    QTest::newRow("six") << "6" << Example100() << info << kStrandMessage;
    QTest::newRow("twenty") << "20" << Example100() << info << kStrandMessage;
    QTest::newRow("five, empty input") << "5" << QString() << info << kStrandMessage;
    QTest::newRow("not a number") << "ten" << Example100() << error
                                  << QStringLiteral("'ten' is not a valid integer value.");
    // The window of 10 is valid here; the test body recognises this row by its tag and sets the
    // hairpin window to -11, one below the limit of -10. If the tag is renamed, the hairpin window
    // stays at 5 and nothing is refused.
    QTest::newRow("hairpin below -W")
        << "10" << Example100() << info
        << QStringLiteral(
               "Inappropriate hairpin turn window. With a beta-strand window of 10 "
               "the value must be -10 or greater.");
  }
  void refusesStrandWindow() {
    QFETCH(QString, window);
    QFETCH(QString, input);
    QFETCH(int, kind);
    QFETCH(QString, message);
    // The header gives the first run its own name, >first. The refused input has no header, so a
    // click that wrongly went ahead would replace the name and be noticed.
    analyze(QStringLiteral(">first\n") + Example100());
    const QStringList before = outputs();
    const QImage composite = form->composite();
    edit("edtBSWindow")->setText(window);
    if (QTest::currentDataTag() == QByteArray("hairpin below -W")) {
      edit("edtHPWindow")->setText(QStringLiteral("-11"));
    }
    analyze(input);
    // The list must hold this one message only, which also proves that the first, accepted run
    // reported nothing.
    QCOMPARE(dialogs->messages(), QStringList{message});
    QCOMPARE(static_cast<int>(dialogs->calls().back().kind), kind);
    QCOMPARE(outputs(), before);
    // Compares the pixels, so a redraw with different contents would fail even at the same size.
    QCOMPARE(form->composite(), composite);
    QVERIFY(button("btnSavePlots")->isEnabled());
  }

  // The line counts are L - W: 100 - 7 = 93 and 100 - 19 = 81. With the hairpin window left at 5,
  // the hairpin counts are 74 and 38, so neither row runs into the negative count error.
  void acceptsStrandWindowLimits_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("strandLines");
    QTest::newRow("seven") << "7" << 93;
    QTest::newRow("nineteen") << "19" << 81;
  }
  void acceptsStrandWindowLimits() {
    QFETCH(QString, window);
    QFETCH(int, strandLines);
    edit("edtBSWindow")->setText(window);
    analyze(Example100());
    QVERIFY(dialogs->calls().empty());
    QCOMPARE(lines("memBSScore").size(), strandLines);
  }

  // Only a truly empty box is ignored like this. Input made of line breaks alone counts as a
  // sequence and is rejected as unreadable.
  void emptyInputChangesNothing() {
    analyze(Example100());
    const QStringList before = outputs();
    analyze(QString());
    QVERIFY(dialogs->calls().empty());
    QCOMPARE(outputs(), before);
  }

  void unreadableInputShowsMessageAndEnablesButtons_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("descriptor");
    // The length shown counts the offending character too: 100 + 1 = 101.
    QTest::newRow("digit") << Example100() + "1"
                           << "101"
                           << "No FASTA descriptor.";
    // Every letter is valid here; the sequence is refused for being too short.
    QTest::newRow("59 residues") << QString(59, QLatin1Char('A')) << "59"
                                 << "No FASTA descriptor.";
    QTest::newRow("only empty lines") << QStringLiteral("\n\n") << "0"
                                      << "No FASTA descriptor.";
    // Only the first header is taken as the descriptor. The second stays in the sequence, where
    // its > makes it unreadable, and counts towards the length without the line breaks: 100 + 4 +
    // 100 = 204.
    QTest::newRow("second header") << ">one\n" + Example100() + "\n>two\n" + Example100() << "204"
                                   << ">one";
  }
  void unreadableInputShowsMessageAndEnablesButtons() {
    QFETCH(QString, input);
    QFETCH(QString, length);
    QFETCH(QString, descriptor);
    // Fills the boxes first, so that finding them empty afterwards shows they were cleared.
    analyze(Example100());
    analyze(input);
    QVERIFY(dialogs->calls().empty());
    QCOMPARE(box("memSeqOut")->toPlainText(), kUnreadable);
    QCOMPARE(edit("edtSeqLength")->text(), length);
    QCOMPARE(edit("edtSeqName")->text(), descriptor);
    QVERIFY(box("memBBScoreOutput")->toPlainText().isEmpty());
    QVERIFY(box("memBSScore")->toPlainText().isEmpty());
    QVERIFY(button("btnSavePlots")->isEnabled());
    QVERIFY(button("btnCopyPlots")->isEnabled());
    // A rejected sequence still leaves a full-size composite, so both buttons stay usable. An
    // error during the analysis, by contrast, leaves none.
    QCOMPARE(form->composite().size(), QSize(560, 350));
  }

  // These errors come after the old results are cleared, unlike a bad strand window, which leaves
  // them alone. In the second row both windows pass the range checks, and only the count fails:
  // 100 - 3 * 19 - 45 = -2.
  void analysisErrorLeavesSaveDisabled_data() {
    QTest::addColumn<QString>("strandWindow");
    QTest::addColumn<QString>("hairpinWindow");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("hairpin not a number") << "10"
                                          << "five"
                                          << "'five' is not a valid integer";
    QTest::newRow("negative hairpin count") << "19"
                                            << "45"
                                            << "L - 3W - H = -2";
  }
  void analysisErrorLeavesSaveDisabled() {
    QFETCH(QString, strandWindow);
    QFETCH(QString, hairpinWindow);
    QFETCH(QString, messagePart);
    analyze(Example100());  // Copy enabled from here on
    edit("edtBSWindow")->setText(strandWindow);
    edit("edtHPWindow")->setText(hairpinWindow);
    analyze(Example100());
    QCOMPARE(dialogs->count(DialogKind::Error), 1);
    QVERIFY2(dialogs->messages().constFirst().contains(messagePart),
             qPrintable(dialogs->messages().constFirst()));
    QCOMPARE(edit("edtSeqLength")->text(), QStringLiteral("100"));
    QCOMPARE(box("memSeqOut")->toPlainText(), Example100());
    QVERIFY(box("memBBScoreOutput")->toPlainText().isEmpty());
    QVERIFY(box("memBSScore")->toPlainText().isEmpty());
    // The first run had enabled Save, so the failing run must have disabled it again. Copy keeps
    // its state.
    QVERIFY(!button("btnSavePlots")->isEnabled());
    QVERIFY(button("btnCopyPlots")->isEnabled());
    QVERIFY(form->composite().isNull());
    QTest::mouseClick(button("btnCopyPlots"), Qt::LeftButton);
    // Copy still delivers a full-size picture, although composite() was null just before the
    // click.
    QCOMPARE(QApplication::clipboard()->image().size(), QSize(560, 350));
  }

  void browseLoadsTheChosenOrNamedFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("seq.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Opened without the Text flag, so these bytes reach the disk unchanged on every platform. The
    // box must show plain line feeds and no empty line for the final line end.
    file.write(">hdr\r\nMKLV\r\n");
    file.close();
    auto* link = child<QLabel>("lblLoadFile");

    dialogs->queueFile(path);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(edit("edtFileName")->text(), path);
    QCOMPARE(box("Sequence")->toPlainText(), QStringLiteral(">hdr\nMKLV"));
    QCOMPARE(dialogs->calls().back().dialogOptions.defaultSuffix, QStringLiteral("txt"));

    // The replaced text proves that the file is really read again and the box is not just left as
    // it was.
    box("Sequence")->setPlainText(QStringLiteral("changed"));
    QTest::mouseClick(link, Qt::LeftButton);  // cancelled: the named file is read again
    QCOMPARE(box("Sequence")->toPlainText(), QStringLiteral(">hdr\nMKLV"));

    // A failed load reports the file by name and keeps the text already in the box.
    edit("edtFileName")->setText(folder.filePath(QStringLiteral("missing.txt")));
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(dialogs->count(DialogKind::Error), 1);
    QVERIFY(dialogs->messages().constLast().contains(QStringLiteral("missing.txt")));
    QCOMPARE(box("Sequence")->toPlainText(), QStringLiteral(">hdr\nMKLV"));

    // With the dialog cancelled and no name in the box there is nothing to read, so the text must
    // survive.
    edit("edtFileName")->clear();
    box("Sequence")->setPlainText(QStringLiteral("kept"));
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(box("Sequence")->toPlainText(), QStringLiteral("kept"));
  }

  // Only a left click follows the link; the other buttons open no dialog and load nothing.
  void browseLinkAnswersTheLeftButtonOnly_data() {
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<bool>("opens");
    QTest::newRow("left") << Qt::LeftButton << true;
    QTest::newRow("right") << Qt::RightButton << false;
    QTest::newRow("middle") << Qt::MiddleButton << false;
  }

  void browseLinkAnswersTheLeftButtonOnly() {
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(bool, opens);
    box("Sequence")->setPlainText(QStringLiteral("kept"));
    // Queues a cancel, so even the left click, which opens the dialog, loads nothing and leaves
    // the text at "kept". For the other buttons the answer is never asked for.
    dialogs->queueFile(std::nullopt);
    QTest::mouseClick(child<QLabel>("lblLoadFile"), mouseButton);
    QCOMPARE(dialogs->count(DialogKind::OpenFile), opens ? 1 : 0);
    QCOMPARE(box("Sequence")->toPlainText(), QStringLiteral("kept"));
  }

  void browseLinkChangesColourOnHover() {
    auto* link = child<QLabel>("lblLoadFile");
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    // The enter and leave events are made by hand, so the test needs no real pointer over the
    // label.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(link, &enter);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(link, &leave);
    QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
  }

  // Modifiers travel as int and are turned back into flags for the key press. Shift or Alt held
  // along with Ctrl must not stop the selection.
  void ctrlASelectsAll_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Sequence") << "Sequence" << int(Qt::ControlModifier);
    QTest::newRow("report") << "memBBScoreOutput" << int(Qt::ControlModifier);
    QTest::newRow("strand list, shift held")
        << "memBSScore" << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("hairpin list, alt held")
        << "memHPScore" << int(Qt::ControlModifier | Qt::AltModifier);
  }
  void ctrlASelectsAll() {
    QFETCH(QString, name);
    QFETCH(int, modifiers);
    analyze(Example100());
    auto* target = box(qPrintable(name));
    if (name == QStringLiteral("Sequence")) target->setPlainText(QStringLiteral("abc\ndef"));
    // Drops any selection, so a key press that did nothing would be caught.
    target->moveCursor(QTextCursor::Start);
    QTest::keyClick(target, Qt::Key_A, Qt::KeyboardModifiers(modifiers));
    // Sizes are compared, not the texts, because selectedText() puts a paragraph separator where
    // toPlainText() has a line feed. The check after it rules out two empty texts.
    QCOMPARE(target->textCursor().selectedText().size(), target->toPlainText().size());
    QVERIFY(target->textCursor().hasSelection());
  }

  void cursorReadoutFollowsThePointer() {
    moveOver("imgPlotArea1", 10);  // before any analysis: nothing to read
    QVERIFY(edit("edtCursorPos")->text().isEmpty());
    analyze(Example100());
    // At the left edge a window centred on the pointer would begin before the sequence, so the
    // first full window is shown instead.
    moveOver("imgPlotArea1", 0);
    QCOMPARE(edit("edtCursorPos")->text(), QStringLiteral("0"));
    QCOMPARE(edit("edtSeqWindow")->text(), QStringLiteral("YVYVYVYVYV"));
    QCOMPARE(edit("edtCursorPos")->palette().color(QPalette::Text), QColor(0, 0, 255));
    moveOver("imgPlotArea2", 109);  // r = 109 * 150 / 545 = 30.0
    QCOMPARE(edit("edtCursorPos")->text(), QStringLiteral("30"));
    QCOMPARE(edit("edtSeqWindow")->text(), QStringLiteral("VGGGGGYVYV"));  // from residue 25
    QCOMPARE(edit("edtSeqWindow")->palette().color(QPalette::Text), QColor(0, 128, 0));
    // The window is read from its box on every move, with no new Analyze. The start is r less half
    // the window, rounded down: 30 - 10 / 2 = 25 before, and now 30 - 7 / 2 = 27.
    edit("edtBSWindow")->setText(QStringLiteral("7"));
    moveOver("imgPlotArea2", 109);
    QCOMPARE(edit("edtSeqWindow")->text(), QStringLiteral("GGGGYVY"));  // from residue 27
    // An unreadable window raises an error on the move itself, and the readout keeps its last
    // value.
    edit("edtBSWindow")->setText(QStringLiteral("x"));
    moveOver("imgPlotArea1", 5);
    QCOMPARE(dialogs->count(DialogKind::Error), 1);
    QCOMPARE(edit("edtCursorPos")->text(), QStringLiteral("30"));
  }

  // A new Analyze empties every output box before it runs, the readout boxes included; a
  // rejected sequence then fills none of these again.
  void analyzeClearsEveryOutputBox_data() {
    QTest::addColumn<QString>("name");
    for (const char* name :
         {"memBSScore", "memHPScore", "memBBScoreOutput", "edtCursorPos", "edtSeqWindow"}) {
      QTest::newRow(name) << QString::fromLatin1(name);
    }
  }

  void analyzeClearsEveryOutputBox() {
    QFETCH(QString, name);
    analyze(Example100());
    // The two readout boxes are filled only by a pointer move, so their rows would fail the check
    // for text below without it.
    moveOver("imgPlotArea1", 109);
    auto* target = form->findChild<QWidget*>(name);
    QVERIFY(target != nullptr);
    // The rows name controls of two classes, so the text is fetched by whichever cast succeeds. A
    // new row must name a line edit or a plain text box, as the second cast is used without a
    // check.
    const auto text = [target] {
      if (auto* line = qobject_cast<QLineEdit*>(target)) return line->text();
      return qobject_cast<QPlainTextEdit*>(target)->toPlainText();
    };
    QVERIFY(!text().isEmpty());
    // Three letters are too few, so the sequence is rejected and nothing is written back. An
    // accepted sequence would refill the lists and hide a missing clear.
    analyze(QStringLiteral("AAA"));
    QCOMPARE(text(), QString());
    QCOMPARE(box("memSeqOut")->toPlainText(), kUnreadable);
  }

  void cursorReadoutIgnoresARejectedSequence() {
    analyze(QStringLiteral("AAA"));
    moveOver("imgPlotArea1", 100);
    QVERIFY(edit("edtCursorPos")->text().isEmpty());
    QVERIFY(edit("edtSeqWindow")->text().isEmpty());
  }

  void copyPlacesTheCompositeOnTheClipboard() {
    analyze(QStringLiteral("AAA"));  // rejected: the composite of the empty frames
    QTest::mouseClick(button("btnCopyPlots"), Qt::LeftButton);
    QCOMPARE(dialogs->messages(), QStringList{QStringLiteral("Plots copied to clipboard")});
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), QSize(560, 350));
    // Both images are brought to one pixel format first, since the clipboard may hand back another
    // format than it was given.
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32),
             form->composite().convertToFormat(QImage::Format_RGB32));
  }

  void saveWritesABitmapOnlyWhenConfirmed() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("plots.bmp"));
    analyze(Example100());

    dialogs->queueFile(std::nullopt);  // cancelled
    QTest::mouseClick(button("btnSavePlots"), Qt::LeftButton);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(dialogs->calls().back().dialogOptions.defaultSuffix, QStringLiteral("bmp"));
    QCOMPARE(dialogs->calls().back().dialogOptions.initialName, QStringLiteral("*.bmp"));
    // The type list offers all pictures first, with "Bitmaps", the second entry, preselected.
    const QStringList filters = dialogs->calls().back().dialogOptions.nameFilters;
    // Stops the test here if the list is too short, before the second entry is read.
    QVERIFY(filters.size() >= 2);
    QVERIFY(filters.front().contains(QStringLiteral("*.png")));
    QCOMPARE(filters[1], QStringLiteral("Bitmaps (*.bmp)"));
    QCOMPARE(dialogs->calls().back().dialogOptions.selectedNameFilter, filters[1]);

    // Here the dialog hands back its own initial name unchanged. That counts as no choice: no file
    // and no message.
    dialogs->queueFile(QStringLiteral("*.bmp"));
    QTest::mouseClick(button("btnSavePlots"), Qt::LeftButton);
    QVERIFY(dialogs->messages().isEmpty());

    dialogs->queueFile(path);
    QTest::mouseClick(button("btnSavePlots"), Qt::LeftButton);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QVERIFY(bytes.startsWith("BM"));
    QCOMPARE(QImage::fromData(bytes, "BMP").size(), QSize(560, 350));
    // The same QFile is opened again below, and open() fails on a file that is still open.
    saved.close();

    dialogs->queueFile(std::nullopt);  // cancelled after a save: the file stays as it was
    QTest::mouseClick(button("btnSavePlots"), Qt::LeftButton);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), bytes);
    // After a successful save the dialog starts from that path instead of *.bmp.
    QCOMPARE(dialogs->calls().back().dialogOptions.initialName, path);
  }

  // The file's contents match its name: PNG and JPEG for their endings (the types the list
  // offers), BMP for every other name.
  void saveWritesTheTypeItsNameSays_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    QTest::addColumn<QByteArray>("format");
    const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const QByteArray jpeg("\xff\xd8\xff", 3);
    const QByteArray bmp("BM");
    QTest::newRow("png") << "plots.png" << png << QByteArray("PNG");
    QTest::newRow("PNG in capitals") << "plots.PNG" << png << QByteArray("PNG");
    QTest::newRow("jpg") << "plots.jpg" << jpeg << QByteArray("JPEG");
    QTest::newRow("jpeg") << "plots.jpeg" << jpeg << QByteArray("JPEG");
    QTest::newRow("JPG in capitals") << "plots.JPG" << jpeg << QByteArray("JPEG");
    QTest::newRow("bmp") << "plots.bmp" << bmp << QByteArray("BMP");
    QTest::newRow("no ending") << "plots" << bmp << QByteArray("BMP");
    QTest::newRow("other ending") << "plots.gif" << bmp << QByteArray("BMP");
    // Only the last ending counts, so .png in the middle of a name still gives a bitmap.
    QTest::newRow("png not at the end") << "plots.png.old" << bmp << QByteArray("BMP");
  }

  void saveWritesTheTypeItsNameSays() {
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QFETCH(QByteArray, format);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(name);
    analyze(Example100());
    dialogs->queueFile(path);
    QTest::mouseClick(button("btnSavePlots"), Qt::LeftButton);
    QVERIFY(dialogs->messages().isEmpty());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // Checks the contents rather than the name, and prints the first eight bytes in hex if they
    // differ.
    QVERIFY2(bytes.startsWith(magic), bytes.left(8).toHex().constData());
    const QImage read = QImage::fromData(bytes, format.constData());
    QCOMPARE(read.size(), QSize(560, 350));
    if (format != "JPEG") {  // the lossless types keep every pixel
      QCOMPARE(read.convertToFormat(QImage::Format_RGB32),
               form->composite().convertToFormat(QImage::Format_RGB32));
    }
  }

  // A name holding a wildcard picks files in a dialog and never names one: nothing is written,
  // nothing is reported, whatever the dialog hands back.
  void saveNeverWritesAWildcardName_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("the first name, as it stands") << "*.bmp";
    // FOLDER stands for the temporary folder, whose path is known only once the test runs; the
    // body puts it in.
    QTest::newRow("the first name in a folder") << "FOLDER/*.bmp";
    QTest::newRow("another type") << "FOLDER/*.png";
    QTest::newRow("star inside") << "FOLDER/plots*.bmp";
    QTest::newRow("question mark") << "FOLDER/plot?.bmp";
  }

  void saveNeverWritesAWildcardName() {
    QFETCH(QString, name);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString before = QDir::currentPath();
    // The row without a folder would be written relative to the current directory, so that is
    // moved into the temporary folder, where the emptiness check can see a stray file.
    QVERIFY(QDir::setCurrent(folder.path()));  // where a bare name would go
    analyze(Example100());
    dialogs->queueFile(name.replace(QStringLiteral("FOLDER"), folder.path()));
    QTest::mouseClick(button("btnSavePlots"), Qt::LeftButton);
    // Restored before the checks, because a failing check returns at once and would leave later
    // tests in a folder that is about to be deleted.
    QVERIFY(QDir::setCurrent(before));
    // The one call is the save dialog itself, so no message followed it.
    QCOMPARE(dialogs->calls().size(), std::size_t{1});
    QVERIFY(QDir(folder.path()).isEmpty());
    QCOMPARE(dialogs->calls().back().dialogOptions.initialName, QStringLiteral("*.bmp"));
  }

  void saveFailureIsReported() {
    analyze(Example100());
    // On Linux this device can be opened but refuses all data as if the disk were full, which
    // gives a write failure without filling a real disk.
    dialogs->queueFile(QStringLiteral("/dev/full"));
    QTest::mouseClick(button("btnSavePlots"), Qt::LeftButton);
    QCOMPARE(dialogs->count(DialogKind::Error), 1);
    QVERIFY(dialogs->messages().constFirst().contains(QStringLiteral("/dev/full")));
  }

  void saveDoesNothingWithoutALength() {
    analyze(Example100());
    // The button stays enabled, but with the length box empty the click ends before even the save
    // dialog opens.
    edit("edtSeqLength")->clear();
    QTest::mouseClick(button("btnSavePlots"), Qt::LeftButton);
    QVERIFY(dialogs->calls().empty());
  }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included below
// because a Q_OBJECT class defined in a .cpp file needs its generated code in the same translation
// unit.
QTEST_MAIN(PelkFormTest)
#include "pelk_form_test.moc"
