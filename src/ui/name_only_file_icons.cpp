#include "ui/name_only_file_icons.hpp"

#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QMimeType>

namespace draveth {

namespace {

// The type that the name alone suggests (the MIME database's glob patterns); invalid when the
// name suggests none. Looks at the name only, never at the file.
QMimeType TypeByName(const QMimeDatabase& mimeTypes, const QFileInfo& info) {
  const QList<QMimeType> candidates = mimeTypes.mimeTypesForFileName(info.fileName());
  return candidates.isEmpty() ? QMimeType() : candidates.front();
}

}  // namespace

QIcon NameOnlyFileIconProvider::icon(const QFileInfo& info) const {
  if (info.isRoot()) return icon(Drive);
  if (info.isDir()) return icon(Folder);
  const QMimeType mime = TypeByName(mimeTypes_, info);
  if (mime.isValid()) {
    const QIcon themed =
        QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
    if (!themed.isNull()) return themed;
  }
  return icon(File);
}

QString NameOnlyFileIconProvider::type(const QFileInfo& info) const {
  if (info.isRoot()) return QStringLiteral("Drive");
  if (info.isDir()) return QStringLiteral("Folder");
  const QMimeType mime = TypeByName(mimeTypes_, info);
  if (!mime.isValid()) return QStringLiteral("File");
  return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

}  // namespace draveth
