/*
 * Converts between calendar dates and day numbers, and turns both into display text. Conversions
 * go through two inverse routines that count from 1970-01-01; a fixed offset then moves the count
 * to the day-0 origin of 1800-12-28. fromYmd is the one gate into day numbers: fromDate and
 * parseEntry rely on its range check and on its 0 for a refused date. In the other direction
 * toDate guards the range, and formatSlashes depends on it.
 */
#include "data/Dates.h"

#include <QRegularExpression>

namespace vs::dates {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (the era method: 400
// years are 146097 days, the year counted from March so the leap day is last).
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
  // January and February count as months of the year before, so 1970-01-01 is worked as year 1969:
  // era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const qint64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + qint64(doe) - 719468;
}

void civilFromDays(qint64 z, int* year, int* month, int* day) {
  z += 719468;
  const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  *year = int(qint64(yoe) + era * 400 + (m <= 2));
  *month = int(m);
  *day = int(d);
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// 1970-01-01 in day numbers: day 0 is 1800-12-28.
const qint64 kEpochOffset = -daysFromCivil(1800, 12, 28);
const qint64 kFirstDay = 4;  // 1801-01-01
qint64 lastDay() { return daysFromCivil(9999, 12, 31) + kEpochOffset; }

// The frame's weekday table: seven nine-character slots.
const char kWeekdays[] = "Sunday   Monday   Tuesday  WednesdayThursday Friday   Saturday ";
static_assert(sizeof(kWeekdays) - 1 == 63);

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

}  // namespace

qint64 fromYmd(int year, int month, int day) {
  // The month is checked before daysInMonth is called, which would otherwise index kDays out of
  // bounds. 0 cannot be mistaken for a date, since the earliest one accepted is day 4.
  if (year < 1801 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return 0;
  return daysFromCivil(year, unsigned(month), unsigned(day)) + kEpochOffset;
}

qint64 fromDate(QDate date) {
  if (!date.isValid()) return 0;
  return fromYmd(date.year(), date.month(), date.day());
}

QDate toDate(qint64 day) {
  if (day < kFirstDay || day > lastDay()) return QDate();
  int y, m, d;
  civilFromDays(day - kEpochOffset, &y, &m, &d);
  return QDate(y, m, d);
}

// The second modulo keeps negative days in range: -1 % 7 is -1, which becomes 6, Saturday.
int weekday(qint64 day) { return int(((day % 7) + 7) % 7); }

// Day 0 gives "Sunday" here, not blank, so a caller must rule out "no date" first, as formatLong
// does.
QString weekdayName(qint64 day) { return QString::fromLatin1(kWeekdays + 9 * weekday(day), 9).trimmed(); }

QString formatSlashes(qint64 day) {
  const QDate d = toDate(day);
  if (!d.isValid()) return QString();
  return QStringLiteral("%1/%2/%3")
      .arg(d.year(), 4, 10, QLatin1Char('0'))
      .arg(d.month(), 2, 10, QLatin1Char('0'))
      .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString formatLong(QDate date) {
  const qint64 day = fromDate(date);
  if (day == 0) return QString();
  return QStringLiteral("%1, %2 %3, %4")
      .arg(weekdayName(day), QLatin1String(kMonths[date.month() - 1]))
      .arg(date.day())
      .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString formatTime12(QTime time) {
  if (!time.isValid()) return QString();
  // Hours 0 and 12 both show as 12: 00:05:00 becomes 12:05:00AM and 13:05:00 becomes 1:05:00PM.
  const int h = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
  return QStringLiteral("%1:%2:%3%4")
      .arg(h)
      .arg(time.minute(), 2, 10, QLatin1Char('0'))
      .arg(time.second(), 2, 10, QLatin1Char('0'))
      .arg(time.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM"));
}

bool parseEntry(const QString& text, qint64* day) {
  const QString t = text.trimmed();
  if (t.isEmpty()) {
    *day = 0;
    return true;
  }
  static const QRegularExpression kForm(
      QStringLiteral("^([0-9]{4})/([0-9]{1,2})/([0-9]{1,2})$|^([0-9]{4})([0-9]{2})([0-9]{2})$"));
  const QRegularExpressionMatch m = kForm.match(t);
  if (!m.hasMatch()) return false;
  // Groups 1 to 3 belong to the slashed form and 4 to 6 to the compact one; an empty group 1 means
  // the compact form matched, so 20151224 is read from group 4 on.
  const int base = m.capturedLength(1) ? 1 : 4;
  const qint64 d = fromYmd(m.captured(base).toInt(), m.captured(base + 1).toInt(), m.captured(base + 2).toInt());
  if (d == 0) return false;
  *day = d;
  return true;
}

QString entryError() {
  return QStringLiteral(
      "Enter the date as YYYY/MM/DD or YYYYMMDD (for example 20151224), between 1801 and 9999, "
      "or leave it blank.");
}

}  // namespace vs::dates
