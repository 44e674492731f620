// ReligiousProgram: the programme of events, newest first, with the
// highlighted event's memo beside the list.
#include "data/Fields.h"
#include "events/RProgram.h"
#include "shell/windows/ListWindow.h"

namespace vs::events {

namespace {

// The dialog runs on a context of its own; the list is read again at once.
void printReligiousEvents(ListWindow& list) {
  // The dialog is found by its name, which must match the one registerRProgram() defines.
  Procedures::start(list.context().env(), QStringLiteral("GetReligiousEventsDateRange"), 25000);
  list.reread();
}

}  // namespace

// Fills one configuration that registerRProgram() hands to ListWindow::open(). Rectangles are x,
// y, width, height, and the bottom row of buttons shares one y.
ListConfig religiousProgramConfig() {
  ListConfig c;
  c.procedure = QStringLiteral("ReligiousProgram");
  c.caption = QStringLiteral("Religious Events");
  c.icon = QStringLiteral(":/images/events-candle.svg");
  c.file = CPR::File;

  c.columns = {
      {QStringLiteral("Rec Number"), 0, Align::Right, 2, Align::Center, 0, QStringLiteral("@N014"), CPR::RecNumber},
      {QStringLiteral("Date"), 80, Align::Left, 2, Align::Center, 0, QStringLiteral("@D10"), CPR::Date},
      {QStringLiteral("Weekday"), 63, Align::Left, 2, Align::Left, 0, QStringLiteral("@S12"), CPR::Weekday},
      {QStringLiteral("Occasion"), 127, Align::Left, 2, Align::Left, 0, QStringLiteral("@S35"), CPR::Occasion},
  };
  c.tabs = {{QStringLiteral("&1) KeyDate"), CPR::KeyDate, CPR::Date, {}}};
  // The list ends at 6 + 346 = 352 and the memo pane starts at 358, which leaves a gap of 6. Both
  // have the same top and height, so a change to one rectangle needs the same change in the other.
  c.list = {6, 18, 346, 160};
  c.statusText = QStringLiteral("Browsing the RProgram file");
  // The memo of the highlighted event, for reading: selectable, never edited.
  c.panes = {ListPane{CPR::Memeo, {358, 18, 150, 160}, false, {}, std::nullopt, QColor(235, 251, 254)}};

  const int y = 186;
  // Takes the button by value and repeats its tip as the status text. Insert, change and delete go
  // through it; close, print and help keep the status that button() gave them.
  auto withStatus = [](ButtonConfig b) {
    b.status = b.tip;
    return b;
  };
  c.buttons.insert = withStatus(button(QStringLiteral("&Insert"), QStringLiteral("Insert a Record"),
                                       QStringLiteral(":/icons/wainsert.svg"), {6, y, 48, 14}));
  c.buttons.change = withStatus(button(QStringLiteral("&Change"), QStringLiteral("Change the Record"),
                                       QStringLiteral(":/icons/wachange.svg"), {58, y, 48, 14}));
  c.buttons.remove = withStatus(button(QStringLiteral("&Delete"), QStringLiteral("Delete the Record"),
                                       QStringLiteral(":/icons/wadelete.svg"), {110, y, 48, 14}));
  c.buttons.close = button(QStringLiteral("&Close"), QStringLiteral("Close Window"),
                           QStringLiteral(":/icons/cancel.svg"), {458, y, 50, 14});
  // The print button has no tip. Its object name is the constant that the tab order below uses
  // again, so both places follow a change of kPrintButton.
  c.extraButtons.push_back(
      {button(QStringLiteral("&Print Regligious Events"), {}, QStringLiteral(":/icons/waprint.svg"), {280, y, 100, 14}),
       QString::fromLatin1(kPrintButton), false, printReligiousEvents});
  c.buttons.help =
      button({}, QStringLiteral("Help on this window"), QStringLiteral(":/icons/wahelp.svg"), {384, y, 16, 14});

  // Controls are listed by name: the memo pane goes by its field's name, the print button by its
  // object name. A control that is renamed must be renamed here too.
  c.tabOrder = {
      QStringLiteral("list"), QStringLiteral("insert"), QStringLiteral("change"),          QStringLiteral("delete"),
      CPR::Memeo.name(),      QStringLiteral("close"),  QString::fromLatin1(kPrintButton), QStringLiteral("help")};
  // Must equal the name under which registerRProgram() defines the form.
  c.formProcedure = QStringLiteral("UpdReligiousWindow");
  c.helpProcedure = QStringLiteral("hReligiousEvents");
  c.headerSorting = true;
  // The memo pane ends at 358 + 150 = 508 and so does the close button at 458 + 50; the width of
  // 514 leaves the same margin of 6 as at the left. Below, 186 + 14 = 200 leaves 6 as well.
  c.size = {514, 206};
  c.font = {QStringLiteral("Verdana"), 10};
  c.listFont = FontConfig{QStringLiteral("Verdana"), 12};
  c.exportItem = true;
  return c;
}

}  // namespace vs::events
