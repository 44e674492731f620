// Contacts: the list of contacts in surname order, with the tag toggled by
// F6, the two tagging processes, the two reports and the mail buttons.
#include <QLabel>

#include "contacts/Contacts.h"
#include "data/Fields.h"
#include "platform/Dialogs.h"
#include "platform/Launcher.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"

namespace vs::contacts {

namespace {

const QString kCaption = QStringLiteral("Contacts");
const QString kPrintIcon = QStringLiteral(":/icons/waprint.svg");
const QString kEmailTaggedTitle = QStringLiteral("E-mail Tagged Contacts");

// The regions of the window, in dialog units of its 624 x 240 design: the
// list in its sheet across the top, the hint below it, two rows of buttons.
constexpr DluRect kList{6, 18, 612, 160};
constexpr DluRect kHint{6, 182, 200, 10};
constexpr int kRow1 = 198;
constexpr int kRow2 = 218;

// Text red on light yellow; light yellow on red in the highlighted row.
const QColor kLightYellow(255, 255, 128);
const QColor kRed(255, 0, 0);

bool hasEmail(const RecordBuffer& row) { return !row.text(COT::Email).trimmed().isEmpty(); }

// A new message to the highlighted contact in the user's mail program.
void sendEmail(ListWindow& list) {
  const QUrl url = mailtoUrl(list.context().buffer(COT::File).text(COT::Email));
  if (url.isValid()) platform::launchUrl(&list, url);
}

// One message with every tagged contact's address as Bcc.
void emailTagged(ListWindow& list) {
  QStringList addresses;
  if (Status s = taggedAddresses(list.file(), &addresses); !s) {
    platform::dialogs().notice(&list, kEmailTaggedTitle, s.text());
    return;
  }
  const QUrl url = mailtoBccUrl(addresses);
  if (!url.isValid()) {
    platform::dialogs().notice(&list, kEmailTaggedTitle, QStringLiteral("No tagged contact has an e-mail address."));
    return;
  }
  platform::launchUrl(&list, url);
}

// The tagged report runs in a context of its own, so the list stays usable.
void printTagged(ListWindow& list) {
  Procedures::start(list.context().env(), QStringLiteral("PrintTaggedContacts"), 25000);
}

void addHint(ListWindow& list) {
  auto* label = new QLabel(QStringLiteral("Press F6 to tag/Untag a record"));
  label->setObjectName(QString::fromLatin1(kHintLabel));
  list.place(label, kHint, Resize::Follow);
}

ListExtraButton extra(ButtonConfig b, const char* name, std::function<void(ListWindow&)> onClick) {
  ListExtraButton e;
  e.button = std::move(b);
  e.name = QString::fromLatin1(name);
  e.onClick = std::move(onClick);
  return e;
}

}  // namespace

ListConfig contactsConfig() {
  ListConfig c;
  c.procedure = QStringLiteral("Contacts");
  c.caption = kCaption;
  c.file = COT::File;

  ColumnConfig tag{QStringLiteral("Tag"), 20, Align::Center, 0, Align::Center, 0, QStringLiteral("@S1"), COT::Tag};
  tag.colors = ColorConfig{kRed, kLightYellow, kLightYellow, kRed};
  c.columns = {
      {QStringLiteral("Rec Number"), 0, Align::Right, 2, Align::Center, 0, QStringLiteral("@N014"), COT::RecNumber},
      tag,
      {QStringLiteral("Surname"), 117, Align::Left, 2, Align::Left, 0, QStringLiteral("@S25"), COT::Surname},
      {QStringLiteral("Name"), 107, Align::Left, 2, Align::Left, 0, QStringLiteral("@S20"), COT::Name},
      {QStringLiteral("Code"), 44, Align::Left, 2, Align::Left, 0, QStringLiteral("@S6"), COT::Code},
      {QStringLiteral("Tel Number"), 89, Align::Left, 2, Align::Left, 0, QStringLiteral("@S20"), COT::TelNumber},
      {QStringLiteral("Cell Number"), 65, Align::Left, 2, Align::Left, 0, QStringLiteral("@S11"), COT::CellNumber},
      {QStringLiteral("Fax Number"), 80, Align::Left, 2, Align::Left, 0, QStringLiteral("@S20"), COT::FaxNumber},
      {QStringLiteral("Email"), 80, Align::Left, 2, Align::Left, 0, QStringLiteral("@S35"), COT::Email},
  };
  c.tabs = {{QStringLiteral("&1) KeySurname"), COT::KeySurname, COT::Surname, {}}};
  c.list = kList;
  c.statusText = QStringLiteral("Browsing the Contacts file");

  c.buttons.insert = button(QStringLiteral("&Insert"), QStringLiteral("Insert a Record"),
                            QStringLiteral(":/icons/wainsert.svg"), {6, kRow1, 50, 14});
  c.buttons.change = button(QStringLiteral("&Change"), QStringLiteral("Change the Record"),
                            QStringLiteral(":/icons/wachange.svg"), {60, kRow1, 50, 14});
  c.buttons.remove = button(QStringLiteral("&Delete"), QStringLiteral("Delete the Record"),
                            QStringLiteral(":/icons/wadelete.svg"), {114, kRow1, 50, 14});
  for (ButtonConfig* b : {&c.buttons.insert, &c.buttons.change, &c.buttons.remove}) b->status = b->tip;
  c.buttons.close = button(QStringLiteral("&Close"), QStringLiteral("Close Window"),
                           QStringLiteral(":/icons/cancel.svg"), {568, kRow1, 50, 14});
  c.buttons.help =
      button({}, QStringLiteral("Help on this\nWindow"), QStringLiteral(":/icons/wahelp.svg"), {134, kRow2, 16, 14});

  ListExtraButton send = extra(
      button(QStringLiteral("&Send Email"), QStringLiteral("Send selected\nContact Email"), {}, {176, kRow1, 64, 14}),
      kSendEmailButton, sendEmail);
  send.enabledWhen = hasEmail;
  ListExtraButton group = extra(
      button(QStringLiteral("E-&mail Tagged"), QStringLiteral("E-mail the tagged\ncontacts"), {}, {244, kRow1, 70, 14}),
      kEmailTaggedButton, emailTagged);
  ListExtraButton tagAll =
      extra(button(QStringLiteral("&Tag All"), QStringLiteral("Tag all untagged\nrecords"), {}, {6, kRow2, 60, 14}),
            kTagAllButton, nullptr);
  tagAll.procedure = QStringLiteral("TagAll");
  ListExtraButton untagAll =
      extra(button(QStringLiteral("&Untag All"), QStringLiteral("Untag All\nTagged Records"), {}, {70, kRow2, 60, 14}),
            kUntagAllButton, nullptr);
  untagAll.procedure = QStringLiteral("UntagAll");
  // With an empty list the report is given number 0, which no contact has:
  // it says "No Records".
  ListExtraButton printSelected =
      extra(button(QStringLiteral("&Print Selected Record"), QStringLiteral("Click to print the\nselected record"),
                   kPrintIcon, {176, kRow2, 104, 14}),
            kPrintSelectedButton, nullptr);
  printSelected.procedure = QStringLiteral("PrintSelectedContact");
  printSelected.args = [](const RecordBuffer& row) { return QVariantList{row.number(COT::RecNumber)}; };
  ListExtraButton printTaggedButton =
      extra(button(QStringLiteral("&Print Tagged Records"), QStringLiteral("Click to print the\nTagged records"),
                   kPrintIcon, {284, kRow2, 104, 14}),
            kPrintTaggedButton, printTagged);
  c.extraButtons = {send, group, tagAll, untagAll, printSelected, printTaggedButton};

  // F6 reads the highlighted contact itself: one deleted meanwhile is told.
  c.keys = {ListKey{QKeySequence(Qt::Key_F6), true, toggleTag, false}};
  // List, Insert, Change, Delete, Send Email, E-mail Tagged, Close, Tag All,
  // Untag All, Help, the two print buttons.
  c.tabOrder = {QStringLiteral("list"),
                QStringLiteral("insert"),
                QStringLiteral("change"),
                QStringLiteral("delete"),
                QString::fromLatin1(kSendEmailButton),
                QString::fromLatin1(kEmailTaggedButton),
                QStringLiteral("close"),
                QString::fromLatin1(kTagAllButton),
                QString::fromLatin1(kUntagAllButton),
                QStringLiteral("help"),
                QString::fromLatin1(kPrintSelectedButton),
                QString::fromLatin1(kPrintTaggedButton)};
  c.formProcedure = QStringLiteral("UpdContacts");
  c.helpProcedure = QStringLiteral("hContactsMainWindow");
  c.headerSorting = true;
  c.size = {624, 238};
  c.font = {QStringLiteral("Verdana"), 10};
  c.extend = addHint;
  c.exportItem = true;
  return c;
}

}  // namespace vs::contacts
