// Modal boxes and file dialogs of the windows, behind one small interface, so that tests can
// answer them and read their texts. Qt Widgets; used by the windows only.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace draveth {

struct FileDialogOptions {
  QString title;
  QString defaultSuffix;         // e.g. "txt", without the dot
  QStringList nameFilters;       // e.g. {"Text Files (*.txt)", "All Files (*)"}
  QString selectedNameFilter;    // one of nameFilters, preselected; empty: the first
  QString initialName;           // preselected file name, may be empty
  bool confirmOverwrite = true;  // save: ask before replacing an existing file
  bool confirmCreate = false;    // save: ask before creating a file that does not exist
};

// True when the last part of `path` holds a wildcard ('*' or '?'): such a name picks files
// out of a list and never names one to write ("*.bmp", "plot?.png").
bool IsWildcardName(const QString& path);

class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // A modal box with `text` and an OK button.
  virtual void information(QWidget* parent, const QString& text) = 0;

  // The application's error report for a failed action (a modal box with an error icon).
  virtual void error(QWidget* parent, const QString& text) = 0;

  // A modal Yes/No box with a question icon; true only for Yes (No or dismissed: false).
  virtual bool askYesNo(QWidget* parent, const QString& text) = 0;

  // An open dialog; the chosen existing file, or nothing when cancelled.
  virtual std::optional<QString> openFile(QWidget* parent,
                                          const FileDialogOptions& dialogOptions) = 0;

  // A save dialog; the chosen file name, or nothing when cancelled or not confirmed. A name
  // holding a wildcard is not a choice: the real dialog lists the files it matches and stays
  // open.
  virtual std::optional<QString> saveFile(QWidget* parent,
                                          const FileDialogOptions& dialogOptions) = 0;
};

// The real dialogs (QMessageBox, QFileDialog).
class QtUserDialogs : public UserDialogs {
 public:
  void information(QWidget* parent, const QString& text) override;
  void error(QWidget* parent, const QString& text) override;
  bool askYesNo(QWidget* parent, const QString& text) override;
  std::optional<QString> openFile(QWidget* parent, const FileDialogOptions& dialogOptions) override;
  std::optional<QString> saveFile(QWidget* parent, const FileDialogOptions& dialogOptions) override;
};

}  // namespace draveth
