// How the windows show numbers and times: the user's decimal separator and long time format
// (hours, minutes, seconds; no time-zone name). Qt Core; used by the windows only.
#pragma once

#include <QString>
#include <QTime>

namespace draveth {

// The decimal separator of QLocale() (the user's locale), as one character.
char UiDecimalSeparator();

// `time` in the user's long time format without a time-zone name, e.g. "14:03:07".
QString UiLongTime(const QTime& time);

}  // namespace draveth
