/*
 * Adds font files to Qt's application font database and builds fonts from it; both functions ask
 * for the same family name, so registration has to come before a font request to affect it.
 */
#include "fonts/tahoma_font.hpp"

#include <QDir>
#include <QFile>
#include <QFontDatabase>

namespace draveth {

namespace {
const QString kTahoma = QStringLiteral("Tahoma");
}

bool RegisterTahoma(const QString& folder) {
  const QDir dir(folder);
  for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
    const QString path = dir.filePath(QString::fromLatin1(file));
    if (QFile::exists(path)) QFontDatabase::addApplicationFont(path);
  }
  // Asks for the family rather than the load results, so an unreadable file beside an installed
  // Tahoma still gives true.
  return QFontDatabase::hasFamily(kTahoma);
}

QFont TahomaFont(int pixelSize, bool bold) {
  QFont font;
  if (QFontDatabase::hasFamily(kTahoma)) {
    font.setFamily(kTahoma);
  } else {
    // Let fontconfig pick the sans-serif face it has rather than whatever "Tahoma" aliases to.
    font.setFamily(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
  }
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

}  // namespace draveth
