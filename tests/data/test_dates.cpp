// Day numbers, weekdays, display forms, pictures and date entry.
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstdlib>

#include "data/Dates.h"
#include "data/Pictures.h"

using namespace vs;

// Checks the conversions between day numbers and calendar dates, and the text forms built on them.
// Two tests walk the whole range from 1801/01/01, day 4, to 9999/12/31, once against QDate and
// once against the date program, so an error in the leap year rule cannot hide behind a matching
// error in one reference. The remaining tests pin single cases: the edges of the range, weekdays,
// display forms, picture widths and typed entry. Day 0 runs through them as the value for no date:
// impossible dates give it, blank entry sets it, and it displays as empty text. The tests share no
// state and can run in any order.
class TestDates : public QObject {
  Q_OBJECT

 private slots:
  // Every date 1801..9999 against Qt's own calendar (Julian day numbers).
  void wholeRangeMatchesQtCalendar() {
    const qint64 first = 4, last = dates::fromYmd(9999, 12, 31);
    QCOMPARE(dates::toDate(first), QDate(1801, 1, 1));
    QCOMPARE(dates::toDate(last), QDate(9999, 12, 31));
    // Julian day of day 0. Qt counts from here on its own, so a drift in toDate shows up as a
    // changed difference, while fromDate must lead back to the same d.
    const qint64 jdOfDayZero = QDate(1800, 12, 28).toJulianDay();
    for (qint64 d = first; d <= last; ++d) {
      const QDate q = dates::toDate(d);
      if (q.toJulianDay() - jdOfDayZero != d || dates::fromDate(q) != d)
        QFAIL(qPrintable(QStringLiteral("day %1 -> %2").arg(d).arg(q.toString(Qt::ISODate))));
    }
  }

  // Every date 1801..9999 against GNU date: seconds since 1970 and weekday.
  void wholeRangeMatchesGnuDate() {
    const qint64 first = 4, last = dates::fromYmd(9999, 12, 31);
    QByteArray input;
    // A line is 11 bytes, ten for 1801-01-01 and one for the break. The 2,994,623 dates make about
    // 33 MB, reserved at once so that the array does not grow by repeated copying.
    input.reserve(int((last - first + 1) * 11));
    char line[16];
    for (qint64 d = first; d <= last; ++d) {
      const QDate q = dates::toDate(d);
      // snprintf fills the buffer before append runs, because arguments are evaluated before the
      // call, and it returns the 11 characters to take without the closing null.
      input.append(line, std::snprintf(line, sizeof line, "%04d-%02d-%02d\n", q.year(), q.month(), q.day()));
    }
    QProcess date;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // In UTC, midnight falls on a whole multiple of 86400 seconds. A local zone would shift the
    // seconds and break the division below.
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    date.setProcessEnvironment(env);
    // With -f - the program reads one date per line from standard input. It answers with seconds
    // since 1970 and a weekday from 0 for Sunday to 6, the same scale as dates::weekday.
    date.start(QStringLiteral("date"), {QStringLiteral("-f"), QStringLiteral("-"), QStringLiteral("+%s %w")});
    QVERIFY(date.waitForStarted());
    date.write(input);
    // The end of input is what lets date finish; with the channel left open it would wait for more
    // lines until the timeout.
    date.closeWriteChannel();
    QVERIFY(date.waitForFinished(120000));
    QCOMPARE(date.exitCode(), 0);
    const QByteArray out = date.readAllStandardOutput();
    const qint64 dayOf1970 = 61730;  // 1970-01-01: 169 years of 365 days and 41 leap days after day 4
    // Ties the constant to fromYmd first, so that a wrong anchor fails here and not as a puzzling
    // mismatch in the loop.
    QCOMPARE(dates::fromYmd(1970, 1, 1), dayOf1970);
    const char* p = out.constData();
    const char* end = p + out.size();
    qint64 d = first;
    for (; p < end && d <= last; ++d) {
      char* next = nullptr;
      const long long seconds = std::strtoll(p, &next, 10);
      const long weekday = std::strtol(next, &next, 10);
      // Dates before 1970 have negative seconds, but they are exact multiples of a day, so
      // division loses nothing: 1969-12-31 gives -86400, hence -1 and day 61729.
      if (seconds / 86400 + dayOf1970 != d || weekday != dates::weekday(d))
        QFAIL(qPrintable(QStringLiteral("day %1: date says %2 %3").arg(d).arg(seconds).arg(weekday)));
      p = next + 1;  // past the line break
    }
    // The loop also stops when the output runs out. Reaching last + 1 proves that no answer was
    // missing, and p at the end that there was none too many.
    QCOMPARE(d, last + 1);
    QCOMPARE(p, end);
  }

  // The first two rows lie one day outside either end of the range. 1900 is divisible by 4 but is
  // a century not divisible by 400, so its February has 28 days.
  void outsideTheRangeIsNoDate_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::newRow("1800/12/31") << 1800 << 12 << 31;
    QTest::newRow("10000/01/01") << 10000 << 1 << 1;
    QTest::newRow("2023/02/29") << 2023 << 2 << 29;
    QTest::newRow("1900/02/29") << 1900 << 2 << 29;
    QTest::newRow("2023/04/31") << 2023 << 4 << 31;
    QTest::newRow("2023/13/01") << 2023 << 13 << 1;
    QTest::newRow("2023/00/10") << 2023 << 0 << 10;
  }
  void outsideTheRangeIsNoDate() {
    QFETCH(int, y);
    QFETCH(int, m);
    QFETCH(int, d);
    QCOMPARE(dates::fromYmd(y, m, d), 0);
  }

  void noDateConverts() {
    QVERIFY(!dates::toDate(0).isValid());
    QVERIFY(!dates::toDate(3).isValid());  // 1800/12/31 is before the range
    // One past the last day would be 10000/01/01, which toDate must refuse and not pass on to
    // QDate, since QDate itself can hold it.
    QVERIFY(!dates::toDate(dates::fromYmd(9999, 12, 31) + 1).isValid());
    QCOMPARE(dates::fromDate(QDate()), 0);
    QCOMPARE(dates::formatSlashes(0), QString());
  }

  void weekdayRule() {
    const QStringList names = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    // The name depends on the day number modulo 7 alone. Days 0 to 3 are no dates for toDate, yet
    // they have weekday names here.
    for (qint64 d = 0; d < 7 * 400; ++d) QCOMPARE(dates::weekdayName(d), names[int(d % 7)]);
    QCOMPARE(dates::weekdayName(0), QStringLiteral("Sunday"));    // 1800/12/28
    QCOMPARE(dates::weekdayName(4), QStringLiteral("Thursday"));  // 1801/01/01
    QCOMPARE(dates::weekdayName(dates::fromYmd(2023, 6, 22)), QStringLiteral("Thursday"));
    // Day 78523 leaves 4 when divided by 7, which is Thursday counted from Sunday as 0.
    QCOMPARE(dates::weekday(dates::fromYmd(2015, 12, 24)), 4);
  }

  // The calls under test run while the table is built, so each row already carries its finished
  // text and displayForms only compares strings.
  void displayForms_data() {
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("want");
    QTest::newRow("slashes") << dates::formatSlashes(dates::fromYmd(2023, 6, 22)) << "2023/06/22";
    QTest::newRow("slashes first") << dates::formatSlashes(4) << "1801/01/01";
    QTest::newRow("long") << dates::formatLong(QDate(2023, 6, 22)) << "Thursday, June 22, 2023";
    QTest::newRow("long single digit") << dates::formatLong(QDate(2024, 1, 1)) << "Monday, January 1, 2024";
    QTest::newRow("long leap day") << dates::formatLong(QDate(2000, 2, 29)) << "Tuesday, February 29, 2000";
    QTest::newRow("5:30:00PM") << dates::formatTime12(QTime(17, 30, 0)) << "5:30:00PM";
    // Hours 0 and 12 both show as 12; the suffix alone tells them apart. Hours have no leading
    // zero, while minutes and seconds keep two digits.
    QTest::newRow("midnight") << dates::formatTime12(QTime(0, 0, 0)) << "12:00:00AM";
    QTest::newRow("noon") << dates::formatTime12(QTime(12, 0, 0)) << "12:00:00PM";
    QTest::newRow("morning") << dates::formatTime12(QTime(9, 5, 7)) << "9:05:07AM";
    QTest::newRow("last second") << dates::formatTime12(QTime(23, 59, 59)) << "11:59:59PM";
    QTest::newRow("N014") << pictures::format("@N014", 123) << "00000000000123";
    QTest::newRow("n014 lower, no @") << pictures::format("n014", 1) << "00000000000001";
    QTest::newRow("N010") << pictures::format("@N010", 7) << "0000000007";
    QTest::newRow("N010 largest LONG") << pictures::format("@N010", 2147483647) << "2147483647";
    QTest::newRow("N3") << pictures::format("@N3", 42) << "42";
    QTest::newRow("N3 zero") << pictures::format("@N3", 0) << "0";
    // A number wider than its picture becomes a row of # signs, so that a cut number is never
    // taken for a real one.
    QTest::newRow("N3 too big") << pictures::format("@N3", 1000) << "###";
    QTest::newRow("S25 trailing blanks") << pictures::format("@S25", "Genesis      ") << "Genesis";
    QTest::newRow("S5 cut") << pictures::format("@S5", "Deuteronomy") << "Deute";
    // A character outside the BMP is one character and is never split.
    QTest::newRow("S3 cut after a pair") << pictures::format("@S3", QString::fromUtf8("ab\U0001D11Ecd"))
                                         << QString::fromUtf8("ab\U0001D11E");
    QTest::newRow("S2 cut before a pair") << pictures::format("@S2", QString::fromUtf8("ab\U0001D11Ecd")) << "ab";
    // Sixty characters outside the BMP are 120 UTF-16 units, so a cut that counted units would
    // keep just 30 of them.
    QTest::newRow("S60 of pairs") << pictures::format("@S60", QString::fromUtf8("\U0001F600").repeated(70))
                                  << QString::fromUtf8("\U0001F600").repeated(60);
    QTest::newRow("D10") << pictures::format("@D10", dates::fromYmd(2015, 12, 24)) << "2015/12/24";
    QTest::newRow("D10 blank") << pictures::format("@D10", 0) << "";
    QTest::newRow("T") << pictures::format("@T4", QTime(17, 30, 0)) << "5:30:00PM";
  }
  void displayForms() {
    QFETCH(QString, got);
    QFETCH(QString, want);
    QCOMPARE(got, want);
  }

  void pictureWidths() {
    QCOMPARE(pictures::width("@N014"), 14);
    QCOMPARE(pictures::width("N3"), 3);
    QCOMPARE(pictures::width("@S25"), 25);
    QCOMPARE(pictures::width("@D10"), 10);
  }

  // A refused entry must leave the day as it was, which is why those rows expect 1999/09/09, the
  // day that entry() sets beforehand. Blank text is accepted and clears the day to 0, shown as
  // empty.
  void entry_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("shown");  // the day as slashes after the entry
    QTest::newRow("slashes") << "2015/12/24" << true << "2015/12/24";
    QTest::newRow("digits") << "20151224" << true << "2015/12/24";
    QTest::newRow("short slashes") << "2015/1/5" << true << "2015/01/05";
    QTest::newRow("blank") << "" << true << "";
    QTest::newRow("spaces") << "   " << true << "";
    QTest::newRow("padded") << " 20151224 " << true << "2015/12/24";
    QTest::newRow("leap day") << "20160229" << true << "2016/02/29";
    QTest::newRow("first") << "18010101" << true << "1801/01/01";
    QTest::newRow("last") << "9999/12/31" << true << "9999/12/31";
    QTest::newRow("dashes") << "2015-12-24" << false << "1999/09/09";
    QTest::newRow("day first") << "24/12/2015" << false << "1999/09/09";
    QTest::newRow("no leap day") << "2015/02/29" << false << "1999/09/09";
    QTest::newRow("month 13") << "20151324" << false << "1999/09/09";
    QTest::newRow("before range") << "18001231" << false << "1999/09/09";
    // Without slashes exactly eight digits are needed, since seven do not say where the month
    // ends. With slashes a single digit for month or day is enough.
    QTest::newRow("seven digits") << "2015122" << false << "1999/09/09";
    QTest::newRow("nine digits") << "201512245" << false << "1999/09/09";
    QTest::newRow("words") << "yesterday" << false << "1999/09/09";
    QTest::newRow("trailing junk") << "2015/12/24x" << false << "1999/09/09";
    // QChar::isDigit is true for these characters too, so a parser relying on it alone would let
    // them through.
    QTest::newRow("arabic digits") << QString::fromUtf8("٢٠١٥١٢٢٤") << false << "1999/09/09";
  }
  void entry() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, shown);
    qint64 day = dates::fromYmd(1999, 9, 9);
    QCOMPARE(dates::parseEntry(text, &day), accepted);
    QCOMPARE(dates::formatSlashes(day), shown);
  }
};

QTEST_GUILESS_MAIN(TestDates)
#include "test_dates.moc"
