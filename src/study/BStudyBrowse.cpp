// BibleStudy: the study schedule, newest first.
#include "data/Fields.h"
#include "shell/windows/ListWindow.h"
#include "study/BStudy.h"

namespace vs::study {

namespace {

const QString kBibleIcon = QStringLiteral(":/images/pnotas-bible.svg");

// The dialog runs on a context of its own, so the list stays usable
// meanwhile; the list is read again at once.
void printBibleStudy(ListWindow& list) {
  // The dialog is started by its name, so registerBStudy() must have run before the button is
  // pressed.
  Procedures::start(list.context().env(), QStringLiteral("GetBibleStudyDateRange"), 25000);
  list.reread();
}

}  // namespace

// Fills a plain value and opens nothing: the print action and the row condition are only stored
// here and run later.
ListConfig bibleStudyConfig() {
  ListConfig c;
  c.procedure = QStringLiteral("BibleStudy");
  c.caption = QStringLiteral("Bible Study");
  c.icon = kBibleIcon;
  c.file = BST::File;

  // Rec Number and Noie Counter have width 0, so they take no room on the screen. Keep the second
  // one's field in the row all the same: the condition of the notes button reads it.
  c.columns = {
      {QStringLiteral("Rec Number"), 0, Align::Right, 2, Align::Center, 0, QStringLiteral("@N014"), BST::RecNumber},
      {QStringLiteral("Date"), 69, Align::Left, 2, Align::Center, 0, QStringLiteral("@D10"), BST::Date},
      {QStringLiteral("Weekday"), 57, Align::Left, 2, Align::Left, 0, QStringLiteral("@S10"), BST::Weekday},
      {QStringLiteral("Book"), 105, Align::Left, 2, Align::Left, 0, QStringLiteral("@S25"), BST::Book},
      {QStringLiteral("Chapter"), 85, Align::Left, 2, Align::Center, 0, QStringLiteral("@S20"), BST::Chapt},
      {QStringLiteral("Verses"), 80, Align::Left, 2, Align::Left, 0, QStringLiteral("@S20"), BST::Verses},
      {QStringLiteral("Noie Counter"), 0, Align::Left, 2, Align::Left, 0, QStringLiteral("@N1"), BST::NoieCounter},
  };
  c.hotFields = {BST::Notes};  // the card shows the highlighted study's notes
  c.tabs = {{QStringLiteral("&1) KeyDate"), BST::KeyDate, BST::Date, {}}};
  c.list = {6, 18, 494, 160};
  c.statusText = QStringLiteral("Browsing the BStudy file");

  // Top edge shared by the buttons: the list ends at 18 + 160 = 178, the buttons run from 186 to
  // 200, and the height of 206 leaves 6 units below. Close ends at 450 + 50 = 500, flush with the
  // list's right edge at 6 + 494.
  const int y = 186;
  auto withStatus = [](ButtonConfig b) {
    b.status = b.tip;
    return b;
  };
  c.buttons.help =
      button({}, QStringLiteral("Help on this window"), QStringLiteral(":/icons/wahelp.svg"), {6, y, 16, 14});
  c.extraButtons.push_back(
      {button(QStringLiteral("&Print Bible Study"), QStringLiteral("Print Bible Study\nby date range"),
              QStringLiteral(":/icons/waprint.svg"), {26, y, 78, 14}),
       QString::fromLatin1(kPrintButton), false, printBibleStudy});
  ListExtraButton display{
      button(QStringLiteral("&Display Notes"), QStringLiteral("Display notes on the\nselected topic."),
             QStringLiteral(":/icons/notescard.svg"), {108, y, 66, 14}),
      QString::fromLatin1(kDisplayNotesButton), true, nullptr};
  // The flag decides, not the notes themselves. The form sets it on saving, so a study saved there
  // with only spaces as notes has 0 and shows no button.
  display.shownWhen = [](const RecordBuffer& row) { return row.number(BST::NoieCounter) != 0; };
  display.procedure = QStringLiteral("DisplayBibleStudyNotes");
  // The button goes in as a copy, so its condition and procedure must be set before this line.
  c.extraButtons.push_back(display);
  c.buttons.insert = withStatus(button(QStringLiteral("&Insert"), QStringLiteral("Insert a Record"),
                                       QStringLiteral(":/icons/wainsert.svg"), {278, y, 48, 14}));
  c.buttons.change = withStatus(button(QStringLiteral("&Change"), QStringLiteral("Change the Record"),
                                       QStringLiteral(":/icons/wachange.svg"), {330, y, 48, 14}));
  // Alt+D is shared with Display Notes while that button is visible, and WindowKeys then only
  // moves the focus between the two. On a study without notes Delete alone has the letter, and
  // Alt+D presses it.
  c.buttons.remove = withStatus(button(QStringLiteral("&Delete"), QStringLiteral("Delete the Record"),
                                       QStringLiteral(":/icons/wadelete.svg"), {382, y, 48, 14}));
  c.buttons.close = button(QStringLiteral("&Close"), QStringLiteral("Close Window"),
                           QStringLiteral(":/icons/cancel.svg"), {450, y, 50, 14});

  // Help comes last although it stands leftmost, at x 6.
  c.tabOrder = {QStringLiteral("list"),
                QString::fromLatin1(kPrintButton),
                QString::fromLatin1(kDisplayNotesButton),
                QStringLiteral("insert"),
                QStringLiteral("change"),
                QStringLiteral("delete"),
                QStringLiteral("close"),
                QStringLiteral("help")};
  c.formProcedure = QStringLiteral("UpdateBibleStudy");
  c.helpProcedure = QStringLiteral("hBibleStudy");
  c.headerSorting = true;
  c.size = {506, 206};
  c.font = {QStringLiteral("Verdana"), 10};
  c.listFont = FontConfig{QStringLiteral("Verdana"), 12};
  c.exportItem = true;
  return c;
}

}  // namespace vs::study
