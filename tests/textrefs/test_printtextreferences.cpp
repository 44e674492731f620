// PrintTextReferences: the reference line as a table of cases, read in the
// built page and in the PDF; the key words whole in the header; the text
// rendered with its formatting over several pages with the header on each;
// no record, no pages; the highlighted reference printed whatever the
// list's order; the command line.
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include "TextRefsFixture.h"
#include "platform/Clock.h"
#include "report/PdfTools.h"
#include "shell/report/OutputChoice.h"
#include "shell/report/PreviewWindow.h"
#include "shell/report/ProgressWindow.h"
#include "shell/richtext/RichText.h"

using namespace vs;
using vs::test::TextRef;
using vs::test::TextRefsFixture;

namespace {

QString cliPath() { return qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli"); }

// The report written by the command line; its pages' text.
QStringList printed(const TextRefsFixture& f, qint64 recno, int* rc) {
  const QString pdf = f.dir.file(QStringLiteral("ref%1.pdf").arg(recno));
  QFile::remove(pdf);
  test::runTool(cliPath(),
                {"print", "PrintTextReferences", QString::number(recno), "--pdf", pdf, "--dir", f.dir.path()}, rc);
  return QFile::exists(pdf) ? test::pdfPages(pdf) : QStringList();
}

// How many blanks stand between "Chapter" and the chapter number on the
// page: their gap in units of the one blank after "Verse/s" (same font, same
// line), from the words' boxes as poppler reads them.
int blanksAfterChapter(const QString& pdf) {
  const QStringList lines = test::runTool(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"}).split(u'\n');
  static const QRegularExpression word(QStringLiteral("xMin=\"([0-9.]+)\".*xMax=\"([0-9.]+)\".*>(.*)</word>"));
  QList<std::pair<QString, std::pair<double, double>>> words;
  for (const QString& l : lines)
    if (const QRegularExpressionMatch m = word.match(l); m.hasMatch())
      words.append({m.captured(3), {m.captured(1).toDouble(), m.captured(2).toDouble()}});
  auto gapAfter = [&](const QString& w) {
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
      if (words[i].first == w) return words[i + 1].second.first - words[i].second.second;
    return -1.0;
  };
  const double one = gapAfter(QStringLiteral("Verse/s"));
  return one > 0 ? qRound(gapAfter(QStringLiteral("Chapter")) / one) - 1 : -1;
}

}  // namespace

class TestPrintTextReferences : public QObject {
  Q_OBJECT

  std::unique_ptr<TextRefsFixture> f;

 private slots:
  void init() {
    f = std::make_unique<TextRefsFixture>();
    platform::setFixedNow(QDateTime(QDate(2024, 3, 5), QTime(9, 41)));
  }
  void cleanup() {
    f.reset();
    platform::setFixedNow(QDateTime());
  }

  // The line, and the same line in the header of the built page and of the
  // PDF (where the blanks before the chapter are kept).
  void referenceLine_data() {
    QTest::addColumn<QString>("book");
    QTest::addColumn<qint64>("chapt");
    QTest::addColumn<QString>("verse");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("blanks");  // leading blanks of the chapter
    QTest::newRow("John 3 16-18") << "John" << qint64(3) << "16-18"
                                  << "John - Chapter   3 Verse/s 16-18" << 2;
    QTest::newRow("empty book") << "" << qint64(5) << "1"
                                << " - Chapter   5 Verse/s 1" << 2;
    QTest::newRow("three digits") << "Psalms" << qint64(119) << "105"
                                  << "Psalms - Chapter 119 Verse/s 105" << 0;
    // The widest the fields make is 68 characters, within the 70.
    QTest::newRow("widest") << "First Thessalonians!" << qint64(999) << "1, 3, 5, 7, 9, 11, 13-15."
                            << "First Thessalonians! - Chapter 999 Verse/s 1, 3, 5, 7, 9, 11, 13-15." << 0;
  }
  void referenceLine() {
    QFETCH(QString, book);
    QFETCH(qint64, chapt);
    QFETCH(QString, verse);
    QFETCH(QString, line);
    const qint64 n = f->addRef({QStringLiteral("Key"), book, chapt, verse, QStringLiteral("text")});
    QCOMPARE(textrefs::textReference(f->stored(n)), line);

    ReportJob job(*findReport("PrintTextReferences"), *f->other);
    QVERIFY(job.open({n}).isOk());
    for (bool atEnd = false; !atEnd;) QVERIFY(job.step(100, &atEnd).isOk());
    const QString header = QStringLiteral("  text 927,1219 6656x177 Verdana 10 bold centre \"%1\"").arg(line);
    const QString dump = report::dumpPages(*job.finish());
    QVERIFY2(dump.split(u'\n').contains(header), qPrintable(header + QStringLiteral("\n") + dump));

    int rc = -1;
    const QStringList pages = printed(*f, n, &rc);
    QCOMPARE(rc, 0);
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages[0].simplified().contains(line.simplified()), qPrintable(pages[0]));
    QTEST(blanksAfterChapter(f->dir.file(QStringLiteral("ref%1.pdf").arg(n))), "blanks");
  }

  // A text of several pages: the header with the key words whole (30
  // characters, cut to 25 in the list) on every page, the text after it in
  // order and with its bold, the footer's page numbers; nothing of another
  // reference.
  void longTextOverSeveralPages() {
    f->addRef({QStringLiteral("Not this one"), QStringLiteral("Genesis"), 1, QStringLiteral("1"), "Other text"});
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Blessed are the poor in spirit"), bold);
    for (int i = 1; i <= 200; ++i) c.insertText(QStringLiteral("\nBeatitude line %1").arg(i), QTextCharFormat());
    const QString keywords = QStringLiteral("Beatitudes, blessings, mercy!!");
    QCOMPARE(keywords.size(), 30);
    const qint64 n = f->addRef({keywords, QStringLiteral("Matthew"), 5, QStringLiteral("3-12"), rtf::writeRtf(doc)});
    const QString pdf = f->dir.file("long.pdf");
    QString error;
    QCOMPARE(runReportToPdf(*findReport("PrintTextReferences"), *f->other, {n}, pdf, &error), 0);

    const QStringList pages = test::pdfPages(pdf);
    QVERIFY(pages.size() >= 3);
    int last = 0;
    for (int i = 0; i < pages.size(); ++i) {
      const QString page = pages[i];
      QVERIFY(page.contains("TEXT REFERENCES"));
      QVERIFY(page.contains("Key Word:"));
      QVERIFY(page.contains(keywords));
      QVERIFY(page.contains("Bible Reference:"));
      QVERIFY(page.contains("Matthew - Chapter   5 Verse/s 3-12"));
      QVERIFY(page.simplified().contains(QStringLiteral("Page %1").arg(i + 1)));
      QVERIFY(!page.contains("Other text"));
      for (int line = last + 1; page.contains(QStringLiteral("Beatitude line %1\n").arg(line)); ++line) last = line;
    }
    QCOMPARE(last, 200);  // every line, in order, none lost at a page break
    QVERIFY(pages[0].indexOf("Blessed are the poor in spirit") > pages[0].indexOf("Bible Reference:"));
    // The text keeps its formatting on the page: its first words are bold.
    ReportJob job(*findReport("PrintTextReferences"), *f->other);
    QVERIFY(job.open({n}).isOk());
    for (bool atEnd = false; !atEnd;) QVERIFY(job.step(100, &atEnd).isOk());
    const auto built = job.finish();
    const report::Primitive* text = nullptr;
    for (const report::Primitive& p : built->pages[0].prims)
      if (p.kind == report::Primitive::Kind::Document) text = &p;
    QVERIFY(text);
    const QTextFragment first = text->doc->begin().begin().fragment();
    QCOMPARE(first.text(), QStringLiteral("Blessed are the poor in spirit"));
    QVERIFY(first.charFormat().fontWeight() >= QFont::Bold);
    QCOMPARE(test::pdfInfo(pdf).value("Producer"), QStringLiteral("PrintTextReferences"));
  }

  void noReferenceNoPages() {
    const qint64 n = f->addRef({QStringLiteral("Key"), QStringLiteral("Acts"), 2, QStringLiteral("38")});
    int rc = -1;
    QVERIFY(printed(*f, n + 1, &rc).isEmpty());
    QCOMPARE(rc, 3);
  }

  // Sorted by key words in the list, the highlighted reference is the one
  // printed, through the output choice, the progress window and the preview.
  void printsTheHighlightedReference() {
    f->addRef({QStringLiteral("Mercy"), QStringLiteral("Micah"), 6, QStringLiteral("8"), "Do justly"});
    f->addRef({QStringLiteral("Abide"), QStringLiteral("John"), 15, QStringLiteral("4"), "Abide in me"});
    f->addRef({QStringLiteral("Hope"), QStringLiteral("Romans"), 15, QStringLiteral("13"), "God of hope"});
    ListWindow* list = f->startList();
    QVERIFY(list);
    list->headerClicked(1, Qt::NoModifier);  // Abide, Hope, Mercy
    QTest::keyClick(list->view(), Qt::Key_Home);
    QTest::keyClick(list->view(), Qt::Key_Down);
    const QString pdf = f->dir.file("hope");
    f->dialogs.fileNames << pdf;
    QTest::mouseClick(list->findChild<QPushButton*>(textrefs::kPrintButton), Qt::LeftButton);
    auto* choice = TextRefsFixture::visible<report::OutputChoice>();
    QVERIFY(choice);
    QVERIFY(!list->isEnabled());
    auto* progress = TextRefsFixture::visible<report::ProgressWindow>();
    QVERIFY(progress);
    QCOMPARE(progress->windowTitle(), QStringLiteral("Report TextRef"));
    choice->pdfButton()->click();
    choice->okButton()->click();
    report::PreviewWindow* preview = nullptr;
    QTRY_VERIFY((preview = TextRefsFixture::visible<report::PreviewWindow>()));
    preview->action(QStringLiteral("&Print"))->trigger();
    QTRY_VERIFY(list->isEnabled());
    const QStringList pages = test::pdfPages(pdf + QStringLiteral(".PDF"));
    QCOMPARE(pages.size(), 1);
    QVERIFY2(pages[0].simplified().contains("Romans - Chapter 15 Verse/s 13"), qPrintable(pages[0]));
    QCOMPARE(blanksAfterChapter(pdf + QStringLiteral(".PDF")), 1);  // " 15"
    QVERIFY(pages[0].contains("God of hope"));
    QVERIFY(!pages[0].contains("Abide") && !pages[0].contains("Micah"));
    QCOMPARE(TextRefsFixture::highlighted(list), QStringLiteral("Hope"));
    QVERIFY(f->ini->childGroups().contains(QStringLiteral("PrintTextReferences")));
  }
};

QTEST_MAIN(TestPrintTextReferences)
#include "test_printtextreferences.moc"
