// How the windows show times and decimal separators in the user's locale.
#include "ui/ui_locale.hpp"

#include <QLocale>
#include <QTest>
#include <QTime>

class UiLocaleTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this after each data row too. The default locale is process-wide, so without the
  // reset one row's locale would leak into the next.
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  // Qt Test pairs this with the test of the same name without _data. The rows show that the spaces
  // or parentheses around the zone go with it, while one space stays between the neighbours, as in
  // "h:mm:ss AP".
  void timeZoneFieldIsDropped_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("at the end") << "HH:mm:ss t"
                                << "HH:mm:ss";
    QTest::newRow("long name") << "HH:mm:ss tttt"
                               << "HH:mm:ss";
    QTest::newRow("in parentheses") << "H:mm:ss (t)"
                                    << "H:mm:ss";
    QTest::newRow("before the day half") << "h:mm:ss t AP"
                                         << "h:mm:ss AP";
    QTest::newRow("in front") << "t HH:mm:ss"
                              << "HH:mm:ss";
    QTest::newRow("quoted text kept") << "H 'tt' mm t"
                                      << "H 'tt' mm";
    QTest::newRow("none") << "HH:mm:ss"
                          << "HH:mm:ss";
  }

  void timeZoneFieldIsDropped() {
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(draveth::TimeFormatWithoutZone(format), expected);
  }

  void windowsFollowTheUsersLocale_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("time");
    // The values must be streamed as char to match this column type.
    QTest::addColumn<char>("separator");
    QTest::newRow("C") << "C"
                       << "14:03:07" << '.';
    QTest::newRow("en_US") << "en_US"
                           << "2:03:07 PM" << '.';
    QTest::newRow("de_DE") << "de_DE"
                           << "14:03:07" << ',';
    QTest::newRow("fi_FI") << "fi_FI"
                           << "14.03.07" << ',';
    // Persian digits; the zone's "(t)" leaves no empty parentheses behind.
    QTest::newRow("fa_IR") << "fa_IR" << QString::fromUtf8("۱۴:۰۳:۰۷") << '.';
  }

  void windowsFollowTheUsersLocale() {
    QFETCH(QString, locale);
    QFETCH(QString, time);
    QFETCH(char, separator);
    // Must come before the calls below, which take no locale argument.
    QLocale::setDefault(QLocale(locale));
    // An afternoon hour tells 12-hour from 24-hour formats, and 3 and 7 show the zero padding.
    QCOMPARE(draveth::UiLongTime(QTime(14, 3, 7)), time);
    QCOMPARE(draveth::UiDecimalSeparator(), separator);
  }
};

QTEST_MAIN(UiLocaleTest)
#include "ui_locale_test.moc"
