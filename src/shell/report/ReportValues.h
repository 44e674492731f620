// What an item shows: fixed texts, field values through their pictures
// computed locals, stamps and page numbers.
//
// The values an item reads come from the record being printed (its buffer)
// and the report's locals; the stamps are taken once, when the report opens.
#pragma once

#include <QDateTime>
#include <QString>

#include "data/FilterExpression.h"
#include "data/RecordBuffer.h"
#include "shell/report/ReportLayout.h"

namespace vs::report {

struct Stamps {
  QString date;  // the system's short date format
  QString time;  // the system's short time format
  static Stamps at(const QDateTime& moment);
};

struct BandValues {
  const RecordBuffer* record = nullptr;  // the record printed (the last one, for a footer)
  const Locals* locals = nullptr;
  const Stamps* stamps = nullptr;
  int page = 0;  // 1-based
};

// The single-line text of a Text, Field, Local, PageNumber, Date- or
// TimeStamp item; the raw text of a Box.
QString itemText(const Item& item, const BandValues& values);

// "Page" + "  7": the number right-aligned in three digit places.
QString pageNumberText(const QString& prefix, int page);

}  // namespace vs::report
