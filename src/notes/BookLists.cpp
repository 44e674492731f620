/*
 * Builds the list, lookup and form windows of two book files from one set of builders. What
 * differs between the files sits in two constant descriptions; the builders turn a description,
 * plus a few widths and heights, into a window configuration. Registration ties each configuration
 * to a procedure name and builds it anew at each opening. A maintenance list reaches its form only
 * through that name, so the names in the descriptions and those registered must agree.
 */
#include "notes/BookLists.h"

#include "data/Fields.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/LookupList.h"

namespace vs::notes {

namespace {

// What differs between the Old and the New Testament windows.
struct Testament {
  // The constants below fill these members by position. The texts all have the same type, so two
  // of them swapped would still compile and only show up as a wrong caption or procedure name.
  FileId file;
  FieldRef recNo, book;
  std::optional<KeyRef> order;  // none: storage order
  const char* list;
  const char* form;
  const char* lookup;
  const char* listCaption;
  const char* formCaption;
  const char* lookupCaption;
  const char* status;
  const char* listTab;
};

const Testament kOld{FileId::OTBooks,
                     BOO1::RecNo,
                     BOO1::Book,
                     std::nullopt,
                     "OTBooks",
                     "UpdOTbooks",
                     "OTBookLookup",
                     "Browse the Books file",
                     "Form Books",
                     "OT Books Lookup",
                     "Browsing the Books file",
                     "&1) KeyBook"};
// Unlike the Old Testament's, this description names a key, so its lists run in record number
// order.
const Testament kNew{FileId::NTBooks,
                     BOO2::RecNo,
                     BOO2::Book,
                     BOO2::KeyRecNo,
                     "NTBooks",
                     "UPDNTBooks",
                     "NTBookLookup",
                     "Browse the NTBooks file",
                     "Form NTBooks",
                     "NT Books Lookup",
                     "Browsing the NTBooks file",
                     "&1) KeyRecNo"};

// The texts reach the builders as pointers at run time, where QStringLiteral, which takes only
// literals, cannot be used.
QString s(const char* text) { return QString::fromUtf8(text); }

ButtonConfig closeButton(const char* icon, DluRect r) {
  return button(QStringLiteral("&Close"), QStringLiteral("Close Window"), s(icon), r);
}

// The columns come from the caller because their widths and alignments differ between the two
// files; their fields must belong to the file of the description passed with them.
ListConfig maintenanceList(const Testament& t, ColumnConfig recNo, ColumnConfig book) {
  ListConfig c;
  c.procedure = s(t.list);
  c.caption = s(t.listCaption);
  c.file = t.file;
  c.columns = {recNo, book};
  // An empty order leaves the single tab without a key, and the list then shows the records as
  // they are stored.
  c.tabs = {TabConfig{s(t.listTab), t.order, std::nullopt, nullptr}};
  c.list = {8, 30, 208, 124};
  c.statusText = s(t.status);
  c.buttons.view =
      button(QStringLiteral("&View"), QStringLiteral("View Record"), s(":/icons/waview.svg"), {8, 158, 49, 14});
  c.buttons.insert = button(QStringLiteral("&Insert"), QStringLiteral("Insert a Record"), s(":/icons/wainsert.svg"),
                            {61, 158, 49, 14});
  c.buttons.change = button(QStringLiteral("&Change"), QStringLiteral("Change the Record"), s(":/icons/wachange.svg"),
                            {114, 158, 49, 14});
  c.buttons.remove = button(QStringLiteral("&Delete"), QStringLiteral("Delete the Record"), s(":/icons/wadelete.svg"),
                            {167, 158, 49, 14});
  c.buttons.close = closeButton(":/icons/waclose.svg", {114, 180, 49, 14});
  c.buttons.help =
      button(QStringLiteral("&Help"), QStringLiteral("See Help Window"), s(":/icons/wahelp.svg"), {167, 180, 49, 14});
  // The form is named, not linked: this text has to be one that registerBookLists defines.
  c.formProcedure = s(t.form);
  c.size = {224, 198};
  c.exportItem = true;
  return c;
}

// The height sets both the list and the button row. At 310 the list is 264 high and ends at 284,
// and the buttons run from 290 to 304, which leaves 6 units below them. Any other height keeps
// these gaps.
ListConfig lookupList(const Testament& t, int bookWidth, int height) {
  ListConfig c;
  c.procedure = s(t.lookup);
  c.caption = s(t.lookupCaption);
  c.file = t.file;
  // The fields are taken from the description, so the columns cannot point into the other file.
  c.columns = {
      ColumnConfig{QStringLiteral("Rec No"), 0, Align::Left, 2, Align::Center, 0, QStringLiteral("@N010"), t.recNo},
      ColumnConfig{QStringLiteral("Book"), bookWidth, Align::Left, 2, Align::Left, 0, QStringLiteral("@S26"), t.book},
  };
  c.tabs = {TabConfig{QStringLiteral("&1) KeyRecNo"), t.order, std::nullopt, nullptr}};
  c.list = {8, 20, 142, height - 46};
  c.statusText = s(t.status);
  c.buttons.select = button(QStringLiteral("&Select"), QStringLiteral("Select the Record"), s(":/icons/waselect.svg"),
                            {8, height - 20, 49, 14});
  c.buttons.close = closeButton(":/icons/cancel.svg", {101, height - 20, 49, 14});
  c.headerSorting = true;
  c.size = {158, height};
  c.listFont = FontConfig{QStringLiteral("Verdana"), 8};
  return c;
}

// One form serves both files, and only the width of the book entry is its own.
FormConfig bookForm(const Testament& t, int bookWidth) {
  FormConfig c;
  c.procedure = s(t.form);
  c.caption = s(t.formCaption);
  c.file = t.file;
  c.tabs = {QStringLiteral("&1) General")};
  c.sheet = {4, 4, 169, 44};
  ControlConfig recNo;
  recNo.prompt = QStringLiteral("&Rec No:");
  recNo.promptRect = {12, 20, 36, 10};
  recNo.field = t.recNo;
  // The number is shown and not typed, which is why the focus starts elsewhere.
  recNo.kind = ControlKind::Display;
  recNo.picture = QStringLiteral("@N010");
  recNo.rect = {52, 20, 48, 10};
  recNo.recall = true;
  ControlConfig book;
  book.prompt = QStringLiteral("&Book:");
  book.promptRect = {12, 34, 36, 10};
  book.field = t.book;
  book.picture = QStringLiteral("@S26");
  // The sheet ends at 4 + 169 = 173, so an entry starting at 52 may be at most 121 wide to stay
  // inside it; the widths in use, 60 and 108, both fit.
  book.rect = {52, 33, bookWidth, 12};
  book.recall = true;
  c.controls = {recNo, book};
  // Counted from 0, so this is the book entry, the second control.
  c.firstFocus = 1;
  c.ok = button(QStringLiteral("&OK"), QStringLiteral("Accept data and close the window"), s(":/icons/waok.svg"),
                {12, 52, 49, 14});
  c.cancel = button(QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"), s(":/icons/wacancel.svg"),
                    {64, 52, 49, 14});
  c.help =
      button(QStringLiteral("&Help"), QStringLiteral("See Help Window"), s(":/icons/wahelp.svg"), {116, 52, 49, 14});
  c.size = {177, 70};
  return c;
}

}  // namespace

// Field references here are those of BOO1, to match the file in kOld.
ListConfig otBooksConfig() {
  return maintenanceList(
      kOld,
      ColumnConfig{QStringLiteral("Rec No"), 40, Align::Right, 2, Align::Left, 0, QStringLiteral("@N010"), BOO1::RecNo},
      ColumnConfig{QStringLiteral("Book"), 104, Align::Right, 2, Align::Left, 0, QStringLiteral("@S26"), BOO1::Book});
}

ListConfig ntBooksConfig() {
  return maintenanceList(
      kNew,
      ColumnConfig{QStringLiteral("Rec No"), 44, Align::Right, 2, Align::Center, 0, QStringLiteral("@N010"),
                   BOO2::RecNo},
      ColumnConfig{QStringLiteral("Book"), 80, Align::Left, 2, Align::Left, 2, QStringLiteral("@S26"), BOO2::Book});
}

// The numbers are the width of the book column and the height of the window. For the forms below,
// the single number is the width of the book entry, which is independent of the column's.
ListConfig otBookLookupConfig() { return lookupList(kOld, 104, 310); }
ListConfig ntBookLookupConfig() { return lookupList(kNew, 80, 301); }
FormConfig updOTbooksConfig() { return bookForm(kOld, 60); }
FormConfig updNTBooksConfig() { return bookForm(kNew, 108); }

// The lookups open through LookupList and the maintenance lists through ListWindow, though both
// take a ListConfig. The spelling of each name, such as "UpdOTbooks" beside "UPDNTBooks", repeats
// that in kOld and kNew and has to change in both places.
void registerBookLists() {
  Procedures::define(QStringLiteral("OTBooks"), [](ProcedureCall call) { ListWindow::open(otBooksConfig(), call); });
  Procedures::define(QStringLiteral("NTBooks"), [](ProcedureCall call) { ListWindow::open(ntBooksConfig(), call); });
  Procedures::define(QStringLiteral("OTBookLookup"),
                     [](ProcedureCall call) { LookupList::open(otBookLookupConfig(), call); });
  Procedures::define(QStringLiteral("NTBookLookup"),
                     [](ProcedureCall call) { LookupList::open(ntBookLookupConfig(), call); });
  Procedures::define(QStringLiteral("UpdOTbooks"),
                     [](ProcedureCall call) { FormWindow::open(updOTbooksConfig(), call); });
  Procedures::define(QStringLiteral("UPDNTBooks"),
                     [](ProcedureCall call) { FormWindow::open(updNTBooksConfig(), call); });
}

}  // namespace vs::notes
