#include "vindel/vindel_form.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <limits>

#include "batch/batch_settings.hpp"
#include "ui/form_fonts.hpp"
#include "ui/qt_text.hpp"
#include "ui/scrolling_form.hpp"
#include "ui/select_all_key.hpp"
#include "ui/ui_locale.hpp"
#include "ui_vindel_form.h"

namespace draveth {

namespace {

// The box's text as a whole number by the same rule as the command line's settings.
std::int32_t WholeNumberOr(const QString& text, std::int32_t fallback) {
  return ReadWholeNumber(ToStdText(text), fallback);
}

}  // namespace

TForm1::TForm1(draveth::UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::TForm1>()),
      log_([this](const std::string& line) { AppendLog(line); },
           [this](const std::string& line) { ReplaceLastLog(line); }),
      dialogs_(dialogs) {
  ui->setupUi(this);
  ApplyFormFonts(this);
  MakeContentsScrollable(*this);
  // A tool window of its own, also when a parent is given.
  setWindowFlag(Qt::Window);

  loadTextDlg_.defaultSuffix = QStringLiteral("txt");
  loadTextDlg_.nameFilters = {QStringLiteral("Text Files (*.txt)"),
                              QStringLiteral("All Files (*)")};
  saveResultsTextDlg_.defaultSuffix = QStringLiteral("txt");
  saveResultsTextDlg_.nameFilters = {QStringLiteral("Text (*.txt)")};
  saveResultsTextDlg_.confirmOverwrite = true;
  saveResultsTextDlg_.confirmCreate = true;

  connect(ui->btnLoad, &QPushButton::clicked, this, &TForm1::btnLoadClick);
  connect(ui->btnAnalyze, &QPushButton::clicked, this, &TForm1::btnAnalyzeClick);
  connect(ui->btnCancel, &QPushButton::clicked, this, &TForm1::btnCancelClick);
  ui->memGenome->installEventFilter(this);
  ui->memLog->installEventFilter(this);
  FormCreate();
}

TForm1::~TForm1() {
  for (const auto& job : liveJobs_) job->Terminate();
  // A terminated job reports nothing more, but a report may already wait in UiThreadCall for
  // this thread. Such calls are dropped unrun, which releases the waiting job (the same for
  // a deferred error box). Dropping rather than serving them through processEvents also works
  // when the window is deleted from inside an event handler, where a nested event loop would
  // not deliver posted events.
  for (const auto& job : liveJobs_) {
    do {
      QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    } while (!job->WaitFor(std::chrono::milliseconds(20)));
  }
}

void TForm1::FormCreate() {
  FAnalysisThreadStarted = false;
}

void TForm1::btnLoadClick() {
  const std::optional<QString> file = dialogs_.openFile(this, loadTextDlg_);
  if (file) {
    ui->memGenome->clear();
    ui->edtFileName->setText(*file);
  } else {
    ui->edtFileName->clear();
  }
}

void TForm1::btnAnalyzeClick() {
  const std::int32_t strandWindow = WholeNumberOr(ui->edtBSWindow->text(), 0);
  if (!StrandWindowValid(strandWindow)) {
    dialogs_.information(this, ToQString(kStrandWindowInvalid));
    return;
  }
  const std::int32_t hairpinWindow = WholeNumberOr(ui->edtHPWidth->text(), 0);
  if (!HairpinWindowValid(hairpinWindow, strandWindow)) {
    dialogs_.information(this, ToQString(kHairpinWindowInvalid));
    return;
  }
  if (ui->memGenome->document()->isEmpty() && ui->edtFileName->text().isEmpty()) return;

  std::shared_ptr<TGenomeThread> worker = TGenomeThread::Create();
  worker->setUseCISA(ui->rbCisa->isChecked());
  worker->setSequenceListSource(SelectedHeaderStyle());

  const std::optional<std::int32_t> lengthLimit =
      LengthLimitFromText(ToStdText(ui->edtSeqLengthLimit->text()));
  if (!lengthLimit) {
    dialogs_.information(this, ToQString(kLengthLimitInvalid));
    return;  // the prepared worker is dropped unstarted
  }
  worker->setMaxSequenceLength(*lengthLimit);
  worker->setPerformMRS(ui->cbMRSTest->isChecked());
  worker->setStrandWindow(strandWindow);
  worker->setHairpinWindow(hairpinWindow);
  worker->setPreLoadedData(InputLines());
  worker->setLoadFromFile(ToFileName(ui->edtFileName->text()));

  const std::optional<QString> resultsFile = dialogs_.saveFile(this, saveResultsTextDlg_);
  if (!resultsFile || resultsFile->isEmpty()) return;

  worker->setSaveToFile(ToFileName(*resultsFile));
  saveResultsTextDlg_.initialName.clear();
  worker->SetOwner(this, UiThreadCall());
  ForgetFinishedJobs();
  liveJobs_.push_back(worker);
  FNewThread = worker;
  worker->Start();
  FAnalysisThreadStarted = true;
}

void TForm1::btnCancelClick() {
  if (!FAnalysisThreadStarted) return;
  if (FNewThread && !FNewThread->Terminate()) {
    // Past the point of no return: the complete results are being saved, and the completion
    // report follows.
    ui->memLog->appendPlainText(
        QStringLiteral("Too late to cancel: the complete results are being saved"));
    return;
  }
  ReturnToIdle();
  ui->memLog->appendPlainText(
      QStringLiteral("**Analysis Canceled %1**").arg(UiLongTime(QTime::currentTime())));
}

void TForm1::Started(const JobStarted& start) {
  log_.Started(start, FormatTimeOfDay(start.startTime));
  ui->btnAnalyze->setEnabled(false);
  ui->btnLoad->setEnabled(false);
  ui->btnCancel->setEnabled(true);
  // An unknown total gives 0: a busy bar.
  const std::int64_t maximum =
      start.recordTotal.value_or(0) * (start.performMrs ? std::int64_t{100} : std::int64_t{1});
  SetProgressMaximum(
      static_cast<int>(std::min<std::int64_t>(maximum, std::numeric_limits<int>::max())));
  StartProgressTimer();
}

void TForm1::Progress(const BatchProgress& progress) {
  log_.Progress(progress);
  if (progress.recordsTotal) ShowRecordsDone(progress.recordsDone, *progress.recordsTotal);
}

void TForm1::Note(const std::string& line) {
  log_.Note(line);
}

void TForm1::Completed(const JobSummary& summary) {
  ui->btnCancel->setEnabled(false);
  StopProgressTimer();
  ResetProgress();
  ui->btnAnalyze->setEnabled(true);
  ui->btnLoad->setEnabled(true);
  log_.Completed(summary, FormatTimeOfDay(summary.endTime), UiDecimalSeparator());
  FAnalysisThreadStarted = false;
}

void TForm1::ShowRecordsDone(std::int64_t done, std::int64_t total) {
  if (!progressActive_ || total <= 0) return;
  const std::int64_t maximum = ui->ProgressBar->maximum();
  const std::int64_t clamped = std::clamp<std::int64_t>(done, 0, total);
  ui->ProgressBar->setValue(static_cast<int>(maximum * clamped / total));
}

bool TForm1::memGenomeKeyDown(const QKeyEvent& event) {
  return SelectAllOnCtrlA(*ui->memGenome, event);
}

bool TForm1::memLogKeyDown(const QKeyEvent& event) {
  return SelectAllOnCtrlA(*ui->memLog, event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (watched == ui->memGenome) return memGenomeKeyDown(key);
    if (watched == ui->memLog) return memLogKeyDown(key);
  }
  return QWidget::eventFilter(watched, event);
}

// The lines of the input box as the job gets them: no lines for an empty box, and a final
// line break adds no empty line (as when the same text is read from a file).
std::vector<std::string> TForm1::InputLines() const {
  std::vector<std::string> lines;
  if (ui->memGenome->document()->isEmpty()) return lines;
  QString text = ui->memGenome->toPlainText();
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  const QStringList parts = text.split(QLatin1Char('\n'));
  lines.reserve(static_cast<std::size_t>(parts.size()));
  for (const QString& line : parts) lines.push_back(ToStdText(line));
  return lines;
}

// The item checked in "Sequence Source", in the group's order.
HeaderStyle TForm1::SelectedHeaderStyle() const {
  if (ui->rbProteinDataBank->isChecked()) return HeaderStyle::ProteinDataBank;
  if (ui->rbUniProt->isChecked()) return HeaderStyle::UniProt;
  return HeaderStyle::GenBank;
}

// The job's reports run here, on this window's thread, while the job's thread waits. The
// destructor keeps `this` valid until every job has let go of it.
SynchronousCall TForm1::UiThreadCall() {
  return [this](const std::function<void()>& fn) {
    QMetaObject::invokeMethod(
        this, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
  };
}

void TForm1::ForgetFinishedJobs() {
  std::erase_if(liveJobs_, [](const std::shared_ptr<TGenomeThread>& job) {
    return job->WaitFor(std::chrono::milliseconds(0));
  });
}

bool TForm1::JobThreadsActive() {
  ForgetFinishedJobs();
  return !liveJobs_.empty();
}

void TForm1::AppendLog(const std::string& line) {
  ui->memLog->appendPlainText(ToQString(line));
}

void TForm1::ReplaceLastLog(const std::string& line) {
  QTextCursor cursor(ui->memLog->document()->lastBlock());
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(ToQString(line));
}

void TForm1::SetProgressMaximum(int maximum) {
  ui->ProgressBar->setMaximum(maximum);
}
void TForm1::ResetProgress() {
  // A job of unknown length runs with a busy bar (maximum 0), which would go on moving at
  // rest; any positive maximum shows the bar empty and still.
  if (ui->ProgressBar->maximum() <= ui->ProgressBar->minimum()) ui->ProgressBar->setMaximum(1);
  ui->ProgressBar->setValue(0);
}
// The bar moves with the records-done reports, not with a timer of its own.
void TForm1::StartProgressTimer() {
  ui->ProgressBar->setValue(0);
  progressActive_ = true;
}
void TForm1::StopProgressTimer() {
  progressActive_ = false;
}
void TForm1::ReturnToIdle() {
  StopProgressTimer();
  ResetProgress();
  ui->btnCancel->setEnabled(false);
  ui->btnAnalyze->setEnabled(true);
  ui->btnLoad->setEnabled(true);
  FAnalysisThreadStarted = false;
}

void TForm1::Failed(const std::string& message) {
  ReturnToIdle();
  const QString text = ToQString(message);
  ui->memLog->appendPlainText(QStringLiteral("**Analysis Failed** %1").arg(text));
  // The box waits for the user; the job's thread should not wait with it.
  QTimer::singleShot(0, this, [this, text] { dialogs_.error(this, text); });
}

std::string TForm1::FormatTimeOfDay(std::chrono::system_clock::time_point when) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
  return ToStdText(UiLongTime(QDateTime::fromMSecsSinceEpoch(ms.count()).time()));
}

}  // namespace draveth
