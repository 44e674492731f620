// GetBibleStudyDateRange and PrintBibleStudy: the filter read back from the
// PDF written by the command line, newest first; the typical request from
// the frame's menu through the dialog to the PDF file; the dialog closing
// without printing.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>

#include "StudyFixture.h"
#include "platform/Clock.h"
#include "report/PdfTools.h"
#include "shell/Frame.h"
#include "shell/report/OutputChoice.h"
#include "shell/report/PreviewWindow.h"
#include "shell/windows/DialogWindow.h"
#include "study/BStudy.h"
#include "study/Dated.h"

using namespace vs;
using vs::test::StudyFixture;

namespace {

// Joins the pages with form feeds, which simplified() treats as whitespace, so each line or page
// break becomes a single space and a phrase can be matched wherever the layout wrapped it.
QString pdfText(const QString& file) { return test::pdfPages(file).join(u'\f').simplified(); }

// The words of `names` in the order they stand in `text`.
QStringList inOrder(const QString& text, const QStringList& names) {
  // Only the first place of each name counts, and a name that is absent drops out. A comparison
  // with an expected list therefore checks both which studies were printed and their order.
  QList<std::pair<qsizetype, QString>> found;
  for (const QString& n : names)
    if (const qsizetype at = text.indexOf(n); at >= 0) found.push_back({at, n});
  // Pairs sort by position first: Luke at 40 and John at 90 come out as Luke, John, whatever order
  // they had in names.
  std::sort(found.begin(), found.end());
  QStringList out;
  for (const auto& [at, n] : found) out << n;
  return out;
}

}  // namespace

// Each test stores the same five studies in a fresh fixture. filter() runs the command line once
// per data row, while the other two tests drive the frame's windows, so both ways to the report
// are checked against the same records.
class TestPrintBibleStudy : public QObject {
  Q_OBJECT

  std::unique_ptr<StudyFixture> f;
  // Each book occurs in just one study of addStudies(), so finding its name in a PDF identifies
  // the record. A new study needs a book of its own, added here too.
  const QStringList books{"Acts", "John", "Luke", "Mark", "Ruth"};

  // The studies are stored out of date order, with the blank one between dated ones, so a result
  // sorted newest first cannot come from the order of insertion.
  void addStudies() {
    f->addStudy({"2015/12/01", "Acts", "2", "1-4", "Not printed"});
    f->addStudy({"2015/12/24", "John", "3", "16", {}});
    f->addStudy({"2015/12/31", "Mark", "1", "1", {}});
    f->addStudy({"", "Ruth", "1", "16", {}});
    f->addStudy({"2015/12/25", "Luke", "2", "1-20", {}});
  }

 private slots:
  // Qt Test calls this before every test function and every data row, so addStudies() starts on an
  // empty store each time. The fixed time lies after all the stored dates.
  void init() {
    f = std::make_unique<StudyFixture>();
    platform::setFixedNow(QDateTime(QDate(2016, 1, 2), QTime(10, 30)));
  }
  void cleanup() {
    f.reset();
    platform::setFixedNow(QDateTime());
  }

  // Exactly the studies dated from start to end, both included, newest
  // first; a blank date is day 0, so it counts before every real date.
  void filter_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<QString>("period");
    QTest::newRow("same day") << "2015/12/24"
                              << "2015/12/24" << QStringList{"John"} << "2015/12/24 TO 2015/12/24";
    // No study can lie in a reversed range. The period stays empty because filter() returns before
    // it reads the heading.
    QTest::newRow("start after end") << "2015/12/25"
                                     << "2015/12/24" << QStringList{} << "";
    // Both ends are day 0, so only the undated study of Ruth matches. The heading's blank dates
    // vanish in simplified(), which leaves the bare TO.
    QTest::newRow("both blank") << ""
                                << "" << QStringList{"Ruth"} << "TO";
    QTest::newRow("blank start") << ""
                                 << "2015/12/24" << QStringList{"John", "Acts", "Ruth"} << "TO 2015/12/24";
    // Acts and Luke lie exactly on the two ends, and Mark on 2015/12/31 falls outside.
    QTest::newRow("both ends included") << "2015/12/01"
                                        << "2015/12/25" << QStringList{"Luke", "John", "Acts"}
                                        << "2015/12/01 TO 2015/12/25";
    // The dates are typed without slashes, yet the heading must show them with slashes.
    QTest::newRow("dates typed YYYYMMDD")
        << "20151224"
        << "20151231" << QStringList{"Mark", "Luke", "John"} << "2015/12/24 TO 2015/12/31";
  }
  void filter() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, printed);
    QFETCH(QString, period);
    addStudies();
    const QString cli = qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli");
    const QString pdf = f->dir.file("study.pdf");
    // Neither expected exit code is -1, so a value left untouched fails the test.
    int rc = -1;
    test::runTool(cli, {"print", "PrintBibleStudy", start, end, "--pdf", pdf, "--dir", f->dir.path()}, &rc);
    if (printed.isEmpty()) {
      QCOMPARE(rc, 3);  // "No Records"
      QVERIFY(!QFile::exists(pdf));
      return;
    }
    QCOMPARE(rc, 0);
    const QString text = pdfText(pdf);
    QCOMPARE(inOrder(text, books), printed);
    // The column titles are matched together with the period, so nothing may stand between them.
    // For two blank dates the text must read PERIOD TO Date Weekday.
    QVERIFY2(text.contains(QStringLiteral("BIBLE STUDY FOR THE PERIOD ") + period + QStringLiteral(" Date Weekday")),
             qPrintable(text));
    QVERIFY(!text.contains("Not printed"));  // the notes are not part of the report
  }

  // Menu -> list -> "&Print Bible Study" -> the dialog on a context of its
  // own -> dates typed both ways -> OK -> PDF; the dialog closes when the
  // report returns.
  void typicalRequest() {
    addStudies();
    // Declared before the frame that points to it, so it is destroyed after the frame.
    StoreContext first(f->env.store, f->sink);
    Frame frame(f->env, &first);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.barAction(QStringLiteral("&Bible Study"))->trigger();
    ListWindow* list = StudyFixture::window<ListWindow>(QStringLiteral("BibleStudy"));
    QVERIFY(list);
    QCOMPARE(StudyFixture::shown(list, 3), (QStringList{"Mark", "Luke", "John", "Acts", "Ruth"}));

    QTest::mouseClick(StudyFixture::buttonNamed(list, study::kPrintButton), Qt::LeftButton);
    // The dialog may be deleted once it closes. The QPointer then turns null, so the later checks
    // can still ask about it.
    QPointer<DialogWindow> dialog = StudyFixture::window<DialogWindow>(QStringLiteral("GetBibleStudyDateRange"));
    QVERIFY(dialog);
    // The dialog has a context apart from the list's, and the list stays enabled while the dialog
    // is open.
    QVERIFY(&dialog->context() != &list->context());
    QVERIFY(list->isEnabled());
    QVERIFY(dialog->entry(study::kStartDate)->text().isEmpty() && dialog->entry(study::kEndDate)->text().isEmpty());
    StudyFixture::type(dialog->entry(study::kStartDate), QStringLiteral("20151224"));
    StudyFixture::type(dialog->entry(study::kEndDate), QStringLiteral("2015/12/25"));
    // The name is queued before the request starts and has no extension. The file is read back
    // below as christmas.PDF.
    f->dialogs.fileNames << f->dir.file("christmas");
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    report::OutputChoice* choice = nullptr;
    QTRY_VERIFY((choice = StudyFixture::visible<report::OutputChoice>()));
    QVERIFY(dialog && dialog->isVisible());  // it waits for its report
    choice->pdfButton()->click();
    choice->okButton()->click();
    report::PreviewWindow* preview = nullptr;
    QTRY_VERIFY((preview = StudyFixture::visible<report::PreviewWindow>()));
    preview->action(QStringLiteral("&Print"))->trigger();
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    const QString text = pdfText(f->dir.file("christmas.PDF"));
    QVERIFY2(text.contains("2015/12/24 TO 2015/12/25"), qPrintable(text));
    QVERIFY(text.contains("2015/12/25 Friday Luke 2 1-20"));
    QVERIFY(text.contains("2015/12/24 Thursday John 3 16"));
    // Of the five studies only 24 and 25 December lie in the range; Mark is too late, Acts and
    // Ruth too early.
    QCOMPARE(inOrder(text, books), (QStringList{"Luke", "John"}));
    QCOMPARE(test::pdfInfo(f->dir.file("christmas.PDF")).value("Subject"), QStringLiteral("PrintBibleStudy"));
    frame.close();
  }

  // Cancel, Esc and a click into another window of the frame close the
  // dialog; nothing is printed, and the next opening starts blank again.
  void dialogClosesWithoutPrinting_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("a click into the list") << "list";
  }
  void dialogClosesWithoutPrinting() {
    QFETCH(QString, how);
    addStudies();
    StoreContext first(f->env.store, f->sink);
    Frame frame(f->env, &first);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.barAction(QStringLiteral("&Bible Study"))->trigger();
    ListWindow* list = StudyFixture::window<ListWindow>(QStringLiteral("BibleStudy"));
    QVERIFY(list);
    // The second round opens the dialog again after a date was typed and abandoned, so a start
    // date that survived the first closing would show up in the check for an empty entry.
    for (int round = 0; round < 2; ++round) {
      QTest::mouseClick(StudyFixture::buttonNamed(list, study::kPrintButton), Qt::LeftButton);
      QPointer<DialogWindow> dialog = StudyFixture::window<DialogWindow>(QStringLiteral("GetBibleStudyDateRange"));
      QVERIFY(dialog);
      QVERIFY(dialog->entry(study::kStartDate)->text().isEmpty());
      StudyFixture::type(dialog->entry(study::kStartDate), QStringLiteral("2015/12/01"));
      if (how == "cancel")
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
      else if (how == "esc")
        QTest::keyClick(dialog->entry(study::kStartDate), Qt::Key_Escape);
      else
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
      QTRY_VERIFY(!dialog || !dialog->isVisible());
      QVERIFY(!StudyFixture::visible<report::OutputChoice>());
    }
    // Only the list's subwindow may remain in the area. The count is polled because a closed
    // window can be deleted a little later.
    QTRY_COMPARE(frame.area()->subWindowList().size(), 1);
    frame.close();
  }
};

QTEST_MAIN(TestPrintBibleStudy)
#include "test_printbiblestudy.moc"
