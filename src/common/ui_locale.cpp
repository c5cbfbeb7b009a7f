#include "common/ui_locale.hpp"

#include <QLocale>
#include <QRegularExpression>

namespace draveth {

char UiDecimalSeparator() {
  const QString separator = QLocale().decimalPoint();
  // Separators outside ASCII (e.g. the Arabic decimal separator) cannot travel as one char;
  // those locales get '.', which every reader of the texts understands.
  if (separator.size() == 1 && separator.at(0).unicode() < 0x80) {
    return static_cast<char>(separator.at(0).unicode());
  }
  return '.';
}

QString UiLongTime(const QTime& time) {
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  // Long formats may name the time zone ("t", "tt", "ttt", "tttt"); the log shows none.
  static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
  format.remove(zone);
  return QLocale().toString(time, format.trimmed());
}

}  // namespace draveth
