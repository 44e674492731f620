// UpdReligiousWindow: the form of one event.
#include "data/Fields.h"
#include "events/RProgram.h"
#include "shell/windows/FormWindow.h"
#include "study/Dated.h"

namespace vs::events {

namespace {

// A control in the form's one column: its prompt at the left, on its row.
ControlConfig rowControl(QString prompt, int y, FieldRef field, ControlKind kind, QString picture, DluRect rect) {
  return control(std::move(prompt), {7, y + 1, 50, 10}, field, kind, std::move(picture), {}, rect);
}

}  // namespace

FormConfig updReligiousWindowConfig() {
  FormConfig f;
  f.procedure = QStringLiteral("UpdReligiousWindow");
  f.caption = QStringLiteral("Form RProgram");
  f.icon = QStringLiteral(":/images/events-candle.svg");
  f.file = CPR::File;

  ControlConfig number = rowControl(QStringLiteral("&Rec Number:"), 6, CPR::RecNumber, ControlKind::Display,
                                    QStringLiteral("@N014"), {62, 7, 70, 10});
  ControlConfig date =
      rowControl(QStringLiteral("&Date:"), 24, CPR::Date, ControlKind::Entry, QStringLiteral("@D10"), {62, 24, 56, 12});
  date.dateButton = study::calendarButton(QStringLiteral("Click to select \na date"), {121, 24, 14, 12});
  ControlConfig weekday =
      rowControl({}, 0, CPR::Weekday, ControlKind::Display, QStringLiteral("@S12"), {140, 25, 66, 10});
  ControlConfig occasion = rowControl(QStringLiteral("&Occasion:"), 42, CPR::Occasion, ControlKind::Entry,
                                      QStringLiteral("@S35"), {62, 42, 160, 12});
  ControlConfig memo = rowControl(QStringLiteral("&Memo:"), 60, CPR::Memeo, ControlKind::Memo, {}, {62, 60, 236, 100});
  for (ControlConfig* c : {&date, &occasion, &memo}) c->recall = true;
  f.controls = {number, date, weekday, occasion, memo};
  f.firstFocus = 1;  // the date entry
  f.pictures = {PictureConfig{QStringLiteral(":/images/events-candle.svg"), {250, 4, 44, 50}}};

  f.ok = button(QStringLiteral("&OK"), QStringLiteral("Accept data and close the window"),
                QStringLiteral(":/icons/waok.svg"), {62, 168, 52, 14});
  f.ok.status = f.ok.tip;
  f.cancel = button(QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"),
                    QStringLiteral(":/icons/wacancel.svg"), {150, 168, 52, 14});
  f.cancel.status = f.cancel.tip;
  f.help = button({}, QStringLiteral("Help on this window"), QStringLiteral(":/icons/wahelp.svg"), {282, 168, 16, 14});
  f.helpProcedure = QStringLiteral("hReligiousEventsUpdate");

  f.size = {306, 188};
  f.font = {QStringLiteral("Verdana"), 10};
  // The weekday follows the date; set before the form keeps its copy, so an
  // event opened and left as it was counts as unchanged, and again on save.
  f.extend = [](FormWindow& form) { study::applyWeekday(form.record(), CPR::Date, CPR::Weekday); };
  f.fieldEvent = study::weekdayFollows(CPR::Date, CPR::Weekday);
  f.beforeSave = [](FormWindow& form) { study::applyWeekday(form.record(), CPR::Date, CPR::Weekday); };
  return f;
}

}  // namespace vs::events
