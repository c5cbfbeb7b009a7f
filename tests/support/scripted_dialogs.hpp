// A UserDialogs fake for widget tests: every box and file dialog is recorded (kind, text,
// dialog settings) and answered from queues that the test fills beforehand.
//
// Unanswered questions count as dismissed (false) and unanswered file dialogs as cancelled
// (nothing), so a window under test never blocks on a box that nobody will close.
// Used by the tests of every window; Qt Widgets only through ui/user_dialogs.hpp.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ui/user_dialogs.hpp"

namespace draveth::testing {

enum class DialogKind { Information, Error, Question, OpenFile, SaveFile };

struct DialogCall {
  DialogKind kind;
  QString text;                     // the box's text; empty for file dialogs
  FileDialogOptions dialogOptions;  // file dialogs only
};

class ScriptedDialogs : public UserDialogs {
 public:
  // Answers for askYesNo, used in call order.
  void queueAnswer(bool yes) { answers_.push_back(yes); }
  // Answers for openFile and saveFile together, used in call order; nothing = cancelled.
  void queueFile(std::optional<QString> fileName) { files_.push_back(std::move(fileName)); }
  // Runs once when the next dialog of any kind opens, before it is answered (e.g. to look
  // at the window while a box is up, or to cancel a job from inside a dialog).
  void onNextDialog(std::function<void()> hook) { hook_ = std::move(hook); }

  const std::vector<DialogCall>& calls() const { return calls_; }
  int count(DialogKind kind) const;
  // Texts of the message and question boxes, in order.
  QStringList messages() const;
  // Answers queued but never used.
  std::size_t unusedAnswers() const { return answers_.size() + files_.size(); }
  void clear();

  void information(QWidget* parent, const QString& text) override;
  void error(QWidget* parent, const QString& text) override;
  bool askYesNo(QWidget* parent, const QString& text) override;
  std::optional<QString> openFile(QWidget* parent, const FileDialogOptions& dialogOptions) override;
  std::optional<QString> saveFile(QWidget* parent, const FileDialogOptions& dialogOptions) override;

 private:
  void record(DialogKind kind, const QString& text, const FileDialogOptions& dialogOptions = {});
  std::optional<QString> nextFile();

  std::vector<DialogCall> calls_;
  std::deque<bool> answers_;
  std::deque<std::optional<QString>> files_;
  std::function<void()> hook_;
};

}  // namespace draveth::testing
