/*
 * Turns the text of a sequence box and the window settings into score lists, a report and two plot
 * panes, and copies or saves the joined picture. An Analyze click checks the settings, clears the
 * old results, draws into pane1_ and pane2_ and joins them into composite_, which copying and
 * saving read. Each drawing step is followed by ShowPanes, which hands the images to the views.
 * Mouse moves over a pane become a residue number and its window, while an event filter supplies
 * the load link's clicks and the Ctrl+A keys. Messages and file choices go through dialogs_.
 */
#include "pelk/pelk_form.hpp"

#include <QClipboard>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QStringList>
#include <string>
#include <vector>

#include "pelk/plot_image_view.hpp"
#include "plots/plot_file.hpp"
#include "plots/score_plots.hpp"
#include "single/analysis_settings.hpp"
#include "single/plot_geometry.hpp"
#include "single/sequence_analysis.hpp"
#include "single/sequence_input.hpp"
#include "text/text_file.hpp"
#include "ui/form_fonts.hpp"
#include "ui/qt_text.hpp"
#include "ui/scrolling_form.hpp"
#include "ui/select_all_key.hpp"
#include "ui/ui_locale.hpp"
#include "ui/user_dialogs.hpp"
#include "ui_pelk_form.h"

namespace draveth {
namespace {

// The load link's colours: navy at rest, purple under the pointer.
const QColor kNavy(0, 0, 128);
const QColor kPurple(128, 0, 128);

// Sets two roles because Qt labels draw their text with WindowText and edit boxes with Text, so
// one helper serves both. It starts from the widget's present palette, which keeps the other
// colours.
void SetTextColour(QWidget& widget, const QColor& colour) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  widget.setPalette(palette);
}

void SetTooltipBackground(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
  widget.setPalette(palette);
}

// Line feeds go between the lines only: two lines give one line feed, and an empty list gives an
// empty string.
QString JoinLines(const std::vector<std::string>& lines) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) list.append(ToQString(line));
  return list.join(QLatin1Char('\n'));
}

// The lines of a text box, each followed by a line feed; an empty box gives the empty text.
std::string JoinedBoxText(const QPlainTextEdit& box) {
  const QString text = box.toPlainText();
  // Splitting an empty string would still give one empty line, and the joined text would then no
  // longer be empty, which is what btnAnalyzeClick tests to stop early.
  if (text.isEmpty()) return {};
  std::vector<std::string> lines;
  // The split keeps empty parts, so blank lines survive: "AB\n" gives the two lines "AB" and "".
  for (const QString& line : text.split(QLatin1Char('\n'))) lines.push_back(ToStdText(line));
  return draveth::JoinInputLines(lines);
}

}  // namespace

TPelkForm::TPelkForm(draveth::UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TPelkForm>()), dialogs_(dialogs) {
  // Creates the child widgets; everything below dereferences them, so this has to come first.
  ui->setupUi(this);
  ApplyFontsAndColours();
  MakeContentsScrollable(*this);

  connect(ui->btnAnalyze, &QPushButton::clicked, this, &TPelkForm::btnAnalyzeClick);
  connect(ui->btnCopyPlots, &QPushButton::clicked, this, &TPelkForm::btnCopyPlotsClick);
  connect(ui->btnSavePlots, &QPushButton::clicked, this, &TPelkForm::btnSavePlotsClick);
  connect(ui->imgPlotArea1, &draveth::PlotImageView::mouseMoved, this,
          &TPelkForm::imgPlotArea1MouseMove);
  connect(ui->imgPlotArea2, &draveth::PlotImageView::mouseMoved, this,
          &TPelkForm::imgPlotArea2MouseMove);
  // The link works through raw events: eventFilter turns a left button release into a load and
  // enter and leave into colour changes.
  ui->lblLoadFile->installEventFilter(this);
  for (QPlainTextEdit* box : {ui->Sequence, ui->memBBScoreOutput, ui->memBSScore, ui->memHPScore}) {
    box->installEventFilter(this);
  }
  FormCreate();
}

// Defaulted here and not in the header because deleting the unique_ptr's Ui::TPelkForm needs the
// complete type from ui_pelk_form.h.
TPelkForm::~TPelkForm() = default;

void TPelkForm::ApplyFontsAndColours() {
  draveth::ApplyFormFonts(this);
  QFont link = ui->lblLoadFile->font();
  link.setUnderline(true);
  ui->lblLoadFile->setFont(link);

  SetTextColour(*ui->lblLoadFile, kNavy);
  SetTextColour(*ui->lblBSWindow, plots::kStrandBlue);
  SetTextColour(*ui->edtBSWindow, plots::kStrandBlue);
  SetTextColour(*ui->lblHPWindow, plots::kHairpinGreen);
  SetTextColour(*ui->edtHPWindow, plots::kHairpinGreen);
  SetTextColour(*ui->memBSScore, plots::kStrandBlue);
  SetTextColour(*ui->memHPScore, plots::kHairpinGreen);
  for (QWidget* box :
       std::initializer_list<QWidget*>{ui->memBSScore, ui->memHPScore, ui->memBBScoreOutput}) {
    SetTooltipBackground(*box);
  }
  // Qt's tab stops (80 pixels) would push the list values out of their narrow boxes.
  for (QPlainTextEdit* box : findChildren<QPlainTextEdit*>()) {
    // The distance is in pixels and does not follow a later font change, so it is set after
    // ApplyFormFonts. With an average character width of 7 pixels a stop comes every 42.
    box->setTabStopDistance(6 * box->fontMetrics().averageCharWidth());
  }
  QPalette panel = ui->Panel1->palette();
  panel.setColor(QPalette::Window, Qt::white);
  ui->Panel1->setPalette(panel);
}

void TPelkForm::FormCreate() {
  DrawEmptyPanes();
}

// Puts both panes back to bare axes. The null composite_ marks that no finished picture exists,
// which btnCopyPlotsClick tests.
void TPelkForm::DrawEmptyPanes() {
  pane1_ = draveth::plots::DrawAxes(draveth::kStrandPaneTag);
  pane2_ = draveth::plots::DrawAxes(draveth::kHairpinPaneTag);
  composite_ = QImage();
  ShowPanes();
}

// Also called in the middle of an analysis, when composite_ is still null.
void TPelkForm::ShowPanes() {
  ui->imgPlotArea1->setImage(pane1_);
  ui->imgPlotArea2->setImage(pane2_);
  ui->imgAllPlots->setImage(composite_);
}

void TPelkForm::btnAnalyzeClick() {
  const std::string joined = JoinedBoxText(*ui->Sequence);
  const std::optional<int> strandWindow = ReadWholeNumberBox(*ui->edtBSWindow);
  if (!strandWindow) return;
  if (!draveth::IsStrandWindowAccepted(*strandWindow)) {
    dialogs_.information(this, QString::fromLatin1(draveth::kStrandWindowMessage));
    return;
  }
  // A hairpin window below -W cannot be scored at all: refuse it before anything changes.
  if (const auto hairpin = draveth::ParseIntegerText(ToStdText(ui->edtHPWindow->text()))) {
    // Hairpin text that is no integer skips this check; ReadAnalysisSettings reports it later,
    // once the sequence and gridlines are shown.
    if (auto refusal = draveth::HairpinWindowRefusal(*strandWindow, *hairpin)) {
      dialogs_.information(this, ToQString(*refusal));
      return;
    }
  }
  // Every return up to here leaves the previous results and plots as they were; the clearing
  // starts below.
  if (joined.empty()) return;

  ClearOutputs();
  DrawEmptyPanes();
  // Stays disabled when the analysis fails, because only the end of a successful run enables it
  // again. After a failed run composite_ is null and there is nothing to write.
  ui->btnSavePlots->setEnabled(false);
  if (!AnalyzeSequence(joined)) return;
  composite_ = draveth::plots::BuildComposite(pane1_, pane2_);
  ShowPanes();
  ui->btnSavePlots->setEnabled(true);
  ui->btnCopyPlots->setEnabled(true);
}

void TPelkForm::ClearOutputs() {
  ui->memBSScore->clear();
  ui->memHPScore->clear();
  ui->memSeqOut->clear();
  ui->memBBScoreOutput->clear();
  ui->edtSeqName->clear();
  ui->edtSeqLength->clear();
  ui->edtCursorPos->clear();
  ui->edtSeqWindow->clear();
}

// Fills the form in stages, so a failure leaves the earlier stages visible: name, sequence and
// length, then gridlines, then report, curves and lists. False means that a dialog has already
// told the user why, and the caller then builds no composite.
bool TPelkForm::AnalyzeSequence(const std::string& joinedText) {
  const draveth::SequenceInput input = draveth::PrepareSequenceInput(joinedText);
  ui->edtSeqName->setText(ToQString(input.descriptor));
  ui->memSeqOut->setPlainText(ToQString(input.sequence));
  ui->edtSeqLength->setText(QString::number(input.length));
  // Counts as a finished run: the message takes the place of the sequence, and true lets
  // btnAnalyzeClick join the bare axes into a composite.
  if (!input.readable) {
    ui->memSeqOut->setPlainText(QString::fromLatin1(draveth::kUnreadableSequenceMessage));
    return true;
  }
  const int length = static_cast<int>(input.length);
  draveth::plots::DrawResidueGrid(pane1_, length);
  draveth::plots::DrawResidueGrid(pane2_, length);
  // Shown before the settings are read, so the gridlines appear even when the settings or the
  // scoring fail.
  ShowPanes();

  const std::optional<draveth::AnalysisSettings> settings = ReadAnalysisSettings();
  if (!settings) return false;
  const char separator = draveth::UiDecimalSeparator();
  draveth::SequenceAnalysis analysis;
  // The result is complete before any of it reaches the form, so an exception leaves the report,
  // curves and score lists empty rather than half filled.
  try {
    analysis = draveth::AnalyzeSequence(input.sequence, *settings, separator);
  } catch (const std::exception& error) {
    dialogs_.error(this, ToQString(error.what()));
    return false;
  }
  for (const std::string& line : analysis.report) {
    ui->memBBScoreOutput->appendPlainText(ToQString(line));
  }
  draveth::plots::DrawScoreCurves(pane1_, pane2_, analysis.strandPoints, analysis.hairpinPoints,
                                  analysis.barrelScore, separator);
  ShowPanes();
  ui->memBSScore->setPlainText(JoinLines(analysis.strandList));
  ui->memHPScore->setPlainText(JoinLines(analysis.hairpinList));
  return true;
}

// On text that is no integer, shows the error itself and returns nothing, so callers only need to
// return.
std::optional<int> TPelkForm::ReadWholeNumberBox(const QLineEdit& box) {
  const std::string text = ToStdText(box.text());
  const std::optional<int> value = draveth::ParseIntegerText(text);
  if (!value) dialogs_.error(this, ToQString(draveth::NotAnIntegerMessage(text)));
  return value;
}

// Only the hairpin box can make this fail. The strand text is parsed again without a message,
// falling back to the default in AnalysisSettings.
std::optional<draveth::AnalysisSettings> TPelkForm::ReadAnalysisSettings() {
  const std::optional<int> hairpinWindow = ReadWholeNumberBox(*ui->edtHPWindow);
  if (!hairpinWindow) return std::nullopt;
  draveth::AnalysisSettings settings;
  // The click has accepted the strand window text.
  settings.strandWindow =
      draveth::ParseIntegerText(ToStdText(ui->edtBSWindow->text())).value_or(settings.strandWindow);
  settings.hairpinWindow = *hairpinWindow;
  settings.useCisa = ui->rbCisa->isChecked();
  return settings;
}

void TPelkForm::lblLoadFileClick() {
  draveth::FileDialogOptions dialogOptions;
  dialogOptions.defaultSuffix = QStringLiteral("txt");
  dialogOptions.nameFilters = {QStringLiteral("Text files (*.txt)"),
                               QStringLiteral("Any files (*.*)")};
  if (const std::optional<QString> chosen = dialogs_.openFile(this, dialogOptions)) {
    ui->edtFileName->setText(*chosen);
  }
  // The name is taken from the box and not from the dialog, so after a cancelled dialog the file
  // already named there is read; only an empty box ends here.
  const QString fileName = ui->edtFileName->text();
  if (fileName.isEmpty()) return;
  try {
    // Reading comes before the box is changed, so a TextFileError leaves the present sequence text
    // in place.
    ui->Sequence->setPlainText(JoinLines(draveth::ReadTextLines(ToFileName(fileName))));
  } catch (const draveth::TextFileError& error) {
    dialogs_.error(this, ToQString(error.what()));
  }
}

void TPelkForm::lblLoadFileMouseEnter() {
  SetTextColour(*ui->lblLoadFile, kPurple);
}

void TPelkForm::lblLoadFileMouseLeave() {
  SetTextColour(*ui->lblLoadFile, kNavy);
}

void TPelkForm::imgPlotArea1MouseMove(QPoint position) {
  ShowCursorReadout(*ui->imgPlotArea1, plots::kStrandBlue, position);
}

void TPelkForm::imgPlotArea2MouseMove(QPoint position) {
  ShowCursorReadout(*ui->imgPlotArea2, plots::kHairpinGreen, position);
}

void TPelkForm::ShowCursorReadout(draveth::PlotImageView& pane, const QColor& colour,
                                  QPoint position) {
  // Takes the sequence from the output box, so edits to the input box after an analysis do not
  // alter the readout. The strand window, by contrast, is whatever its box holds now.
  const std::string sequence = draveth::CleanSequenceText(ToStdText(ui->memSeqOut->toPlainText()));
  const std::optional<int> strandWindow = ReadWholeNumberBox(*ui->edtBSWindow);
  if (!strandWindow) return;
  if (!draveth::IsLettersOnly(sequence)) return;
  const draveth::CursorReadout readout =
      draveth::ReadCursor(position.x(), pane.width(), sequence, *strandWindow);
  // Both panes share these two boxes; the colour tells which pane the readout came from.
  SetTextColour(*ui->edtCursorPos, colour);
  ui->edtCursorPos->setText(QString::number(readout.residueNumber));
  SetTextColour(*ui->edtSeqWindow, colour);
  ui->edtSeqWindow->setText(ToQString(readout.window));
}

void TPelkForm::btnCopyPlotsClick() {
  // After an analysis that ended with an error there is no composite (Copy stays enabled from
  // earlier runs): the panes as they stand, frames and gridlines, are copied instead.
  const QImage picture =
      composite_.isNull() ? draveth::plots::BuildComposite(pane1_, pane2_) : composite_;
  QGuiApplication::clipboard()->setImage(picture);
  dialogs_.information(this, QStringLiteral("Plots copied to clipboard"));
}

void TPelkForm::btnSavePlotsClick() {
  // The length is filled in by an analysis and cleared by ClearOutputs, so an empty box means
  // there is no result to save.
  if (ui->edtSeqLength->text().isEmpty()) return;
  draveth::FileDialogOptions dialogOptions;
  dialogOptions.defaultSuffix = QStringLiteral("bmp");
  dialogOptions.nameFilters = {QStringLiteral("All pictures (*.bmp *.png *.jpg *.jpeg)"),
                               QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("All files (*)")};
  // Index 1 is the bitmap entry, matching the default suffix; reordering the filters above changes
  // which one is preselected.
  dialogOptions.selectedNameFilter = dialogOptions.nameFilters[1];
  dialogOptions.initialName = lastSaveName_.isEmpty() ? QStringLiteral("*.bmp") : lastSaveName_;
  dialogOptions.confirmOverwrite = true;
  const std::optional<QString> chosen = dialogs_.saveFile(this, dialogOptions);
  // "*.bmp", the dialog's first name, and any other name with a wildcard choose no file.
  if (!chosen || chosen->isEmpty() || draveth::IsWildcardName(*chosen)) return;
  // Remembered before the write, so the next dialog offers this name even if writing fails.
  lastSaveName_ = *chosen;
  // The contents follow the name: PNG or JPEG for their endings, BMP for any other name.
  const std::string path = ToFileName(*chosen);
  try {
    draveth::plots::WritePlotFile(path, composite_, draveth::plots::SavedPlotFileType(path));
  } catch (const draveth::TextFileError& error) {
    dialogs_.error(this, ToQString(error.what()));
  }
}

bool TPelkForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->lblLoadFile) {
    switch (event->type()) {
      case QEvent::MouseButtonRelease:
        // Other buttons leave the switch and get the default handling.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        lblLoadFileClick();
        return true;
      case QEvent::Enter:
        lblLoadFileMouseEnter();
        break;
      case QEvent::Leave:
        lblLoadFileMouseLeave();
        break;
      default:
        break;
    }
    return QWidget::eventFilter(watched, event);
  }
  // Qt sends ShortcutOverride ahead of KeyPress; accepting it keeps a shortcut from taking the
  // key, which then arrives as a KeyPress. One stroke can therefore reach a handler twice. Both
  // types carry a QKeyEvent, which makes the cast below valid.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    bool used = false;
    if (watched == ui->Sequence) used = SequenceKeyDown(key);
    if (watched == ui->memBBScoreOutput) used = memBBScoreOutputKeyDown(key);
    if (watched == ui->memBSScore) used = memBSScoreKeyDown(key);
    if (watched == ui->memHPScore) used = memHPScoreKeyDown(key);
    if (used) {
      event->accept();
      // Returning true keeps the key from the box itself, so its own key handling does not run as
      // well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// This and the three handlers below return whether the key was used, which decides if eventFilter
// consumes the event.
bool TPelkForm::SequenceKeyDown(const QKeyEvent& key) {
  return draveth::SelectAllOnCtrlA(*ui->Sequence, key);
}

bool TPelkForm::memBBScoreOutputKeyDown(const QKeyEvent& key) {
  return draveth::SelectAllOnCtrlA(*ui->memBBScoreOutput, key);
}

bool TPelkForm::memBSScoreKeyDown(const QKeyEvent& key) {
  return draveth::SelectAllOnCtrlA(*ui->memBSScore, key);
}

bool TPelkForm::memHPScoreKeyDown(const QKeyEvent& key) {
  return draveth::SelectAllOnCtrlA(*ui->memHPScore, key);
}

}  // namespace draveth
