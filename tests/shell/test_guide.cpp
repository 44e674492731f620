// The user guide: written by vellumstone-cli and in the program, read back
// with poppler and qpdf: a valid file with its fonts embedded, one chapter
// for each menu-bar window that is defined (a window defined later gets its
// own), a bookmark and a contents line for each, pointing at the page that
// starts with the chapter's title.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "Resources.h"
#include "notes/BookLists.h"
#include "platform/Fonts.h"
#include "report/PdfTools.h"
#include "shell/FrameMenu.h"
#include "shell/Guide.h"
#include "shell/Shell.h"
#include "shell/windows/ListWindow.h"
#include "shell/windows/Procedures.h"
#include "support/Scripted.h"

using namespace vs;
using vs::test::runTool;

namespace {

struct Bookmark {
  QString title;
  int page;
};

QList<Bookmark> bookmarks(const QString& pdf) {
  const QString json =
      runTool(QStringLiteral("qpdf"), {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), pdf});
  QList<Bookmark> out;
  for (const QJsonValue& v :
       QJsonDocument::fromJson(json.toUtf8()).object().value(QStringLiteral("outlines")).toArray())
    out.append({v[QStringLiteral("title")].toString(), v[QStringLiteral("destpageposfrom1")].toInt()});
  return out;
}

// The pages' text with the typeface's ligatures ("fi") as their letters.
QStringList textOf(const QString& pdf) {
  QStringList pages = test::pdfPages(pdf);
  for (QString& p : pages) p = p.normalized(QString::NormalizationForm_KC);
  return pages;
}

// The first line of a page below the running title.
QString firstLine(const QStringList& pages, int page) {
  const QStringList lines = pages.value(page - 1).split(u'\n', Qt::SkipEmptyParts);
  for (const QString& l : lines) {
    const QString t = l.trimmed();
    if (!t.isEmpty() && t != QLatin1String(kGuideTitle)) return t;
  }
  return {};
}

}  // namespace

class TestGuide : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    initResources();
    platform::registerFontSubstitutes();
    registerAllProcedures();
  }

  // vellumstone-cli guide: a file qpdf finds sound, its fonts embedded, its
  // title, one bookmark per chapter at the page that starts with it.
  void writtenByTheCommandLine() {
    test::TempWorkdir dir;
    const QString pdf = dir.file(QStringLiteral("Bible.Pdf"));
    int rc = -1;
    runTool(qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli"),
            {QStringLiteral("guide"), pdf}, &rc);
    QCOMPARE(rc, 0);
    runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &rc);
    QCOMPARE(rc, 0);
    const QStringList fonts = runTool(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!fonts.isEmpty());
    for (const QString& f : fonts) {  // ... emb sub uni object-number generation
      const QStringList columns = f.split(u' ', Qt::SkipEmptyParts);
      QVERIFY2(columns.value(columns.size() - 5) == QLatin1String("yes"), qPrintable(f));
    }
    const auto info = test::pdfInfo(pdf);
    QCOMPARE(info.value(QStringLiteral("Title")), QString::fromLatin1(kGuideTitle));
    const QStringList pages = textOf(pdf);
    QCOMPARE(info.value(QStringLiteral("Pages")).toInt(), pages.size());

    const QList<Bookmark> marks = bookmarks(pdf);
    QStringList titles;
    for (const Bookmark& b : marks) {
      titles << b.title;
      QCOMPARE(firstLine(pages, b.page), b.title);
    }
    QCOMPARE(titles.mid(0, 3), (QStringList{"Contents", "Introduction", "Bible Notes"}));
    QVERIFY(titles.contains(QStringLiteral("System Options")));
    QVERIFY(!titles.contains(QStringLiteral("Users")));  // it opens no window
    // The contents page lists every chapter after it with its page.
    for (const Bookmark& b : marks.mid(1))
      QVERIFY2(pages[0].contains(QRegularExpression(
                   QStringLiteral("%1\\s+%2\\s").arg(QRegularExpression::escape(b.title)).arg(b.page))),
               qPrintable(b.title));
    // The notes chapter holds the help texts of the list and of its form.
    const int notes = marks[2].page;
    const QString notesText = pages[notes - 1].simplified();
    QVERIFY(notesText.contains(QStringLiteral("HELP ON THE PERSONAL BIBLE NOTES WINDOW")));
    QVERIFY(notesText.contains(QStringLiteral("HELP ON THE PERSONAL BIBLE NOTES UPDATE WINDOW")));
    QVERIFY(notesText.contains(QStringLiteral("we come accross a verse or verses that address us")));
    // Each window chapter shows its picture.
    const QString images = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY(images.split(u'\n', Qt::SkipEmptyParts).size() - 2 >= marks.size() - 3);
  }

  // The chapters follow the menu bar's windows as they are defined: one
  // not defined has none; defined, it gets one with its own page.
  void chaptersFollowTheDefinedWindows() {
    const char* stand = nullptr;
    for (const MenuEntry& e : frameMenu())
      if (e.onBar && e.action == MenuAction::Start && !Procedures::isDefined(QString::fromUtf8(e.procedure)))
        stand = e.procedure;
    if (!stand) QSKIP("every window of the menu bar is defined");
    test::TempWorkdir dir;
    std::vector<GuideChapter> before, after;
    QVERIFY(writeGuide(dir.file(QStringLiteral("a.pdf")), &before));
    for (const GuideChapter& c : before) QVERIFY(c.procedure != QLatin1String(stand));

    ListConfig list = notes::ntBooksConfig();
    list.procedure = QString::fromUtf8(stand);
    list.caption = QStringLiteral("A window defined later");
    Procedures::define(list.procedure, [list](ProcedureCall call) { ListWindow::open(list, std::move(call)); });
    QVERIFY(writeGuide(dir.file(QStringLiteral("b.pdf")), &after));
    QCOMPARE(after.size(), before.size() + 1);
    const auto it =
        std::find_if(after.begin(), after.end(), [&](const GuideChapter& c) { return c.procedure == list.procedure; });
    QVERIFY(it != after.end());
    const QStringList pages = textOf(dir.file(QStringLiteral("b.pdf")));
    QCOMPARE(firstLine(pages, it->page), it->title);
    QVERIFY(pages[it->page - 1].simplified().contains(QStringLiteral("A window defined later")));
  }
};

QTEST_MAIN(TestGuide)
#include "test_guide.moc"
