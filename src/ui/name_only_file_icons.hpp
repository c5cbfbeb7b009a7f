// Icons and type names for the file dialogs' lists, told from the file's name and kind only.
// Qt's own provider asks the MIME database, which opens and reads a file whose name does not
// settle its type; under /proc such a read may block for good (as root, /proc/kmsg waits for
// kernel messages), and the dialog asks on the user-interface thread while a path is typed.
// Qt Widgets; used by the file dialogs only.
#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace draveth {

class NameOnlyFileIconProvider : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;

  // Drive and folder icons for those kinds; for a file the theme's icon of the type its name
  // suggests, else the generic file icon. Never opens the file.
  QIcon icon(const QFileInfo& info) const override;

  // "Drive", "Folder", or the description of the type the file's name suggests ("File" when
  // the name suggests none). Never opens the file.
  QString type(const QFileInfo& info) const override;

 private:
  QMimeDatabase mimeTypes_;
};

}  // namespace draveth
