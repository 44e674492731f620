// PrintSermons: the heading line as a table of cases, in the PDF the command
// line writes; a sermon of several pages with title, heading, readings and
// hymns at the head of each page (whole on the first, cut with the mark on
// the others) and readings longer than a page; no record, no pages; the
// highlighted sermon printed from the list.
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "SermonsFixture.h"
#include "report/PdfTools.h"
#include "shell/report/OutputChoice.h"
#include "shell/report/PreviewWindow.h"
#include "shell/report/ProgressWindow.h"
#include "shell/richtext/RichText.h"

using namespace vs;
using vs::test::Sermon;
using vs::test::SermonsFixture;

namespace {

const QString kMark = QString::fromUtf16(sermons::kContinued).trimmed();

QStringList numbered(const QString& word, int count) {
  QStringList out;
  for (int i = 1; i <= count; ++i) out << QStringLiteral("%1 %2").arg(word).arg(i);
  return out;
}

// The report written by the command line; its pages' text.
QStringList printed(const SermonsFixture& f, qint64 recno, int* rc) {
  const QString pdf = f.dir.file(QStringLiteral("sermon%1.pdf").arg(recno));
  QFile::remove(pdf);
  test::runTool(qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli"),
                {"print", "PrintSermons", QString::number(recno), "--pdf", pdf, "--dir", f.dir.path()}, rc);
  return QFile::exists(pdf) ? test::pdfPages(pdf) : QStringList();
}

// The page's lines, each without its layout's blanks.
QStringList linesOf(const QString& page) {
  QStringList out;
  for (const QString& l : page.split(u'\n'))
    if (!l.trimmed().isEmpty()) out << l.simplified();
  return out;
}

}  // namespace

class TestPrintSermons : public QObject {
  Q_OBJECT

  std::unique_ptr<SermonsFixture> f;

 private slots:
  void init() { f = std::make_unique<SermonsFixture>(); }
  void cleanup() { f.reset(); }

  void headingLine_data() {
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("line");
    const QString longTheme = QStringLiteral("Blessed are the meek, for they shall inherit");  // 45
    QTest::newRow("date and theme") << QDate(2008, 3, 16) << "Grace"
                                    << "Date: 2008/03/16 - Theme: Grace";
    QTest::newRow("no theme") << QDate(2008, 3, 16) << ""
                              << "Date: 2008/03/16 - Theme: ";
    QTest::newRow("no date") << QDate() << "Grace"
                             << "Date:  - Theme: Grace";
    QTest::newRow("cut at 65") << QDate(2008, 3, 16) << longTheme << "Date: 2008/03/16 - Theme: " + longTheme.left(39);
  }
  void headingLine() {
    QFETCH(QDate, date);
    QFETCH(QString, theme);
    QFETCH(QString, line);
    const qint64 n = f->addSermon({date, theme, QStringLiteral("Psalm 1"), QStringLiteral("Hymn 1"), "Text"});
    QCOMPARE(sermons::dateAndTheme(f->stored(n)), line);
    QVERIFY(line.size() <= 65);
    int rc = -1;
    const QStringList pages = printed(*f, n, &rc);
    QCOMPARE(rc, 0);
    QCOMPARE(pages.size(), 1);
    const QStringList lines = linesOf(pages[0]);
    QCOMPARE(lines.value(0), QStringLiteral("SERMON"));
    QCOMPARE(lines.value(1), line.simplified());
  }

  // A sermon of several pages: every page starts with the title, the
  // heading, the readings and the hymns; the first page holds them whole,
  // the others their first line ending with the mark; then the sermon goes
  // on, every line once and in order, with its bold.
  void headerOnEveryPage() {
    const QStringList readings = numbered(QStringLiteral("Reading"), 3);
    const QStringList hymns = numbered(QStringLiteral("Hymn"), 2);
    const QStringList sermon = numbered(QStringLiteral("Sermon line"), 170);
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Brethren"), bold);
    c.insertText(u'\n' + sermon.join(u'\n'), QTextCharFormat());
    f->addSermon({QDate(2008, 3, 9), QStringLiteral("Another"), QStringLiteral("Not these"), {}, "Not this"});
    const qint64 n = f->addSermon({QDate(2008, 3, 16), QStringLiteral("Palm Sunday"), readings.join(u'\n'),
                                   hymns.join(u'\n'), rtf::writeRtf(doc)});
    int rc = -1;
    const QStringList pages = printed(*f, n, &rc);
    QCOMPARE(rc, 0);
    QVERIFY(pages.size() >= 3);

    QStringList body;
    for (int i = 0; i < pages.size(); ++i) {
      const QStringList lines = linesOf(pages[i]);
      const QStringList head = i == 0 ? QStringList{"SERMON", "Date: 2008/03/16 - Theme: Palm Sunday",
                                                    QStringLiteral("Readings Page %1").arg(i + 1)} +
                                            readings + QStringList{"Hymns"} + hymns
                                      : QStringList{"SERMON",
                                                    "Date: 2008/03/16 - Theme: Palm Sunday",
                                                    QStringLiteral("Readings Page %1").arg(i + 1),
                                                    "Reading 1 " + kMark,
                                                    "Hymns",
                                                    "Hymn 1 " + kMark};
      QCOMPARE(lines.mid(0, head.size()), head);
      body << lines.mid(head.size());
      QVERIFY(!pages[i].contains("Not th"));
    }
    QCOMPARE(body, QStringList{"Brethren"} + sermon);

    // The sermon keeps its formatting on the page: its first word is bold.
    ReportJob job(*findReport("PrintSermons"), *f->other);
    QVERIFY(job.open({n}).isOk());
    for (bool atEnd = false; !atEnd;) QVERIFY(job.step(100, &atEnd).isOk());
    const auto built = job.finish();
    const report::Primitive* text = nullptr;
    for (const report::Primitive& p : built->pages[0].prims)
      if (p.kind == report::Primitive::Kind::Document && p.text.contains(QLatin1String("Brethren"))) text = &p;
    QVERIFY(text);
    const QTextFragment first = text->doc->begin().begin().fragment();
    QCOMPARE(first.text(), QStringLiteral("Brethren"));
    QVERIFY(first.charFormat().fontWeight() >= QFont::Bold);
  }

  // Readings longer than a page go on over the next pages at the head of
  // the body, below each page's own header (which holds its first line and
  // the mark); the sermon follows them. Nothing is lost, nothing is over the
  // page's end.
  void readingsLongerThanAPage() {
    const QStringList readings = numbered(QStringLiteral("Reading"), 80);
    const qint64 n = f->addSermon({QDate(2008, 3, 16), QStringLiteral("Psalms"), readings.join(u'\n'),
                                   QStringLiteral("Hymn 1"), QStringLiteral("The sermon")});
    int rc = -1;
    const QStringList pages = printed(*f, n, &rc);
    QCOMPARE(rc, 0);
    QCOMPARE(pages.size(), 2);
    QStringList all;
    for (const QString& p : pages) all << linesOf(p);
    QStringList readingsPrinted;
    for (const QString& l : all)
      if (l.startsWith(QStringLiteral("Reading ")) && !l.endsWith(kMark)) readingsPrinted << l;
    QCOMPARE(readingsPrinted, readings);
    QVERIFY(linesOf(pages[1]).contains("Reading 1 " + kMark));
    QCOMPARE(all.last(), QStringLiteral("The sermon"));
  }

  void noSermonNoPages() {
    const qint64 n = f->addSermon({QDate(2008, 3, 16), QStringLiteral("Palm Sunday")});
    int rc = -1;
    QVERIFY(printed(*f, n + 1, &rc).isEmpty());
    QCOMPARE(rc, 3);
  }

  // "&Print Sermon" prints the highlighted sermon, whatever the order.
  void printsTheHighlightedSermon() {
    f->addSermon({QDate(2008, 3, 16), QStringLiteral("Palm Sunday"), {}, {}, "Hosanna"});
    f->addSermon({QDate(2009, 12, 25), QStringLiteral("Christmas"), {}, {}, "Unto us"});
    f->addSermon({QDate(2008, 4, 13), QStringLiteral("Good Shepherd"), {}, {}, "I am the good shepherd"});
    ListWindow* list = f->startList();
    QVERIFY(list);
    QTest::keyClick(list->view(), Qt::Key_Home);
    QTest::keyClick(list->view(), Qt::Key_Down);  // 2008/04/13
    const QString pdf = f->dir.file("shepherd");
    f->dialogs.fileNames << pdf;
    QTest::mouseClick(list->findChild<QPushButton*>(sermons::kPrintButton), Qt::LeftButton);
    auto* choice = SermonsFixture::visible<report::OutputChoice>();
    QVERIFY(choice);
    QVERIFY(!list->isEnabled());
    QCOMPARE(SermonsFixture::visible<report::ProgressWindow>()->windowTitle(), QStringLiteral("Report Sermons"));
    choice->pdfButton()->click();
    choice->okButton()->click();
    report::PreviewWindow* preview = nullptr;
    QTRY_VERIFY((preview = SermonsFixture::visible<report::PreviewWindow>()));
    preview->action(QStringLiteral("&Print"))->trigger();
    QTRY_VERIFY(list->isEnabled());
    const QStringList pages = test::pdfPages(pdf + QStringLiteral(".PDF"));
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains("Date: 2008/04/13 - Theme: Good Shepherd"));
    QVERIFY(pages[0].contains("I am the good shepherd"));
    QVERIFY(!pages[0].contains("Hosanna") && !pages[0].contains("Unto us"));
    QCOMPARE(SermonsFixture::highlighted(list), QStringLiteral("2008/04/13"));
    QVERIFY(f->ini->childGroups().contains(QStringLiteral("PrintSermons")));
  }
};

QTEST_MAIN(TestPrintSermons)
#include "test_printsermons.moc"
