/*
 * Shows modal Qt message boxes and file choosers and turns the user's answers into plain values.
 * Both choosers give back one path, or nothing when the dialog was not accepted.
 */
#include "common/user_dialogs.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace draveth {

void QtUserDialogs::information(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, QString(), text, QMessageBox::Ok);
}

void QtUserDialogs::error(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QString(), text, QMessageBox::Ok);
}

// No is the default button, so a bare Enter declines; anything but Yes counts as false.
bool QtUserDialogs::askYesNo(QWidget* parent, const QString& text) {
  return QMessageBox::question(parent, QString(), text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtUserDialogs::openFile(QWidget* parent, const FileDialogSpec& spec) {
  QFileDialog dialog(parent, spec.title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(spec.nameFilters);
  dialog.setDefaultSuffix(spec.defaultSuffix);
  if (!spec.initialName.isEmpty()) dialog.selectFile(spec.initialName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> QtUserDialogs::saveFile(QWidget* parent, const FileDialogSpec& spec) {
  QFileDialog dialog(parent, spec.title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(spec.nameFilters);
  dialog.setDefaultSuffix(spec.defaultSuffix);
  // Qt's option is a negative, hence the inversion: confirmOverwrite leaves Qt's own question on.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !spec.confirmOverwrite);
  if (!spec.initialName.isEmpty()) dialog.selectFile(spec.initialName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().front();
  // Asked after the dialog has closed, about the name with any default suffix already added:
  // "notes" with suffix "txt" is looked up as "notes.txt". Answering No returns nothing, just like
  // cancelling, and does not reopen the dialog.
  if (spec.confirmCreate && !QFileInfo::exists(chosen) &&
      !askYesNo(
          parent,
          QStringLiteral("%1\nThis file does not exist.\nDo you want to create it?").arg(chosen))) {
    return std::nullopt;
  }
  return chosen;
}

}  // namespace draveth
