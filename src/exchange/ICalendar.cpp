/*
 * Builds iCalendar text in pieces: the opening lines, one VEVENT per record and the closing line.
 * Each piece is a string of folded lines, so a caller writes calendarBegin(), then the events,
 * then calendarEnd(). Nothing is kept between calls.
 */
#include "exchange/ICalendar.h"

#include "data/Dates.h"
#include "data/Fields.h"
#include "exchange/ContentLines.h"

namespace vs::exchange {

namespace {

QString text(const std::vector<QVariant>& r, FieldRef f) { return r[size_t(f.index)].toString().trimmed(); }

QString studySummary(const std::vector<QVariant>& r) {
  QString passage = text(r, BST::Chapt);
  const QString verses = text(r, BST::Verses);
  // The colon is put in only between a chapter and verses: Jude with no chapter and verses 1-11
  // gives "Jude 1-11".
  if (!verses.isEmpty()) passage = passage.isEmpty() ? verses : passage + u':' + verses;
  const QString s = (text(r, BST::Book) + u' ' + passage).trimmed();
  return s.isEmpty() ? QStringLiteral("Bible study") : s;
}

}  // namespace

bool hasCalendarEvents(FileId file) { return file == FileId::RProgram || file == FileId::BStudy; }

QString calendarBegin() {
  return foldedLine(QStringLiteral("BEGIN:VCALENDAR")) + foldedLine(QStringLiteral("VERSION:2.0")) +
         foldedLine(QStringLiteral("PRODID:-//Vellumstone//Vellumstone//EN")) +
         foldedLine(QStringLiteral("CALSCALE:GREGORIAN"));
}

QString calendarEnd() { return foldedLine(QStringLiteral("END:VCALENDAR")); }

QString calendarEvent(FileId file, const std::vector<QVariant>& r, const QDateTime& stamp) {
  // Any file but RProgram is read through BStudy's fields, so hasCalendarEvents() must hold for
  // the file.
  const bool events = file == FileId::RProgram;
  const FieldRef dateField = events ? CPR::Date : BST::Date;
  const QDate day = dates::toDate(r[size_t(dateField.index)].toLongLong());
  if (!day.isValid()) return QString();
  const QString summary = events ? text(r, CPR::Occasion) : studySummary(r);
  const QString memo = r[size_t((events ? CPR::Memeo : BST::Notes).index)].toString();
  const qint64 recno = r[0].toLongLong();
  QString out;
  out += foldedLine(QStringLiteral("BEGIN:VEVENT"));
  // Made from the file's label and the record number alone: a changed label or renumbered records
  // would look like new events to a calendar program.
  out += foldedLine(QStringLiteral("UID:%1-%2@vellumstone").arg(QLatin1String(fileDef(file).label)).arg(recno));
  out += foldedLine(QStringLiteral("DTSTAMP:") + stamp.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")));
  out += foldedLine(QStringLiteral("DTSTART;VALUE=DATE:") + day.toString(QStringLiteral("yyyyMMdd")));
  // DTEND is exclusive in iCalendar: an event on 2024-12-31 ends on 20250101 and still covers one
  // day.
  out += foldedLine(QStringLiteral("DTEND;VALUE=DATE:") + day.addDays(1).toString(QStringLiteral("yyyyMMdd")));
  out += foldedLine(QStringLiteral("SUMMARY:") + escapeText(summary));
  if (!memo.isEmpty()) out += foldedLine(QStringLiteral("DESCRIPTION:") + escapeText(memo));
  out += foldedLine(QStringLiteral("TRANSP:TRANSPARENT"));
  out += foldedLine(QStringLiteral("END:VEVENT"));
  return out;
}

}  // namespace vs::exchange
