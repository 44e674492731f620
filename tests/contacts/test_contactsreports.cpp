// PrintSelectedContact and PrintTaggedContacts read back from PDF: the
// tagged contacts in order of entry with their two-column band, the one
// highlighted contact, no records, the tagged report on a context of its own
// while the list stays usable, and both through vellumstone-cli.
#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

#include "ContactsFixture.h"
#include "cli/CliRunner.h"
#include "platform/Clock.h"
#include "report/PdfTools.h"
#include "shell/Frame.h"
#include "shell/report/OutputChoice.h"
#include "shell/report/PreviewWindow.h"
#include "shell/report/ProgressWindow.h"

using namespace vs;
using vs::test::Contact;
using vs::test::ContactsFixture;

namespace {

// Pages are joined with a form feed, which simplified() treats as white space like line breaks and
// column gaps, so each run becomes one blank. Checks can then match across lines: the memo
// "Elder\nVisits on Tuesdays" is found as "Memo: Elder Visits on Tuesdays".
QString pdfText(const QString& file) { return test::pdfPages(file).join(u'\f').simplified(); }

}  // namespace

// The reports are reached by three routes: runReportToPdf called directly, the list's buttons
// followed by choosePdf, and the command line tool. The PDFs they write are read back through
// pdfText, so the same kind of text checks serve them all.
class TestContactsReports : public QObject {
  Q_OBJECT

  std::unique_ptr<ContactsFixture> f;

  // The output choice on the screen: "PDF", OK, then "&Print" in the
  // preview with the file name answered.
  void choosePdf(const QString& path) {
    // The file name is queued first because triggering "&Print" asks for it, and the scripted
    // answer has to be waiting by then.
    f->dialogs.fileNames << path;
    report::OutputChoice* choice = nullptr;
    // The extra parentheses let the macro retry the assignment and the null test together, so
    // choice holds the window as soon as one is visible.
    QTRY_VERIFY((choice = ContactsFixture::visible<report::OutputChoice>()));
    auto* progress = ContactsFixture::visible<report::ProgressWindow>();
    QVERIFY(progress);
    QCOMPARE(progress->windowTitle(), QStringLiteral("Report Contacts"));
    choice->pdfButton()->click();
    choice->okButton()->click();
    report::PreviewWindow* preview = nullptr;
    QTRY_VERIFY((preview = ContactsFixture::visible<report::PreviewWindow>()));
    preview->action(QStringLiteral("&Print"))->trigger();
    // Callers read the PDF as soon as this returns, so wait until the preview has gone.
    QTRY_VERIFY(!ContactsFixture::visible<report::PreviewWindow>());
  }
  void addFive() {
    // In a fresh folder the record numbers follow this order: Zulu 1, Adams 2, Mokoena 3, Botha 4,
    // Carter 5. Tests rely on these numbers (2 for Adams, 4 for Botha), so a contact added in
    // between would break them. Order of entry also differs from surname order, which lets a test
    // tell the two apart.
    f->add({"Zulu", "Sipho", ">", "sipho@example.org", "Choir leader"});
    f->add({"Adams", "Ann", ">", {}, {}});
    f->add({"Mokoena", "Thabo", "x", {}, {}});
    f->add({"Botha", "Piet", "", {}, {}});
    // Carter is written through the record buffer because Contact has no members for the code and
    // the phone numbers. The steps are those of add(): prime, set the fields, insert.
    FileManager& file = f->other->file(COT::File);
    file.prime();
    RecordBuffer& r = file.record();
    r.set(COT::Surname, QStringLiteral("Carter"));
    r.set(COT::Name, QStringLiteral("Joan"));
    r.set(COT::Code, QStringLiteral("ELD"));
    r.set(COT::TelNumber, QStringLiteral("011 555 0101"));
    r.set(COT::FaxNumber, QStringLiteral("011 555 0102"));
    r.set(COT::CellNumber, QStringLiteral("082 555 01"));
    r.set(COT::Email, QStringLiteral("joan@example.org"));
    r.set(COT::Tag, QStringLiteral(">"));
    r.set(COT::Memo, QStringLiteral("Elder\nVisits on Tuesdays"));
    file.insert();
  }

 private slots:
  void init() {
    f = std::make_unique<ContactsFixture>();
    // The report prints the date and time, so the clock is pinned to a known moment that the
    // expected text can be built from.
    platform::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(9, 41)));
  }
  void cleanup() {
    f.reset();
    // The pinned time is held outside the fixture, so resetting f does not undo it.
    platform::setFixedNow(QDateTime());
  }

  // Order of entry, not the list's surname order; only the tag ">" counts.
  void taggedInRecordOrder() {
    addFive();
    const QString pdf = f->dir.file("tagged.pdf");
    QString error;
    QCOMPARE(runReportToPdf(*findReport("PrintTaggedContacts"), *f->other, {}, pdf, &error), 0);
    const QString text = pdfText(pdf);
    QVERIFY(text.startsWith("TAGGED CONTACS"));
    const qsizetype zulu = text.indexOf("Surname: Zulu Name: Sipho");
    const qsizetype adams = text.indexOf("Surname: Adams Name: Ann");
    const qsizetype carter = text.indexOf("Surname: Carter Name: Joan");
    // One chain covers all three: indexOf gives -1 for a missing name, so once zulu is at least 0,
    // a missing Adams or Carter breaks the rising order.
    QVERIFY2(zulu >= 0 && zulu < adams && adams < carter, qPrintable(text));
    QVERIFY(!text.contains("Mokoena"));
    QVERIFY(!text.contains("Botha"));
    QVERIFY(text.contains("Code: ELD Tel No: 011 555 0101"));
    QVERIFY(text.contains("Mobile#: 082 555 01 Fax No: 011 555 0102"));
    QVERIFY(text.contains("Email: joan@example.org"));
    QVERIFY(text.contains("Memo: Elder Visits on Tuesdays"));
    QVERIFY(text.contains("Memo: Choir leader"));
    // The expected date and time are formatted with the default locale instead of being spelled
    // out, so the check does not depend on the language settings of the machine.
    const QLocale locale;
    QVERIFY(text.contains("Date: " + locale.toString(QDate(2024, 3, 5), QLocale::ShortFormat)));
    QVERIFY(text.contains("Time: " + locale.toString(QTime(9, 41), QLocale::ShortFormat)));
    QVERIFY(text.contains("Page 1"));
    QCOMPARE(test::pdfInfo(pdf).value("Subject"), QStringLiteral("PrintTaggedContacts"));
  }

  // Nothing to print: "No Records" and no file.
  void nothingToPrint_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QVariantList>("args");
    QTest::newRow("no contact tagged") << "PrintTaggedContacts" << QVariantList{};
    // The test adds two contacts, numbered 1 and 2, so 9 matches none.
    QTest::newRow("no contact with the number") << "PrintSelectedContact" << QVariantList{qint64(9)};
  }
  void nothingToPrint() {
    QFETCH(QString, procedure);
    QFETCH(QVariantList, args);
    f->add({"Adams", {}, "x", {}, {}});
    f->add({"Brown", {}, "", {}, {}});
    const QString pdf = f->dir.file("none.pdf");
    QString error;
    // The result 3 stands for a run without records, against 0 for a PDF written.
    QCOMPARE(runReportToPdf(*findReport(procedure), *f->other, args, pdf, &error), 3);
    QVERIFY(!QFile::exists(pdf));
  }

  // The highlighted contact under "CONTACS"; with an empty list the report
  // says "No Records".
  void printSelectedFromTheList() {
    {
      ListWindow* empty = f->startList();
      empty->findChild<QPushButton*>(QString::fromLatin1(contacts::kPrintSelectedButton))->click();
      report::OutputChoice* choice = nullptr;
      // The output choice comes up even with nothing to print; "No Records" follows after OK. No
      // file name is queued, as the run ends before one is asked for.
      QTRY_VERIFY((choice = ContactsFixture::visible<report::OutputChoice>()));
      choice->okButton()->click();
      QTRY_VERIFY(empty->isEnabled());
      QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("No Records")});
      empty->close();
    }
    addFive();
    ListWindow* list = f->startList();
    QTest::keyClick(list->view(), Qt::Key_Down);  // Botha, after Adams
    list->findChild<QPushButton*>(QString::fromLatin1(contacts::kPrintSelectedButton))->click();
    QVERIFY(!list->isEnabled());  // the list waits for this report
    const QString pdf = f->dir.file("one.pdf");
    choosePdf(pdf);
    QTRY_VERIFY(list->isEnabled());
    const QString text = pdfText(pdf);
    QVERIFY2(text.startsWith("CONTACS Surname: Botha Name: Piet"), qPrintable(text));
    QVERIFY(!text.contains("Adams"));
    QVERIFY(f->ini->childGroups().contains(QStringLiteral("PrintSelectedContact")));
  }

  // The tagged report runs on its own: the list takes input while it runs
  // (F6 there changes the file, not the pages already read).
  void printTaggedLeavesTheListUsable() {
    addFive();
    ListWindow* list = f->startList();
    list->findChild<QPushButton*>(QString::fromLatin1(contacts::kPrintTaggedButton))->click();
    QTRY_VERIFY(ContactsFixture::visible<report::OutputChoice>());
    QVERIFY(list->isEnabled());
    list->view()->setFocus();
    // The output choice is still open here and the contacts are read after its OK, so this change
    // reaches the report. Adams is highlighted as first by surname, though its record number is 2.
    QTest::keyClick(list->view(), Qt::Key_F6);  // Adams untagged from the list meanwhile
    QCOMPARE(f->tagOf(2), QString());
    const QString pdf = f->dir.file("tagged.pdf");
    choosePdf(pdf);
    const QString text = pdfText(pdf);
    QVERIFY(text.startsWith("TAGGED CONTACS"));
    QVERIFY(text.contains("Zulu"));
    QVERIFY(text.contains("Carter"));
    QVERIFY(!text.contains("Adams"));  // read after the toggle
    QVERIFY(list->isEnabled());
  }

  // A new user from the frame's menu: two contacts added in the form, both
  // tagged with F6, the tagged contacts printed to PDF and one e-mail
  // written to them.
  void typicalRequest() {
    // The frame is given a pointer to this context, so it is declared first and thereby destroyed
    // after the frame.
    StoreContext first(f->env.store, f->sink);
    Frame frame(f->env, &first);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QAction* menu = frame.barAction(QStringLiteral("&Contacts"));
    QVERIFY(menu);
    menu->trigger();
    ListWindow* list = ContactsFixture::window<ListWindow>(QStringLiteral("Contacts"));
    QVERIFY(list);
    QCOMPARE(frame.area()->subWindowList().size(), 1);
    QCOMPARE(list->context().stackSize(), 25000);

    // Nkosi is entered before Abrahams on purpose: the list must show them the other way round,
    // while the report and the e-mail keep this order.
    const QList<QStringList> people{{"Nkosi", "Lindiwe", "lindiwe@example.org"},
                                    {"Abrahams", "Peter", "p@example.org"}};
    for (const QStringList& p : people) {
      QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("insert")), Qt::LeftButton);
      FormWindow* form = ContactsFixture::window<FormWindow>(QStringLiteral("UpdContacts"));
      QVERIFY(form);
      QTest::keyClicks(form->findChild<QLineEdit*>(COT::Surname.name()), p[0]);
      QTest::keyClicks(form->findChild<QLineEdit*>(COT::Name.name()), p[1]);
      QTest::keyClicks(form->findChild<QLineEdit*>(COT::Email.name()), p[2]);
      QTest::mouseClick(form->okButton(), Qt::LeftButton);
      QTRY_VERIFY(list->isEnabled());
      // F6 acts on the highlighted row, so the highlight must have moved to the new contact, even
      // when Abrahams sorts above Nkosi.
      QCOMPARE(ContactsFixture::highlighted(list, 2), p[0]);
      QTest::keyClick(list->view(), Qt::Key_F6);
      QCOMPARE(ContactsFixture::highlighted(list, 1), QStringLiteral(">"));
    }
    QCOMPARE(ContactsFixture::shown(list, 2), (QStringList{"Abrahams", "Nkosi"}));

    QTest::mouseClick(list->findChild<QPushButton*>(QString::fromLatin1(contacts::kPrintTaggedButton)), Qt::LeftButton);
    // The name has no extension, so the report adds ".PDF" and the text is read from "group.PDF".
    const QString pdf = f->dir.file("group");
    choosePdf(pdf);
    const QString text = pdfText(pdf + QStringLiteral(".PDF"));
    QVERIFY2(text.startsWith("TAGGED CONTACS Surname: Nkosi Name: Lindiwe"), qPrintable(text));
    QVERIFY(text.indexOf("Surname: Abrahams") > text.indexOf("Surname: Nkosi"));  // order of entry

    QTest::mouseClick(list->findChild<QPushButton*>(QString::fromLatin1(contacts::kEmailTaggedButton)), Qt::LeftButton);
    QCOMPARE(f->opened, QList<QUrl>{QUrl(QStringLiteral("mailto:?bcc=lindiwe@example.org,p@example.org"))});
    frame.close();
  }

  void commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("tagged") << QStringList{"PrintTaggedContacts"} << "TAGGED CONTACS"
                            << QStringList{"Zulu", "Adams", "Carter"};
    // The argument 4 is the record number of Botha, the fourth contact of addFive.
    QTest::newRow("selected") << QStringList{"PrintSelectedContact", "4"} << "CONTACS" << QStringList{"Botha"};
  }
  void commandLine() {
    QFETCH(QStringList, args);
    QFETCH(QString, title);
    QFETCH(QStringList, printed);
    addFive();
    // Starting from -1 keeps an exit code that was never filled in from passing as success.
    int rc = -1;
    test::runTool(test::cliPath(),
                  QStringList{"print"} + args + QStringList{"--pdf", f->dir.file("cli"), "--dir", f->dir.path()}, &rc);
    QCOMPARE(rc, 0);
    const QString text = pdfText(f->dir.file("cli.PDF"));
    QVERIFY(text.startsWith(title + " Surname: " + printed.first()));
    qsizetype at = 0;
    for (const QString& s : printed) {
      const qsizetype i = text.indexOf("Surname: " + s);
      // A missing surname gives -1, which is below at, so this checks presence and order together.
      QVERIFY2(i >= at, qPrintable(s));
      at = i;
    }
    // Each printed contact has one "Surname:" label, so an equal count shows that no further
    // contact was printed.
    QCOMPARE(text.count("Surname:"), printed.size());
  }
};

QTEST_MAIN(TestContactsReports)
#include "test_contactsreports.moc"
