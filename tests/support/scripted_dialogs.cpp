/*
 * Plays the user's part in dialogs: each call is logged, then answered from a queue where an
 * answer is due. Every dialog method calls record before it looks at a queue, so a hook run there
 * can still supply the answer to the very dialog that triggered it. Yes/no answers have their own
 * queue, while openFile and saveFile draw on one in common.
 */
#include "scripted_dialogs.hpp"

#include <algorithm>

namespace draveth::testing {

int ScriptedDialogs::count(DialogKind kind) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [kind](const DialogCall& c) { return c.kind == kind; }));
}

QStringList ScriptedDialogs::messages() const {
  QStringList texts;
  for (const DialogCall& call : calls_) {
    // File dialogs are recorded without text and would add blank entries.
    if (call.kind != DialogKind::OpenFile && call.kind != DialogKind::SaveFile) {
      texts << call.text;
    }
  }
  return texts;
}

void ScriptedDialogs::clear() {
  calls_.clear();
  answers_.clear();
  files_.clear();
  hook_ = nullptr;
}

void ScriptedDialogs::record(DialogKind kind, const QString& text,
                             const FileDialogOptions& dialogOptions) {
  calls_.push_back({kind, text, dialogOptions});
  if (hook_) {
    // Moved out first: the hook may queue the next one.
    auto hook = std::move(hook_);
    // A moved-from std::function has an unspecified value. Clearing it after the call instead
    // would drop a hook queued from inside.
    hook_ = nullptr;
    hook();
  }
}

std::optional<QString> ScriptedDialogs::nextFile() {
  // An exhausted queue and a queued nullopt look alike to the window.
  if (files_.empty()) return std::nullopt;
  std::optional<QString> file = std::move(files_.front());
  files_.pop_front();
  return file;
}

void ScriptedDialogs::information(QWidget*, const QString& text) {
  record(DialogKind::Information, text);
}

void ScriptedDialogs::error(QWidget*, const QString& text) {
  record(DialogKind::Error, text);
}

bool ScriptedDialogs::askYesNo(QWidget*, const QString& text) {
  record(DialogKind::Question, text);
  if (answers_.empty()) return false;
  const bool yes = answers_.front();
  answers_.pop_front();
  return yes;
}

std::optional<QString> ScriptedDialogs::openFile(QWidget*, const FileDialogOptions& dialogOptions) {
  record(DialogKind::OpenFile, QString(), dialogOptions);
  return nextFile();
}

std::optional<QString> ScriptedDialogs::saveFile(QWidget*, const FileDialogOptions& dialogOptions) {
  record(DialogKind::SaveFile, QString(), dialogOptions);
  return nextFile();
}

}  // namespace draveth::testing
