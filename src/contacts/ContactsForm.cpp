// UpdContacts: the form of one contact. The tag is not on it: a new contact
// starts untagged and a change keeps the stored tag.
#include "contacts/Contacts.h"
#include "data/Fields.h"

namespace vs::contacts {

namespace {

// Prompts end at 8 + 60 = 68, a gap of 4 before the fields at 72.
constexpr int kPromptX = 8, kPromptW = 60, kFieldX = 72;

// Puts prompt and field on the same y, both 10 high; the callers step y by 14 (8, 22, 36). What
// differs for one control is overridden on the returned value.
ControlConfig entry(QString prompt, int y, FieldRef field, QString picture, int width) {
  ControlConfig c;
  c.prompt = std::move(prompt);
  c.promptRect = {kPromptX, y, kPromptW, 10};
  c.field = field;
  c.kind = ControlKind::Entry;
  c.picture = std::move(picture);
  c.rect = {kFieldX, y, width, 10};
  c.recall = true;
  return c;
}

}  // namespace

FormConfig updContactsConfig() {
  FormConfig f;
  f.procedure = QStringLiteral("UpdContacts");
  f.caption = QStringLiteral("Form Contacts");
  f.file = COT::File;

  ControlConfig number = entry(QStringLiteral("&Rec Number:"), 8, COT::RecNumber, QStringLiteral("@N014"), 64);
  // The number is shown, not typed, so two of entry()'s settings are replaced. This must come
  // before f.controls is filled, which takes copies.
  number.kind = ControlKind::Display;
  number.recall = false;
  // Set up by hand because entry() fixes the height at 10 and wants a picture.
  ControlConfig memo;
  memo.prompt = QStringLiteral("&Memo:");
  memo.promptRect = {kPromptX, 120, kPromptW, 10};
  memo.field = COT::Memo;
  memo.kind = ControlKind::Memo;
  memo.rect = {kFieldX, 120, 212, 80};
  f.controls = {
      number,
      entry(QStringLiteral("&Surname:"), 22, COT::Surname, QStringLiteral("@S25"), 110),
      entry(QStringLiteral("&Name:"), 36, COT::Name, QStringLiteral("@S20"), 90),
      entry(QStringLiteral("&Code:"), 50, COT::Code, QStringLiteral("@S6"), 32),
      entry(QStringLiteral("&Tel Number:"), 64, COT::TelNumber, QStringLiteral("@S20"), 90),
      entry(QStringLiteral("&Fax Number:"), 78, COT::FaxNumber, QStringLiteral("@S20"), 90),
      entry(QStringLiteral("&Cell Number:"), 92, COT::CellNumber, QStringLiteral("@S11"), 54),
      entry(QStringLiteral("&Email:"), 106, COT::Email, QStringLiteral("@S35"), 150),
      memo,
  };
  // Counts from 0 in f.controls, where the record number is 0, so reordering the controls means
  // changing this too.
  f.firstFocus = 1;  // the surname
  // Covers 212 to 272 across and 8 to 60 down. Surname ends at 182, left of it; Email reaches 222
  // but lies below, at 106.
  f.pictures = {PictureConfig{kTelephoneImage, {212, 8, 60, 52}}};

  f.ok = button(QStringLiteral("&OK"), QStringLiteral("Accept data and close the window"),
                QStringLiteral(":/icons/waok.svg"), {8, 210, 50, 14});
  f.ok.status = f.ok.tip;
  f.help = button({}, QStringLiteral("Help on this\nWindow"), QStringLiteral(":/icons/wahelp.svg"), {138, 210, 16, 14});
  f.cancel = button(QStringLiteral("&Cancel"), QStringLiteral("Cancel operation"),
                    QStringLiteral(":/icons/wacancel.svg"), {234, 210, 50, 14});
  f.cancel.status = f.cancel.tip;
  f.tabOrder = {QStringLiteral("ok"), QStringLiteral("help"), QStringLiteral("cancel")};
  f.helpProcedure = QStringLiteral("hContactsUpdateWindow");

  f.size = {292, 230};
  f.font = {QStringLiteral("Verdana"), 10};
  return f;
}

}  // namespace vs::contacts
