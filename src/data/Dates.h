// Dates as day numbers, and the display forms the system uses.
//
// Day 0 is 28 December 1800, a Sunday; 1 January 1801 is day 4. The value 0
// means "no date". Every date from 1801/01/01 to 9999/12/31 has a day
// number; the weekday is the day number modulo 7 (0 = Sunday).
#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace vs::dates {

qint64 fromDate(QDate date);  // 0 for an invalid date or one outside 1801..9999
QDate toDate(qint64 day);     // invalid for 0 or out of range
qint64 fromYmd(int year, int month, int day);

int weekday(qint64 day);  // 0 = Sunday .. 6 = Saturday
// "Sunday" .. "Saturday", taken from the frame's 63-character table.
QString weekdayName(qint64 day);

QString formatSlashes(qint64 day);  // "2023/06/22"; "" for 0
QString formatLong(QDate date);     // "Thursday, June 22, 2023"
QString formatTime12(QTime time);   // "5:30:00PM"

// A typed date: "YYYY/MM/DD", "YYYYMMDD" or blank (0). False for anything
// else (including dates outside 1801..9999 and impossible ones such as
// 2023/02/30), with *day untouched. Surrounding blanks are ignored.
bool parseEntry(const QString& text, qint64* day);
// The text shown when an entry is refused.
QString entryError();

}  // namespace vs::dates
