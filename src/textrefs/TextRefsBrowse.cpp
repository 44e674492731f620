// TextReferences: the list of text references with the highlighted
// reference's text beside it.
#include <QLabel>
#include <QPixmap>

#include "data/Fields.h"
#include "shell/windows/ListWindow.h"
#include "textrefs/TextRefs.h"

namespace vs::textrefs {

namespace {

// The regions of the window, in dialog units of its 574 x 214 design: the
// list in its sheet on the left, the text on the right, the buttons in one
// row along the bottom with the picture between Print and Close.
constexpr DluRect kList{6, 18, 356, 170};
constexpr DluRect kTextPane{368, 18, 200, 170};
constexpr DluRect kPicture{478, 192, 30, 20};
constexpr int kButtonRow = 195;

void addPicture(ListWindow& list) {
  auto* label = new QLabel;
  label->setObjectName(QStringLiteral("picture"));
  label->setAlignment(Qt::AlignCenter);
  label->setPixmap(
      QPixmap(QStringLiteral(":/textrefs/book.svg"))
          .scaled(list.units().size(kPicture.w, kPicture.h), Qt::KeepAspectRatio, Qt::SmoothTransformation));
  list.place(label, kPicture, Resize::Move);
}

}  // namespace

ListConfig textReferencesConfig() {
  ListConfig c;
  c.procedure = QStringLiteral("TextReferences");
  c.caption = QStringLiteral("Text References");
  c.file = TER::File;

  c.columns = {
      {QStringLiteral("Rec Number"), 0, Align::Right, 2, Align::Center, 0, QStringLiteral("@N014"), TER::RecNumber},
      {QStringLiteral("Key Words"), 109, Align::Left, 2, Align::Left, 0, QStringLiteral("@S25"), TER::Keywords},
      {QStringLiteral("Book"), 100, Align::Left, 2, Align::Left, 0, QStringLiteral("@S20"), TER::Book},
      {QStringLiteral("Chapt"), 33, Align::Right, 2, Align::Center, 0, QStringLiteral("@N3"), TER::Chapt},
      {QStringLiteral("Verse/s"), 24, Align::Left, 2, Align::Center, 0, QStringLiteral("@S25"), TER::Verse},
      {QStringLiteral("Key Record"), 0, Align::Right, 2, Align::Center, 0, QStringLiteral("@N14"), TER::KeyRecord},
  };
  // The text as formatted text, for reading only: nothing typed there is
  // stored, so it takes no typing.
  c.panes = {ListPane{TER::Text, kTextPane, true}};
  c.tabs = {{QStringLiteral("&1) KeyRecNumber"), TER::KeyRecNumber, TER::RecNumber, {}}};
  c.list = kList;
  c.statusText = QStringLiteral("Browsing the TextRef file");

  const int y = kButtonRow;
  c.buttons.help =
      button({}, QStringLiteral("Help on this window"), QStringLiteral(":/icons/wahelp.svg"), {6, y, 16, 14});
  c.buttons.insert = button(QStringLiteral("&Insert"), QStringLiteral("Insert a Record"),
                            QStringLiteral(":/icons/wainsert.svg"), {26, y, 50, 14});
  c.buttons.change = button(QStringLiteral("&Change"), QStringLiteral("Change the Record"),
                            QStringLiteral(":/icons/wachange.svg"), {80, y, 50, 14});
  c.buttons.remove = button(QStringLiteral("&Delete"), QStringLiteral("Delete the Record"),
                            QStringLiteral(":/icons/wadelete.svg"), {134, y, 50, 14});
  for (ButtonConfig* b : {&c.buttons.insert, &c.buttons.change, &c.buttons.remove}) b->status = b->tip;
  c.buttons.close = button(QStringLiteral("&Close"), QStringLiteral("Close Window"),
                           QStringLiteral(":/icons/cancel.svg"), {518, y, 50, 14});
  ListExtraButton print;
  print.button =
      button(QStringLiteral("&Print Text Reference"), {}, QStringLiteral(":/icons/waprint.svg"), {200, y, 110, 14});
  print.name = QString::fromLatin1(kPrintButton);
  // With no reference highlighted the number left in the buffer is passed,
  // which is no reference's: the report says "No Records".
  print.procedure = QStringLiteral("PrintTextReferences");
  print.args = [](const RecordBuffer& row) { return QVariantList{row.number(TER::RecNumber)}; };
  c.extraButtons.push_back(std::move(print));

  // List, text, Help, Insert, Change, Delete, Close, Print.
  c.tabOrder = {
      QStringLiteral("list"),   TER::Text.name(),         QStringLiteral("help"),  QStringLiteral("insert"),
      QStringLiteral("change"), QStringLiteral("delete"), QStringLiteral("close"), QString::fromLatin1(kPrintButton)};
  c.formProcedure = QStringLiteral("UpdTextReferences");
  c.helpProcedure = QStringLiteral("hTextReferencesBrowse");
  c.headerSorting = true;
  c.size = {574, 214};
  c.font = {QStringLiteral("Verdana"), 10};
  c.listFont = FontConfig{QStringLiteral("Verdana"), 12};
  c.extend = addPicture;
  c.exportItem = true;
  return c;
}

}  // namespace vs::textrefs
