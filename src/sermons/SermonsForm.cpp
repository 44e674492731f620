// UpdSermons: the form of one sermon.
#include "data/Fields.h"
#include "sermons/Sermons.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/RichMemoField.h"

namespace vs::sermons {

namespace {}  // namespace

// Builds the form as a plain value, with positions and sizes in one coordinate space of 409 x 292.
// The right edge of the content is 403: the sermon box runs from 7 for 396, and Cancel from 353
// for 50.
FormConfig updSermonsConfig() {
  FormConfig f;
  f.procedure = QStringLiteral("UpdSermons");
  f.caption = QStringLiteral("Form Sermons");
  f.file = SER::File;

  const ControlConfig number = control(QStringLiteral("&Rec Number:"), {7, 6, 50, 10}, SER::RecNumber,
                                       ControlKind::Display, QStringLiteral("@N014"), {60, 6, 70, 10});
  ControlConfig date = control(QStringLiteral("&Date:"), {7, 22, 30, 10}, SER::Date, ControlKind::Entry,
                               QStringLiteral("@D10"), {40, 22, 56, 11});
  date.dateButton = button(QStringLiteral("..."), QStringLiteral("Click to select\na date"), {}, {98, 22, 14, 11});
  date.dateButton.color = QColor(144, 238, 144);
  const ControlConfig theme = control(QStringLiteral("&Theme:"), {7, 38, 30, 10}, SER::Theme, ControlKind::Entry,
                                      QStringLiteral("@S45"), {40, 38, 200, 11});
  // Readings and hymns are plain text; the sermon is formatted text.
  const ControlConfig readings =
      control(QStringLiteral("&Readings:"), {7, 54, 60, 10}, SER::Readings, ControlKind::Memo, {}, {7, 65, 197, 50});
  const ControlConfig hymns =
      control(QStringLiteral("&Hymns:"), {208, 54, 60, 10}, SER::Hymns, ControlKind::Memo, {}, {208, 65, 195, 50});
  // It has no prompt of its own: label text and label place are both empty. Of the three memos
  // this is the one marked as rich text with a toolbar.
  ControlConfig sermon = control({}, {}, SER::Sermon, ControlKind::Memo, {}, {7, 155, 396, 110});
  sermon.richText = true;
  sermon.toolbar = true;
  f.controls = {number, date, theme, readings, hymns, sermon};
  // An index into the controls above, counted from 0, where 0 is the record number, which is only
  // displayed. Putting a control before the date means raising it.
  f.firstFocus = 1;  // the date
  f.pictures = {{QStringLiteral(":/sermons/landscape.svg"), {300, 2, 103, 46}}};

  // The buttons end the tab order as OK, Help, Cancel.
  f.tabOrder = {QStringLiteral("ok"), QStringLiteral("help"), QStringLiteral("cancel")};
  f.ok = button(QStringLiteral("&OK"), QStringLiteral("Accept data and close the window"),
                QStringLiteral(":/icons/waok.svg"), {7, 272, 50, 14});
  f.ok.status = f.ok.tip;
  f.help = button({}, QStringLiteral("Help on this\nwindow"), QStringLiteral(":/icons/wahelp.svg"), {197, 272, 16, 14});
  f.cancel = button(QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"),
                    QStringLiteral(":/icons/wacancel.svg"), {353, 272, 50, 14});
  f.helpProcedure = QStringLiteral("hSermonsUpdate");

  f.size = {409, 292};
  f.font = {QStringLiteral("Verdana"), 10};
  // The strip given here lies between the hymns, which end at 65 + 50 = 115, and the sermon, which
  // starts at 155: it runs from 120 to 152. Moving either box means moving the strip too.
  f.memoFactory = richMemoFactory({7, 120, 396, 32});
  return f;
}

}  // namespace vs::sermons
