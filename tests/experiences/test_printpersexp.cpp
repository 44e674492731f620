// PrintPersonalExperience: the heading cut at 55 characters, an empty date,
// a text that runs across pages, the list's button, and the command line's
// print and scan, read back with poppler.
#include <QProcess>
#include <QRadioButton>

#include "ExperiencesFixture.h"
#include "experiences/PersExp.h"
#include "platform/Clock.h"
#include "report/PdfTools.h"
#include "shell/report/OutputChoice.h"
#include "shell/report/PreviewWindow.h"
#include "shell/report/ProgressWindow.h"
#include "shell/richtext/RichText.h"

using namespace vs;
using vs::test::ExperiencesFixture;

namespace {

QString simplified(const QStringList& pages) { return pages.join(u'\n').simplified(); }

QString cli() { return qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli"); }

// A memo of `lines` paragraphs "Line 1" .. "Line n" as the editor stores it.
QString longMemo(int lines) {
  QTextDocument doc;
  QTextCursor c(&doc);
  for (int i = 1; i <= lines; ++i) {
    if (i > 1) c.insertBlock();
    c.insertText(QStringLiteral("Line %1 of the experience").arg(i));
  }
  return rtf::writeRtf(doc);
}

}  // namespace

class TestPrintPersExp : public QObject {
  Q_OBJECT

  std::unique_ptr<ExperiencesFixture> f;

  // The report of `recno` written by the command line; its pages' text.
  QStringList printed(qint64 recno, int* exitCode = nullptr) {
    const QString pdf = f->dir.file(QStringLiteral("out.pdf"));
    int code = -1;
    test::runTool(cli(),
                  {"print", "PrintPersonalExperience", QString::number(recno), "--pdf", pdf, "--dir", f->dir.path()},
                  &code);
    if (exitCode) *exitCode = code;
    return test::pdfPages(pdf);
  }

 private slots:
  void init() { f = std::make_unique<ExperiencesFixture>(); }
  void cleanup() { f.reset(); }

  void heading_data() {
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("particulars");
    QTest::addColumn<QString>("heading");
    QTest::newRow("short") << "2008/03/16"
                           << "Answered prayer"
                           << "Date: 2008/03/16 - Particulars: Answered prayer";
    QTest::newRow("cut at 55") << "2008/03/16"
                               << "A very long title of thirty ch"
                               << "Date: 2008/03/16 - Particulars: A very long title of th";
    QTest::newRow("no date") << ""
                             << "Undated"
                             << "Date:  - Particulars: Undated";
  }
  void heading() {
    QFETCH(QString, date);
    QFETCH(QString, particulars);
    QFETCH(QString, heading);
    const qint64 recno = f->add({date, particulars, {}, {}});
    f->other->file(PER::File).close();
    const QStringList pages = printed(recno);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(experiences::dateParticulars(f->stored(recno)), heading);
    // The page as a viewer shows it (poppler makes one space of two).
    QVERIFY2(pages[0].simplified().contains(heading.simplified() + u' '), qPrintable(pages[0]));
    QVERIFY(pages[0].contains("PERSONAL NOTES"));
    QVERIFY(pages[0].contains(QStringLiteral("%1").arg(recno, 14, 10, QLatin1Char('0'))));
  }

  // A long text grows across pages; the header repeats on each and the
  // footer numbers them. A number no experience has gives no file.
  void textRunsAcrossPages() {
    const qint64 recno = f->add({"2008/03/16", "Long", {}, longMemo(150)});
    f->other->file(PER::File).close();
    const QStringList pages = printed(recno);
    QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
    for (const QString& page : pages) QVERIFY(page.contains("PERSONAL NOTES"));
    const QString all = simplified(pages);
    QVERIFY(all.contains("Line 1 of the experience"));
    QVERIFY(all.contains("Line 150 of the experience"));
    QVERIFY(pages.last().contains(QStringLiteral("Page %1").arg(pages.size())));
    int code = -1;
    QFile::remove(f->dir.file("out.pdf"));
    printed(99, &code);
    QCOMPARE(code, 3);
    QVERIFY(!QFile::exists(f->dir.file("out.pdf")));
  }

  // "&Print Selected Notes" prints the highlighted experience.
  void listPrintsTheHighlightedExperience() {
    f->add({"2001/01/01", "First", {}, {}});
    f->add({"2002/02/02", "Second", {}, {}});
    ListWindow* list = f->startList();
    QVERIFY(list);
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::mouseClick(ExperiencesFixture::buttonNamed(list, QString::fromLatin1(experiences::kPrintButton)),
                      Qt::LeftButton);
    report::OutputChoice* choice = nullptr;
    QTRY_VERIFY((choice = ExperiencesFixture::visible<report::OutputChoice>()));
    QCOMPARE(ExperiencesFixture::visible<report::ProgressWindow>()->windowTitle(), QStringLiteral("Report PersExp"));
    choice->pdfButton()->click();
    choice->okButton()->click();
    report::PreviewWindow* preview = nullptr;
    QTRY_VERIFY((preview = ExperiencesFixture::visible<report::PreviewWindow>()));
    const QString pdf = f->dir.file("listed.pdf");
    f->dialogs.fileNames << pdf;
    preview->action(QStringLiteral("&Print"))->trigger();
    QTRY_VERIFY(list->isEnabled());
    const QString text = simplified(test::pdfPages(pdf));
    QVERIFY2(text.contains("Date: 2002/02/02 - Particulars: Second"), qPrintable(text));
    QVERIFY(!text.contains("First"));
  }

  // The command line's scan: the devices SANE sees, every feeder page into
  // one file, and a scanner that is not there.
  void commandLineScan() {
    static test::SaneTestBackend sane;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SANE_CONFIG_DIR", sane.path());
    // Under the sanitizers the test backend's reader thread, which the
    // backend cancels between pages, now and then dies holding the C
    // library's loader lock, and the next page's thread never starts (about
    // one ten-page scan in twenty; never seen in a release build). A scan
    // that hangs so gets one more try; the second would fail the test.
    const auto run = [&](const QStringList& args, QByteArray* out, QByteArray* err) {
      for (int attempt = 0;; ++attempt) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(cli(), args);
        if (!p.waitForFinished(30000) && attempt == 0) {
          p.kill();
          p.waitForFinished();
          continue;
        }
        *out = p.readAllStandardOutput();
        *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
      }
    };
    QByteArray out, err;
    QCOMPARE(run({"scan", "--list"}, &out, &err), 0);
    QVERIFY2(out.startsWith("test:0\t"), out.constData());
    const QString pdf = f->dir.file("scanned.pdf");
    QCOMPARE(run({"--dir", f->dir.path(), "scan", "--device", "test:0", "--feeder", pdf}, &out, &err), 0);
    QCOMPARE(out.trimmed(), QByteArray("10"));
    QCOMPARE(test::pdfInfo(pdf).value("Pages"), QStringLiteral("10"));
    QCOMPARE(run({"scan", "--device", "test:9", f->dir.file("none.pdf")}, &out, &err), 1);
    QVERIFY2(err.contains("There is no scanner test:9"), err.constData());
    QVERIFY(!QFile::exists(f->dir.file("none.pdf")));
    QCOMPARE(run({"scan"}, &out, &err), 2);
  }
};

QTEST_MAIN(TestPrintPersExp)
#include "test_printpersexp.moc"
