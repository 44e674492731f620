// PrintPersonalBibleNotes: the heading line, the page read back from PDF
// (through the windows, the report without windows and the command line),
// the highlighted note printed whatever the tab, and the typical request
// from the frame's menu to the PDF file.
#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextCursor>

#include "NotesFixture.h"
#include "notes/PNotas.h"
#include "platform/Clock.h"
#include "report/PdfTools.h"
#include "shell/Frame.h"
#include "shell/report/OutputChoice.h"
#include "shell/report/PreviewWindow.h"
#include "shell/report/ProgressWindow.h"
#include "shell/richtext/FormatToolbar.h"
#include "shell/windows/RichMemoField.h"

using namespace vs;
using vs::test::Note;
using vs::test::NotesFixture;

namespace {

QString pdfText(const QString& file) { return test::pdfPages(file).join(u'\f'); }
// Every run of blanks as one blank, so layout spacing does not matter.
QString simplified(const QString& text) { return text.simplified(); }

}  // namespace

class TestPrintPNotas : public QObject {
  Q_OBJECT

  std::unique_ptr<NotesFixture> f;

  // Print Selected Topic on the list, "PDF" in the output choice, "&Print"
  // in the preview, the file name answered with `path`.
  void printSelectedToPdf(ListWindow* list, const QString& path) {
    f->dialogs.fileNames << path;
    QTest::mouseClick(list->findChild<QPushButton*>(notes::kPrintButton), Qt::LeftButton);
    report::OutputChoice* choice = NotesFixture::visible<report::OutputChoice>();
    QVERIFY(choice);
    QVERIFY(!list->isEnabled());  // the list waits for its report
    auto* progress = NotesFixture::visible<report::ProgressWindow>();
    QVERIFY(progress);
    QCOMPARE(progress->windowTitle(), QStringLiteral("Report PNotas"));
    choice->pdfButton()->click();
    choice->okButton()->click();
    QCOMPARE(progress->userText(), QStringLiteral("Generating Report ......"));
    report::PreviewWindow* preview = nullptr;
    QTRY_VERIFY((preview = NotesFixture::visible<report::PreviewWindow>()));
    preview->action(QStringLiteral("&Print"))->trigger();
    QTRY_VERIFY(list->isEnabled());
    QVERIFY(f->ini->childGroups().contains(QStringLiteral("PrintPersonalBibleNotes")));  // the progress position
  }

 private slots:
  void init() {
    f = std::make_unique<NotesFixture>();
    platform::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(9, 41)));
  }
  void cleanup() {
    f.reset();
    platform::setFixedNow(QDateTime());
  }

  void headingLine_data() {
    QTest::addColumn<QString>("book");
    QTest::addColumn<qint64>("chap");
    QTest::addColumn<QString>("verse");
    QTest::addColumn<QString>("line");
    QTest::newRow("example") << "Romans" << qint64(8) << "28-30"
                             << "Romans - Chapter: 8 Verse: 28-30";
    QTest::newRow("nothing but the fixed texts") << "" << qint64(0) << ""
                                                 << " - Chapter: 0 Verse: ";
    QTest::newRow("three-digit chapter") << "Psalms" << qint64(119) << "105"
                                         << "Psalms - Chapter: 119 Verse: 105";
    // 25 + 3 + 9 + 3 + 7 + 20 = 67 characters: cut after the 60th.
    QTest::newRow("cut to 60") << "Second Epistle to Timothy" << qint64(150) << "1, 3, 5, 7, 9, 11-13"
                               << "Second Epistle to Timothy - Chapter: 150 Verse: 1, 3, 5, 7, ";
  }
  void headingLine() {
    QFETCH(QString, book);
    QFETCH(qint64, chap);
    QFETCH(QString, verse);
    RecordBuffer note(PNO::File);
    note.set(PNO::Book, book);
    note.set(PNO::Chap, chap);
    note.set(PNO::Verse, verse);
    QTEST(notes::bookAndVerse(note), "line");
    QVERIFY(notes::bookAndVerse(note).size() <= 60);

    // The page prints the same line, in the heading's box (trailing blanks
    // do not show).
    const qint64 n = f->addNote({book, chap, verse, {}, {}});
    ReportJob job(*findReport("PrintPersonalBibleNotes"), *f->other);
    QVERIFY(job.open({n}).isOk());
    for (bool atEnd = false; !atEnd;) QVERIFY(job.step(100, &atEnd).isOk());
    QFETCH(QString, line);
    while (line.endsWith(u' ')) line.chop(1);
    const QString heading = QStringLiteral("  text 865,740 7094x208 Verdana 12 bold left \"%1\"").arg(line);
    const QString dump = report::dumpPages(*job.finish());
    QVERIFY2(dump.split(u'\n').contains(heading), qPrintable(heading + QStringLiteral("\n") + dump));
  }

  // The page of one note: title, heading line, the note with its formatting,
  // the cross references growing over the next page with the header
  // repeated, the footer; the document information names the procedure.
  void pageFromPdf() {
    f->addNote({"Genesis", 1, "1", "Not this one", {}});
    QStringList refs;
    for (int i = 1; i <= 90; ++i) refs << QStringLiteral("Reference line %1").arg(i);
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    c.insertText(QStringLiteral("All things work together "), italic);
    c.insertText(QStringLiteral("for good"));
    const qint64 n = f->addNote({"Romans", 8, "28-30", rtf::writeRtf(doc), refs.join(u'\n')});
    const QString pdf = f->dir.file("note.pdf");
    QString error;
    QCOMPARE(runReportToPdf(*findReport("PrintPersonalBibleNotes"), *f->other, {n}, pdf, &error), 0);

    const QStringList pages = test::pdfPages(pdf);
    QCOMPARE(pages.size(), 2);
    for (const QString& p : pages) QVERIFY(p.contains("PERSONAL BIBLE NOTES"));
    const QString first = simplified(pages[0]);
    QVERIFY(first.contains("Romans - Chapter: 8 Verse: 28-30"));
    QVERIFY(first.indexOf("All things work together for good") > first.indexOf("Verse: 28-30"));
    QVERIFY(first.indexOf("Reference line 1 ") > first.indexOf("for good"));
    QVERIFY(!first.contains("Not this one"));
    QVERIFY(simplified(pages[1]).contains("Reference line 90"));
    const QLocale locale;
    QVERIFY(first.contains("Date: " + locale.toString(QDate(2024, 3, 5), QLocale::ShortFormat)));
    QVERIFY(first.contains("Time: " + locale.toString(QTime(9, 41), QLocale::ShortFormat)));
    QVERIFY(first.contains("Page 1"));
    QVERIFY(simplified(pages[1]).contains("Page 2"));
    // The italic part of the note is set in an oblique face.
    QVERIFY(test::runTool("pdffonts", {pdf}).contains("Oblique"));

    const QMap<QString, QString> info = test::pdfInfo(pdf);
    QCOMPARE(info.value("Creator"), QStringLiteral("Vellumstone"));
    QCOMPARE(info.value("Producer"), QStringLiteral("PrintPersonalBibleNotes"));
    QCOMPARE(info.value("Subject"), QStringLiteral("PrintPersonalBibleNotes"));
    QVERIFY(info.value("Author").isEmpty());
    QVERIFY(info.value("Keywords").isEmpty());
  }

  // Every band and box of the page at its place (thousandths of an inch
  // from the paper's top left) and in its font, for a note whose texts fit
  // their boxes: the title in the header, the right edge mark, the heading
  // line, the note, the rule, the cross references, the footer.
  void pageLayout() {
    const qint64 n =
        f->addNote({"Romans", 8, "28-30", test::rtfWithBold("Called according to his purpose", "purpose"), "Eph 1:11"});
    ReportJob job(*findReport("PrintPersonalBibleNotes"), *f->other);
    QVERIFY(job.open({n}).isOk());
    for (bool atEnd = false; !atEnd;) QVERIFY(job.step(100, &atEnd).isOk());
    const QLocale locale;
    const QString want = QStringLiteral(
                             "page 1\n"
                             "  text 250,271 8000x219 Verdana 12 bold underline centre \"PERSONAL BIBLE NOTES\"\n"
                             "  line 8250,688 8250,938\n"
                             "  text 865,740 7094x208 Verdana 12 bold left \"Romans - Chapter: 8 Verse: 28-30\"\n"
                             "  box 865,980 6865x208 from 0\n"
                             "    | Called according to his purpose\n"
                             "  line 865,1230 7740,1230\n"
                             "  box 865,1303 6865x208 from 0\n"
                             "    | Eph 1:11\n"
                             "  text 365,11354 344x135 Arial 8 left \"Date:\"\n"
                             "  text 740,11354 927x135 Arial 8 left \"%1\"\n"
                             "  text 1875,11354 271x135 Arial 8 left \"Time:\"\n"
                             "  text 2177,11354 927x135 Arial 8 left \"%2\"\n"
                             "  text 7479,11354 698x135 Arial 8 left \"Page   1\"\n")
                             .arg(locale.toString(QDate(2024, 3, 5), QLocale::ShortFormat),
                                  locale.toString(QTime(9, 41), QLocale::ShortFormat));
    const QStringList got = report::dumpPages(*job.finish()).split(u'\n');
    const QStringList wanted = want.split(u'\n');
    for (qsizetype i = 0; i < qMax(got.size(), wanted.size()); ++i)
      QVERIFY2(
          got.value(i) == wanted.value(i),
          qPrintable(QStringLiteral("line %1\n  want: %2\n  got:  %3").arg(i + 1).arg(wanted.value(i), got.value(i))));
  }

  void noNoteNoOutput() {
    const qint64 n = f->addNote({"Acts", 2, "38", {}, {}});
    const QString pdf = f->dir.file("none.pdf");
    QString error;
    QCOMPARE(runReportToPdf(*findReport("PrintPersonalBibleNotes"), *f->other, {n + 1}, pdf, &error), 3);
    QVERIFY(!QFile::exists(pdf));
  }

  // Two prints of one note differ only in the date and time stamps.
  void samePageTwice() {
    const qint64 n = f->addNote({"Romans", 8, "28", test::rtfWithBold("Called", "Called"), "Eph 1:11"});
    QStringList texts;
    for (const QDateTime& when :
         {QDateTime(QDate(2024, 3, 5), QTime(9, 41)), QDateTime(QDate(2025, 12, 1), QTime(18, 2))}) {
      platform::setFixedNow(when);
      const QString pdf = f->dir.file(QStringLiteral("twice%1.pdf").arg(texts.size()));
      QString error;
      QCOMPARE(runReportToPdf(*findReport("PrintPersonalBibleNotes"), *f->other, {n}, pdf, &error), 0);
      const QLocale locale;
      QString text = pdfText(pdf);
      QVERIFY(text.contains(locale.toString(when.date(), QLocale::ShortFormat)));
      text.remove(locale.toString(when.date(), QLocale::ShortFormat))
          .remove(locale.toString(when.time(), QLocale::ShortFormat));
      texts << text;
    }
    QCOMPARE(texts[0], texts[1]);
  }

  void commandLine() {
    f->addNote({"Acts", 2, "38", "Repent and be baptized", {}});
    f->addNote({"John", 3, "16", "God so loved the world", "1 John 4:9"});
    const QString cli = qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli");
    int rc = -1;
    test::runTool(cli, {"print", "PrintPersonalBibleNotes", "2", "--pdf", f->dir.file("cli"), "--dir", f->dir.path()},
                  &rc);
    QCOMPARE(rc, 0);
    const QString text = simplified(pdfText(f->dir.file("cli.PDF")));
    QVERIFY(text.contains("John - Chapter: 3 Verse: 16"));
    QVERIFY(text.contains("God so loved the world"));
    QVERIFY(text.contains("1 John 4:9"));
    QVERIFY(!text.contains("Repent"));
  }

  // The note printed is the highlighted one, on every tab.
  void printsHighlightedNote_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("heading");
    // Record order: Mark 4, Acts 12, Luke 1.  Book order: Acts, Luke, Mark.
    // Chapter order: 1 Luke, 4 Mark, 12 Acts.
    QTest::newRow("tab 1, second row") << 0 << 1 << "Acts - Chapter: 12 Verse: 2";
    QTest::newRow("tab 2, second row") << 1 << 1 << "Luke - Chapter: 1 Verse: 3";
    QTest::newRow("tab 3, last row") << 2 << 2 << "Acts - Chapter: 12 Verse: 2";
    QTest::newRow("tab 3, first row") << 2 << 0 << "Luke - Chapter: 1 Verse: 3";
  }
  void printsHighlightedNote() {
    QFETCH(int, tab);
    QFETCH(int, downs);
    f->addNote({"Mark", 4, "1", {}, {}});
    f->addNote({"Acts", 12, "2", {}, {}});
    f->addNote({"Luke", 1, "3", {}, {}});
    ListWindow* list = f->startList();
    list->setCurrentTab(tab);
    QTest::keyClick(list->view(), Qt::Key_Home);
    for (int i = 0; i < downs; ++i) QTest::keyClick(list->view(), Qt::Key_Down);
    const QString pdf = f->dir.file("topic.pdf");
    printSelectedToPdf(list, pdf);
    const QStringList pages = test::pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QTEST(simplified(pages[0]).section(" Date:", 0, 0).remove("PERSONAL BIBLE NOTES").trimmed(), "heading");
    QCOMPARE(list->currentTab(), tab);
  }

  // An empty list prints nothing: "No Records" after the output choice.
  void emptyListPrintsNothing() {
    ListWindow* list = f->startList();
    QTest::mouseClick(list->findChild<QPushButton*>(notes::kPrintButton), Qt::LeftButton);
    report::OutputChoice* choice = NotesFixture::visible<report::OutputChoice>();
    QVERIFY(choice);
    choice->okButton()->click();
    QTRY_VERIFY(list->isEnabled());
    QCOMPARE(f->sink.titles(), QStringList{QStringLiteral("No Records")});
    QVERIFY(!NotesFixture::visible<report::PreviewWindow>());
  }

  // E&xit from the frame while a list's report waits in its output choice,
  // its walk or its preview: the report ends first (nothing is printed),
  // then the list and the frame close.
  void exitWhileAReportRuns_data() {
    QTest::addColumn<int>("stage");  // 0 output choice, 1 preview
    QTest::newRow("output choice open") << 0;
    QTest::newRow("preview open") << 1;
  }
  void exitWhileAReportRuns() {
    QFETCH(int, stage);
    f->addNote({"Genesis", 1, "1", "In the beginning", {}});
    StoreContext first(f->env.store, f->sink);
    Frame frame(f->env, &first);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.barAction(QStringLiteral("&Bible Notes"))->trigger();
    QPointer<ListWindow> list = NotesFixture::window<ListWindow>("BrowsePNotas");
    QVERIFY(list);
    QTest::mouseClick(list->findChild<QPushButton*>(notes::kPrintButton), Qt::LeftButton);
    QPointer<report::OutputChoice> choice = NotesFixture::visible<report::OutputChoice>();
    QVERIFY(choice);
    if (stage == 1) {
      choice->pdfButton()->click();
      choice->okButton()->click();
      QTRY_VERIFY(NotesFixture::visible<report::PreviewWindow>());
    }
    frame.close();
    QTRY_VERIFY(!frame.isVisible());
    QTRY_VERIFY(list.isNull() || !list->isVisible());
    QVERIFY(!NotesFixture::visible<report::OutputChoice>());
    QVERIFY(!NotesFixture::visible<report::ProgressWindow>());
    QVERIFY(!NotesFixture::visible<report::PreviewWindow>());
    QTest::qWait(300);  // the walk's timer would tick here
    QVERIFY(f->dialogs.shown.isEmpty());
  }

  // Menu -> list -> Insert -> OT lookup -> OK -> the list on the new note
  // with its formatted text in the pane -> Print Selected Topic -> PDF.
  void typicalRequest() {
    f->addBooks(FileId::OTBooks, {"Genesis", "Psalms", "Isaiah"});
    f->addNote({"Genesis", 1, "1", "In the beginning", {}});
    StoreContext first(f->env.store, f->sink);
    Frame frame(f->env, &first);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    QAction* menu = frame.barAction(QStringLiteral("&Bible Notes"));
    QVERIFY(menu);
    QCOMPARE(menu->statusTip(), QStringLiteral("Browse PNotas"));
    menu->trigger();
    ListWindow* list = NotesFixture::window<ListWindow>("BrowsePNotas");
    QVERIFY(list);
    QCOMPARE(frame.area()->subWindowList().size(), 1);
    QCOMPARE(list->context().stackSize(), 50000);
    QCOMPARE(NotesFixture::shown(list), QStringList{"Genesis"});

    QTest::mouseClick(list->findChild<QPushButton*>("insert"), Qt::LeftButton);
    FormWindow* form = NotesFixture::window<FormWindow>("UpdatePNotas");
    QVERIFY(form);
    auto* book = form->findChild<QLineEdit*>("PNO:Book");
    QTest::keyClicks(book, "Ps");
    QTest::mouseClick(form->findChild<QPushButton*>("ot"), Qt::LeftButton);
    ListWindow* lookup = NotesFixture::window<ListWindow>("OTBookLookup");
    QVERIFY(lookup);
    QTest::keyClick(lookup->view(), Qt::Key_Home);
    QTest::keyClick(lookup->view(), Qt::Key_Down);
    QTest::keyClick(lookup->view(), Qt::Key_Return);
    QCOMPARE(book->text(), QStringLiteral("Psalms"));
    auto* chap = form->findChild<QSpinBox*>("PNO:Chap");
    chap->setValue(23);
    form->findChild<QLineEdit*>("PNO:Verse")->setText("1-6");
    auto* note = form->findChild<MemoEditor*>("PNO:Notes");
    note->setFocus();
    QTest::keyClicks(note, "The Lord is my shepherd");
    note->selectAll();
    toolbarOf(note)->button(FormatToolbar::Control::Bold)->click();
    toolbarOf(note)->button(FormatToolbar::Control::Italic)->click();
    QTest::mouseClick(form->okButton(), Qt::LeftButton);

    QCOMPARE(NotesFixture::shown(list), (QStringList{"Genesis", "Psalms"}));
    QCOMPARE(NotesFixture::highlighted(list), QStringLiteral("Psalms"));
    QCOMPARE(NotesFixture::paneText(list, PNO::Notes), QStringLiteral("The Lord is my shepherd"));
    QCOMPARE(test::boldParts(*NotesFixture::pane(list, PNO::Notes)->document()),
             QStringLiteral("The Lord is my shepherd"));

    const QString pdf = f->dir.file("psalm");
    printSelectedToPdf(list, pdf);
    const QString text = simplified(pdfText(pdf + QStringLiteral(".PDF")));
    QVERIFY2(text.contains("Psalms - Chapter: 23 Verse: 1-6"), qPrintable(text));
    QVERIFY(text.contains("The Lord is my shepherd"));
    QVERIFY(!text.contains("In the beginning"));
    // The note's formatting reaches the page: its bold italic face.
    QVERIFY(test::runTool("pdffonts", {pdf + QStringLiteral(".PDF")}).contains("BoldOblique"));
    frame.close();
  }
};

QTEST_MAIN(TestPrintPNotas)
#include "test_printpnotas.moc"
