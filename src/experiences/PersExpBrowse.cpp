// PersonalExperienceNotes: the experiences in date order with the
// highlighted one's text beside them and whether it has a scan.
#include <QLabel>

#include "data/Fields.h"
#include "data/Text.h"
#include "experiences/PersExp.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "shell/windows/BrowseModel.h"
#include "shell/windows/ListWindow.h"

namespace vs::experiences {

namespace {

const QString kCaption = QStringLiteral("Personal Notes");
const QString kNoScan = QStringLiteral("No Scan");

// The regions of the window, in dialog units of its 400 x 200 design: the
// list in its sheet on the left, the text on the right with the notice
// below it, the buttons in one row along the bottom.
constexpr DluRect kList{6, 18, 196, 150};
constexpr DluRect kMemoPane{208, 5, 186, 160};
constexpr DluRect kNotice{208, 168, 60, 9};
constexpr int kButtonRow = 182;

bool hasScan(const RecordBuffer& r) { return !r.text(PER::FileName).trimmed().isEmpty(); }

// Opens the highlighted experience's document with the desktop's PDF
// program. Only a PDF is handed over: the field can be typed into, and a
// program, a link or a web address typed there is not opened.
void viewScan(ListWindow& list) {
  const QString name = text::withoutTrailingBlanks(list.context().buffer(PER::File).text(PER::FileName));
  if (!isPdfName(name)) {
    platform::dialogs().notice(&list, QStringLiteral("View Scan"),
                               QStringLiteral("Only a PDF file can be opened as a scan; this experience names\n") +
                                   name + QStringLiteral("\nChange the experience to scan its document again."));
    return;
  }
  platform::launch(&list, name);
}

// LOC:NoScanNotice, shown below the text; it follows the highlight as the
// view button does.
void addNotice(ListWindow& list) {
  auto* notice = new QLabel;
  notice->setObjectName(QString::fromLatin1(kNoScanNotice));
  list.place(notice, kNotice, Resize::Follow);
  auto update = [&list, notice] {
    notice->setText(list.model().isEmpty() || !hasScan(list.context().buffer(PER::File)) ? kNoScan : QString());
  };
  QObject::connect(&list, &ListWindow::highlightChanged, notice, update);
  update();
}

}  // namespace

ListConfig personalExperienceNotesConfig() {
  ListConfig c;
  c.procedure = QStringLiteral("PersonalExperienceNotes");
  c.caption = kCaption;
  c.file = PER::File;

  c.columns = {
      {QStringLiteral("Rec Number"), 0, Align::Right, 2, Align::Center, 0, QStringLiteral("@N04"), PER::RecNumber},
      {QStringLiteral("Date"), 68, Align::Left, 2, Align::Center, 0, QStringLiteral("@D10"), PER::Date},
      {QStringLiteral("Particulars"), 80, Align::Left, 2, Align::Left, 0, QStringLiteral("@S30"), PER::Particulars},
      {QStringLiteral("File Name"), 0, Align::Left, 2, Align::Left, 0, QStringLiteral("@S250"), PER::FileName},
  };
  c.panes = {ListPane{PER::Memo, kMemoPane, true, QStringLiteral("Personal Experience Notes")}};
  c.tabs = {{QStringLiteral("&1) KeyDate"), PER::KeyDate, PER::Date, {}}};
  c.list = kList;
  c.statusText = QStringLiteral("Browsing the PersExp file");

  const int y = kButtonRow;
  c.buttons.help =
      button({}, QStringLiteral("Help on this Window"), QStringLiteral(":/icons/wahelp.svg"), {6, y, 16, 14});
  c.buttons.insert = button(QStringLiteral("&Insert"), QStringLiteral("Insert a Record"),
                            QStringLiteral(":/icons/wainsert.svg"), {26, y, 46, 14});
  c.buttons.insert.status = QStringLiteral("Insert a Record");
  c.buttons.change = button(QStringLiteral("&Change"), QStringLiteral("Change the Record"),
                            QStringLiteral(":/icons/wachange.svg"), {76, y, 46, 14});
  c.buttons.change.status = QStringLiteral("Change the Record");
  c.buttons.remove = button(QStringLiteral("&Delete"), QStringLiteral("Delete the Record"),
                            QStringLiteral(":/icons/wadelete.svg"), {126, y, 46, 14});
  c.buttons.remove.status = QStringLiteral("Delete the Record");
  c.buttons.close = button(QStringLiteral("&Close"), QStringLiteral("Close Window"),
                           QStringLiteral(":/icons/cancel.svg"), {346, y, 48, 14});

  ListExtraButton view{button(QStringLiteral("&View Scan"), QStringLiteral("Load a scan on the\nselected Topic"),
                              QStringLiteral(":/icons/waview.svg"), {178, y, 58, 14}),
                       QString::fromLatin1(kViewScanButton), true, viewScan};
  view.shownWhen = hasScan;
  ListExtraButton print{
      button(QStringLiteral("&Print Selected Notes"), QStringLiteral("Print Particulars on\nthe selected record"),
             QStringLiteral(":/icons/waprint.svg"), {240, y, 100, 14}),
      QString::fromLatin1(kPrintButton), false, nullptr};
  // With no experience highlighted the number left in the buffer is passed,
  // which is no experience's: the report says "No Records".
  print.procedure = QStringLiteral("PrintPersonalExperience");
  print.args = [](const RecordBuffer& r) { return QVariantList{r.number(PER::RecNumber)}; };
  c.extraButtons = {view, print};

  c.tabOrder = {QStringLiteral("list"),
                QStringLiteral("insert"),
                QStringLiteral("change"),
                QStringLiteral("delete"),
                QString::fromLatin1(kViewScanButton),
                QString::fromLatin1(kPrintButton),
                QStringLiteral("help"),
                PER::Memo.name(),
                QStringLiteral("close")};
  c.formProcedure = QStringLiteral("UpdPersExp");
  c.helpProcedure = QStringLiteral("hPersExperienceHelp");
  c.exportItem = true;
  c.headerSorting = true;
  c.size = {400, 200};
  c.font = {QStringLiteral("Verdana"), 10};
  c.extend = addNotice;
  return c;
}

}  // namespace vs::experiences
