// PrintSelectedContact and PrintTaggedContacts: contacts in order of entry,
// one two-column band each, under the report's title.
#include "contacts/Contacts.h"
#include "data/Fields.h"

namespace vs::contacts {

namespace {

// The left column stays clear of the right: its labels end at 0.479 + 0.792 = 1.271, before the
// values at 1.302, and those end at 3.958, before the right labels at 4.010.
constexpr double kLeftLabel = 0.479, kLeftValue = 1.302, kRightLabel = 4.010, kRightValue = 4.792;
constexpr double kLabelW = 0.792, kLeftW = 2.656, kRightW = 3.115, kLine = 0.177;

// Builds the page both reports share; only the title differs. The body ends at 0.719 + 10.458 =
// 11.177, above the footer at 11.229.
report::PageLayout contactsLayout(const QString& title) {
  using report::Band;
  using report::FontSpec;
  using report::Item;
  const QString verdana = QStringLiteral("Verdana");

  report::PageLayout l;
  l.name = QStringLiteral("Contacts Report");
  l.font = FontSpec{verdana, 10};
  l.bodyLeft = 0.25;
  l.bodyTop = 0.719;
  l.bodyWidth = 8.0;
  l.bodyHeight = 10.458;

  l.header = Band{0.25, 0.25, 8.0, 0.479, std::nullopt, {}};
  l.header.items.push_back(
      Item::label(0, 0.104, 8.0, 0.219, title).withFont({verdana, 12, true, false, true}).centred());

  // Labels of the left column at 0.479, its values at 1.302; the right
  // column's at 4.010 and 4.792. The memo grows with its text.
  l.detail = Band{0, 0, 8.0, 1.281, std::nullopt, {}};
  // Appends one printed line to the detail band, which must already be assigned, since assigning
  // it later would drop these items. Without a right field only the left pair is added.
  auto line = [&](double top, QString left, FieldRef leftField, QString right, std::optional<FieldRef> rightField,
                  double leftWidth = kLeftW) {
    l.detail.items.push_back(Item::label(kLeftLabel, top, kLabelW, kLine, std::move(left)));
    l.detail.items.push_back(Item::value(kLeftValue, top, leftWidth, kLine, leftField));
    if (!rightField) return;
    l.detail.items.push_back(Item::label(kRightLabel, top, kLabelW, kLine, std::move(right)));
    l.detail.items.push_back(Item::value(kRightValue, top, kRightW, kLine, *rightField));
  };
  line(0.042, QStringLiteral("Surname:"), COT::Surname, QStringLiteral("Name:"), COT::Name);
  line(0.281, QStringLiteral("Code:"), COT::Code, QStringLiteral("Tel No:"), COT::TelNumber);
  line(0.521, QStringLiteral("Mobile#:"), COT::CellNumber, QStringLiteral("Fax No:"), COT::FaxNumber);
  // With no right half the value may run wider, to 1.302 + 3.063 = 4.365, past where the right
  // column starts.
  line(0.760, QStringLiteral("Email:"), COT::Email, {}, std::nullopt, 3.063);
  l.detail.items.push_back(Item::label(kLeftLabel, 0.979, kLabelW, kLine, QStringLiteral("Memo:")));
  l.detail.items.push_back(Item::box(1.313, 0.979, 6.115, 0.219, COT::Memo));
  // Separates one contact from the next; at 1.260 it stays inside the band's height of 1.281.
  l.detail.items.push_back(Item::hline(0.5, 1.260, 7.188));

  l.footer = Band{0.25, 11.229, 8.0, 0.26, FontSpec{QStringLiteral("Arial"), 8}, {}};
  report::addStampLine(l.footer, 0.063, 7.229);
  return l;
}

ReportConfig contactsReport(const QString& procedure, const QString& title, const QString& filter) {
  ReportConfig r;
  r.procedure = procedure;
  r.file = COT::File;
  // Reading by record number is what gives the order of entry.
  r.key = COT::KeyRecNumber;
  r.filter = filter;
  r.progressCaption = QStringLiteral("Report Contacts");
  r.layout = contactsLayout(title);
  return r;
}

}  // namespace

ReportConfig printSelectedContactConfig() {
  ReportConfig r = contactsReport(QStringLiteral("PrintSelectedContact"), QStringLiteral("CONTACS"),
                                  QStringLiteral("COT:RecNumber = Loc:RRecNumber"));
  // The name must match the one in the filter. The list passes the highlighted contact's number,
  // so 17 prints only record 17.
  r.params = {{QStringLiteral("Loc:RRecNumber"), ReportParam::Type::Long}};
  return r;
}

// Needs no parameter, as the filter tests the stored tag with the same condition as
// taggedAddresses().
ReportConfig printTaggedContactsConfig() {
  return contactsReport(QStringLiteral("PrintTaggedContacts"), QStringLiteral("TAGGED CONTACS"),
                        QStringLiteral("COT:Tag = '>'"));
}

}  // namespace vs::contacts
