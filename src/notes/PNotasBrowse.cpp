// BrowsePNotas: the list of personal notes with the highlighted note's memos
// beside it.
#include <QLabel>
#include <QPushButton>

#include "data/Fields.h"
#include "notes/PNotas.h"
#include "notes/PNotasImages.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/BrowseView.h"
#include "shell/windows/ListWindow.h"

namespace vs::notes {

namespace {

const QString kCaption = QStringLiteral("Personal Notes on Bible Verses");

// The regions of the window, in dialog units of its 419 x 198 design: the
// list in its sheet on the left, the two panes on the right, the buttons in
// one row along the bottom.
constexpr DluRect kList{6, 18, 244, 156};
constexpr DluRect kNotesPane{256, 5, 157, 105};
constexpr DluRect kCrossRefLabel{256, 113, 157, 9};
constexpr DluRect kCrossRefPane{256, 124, 157, 43};
constexpr int kButtonRow = 180;

// Commits the window's input (the highlighted note is read again into the
// buffer) and prints that note; the list takes no input until the report
// has ended. With no note highlighted the number left in the buffer is
// passed, which is no note's: the report says "No Records".
void printSelectedTopic(ListWindow& list) {
  BrowseModel& model = list.model();
  if (!model.isEmpty()) list.file().fetchRecord(model.recnoAt(model.current()));
  const qint64 recno = list.context().buffer(PNO::File).number(PNO::RecNumber);
  list.callProcedure(QStringLiteral("PrintPersonalBibleNotes"), {recno});
}

// The label over the cross references.
void addLabel(ListWindow& list) {
  auto* label = new QLabel(QStringLiteral("Cross References"));
  label->setObjectName(QStringLiteral("crossRefLabel"));
  list.place(label, kCrossRefLabel, Resize::Follow);
}

}  // namespace

ListConfig browsePNotasConfig() {
  ListConfig c;
  c.procedure = QStringLiteral("BrowsePNotas");
  c.caption = kCaption;
  c.icon = kBibleIcon;
  c.file = PNO::File;

  c.columns = {
      {QStringLiteral("Nommer"), 0, Align::Right, 2, Align::Center, 0, QStringLiteral("@N014"), PNO::RecNumber},
      {QStringLiteral("Book"), 121, Align::Left, 2, Align::Left, 0, QStringLiteral("@S25"), PNO::Book},
      {QStringLiteral("Chap"), 29, Align::Right, 2, Align::Center, 0, QStringLiteral("@N3"), PNO::Chap},
      {QStringLiteral("Verse/s"), 80, Align::Left, 2, Align::Center, 0, QStringLiteral("@S20"), PNO::Verse},
  };
  c.panes = {
      ListPane{PNO::Notes, kNotesPane, true, QStringLiteral("Personal Bible Notes")},
      ListPane{PNO::CrossRef, kCrossRefPane, true, {}, {}, {}, false},
  };
  c.tabs = {
      {QStringLiteral("&1) KeyNommer"), PNO::KeyNommer, PNO::RecNumber, {}},
      {QStringLiteral("&2) KeyBoek"), PNO::KeyBoek, PNO::Book, {}},
      {QStringLiteral("&3) KeyHst"), PNO::KeyHst, PNO::Chap, {}},
  };
  c.list = kList;
  c.statusText = kCaption;

  const int y = kButtonRow;
  c.buttons.help =
      button({}, QStringLiteral("Help on this window"), QStringLiteral(":/icons/wahelp.svg"), {6, y, 16, 14});
  c.buttons.insert = button(QStringLiteral("&Insert"), QStringLiteral("Insert a Record"),
                            QStringLiteral(":/icons/wainsert.svg"), {26, y, 48, 14});
  c.buttons.change = button(QStringLiteral("&Change"), QStringLiteral("Change the Record"),
                            QStringLiteral(":/icons/wachange.svg"), {78, y, 48, 14});
  c.buttons.remove = button(QStringLiteral("&Delete"), QStringLiteral("Delete the Record"),
                            QStringLiteral(":/icons/wadelete.svg"), {130, y, 48, 14});
  c.buttons.close = button(QStringLiteral("&Close"), QStringLiteral("Close Window"),
                           QStringLiteral(":/icons/cancel.svg"), {363, y, 50, 14});
  c.extraButtons.push_back(
      {button(QStringLiteral("Print Selected Topic"), QStringLiteral("Print the Selected Topic"), {}, {262, y, 92, 14}),
       QString::fromLatin1(kPrintButton), false, printSelectedTopic});

  // List, Insert, Change, Delete, Help, the notes pane, Close, Print; the
  // cross-references pane is skipped by Tab.
  c.tabOrder = {QStringLiteral("list"),   QStringLiteral("insert"),         QStringLiteral("change"),
                QStringLiteral("delete"), QStringLiteral("help"),           PNO::Notes.name(),
                QStringLiteral("close"),  QString::fromLatin1(kPrintButton)};
  c.formProcedure = QStringLiteral("UpdatePNotas");
  c.helpProcedure = QStringLiteral("hPersonalNotes");
  c.headerSorting = true;
  c.size = {419, 198};
  c.font = {QStringLiteral("Verdana"), 8};
  c.listFont = FontConfig{QStringLiteral("Verdana"), 8};
  c.extend = addLabel;
  c.exportItem = true;
  return c;
}

}  // namespace vs::notes
