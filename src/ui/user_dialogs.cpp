#include "ui/user_dialogs.hpp"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>

#include "ui/name_only_file_icons.hpp"

namespace draveth {

namespace {

// A modal box titled with the application's name; returns the button pressed.
QMessageBox::StandardButton ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, QCoreApplication::applicationName(), text, buttons, parent);
  box.setDefaultButton(defaultButton);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

// The save dialog. Accepting a name that holds a wildcard shows only the files it matches, in
// place of the type's filter, and the dialog stays open, as the file dialogs of the platform
// the windows come from do; choosing a type again brings back the type's filter.
class SaveFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && IsWildcardName(files.front())) {
      const QFileInfo pattern(files.front());
      setDirectory(pattern.absolutePath());  // a folder typed before the pattern is opened
      if (auto* listed = findChild<QFileSystemModel*>())
        listed->setNameFilters({pattern.fileName()});
      return;
    }
    QFileDialog::accept();
  }
};

// Gives `dialog` the filters (and the preselected one), default suffix and first name of
// `dialogOptions`, runs it and returns the file chosen; nothing when the user cancels.
std::optional<QString> RunFileDialog(QFileDialog& dialog, const FileDialogOptions& dialogOptions) {
  dialog.setNameFilters(dialogOptions.nameFilters);
  // Works for Qt's own dialog and for the platform's native ones alike.
  if (!dialogOptions.selectedNameFilter.isEmpty()) {
    dialog.selectNameFilter(dialogOptions.selectedNameFilter);
  }
  dialog.setDefaultSuffix(dialogOptions.defaultSuffix);
  if (!dialogOptions.initialName.isEmpty()) dialog.selectFile(dialogOptions.initialName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

}  // namespace

bool IsWildcardName(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

void QtUserDialogs::information(QWidget* parent, const QString& text) {
  // A plain message: the text and OK, no icon.
  ShowBox(parent, QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUserDialogs::error(QWidget* parent, const QString& text) {
  ShowBox(parent, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtUserDialogs::askYesNo(QWidget* parent, const QString& text) {
  // Escape and the close box answer No.
  return ShowBox(parent, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> QtUserDialogs::openFile(QWidget* parent,
                                               const FileDialogOptions& dialogOptions) {
  NameOnlyFileIconProvider icons;  // outlives the dialog
  QFileDialog dialog(parent, dialogOptions.title);
  dialog.setIconProvider(&icons);  // before anything lists a folder or looks up a name
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return RunFileDialog(dialog, dialogOptions);
}

std::optional<QString> QtUserDialogs::saveFile(QWidget* parent,
                                               const FileDialogOptions& dialogOptions) {
  NameOnlyFileIconProvider icons;
  SaveFileDialog dialog(parent, dialogOptions.title);
  dialog.setIconProvider(&icons);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !dialogOptions.confirmOverwrite);
  const std::optional<QString> picked = RunFileDialog(dialog, dialogOptions);
  if (!picked) return std::nullopt;
  const QString chosen = *picked;
  if (dialogOptions.confirmCreate && !QFileInfo::exists(chosen) &&
      !askYesNo(
          parent,
          QStringLiteral("%1\nThis file does not exist.\nDo you want to create it?").arg(chosen))) {
    return std::nullopt;
  }
  return chosen;
}

}  // namespace draveth
