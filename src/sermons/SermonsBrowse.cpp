// Sermons: the list of sermons, newest first, with the highlighted sermon's
// readings, hymns and text beside it.
#include <QLabel>

#include "data/Fields.h"
#include "sermons/Sermons.h"
#include "shell/windows/ListWindow.h"

namespace vs::sermons {

namespace {

// The regions of the window, in dialog units of its 496 x 244 design: the
// list in its sheet on the left; readings and hymns side by side on the
// right, the sermon under them; the buttons in one row along the bottom.
constexpr DluRect kList{6, 18, 170, 200};
constexpr DluRect kReadingsPrompt{184, 5, 80, 10};
constexpr DluRect kReadings{184, 16, 150, 52};
constexpr DluRect kHymnsPrompt{340, 5, 80, 10};
constexpr DluRect kHymns{340, 16, 150, 52};
constexpr DluRect kSermonPrompt{184, 72, 80, 10};
constexpr DluRect kSermon{184, 83, 306, 135};
constexpr int kButtonRow = 224;

// The prompts over the panes; each one's letter puts the focus in its pane.
void addPrompts(ListWindow& list) {
  const std::pair<const char*, DluRect> prompts[] = {
      {"&Readings:", kReadingsPrompt}, {"&Hymns:", kHymnsPrompt}, {"&Sermon:", kSermonPrompt}};
  for (size_t i = 0; i < std::size(prompts); ++i) {
    auto* label = new QLabel(QString::fromLatin1(prompts[i].first));
    label->setObjectName(list.config().panes[i].field.name() + QStringLiteral(":prompt"));
    label->setBuddy(list.pane(i));
    list.place(label, prompts[i].second, Resize::Follow);
  }
}

}  // namespace

ListConfig sermonsConfig() {
  ListConfig c;
  c.procedure = QStringLiteral("Sermons");
  c.caption = QStringLiteral("Sermons");
  c.file = SER::File;

  c.columns = {
      {QStringLiteral("Rec Number"), 0, Align::Right, 2, Align::Center, 0, QStringLiteral("@N014"), SER::RecNumber},
      {QStringLiteral("Date"), 80, Align::Left, 2, Align::Center, 0, QStringLiteral("@D10"), SER::Date},
      {QStringLiteral("Theme"), 80, Align::Left, 2, Align::Left, 0, QStringLiteral("@S45"), SER::Theme},
  };
  // For reading only: what is typed there would never be stored, so the
  // panes take no typing (their text can be selected and copied).
  const FontConfig large{QStringLiteral("Verdana"), 12};
  c.panes = {
      ListPane{SER::Readings, kReadings, false, {}, large, QColor(235, 251, 254)},
      ListPane{SER::Hymns, kHymns, false, {}, large, QColor(248, 239, 239)},
      // The sermon is shown rendered, with its formatting.
      ListPane{SER::Sermon, kSermon, true, {}, {}, QColor(255, 244, 234)},
  };
  c.tabs = {{QStringLiteral("&1) KeyDate"), SER::KeyDate, SER::Date, {}}};
  c.list = kList;
  c.statusText = QStringLiteral("Browsing the Sermons file");

  const int y = kButtonRow;
  c.buttons.insert = button(QStringLiteral("&Insert"), QStringLiteral("Insert a Record"),
                            QStringLiteral(":/icons/wainsert.svg"), {6, y, 50, 14});
  c.buttons.change = button(QStringLiteral("&Change"), QStringLiteral("Change the Record"),
                            QStringLiteral(":/icons/wachange.svg"), {60, y, 50, 14});
  c.buttons.remove = button(QStringLiteral("&Delete"), QStringLiteral("Delete the Record"),
                            QStringLiteral(":/icons/wadelete.svg"), {114, y, 50, 14});
  for (ButtonConfig* b : {&c.buttons.insert, &c.buttons.change, &c.buttons.remove}) b->status = b->tip;
  c.buttons.help =
      button({}, QStringLiteral("Help on\nthis window"), QStringLiteral(":/icons/wahelp.svg"), {168, y, 16, 14});
  c.buttons.close = button(QStringLiteral("&Close"), QStringLiteral("Close Window"),
                           QStringLiteral(":/icons/cancel.svg"), {440, y, 50, 14});
  ListExtraButton print;
  print.button = button(QStringLiteral("&Print Sermon"), {}, QStringLiteral(":/icons/waprint.svg"), {190, y, 72, 14});
  print.name = QString::fromLatin1(kPrintButton);
  // With no sermon highlighted the number left in the buffer is passed,
  // which is no sermon's: the report says "No Records".
  print.procedure = QStringLiteral("PrintSermons");
  print.args = [](const RecordBuffer& row) { return QVariantList{row.number(SER::RecNumber)}; };
  c.extraButtons.push_back(std::move(print));

  // List, readings, hymns, sermon, Insert, Change, Delete, Help, Print, Close.
  c.tabOrder = {QStringLiteral("list"),   SER::Readings.name(),     SER::Hymns.name(),
                SER::Sermon.name(),       QStringLiteral("insert"), QStringLiteral("change"),
                QStringLiteral("delete"), QStringLiteral("help"),   QString::fromLatin1(kPrintButton),
                QStringLiteral("close")};
  c.formProcedure = QStringLiteral("UpdSermons");
  c.helpProcedure = QStringLiteral("hSermonMainBrowse");
  c.headerSorting = true;
  c.size = {496, 244};
  c.font = {QStringLiteral("Verdana"), 10};
  c.extend = addPrompts;
  c.exportItem = true;
  return c;
}

}  // namespace vs::sermons
