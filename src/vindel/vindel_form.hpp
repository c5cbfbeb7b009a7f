// The batch scorer's window "Vindel" (TForm1): the input, the job's settings, the results
// file dialog, start and cancel, the event log and the activity bar (the share of records
// done). It prepares and starts a
// TGenomeThread and carries out the job's reports on the user-interface thread.
// Qt Widgets.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "batch/genome_thread.hpp"
#include "batch/job_log.hpp"
#include "ui/user_dialogs.hpp"

class QKeyEvent;
class QPlainTextEdit;

namespace Ui {
class TForm1;
}

namespace draveth {

class TForm1 : public QWidget, public JobEvents {
  Q_OBJECT

 public:
  // Dialogs and message boxes go through `dialogs`, which must outlive the window.
  explicit TForm1(draveth::UserDialogs& dialogs, QWidget* parent = nullptr);
  // Ends the program's use of every job this window started: sets their terminate flags and
  // services their pending reports until their threads have let go of the window (the jobs
  // stop after the records in hand; no file is written).
  ~TForm1() override;

  // True from the start of a job until its completion report, its failure or its cancel.
  bool AnalysisRunning() const { return FAnalysisThreadStarted; }
  void setAnalysisRunning(bool running) { FAnalysisThreadStarted = running; }

  // True while a job this window started may still call back: a cancelled job goes on with
  // the records in hand for a moment (it reports nothing more).
  bool JobThreadsActive();

  // The file dialogs' settings (the open dialog and the results dialog).
  const FileDialogOptions& LoadTextDlg() const { return loadTextDlg_; }
  const FileDialogOptions& SaveResultsTextDlg() const { return saveResultsTextDlg_; }

  // Handlers, as the controls call them.
  void FormCreate();
  void btnLoadClick();
  void btnAnalyzeClick();
  void btnCancelClick();
  // Ctrl+A (with any other modifiers) selects the whole box; true when the key is swallowed.
  bool memGenomeKeyDown(const QKeyEvent& event);
  bool memLogKeyDown(const QKeyEvent& event);

  // The job's events, on the user-interface thread, mapped to the controls in the order of the
  // worker's reports: the start disables Analyze and Browse, enables Cancel and starts the
  // bar; the completion disables Cancel, stops the bar at 0, enables Analyze and Browse, logs
  // the summary and clears the running flag; a failure returns to Idle with a message box.
  // A cancelled job's last event changes nothing: the cancel handler did that at once.
  void Started(const JobStarted& start) override;
  void Progress(const BatchProgress& progress) override;
  void Note(const std::string& line) override;
  void Completed(const JobSummary& summary) override;
  void Failed(const std::string& message) override;

  // The activity bar, as the job's events drive it. The start event sets the maximum (the
  // records, times 100 with the randomized test) and starts the bar at 0; each progress
  // event sets the position to maximum x done / total, so the bar fills once over the job;
  // completion, failure and cancel stop it and set it to 0, empty and still (a maximum of 0,
  // a busy bar while the total is unknown, ends with the job). ProgressActive() is true from the
  // start until then; progress outside that time is ignored.
  bool ProgressActive() const { return progressActive_; }
  void SetProgressMaximum(int maximum);
  void ResetProgress();
  void StartProgressTimer();
  void StopProgressTimer();
  // Moves the bar to the share done/total of its maximum (nothing for an unknown total).
  void ShowRecordsDone(std::int64_t done, std::int64_t total);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AppendLog(const std::string& line);
  void ReplaceLastLog(const std::string& line);
  // In the user's long time format.
  static std::string FormatTimeOfDay(std::chrono::system_clock::time_point when);

  // Back to Idle: bar stopped at 0, Analyze and Browse enabled, Cancel disabled.
  void ReturnToIdle();
  std::vector<std::string> InputLines() const;
  HeaderStyle SelectedHeaderStyle() const;
  SynchronousCall UiThreadCall();
  void ForgetFinishedJobs();

  std::unique_ptr<Ui::TForm1> ui;
  JobLog log_;
  UserDialogs& dialogs_;
  FileDialogOptions loadTextDlg_;
  FileDialogOptions saveResultsTextDlg_;
  bool progressActive_ = false;
  bool FAnalysisThreadStarted = false;
  std::shared_ptr<TGenomeThread> FNewThread;
  // Every started job whose thread may still call back, the cancelled ones included: all of
  // them must have let go of the window before it is destroyed.
  std::vector<std::shared_ptr<TGenomeThread>> liveJobs_;
};

}  // namespace draveth
