/*
 * Stateless conversions between QString and std::string, one pair for text and one for file names.
 */
#include "ui/qt_text.hpp"

#include <QByteArray>
#include <QFile>

namespace draveth {

std::string ToStdText(const QString& text) {
  return text.toStdString();
}

QString ToQString(std::string_view text) {
  // The size is passed because a string_view need not end in a null byte.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToFileName(const QString& name) {
  return QFile::encodeName(name).toStdString();
}

QString FromFileName(const std::string& name) {
  return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace draveth
