/*
 * Builds the pieces that records with a date have in common. One half keeps a weekday field in
 * step with its date field, either directly or through a hook that a form runs on field events.
 * The other half assembles the date-range dialog from small helpers for its instruction lines and
 * date entries, and formats the period that the report prints.
 */
#include "study/Dated.h"

#include "data/Dates.h"
#include "data/Text.h"
#include "shell/windows/FormWindow.h"

namespace vs::study {

namespace {

const QColor kInstructionBlue(0, 0, 255);
const QColor kCalendarGreen(144, 238, 144);

// The callers step y by 9, the height of the rectangle, so the lines follow each other without a
// gap.
TextConfig instruction(QString text, int y) {
  TextConfig t;
  t.text = std::move(text);
  t.rect = {4, y, 215, 9};
  t.look.font = FontConfig{QStringLiteral("Verdana"), 10, true};
  t.look.colors.text = kInstructionBlue;
  return t;
}

// One row of the dialog: the prompt sits 2 units lower than the entry to line up with its text,
// and the calendar button starts at 129, 3 units after the entry's right edge (70 + 56 = 126).
LocalConfig dateLocal(const char* name, QString prompt, int y, QString tip) {
  LocalConfig l;
  l.name = QString::fromLatin1(name);
  l.prompt = std::move(prompt);
  l.promptRect = {24, y + 2, 44, 10};
  l.picture = QStringLiteral("@D10");
  l.rect = {70, y, 56, 12};
  l.dateButton = calendarButton(std::move(tip), {129, y, 14, 12});
  return l;
}

}  // namespace

void applyWeekday(RecordBuffer& record, FieldRef date, FieldRef weekday) {
  record.set(weekday, dates::weekdayName(record.number(date)));
}

std::function<void(FormWindow&, FieldRef, FieldEvent)> weekdayFollows(FieldRef date, FieldRef weekday) {
  // The field references are captured by value because the hook outlives this call. Events of
  // other fields are ignored, while the kind of event makes no difference.
  return [date, weekday](FormWindow& form, FieldRef field, FieldEvent) {
    if (field == date) applyWeekday(form.record(), date, weekday);
  };
}

ButtonConfig calendarButton(QString tip, DluRect rect) {
  ButtonConfig b = button(QStringLiteral("..."), std::move(tip), {}, rect);
  b.color = kCalendarGreen;
  return b;
}

DialogConfig dateRangeDialogConfig(const QString& procedure, const QString& report, const QString& picture) {
  DialogConfig c;
  c.procedure = procedure;
  c.caption = QStringLiteral("Date Range for Report");
  c.icon = QStringLiteral(":/images/pnotas-bible.svg");
  c.size = {223, 147};
  c.font = {QStringLiteral("Verdana"), 10};
  // The fourth line ends the sentence of the third, so it stands under it.
  c.texts = {
      instruction(QStringLiteral("Enter the Start and End Dates for the report. Click on the"), 3),
      instruction(QStringLiteral("green small buttons to pop up the calendar."), 12),
      instruction(QStringLiteral("To print one day only enter the same date as start and "), 21),
      instruction(QStringLiteral("end date. The date format is YYYYMMDD e.g. 20151224"), 30),
  };
  // Start comes before end, the order in which the period report declares its parameters; the
  // names differ from the report's.
  c.locals = {
      dateLocal(kStartDate, QStringLiteral("Start Date:"), 52, QStringLiteral("Click to select\nthe Start Date")),
      dateLocal(kEndDate, QStringLiteral("End Date:"), 74, QStringLiteral("Click to select\nthe End Date")),
  };
  c.pictures = {PictureConfig{picture, {158, 48, 48, 44}}};
  c.ok = button(QStringLiteral("&OK"), QStringLiteral("Proceed to Print"), QStringLiteral(":/icons/check1.svg"),
                {44, 116, 56, 16});
  c.cancel = button(QStringLiteral("&Cancel"), QStringLiteral("Close window \n- do not print"),
                    QStringLiteral(":/icons/cancel.svg"), {122, 116, 56, 16});
  c.okProcedure = report;
  c.closeOnFocusLoss = true;
  return c;
}

// The cut comes last, over the whole line. With both dates blank only " TO " remains.
QString periodLine(qint64 start, qint64 end, int width) {
  return text::leftChars(dates::formatSlashes(start) + QStringLiteral(" TO ") + dates::formatSlashes(end), width);
}

}  // namespace vs::study
