// Contacts and UpdContacts: the list's settings, F6 on the stored tag, the
// mail buttons and the URLs the desktop gets, and the form keeping the tag.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ContactsFixture.h"
#include "shell/windows/BrowseModel.h"

using namespace vs;
using vs::test::Contact;
using vs::test::ContactsFixture;

class TestContactsList : public QObject {
  Q_OBJECT

  std::unique_ptr<ContactsFixture> f;

  static QPushButton* buttonNamed(ListWindow* list, const char* name) {
    return list->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  static void press(QWidget* target, Qt::Key key) {
    target->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(target, key);
  }
  // The Tag cell of the highlighted row.
  static QString tagShown(ListWindow* list) { return ContactsFixture::highlighted(list, 1); }

 private slots:
  void init() { f = std::make_unique<ContactsFixture>(); }
  void cleanup() { f.reset(); }

  void windowSettings() {
    f->add({"Brown", "Ann", ">", "ann@example.org", {}});
    ListWindow* list = f->startList();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Contacts"));
    QCOMPARE(list->font().family(), QStringLiteral("Verdana"));
    QCOMPARE(list->view()->statusTip(), QStringLiteral("Browsing the Contacts file"));
    QAbstractItemModel* m = list->view()->model();
    const QStringList headers{"Rec Number", "Tag",         "Surname",    "Name", "Code",
                              "Tel Number", "Cell Number", "Fax Number", "Email"};
    for (int c = 0; c < headers.size(); ++c) QCOMPARE(m->headerData(c, Qt::Horizontal).toString(), headers[c]);
    // The Tag cell: red on light yellow, light yellow on red when highlighted.
    const QModelIndex tag = m->index(0, 1);
    QCOMPARE(tag.data().toString(), QStringLiteral(">"));
    QCOMPARE(tag.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QCOMPARE(tag.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 128));
    QCOMPARE(tag.data(kSelectedTextRole).value<QColor>(), QColor(255, 255, 128));
    QCOMPARE(tag.data(kSelectedBackgroundRole).value<QColor>(), QColor(255, 0, 0));
    QVERIFY(!m->index(0, 2).data(Qt::BackgroundRole).isValid());
    QCOMPARE(list->findChild<QLabel*>(contacts::kHintLabel)->text(), QStringLiteral("Press F6 to tag/Untag a record"));
    QCOMPARE(buttonNamed(list, contacts::kSendEmailButton)->toolTip(), QStringLiteral("Send selected\nContact Email"));
    QCOMPARE(buttonNamed(list, contacts::kTagAllButton)->text(), QStringLiteral("&Tag All"));
    QCOMPARE(buttonNamed(list, contacts::kPrintTaggedButton)->toolTip(),
             QStringLiteral("Click to print the\nTagged records"));
    QCOMPARE(list->config().helpProcedure, QStringLiteral("hContactsMainWindow"));
    QCOMPARE(contacts::updContactsConfig().helpProcedure, QStringLiteral("hContactsUpdateWindow"));
  }

  // Surname order, and one keystroke moves to the first surname at or after
  // the letter, whatever its case.
  void surnameOrderAndStepLocator() {
    for (const char* s : {"Mokoena", "adams", "Zulu", "Botha"}) f->add({s, {}, {}, {}, {}});
    ListWindow* list = f->startList();
    QCOMPARE(ContactsFixture::shown(list, 2), (QStringList{"adams", "Botha", "Mokoena", "Zulu"}));
    QTest::keyClick(list->view(), Qt::Key_M);
    QCOMPARE(ContactsFixture::highlighted(list, 2), QStringLiteral("Mokoena"));
    QTest::keyClick(list->view(), Qt::Key_C);  // none begins with C: the next one
    QCOMPARE(ContactsFixture::highlighted(list, 2), QStringLiteral("Mokoena"));
    QTest::keyClick(list->view(), Qt::Key_A);
    QCOMPARE(ContactsFixture::highlighted(list, 2), QStringLiteral("adams"));
  }

  // F6 from the list or from a button of the window toggles the stored tag;
  // the highlight stays on the same contact and its memo is kept.
  void f6TwiceFromAnyControl_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("list") << "list";
    QTest::newRow("close button") << "close";
  }
  void f6TwiceFromAnyControl() {
    QFETCH(QString, focus);
    f->add({"Adams", {}, {}, {}, {}});
    const qint64 brown = f->add({"Brown", {}, {}, {}, "Met at the synod"});
    ListWindow* list = f->startList();
    QTest::keyClick(list->view(), Qt::Key_Down);
    QWidget* target = focus == QLatin1String("list") ? static_cast<QWidget*>(list->view())
                                                     : list->findChild<QPushButton*>(QStringLiteral("close"));
    press(target, Qt::Key_F6);
    QCOMPARE(f->tagOf(brown), QStringLiteral(">"));
    QCOMPARE(tagShown(list), QStringLiteral(">"));
    QCOMPARE(ContactsFixture::highlighted(list, 2), QStringLiteral("Brown"));
    QCOMPARE(f->stored(brown).text(COT::Memo), QStringLiteral("Met at the synod"));
    press(target, Qt::Key_F6);
    QCOMPARE(f->tagOf(brown), QString());
    QCOMPARE(tagShown(list), QString());
    QVERIFY(list->isVisible());
  }

  // The toggle starts from the stored value, not from the one shown: a tag
  // set (or another mark written) since the list was read is what F6 turns.
  void f6StartsFromTheStoredTag_data() {
    QTest::addColumn<QString>("storedMeanwhile");
    QTest::addColumn<QString>("after");
    QTest::newRow("tagged by another list") << ">"
                                            << "";
    QTest::newRow("another mark") << "x"
                                  << ">";
  }
  void f6StartsFromTheStoredTag() {
    QFETCH(QString, storedMeanwhile);
    const qint64 n = f->add({"Adams", {}, {}, {}, {}});
    ListWindow* list = f->startList();
    QCOMPARE(tagShown(list), QString());
    f->setTag(n, storedMeanwhile);
    press(list->view(), Qt::Key_F6);
    QTEST(f->tagOf(n), "after");
    QTEST(tagShown(list), "after");
  }

  // F6 on an empty list does nothing and says nothing.
  void f6OnEmptyList() {
    ListWindow* list = f->startList();
    const qint64 version = f->dataVersion();
    press(list->view(), Qt::Key_F6);
    QVERIFY(f->sink.shown.isEmpty());
    QCOMPARE(f->dataVersion(), version);
    QCOMPARE(f->add({"Adams", {}, {}, {}, {}}), qint64(1));  // no record was made
  }

  // Deleted by another window since the list was read: the failure is told,
  // nothing is written and the list shows what the file holds.
  void f6OnAContactDeletedElsewhere() {
    const qint64 adams = f->add({"Adams", {}, {}, {}, {}});
    const qint64 brown = f->add({"Brown", {}, {}, {}, {}});
    ListWindow* list = f->startList();
    QTest::keyClick(list->view(), Qt::Key_Down);
    FileManager& other = f->other->file(COT::File);
    QVERIFY(other.fetchRecord(brown));
    QVERIFY(other.remove());
    const qint64 version = f->dataVersion();
    press(list->view(), Qt::Key_F6);
    QCOMPARE(f->sink.titles().size(), 1);
    QCOMPARE(f->sink.shown[0].id, MsgId::RecordChangedOrDeleted);
    QCOMPARE(f->dataVersion(), version);
    QCOMPARE(ContactsFixture::shown(list, 2), QStringList{"Adams"});
    QCOMPARE(f->tagOf(adams), QString());  // not the row read in its place either
    QVERIFY(!f->stored(brown).number(COT::RecNumber));
  }

  // "&Send Email" follows the highlight and is off on an empty list.
  void sendEmailFollowsTheHighlight() {
    {
      ListWindow* empty = f->startList();
      QVERIFY(!buttonNamed(empty, contacts::kSendEmailButton)->isEnabled());
      empty->close();
    }
    f->add({"Adams", {}, {}, "adams@example.org", {}});
    f->add({"Brown", {}, {}, "  ", {}});
    f->add({"Carter", {}, {}, "carter@example.org", {}});
    ListWindow* list = f->startList();
    QPushButton* send = buttonNamed(list, contacts::kSendEmailButton);
    QVERIFY(send->isEnabled());
    QTest::keyClick(list->view(), Qt::Key_Down);
    QVERIFY(!send->isEnabled());
    send->click();
    QVERIFY(f->opened.isEmpty());
    QTest::keyClick(list->view(), Qt::Key_Down);
    QVERIFY(send->isEnabled());
    send->click();
    QCOMPARE(f->opened, QList<QUrl>{QUrl(QStringLiteral("mailto:carter@example.org"))});
  }

  // The address percent-encoded, so nothing in it can add a header or a
  // recipient, or be read as a blank.
  void mailtoUrls_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("url");
    QTest::newRow("plain") << "ann@example.org"
                           << "mailto:ann@example.org";
    QTest::newRow("plus, ampersand, blanks") << " jo+ann & co@example.org "
                                             << "mailto:jo%2Bann%20%26%20co@example.org";
    QTest::newRow("non-Latin")
        << QStringLiteral("Ελένη@παράδειγμα.gr")
        << "mailto:%CE%95%CE%BB%CE%AD%CE%BD%CE%B7@%CF%80%CE%B1%CF%81%CE%AC%CE%B4%CE%B5%CE%B9%CE%B3"
           "%CE%BC%CE%B1.gr";
    QTest::newRow("header injection") << "a@b.org?cc=x@y.org&body=hi"
                                      << "mailto:a@b.org%3Fcc%3Dx@y.org%26body%3Dhi";
  }
  void mailtoUrls() {
    QFETCH(QString, address);
    QFETCH(QString, url);
    f->add({"Adams", {}, {}, address, {}});
    ListWindow* list = f->startList();
    buttonNamed(list, contacts::kSendEmailButton)->click();
    QCOMPARE(f->opened.size(), 1);
    QCOMPARE(QString::fromLatin1(f->opened[0].toEncoded()), url);
    QCOMPARE(f->opened[0].path(), address.trimmed());  // a mail program reads the address back whole
  }

  // One message with every tagged contact's address as Bcc, in order of
  // entry, each once; a notice when none has one.
  void emailTaggedContacts() {
    f->add({"Zulu", {}, ">", "z@example.org", {}});
    f->add({"Adams", {}, "", "a@example.org", {}});
    f->add({"Mokoena", {}, ">", "", {}});
    f->add({"Botha", {}, ">", "b&c@example.org", {}});
    f->add({"Other", {}, "x", "o@example.org", {}});
    f->add({"Twin", {}, ">", "Z@Example.org", {}});
    ListWindow* list = f->startList();
    buttonNamed(list, contacts::kEmailTaggedButton)->click();
    QCOMPARE(f->opened.size(), 1);
    QCOMPARE(QString::fromLatin1(f->opened[0].toEncoded()),
             QStringLiteral("mailto:?bcc=z@example.org,b%26c@example.org"));
    QVERIFY(f->dialogs.shown.isEmpty());

    f->other->file(COT::File).fetchRecord(1);
    f->setTag(1, QString());
    f->setTag(4, QString());
    f->setTag(6, QString());
    buttonNamed(list, contacts::kEmailTaggedButton)->click();
    QCOMPARE(f->opened.size(), 1);
    QCOMPARE(f->dialogs.shown.size(), 1);
    QCOMPARE(f->dialogs.shown[0].text, QStringLiteral("No tagged contact has an e-mail address."));
  }

  // A desktop without a mail program: the launcher's message with the URL.
  void noMailProgram() {
    f->add({"Adams", {}, {}, "ann@example.org", {}});
    ListWindow* list = f->startList();
    platform::ScopedOpener none([](const QUrl&) { return false; });
    buttonNamed(list, contacts::kSendEmailButton)->click();
    QCOMPARE(f->dialogs.shown.size(), 1);
    QCOMPARE(f->dialogs.shown[0].text, QStringLiteral("No program associated with this file\nmailto:ann@example.org"));
  }

  // A new contact is untagged; a change in the form keeps the tag.
  void formKeepsTheTag() {
    const qint64 n = f->add({"Adams", {}, ">", {}, {}});
    ListWindow* list = f->startList();
    list->trigger(ListWindow::Action::Change);
    FormWindow* form = ContactsFixture::window<FormWindow>(QStringLiteral("UpdContacts"));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Edit Selected Record"));
    auto* name = form->findChild<QLineEdit*>(COT::Name.name());
    QVERIFY(name);
    name->setText(QStringLiteral("Ann"));
    form->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    QTRY_VERIFY(list->isEnabled());
    QCOMPARE(f->stored(n).text(COT::Name), QStringLiteral("Ann"));
    QCOMPARE(f->tagOf(n), QStringLiteral(">"));

    list->trigger(ListWindow::Action::Insert);
    form = ContactsFixture::window<FormWindow>(QStringLiteral("UpdContacts"));
    QVERIFY(form);
    form->findChild<QLineEdit*>(COT::Surname.name())->setText(QStringLiteral("Botha"));
    form->findChild<QPlainTextEdit*>(COT::Memo.name())->setPlainText(QStringLiteral("New member"));
    form->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    QTRY_VERIFY(list->isEnabled());
    QCOMPARE(f->stored(n + 1).text(COT::Surname), QStringLiteral("Botha"));
    QCOMPARE(f->stored(n + 1).text(COT::Memo), QStringLiteral("New member"));
    QCOMPARE(f->tagOf(n + 1), QString());
  }

  // Ctrl+H recalls the entries of the contact last accepted with OK; the
  // memo takes no part in it.
  void recallOnTheEntries() {
    ListWindow* list = f->startList();
    list->trigger(ListWindow::Action::Insert);
    FormWindow* form = ContactsFixture::window<FormWindow>(QStringLiteral("UpdContacts"));
    QVERIFY(form);
    form->findChild<QLineEdit*>(COT::Surname.name())->setText(QStringLiteral("Naidoo"));
    form->findChild<QLineEdit*>(COT::TelNumber.name())->setText(QStringLiteral("031 555 0199"));
    form->findChild<QPlainTextEdit*>(COT::Memo.name())->setPlainText(QStringLiteral("Deacon"));
    form->findChild<QPushButton*>(QStringLiteral("ok"))->click();
    QTRY_VERIFY(list->isEnabled());

    list->trigger(ListWindow::Action::Insert);
    form = ContactsFixture::window<FormWindow>(QStringLiteral("UpdContacts"));
    QVERIFY(form);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    for (FieldRef field : {COT::Surname, COT::TelNumber}) {
      auto* entry = form->findChild<QLineEdit*>(field.name());
      entry->setFocus();
      QTest::keyClick(entry, Qt::Key_H, Qt::ControlModifier);
    }
    auto* memo = form->findChild<QPlainTextEdit*>(COT::Memo.name());
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(form->findChild<QLineEdit*>(COT::Surname.name())->text(), QStringLiteral("Naidoo"));
    QCOMPARE(form->findChild<QLineEdit*>(COT::TelNumber.name())->text(), QStringLiteral("031 555 0199"));
    QCOMPARE(memo->toPlainText(), QString());
  }
};

QTEST_MAIN(TestContactsList)
#include "test_contactslist.moc"
