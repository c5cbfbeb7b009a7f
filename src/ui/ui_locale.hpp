// How the windows show numbers and times: the user's decimal separator and long time format
// (hours, minutes, seconds; no time-zone name). Qt Core; used by the windows only.
#pragma once

#include <QString>
#include <QTime>

namespace draveth {

// The decimal separator of QLocale() (the user's locale), as one character.
char UiDecimalSeparator();

// `time` in the user's long time format without a time-zone name, e.g. "14:03:07" or
// "2:03:07 PM".
QString UiLongTime(const QTime& time);

// A QLocale time format without its time-zone field ("t" .. "tttt", with the blanks before
// it and parentheses around it); quoted literal text is kept as it is.
QString TimeFormatWithoutZone(const QString& format);

}  // namespace draveth
