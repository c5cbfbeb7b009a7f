#include "ui/ui_locale.hpp"

#include <QLocale>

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
  return QLocale().toString(time, TimeFormatWithoutZone(QLocale().timeFormat(QLocale::LongFormat)));
}

QString TimeFormatWithoutZone(const QString& format) {
  QString kept;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar ch = format.at(i);
    if (ch == QLatin1Char('\'')) quoted = !quoted;
    if (quoted || ch != QLatin1Char('t')) {
      kept += ch;
      continue;
    }
    while (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('t')) ++i;
    // Drop "(t)" as a whole (e.g. Persian "H:mm:ss (t)"), and the blanks before the field.
    while (kept.endsWith(QLatin1Char(' '))) kept.chop(1);
    if (kept.endsWith(QLatin1Char('(')) && i + 1 < format.size() &&
        format.at(i + 1) == QLatin1Char(')')) {
      kept.chop(1);
      ++i;
      while (kept.endsWith(QLatin1Char(' '))) kept.chop(1);
    }
  }
  return kept.trimmed();
}

}  // namespace draveth
