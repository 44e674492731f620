// GetReligiousEventsDateRange and PrintReligiousEvents: the filter read back
// from the PDF written by the command line, newest first, the memo never
// printed; the dialog from the list, closing when another window of the
// frame is clicked.
#include <QAction>
#include <QMdiArea>

#include "events/RProgram.h"
#include "platform/Clock.h"
#include "report/PdfTools.h"
#include "shell/Frame.h"
#include "shell/report/OutputChoice.h"
#include "shell/windows/DialogWindow.h"
#include "study/Dated.h"
#include "study/StudyFixture.h"

using namespace vs;
using vs::test::StudyFixture;

// Checks the religious events report from two sides. The filter rows store four events through the
// fixture, run the command line program on the same folder and read the PDF's text back, so the
// choice and order of events are judged from the printed page. The dialog test stays in this
// process and drives real windows, from the frame's bar to the list and on to its date dialog.
// Each test, and each data row, gets a new fixture from init(), so both call addEvents() before
// they do anything else.
class TestPrintReligiousEvents : public QObject {
  Q_OBJECT

  std::unique_ptr<StudyFixture> f;
  // The words filter() looks for in the PDF. An event added to addEvents() belongs here too, or
  // its printing would go unnoticed; its name must not occur in a heading or a memo.
  const QStringList occasions{"Advent", "Christmas", "Epiphany", "Undated"};

  // Stored out of date order, so that neither the order of adding nor its reverse passes for
  // newest first.
  void addEvents() {
    f->addEvent({"2015/11/29", "Advent", "Wreath and first candle"});
    f->addEvent({"2016/01/06", "Epiphany", {}});
    f->addEvent({"", "Undated", {}});
    f->addEvent({"2015/12/25", "Christmas", "Carols at nine"});
  }

 private slots:
  void init() {
    f = std::make_unique<StudyFixture>();
    platform::setFixedNow(QDateTime(QDate(2016, 1, 2), QTime(10, 30)));
  }
  void cleanup() {
    f.reset();
    platform::setFixedNow(QDateTime());
  }

  void filter_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("same day") << "2015/12/25"
                              << "2015/12/25" << QStringList{"Christmas"};
    // The bounds are not swapped: swapped, they would print three events.
    QTest::newRow("start after end") << "2016/01/06"
                                     << "2015/11/29" << QStringList{};
    QTest::newRow("both ends included, newest first") << "2015/11/29"
                                                      << "2016/01/06" << QStringList{"Epiphany", "Christmas", "Advent"};
    // A blank start sets no lower bound, so the event without a date is let in and comes last; the
    // row above, with a real start, leaves it out.
    QTest::newRow("blank start") << ""
                                 << "2015/12/25" << QStringList{"Christmas", "Advent", "Undated"};
  }
  void filter() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QStringList, printed);
    addEvents();
    const QString cli = qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli");
    const QString pdf = f->dir.file("events.pdf");
    // -1 is neither of the exit codes expected below, so a run that sets none fails.
    int rc = -1;
    test::runTool(cli, {"print", "PrintReligiousEvents", start, end, "--pdf", pdf, "--dir", f->dir.path()}, &rc);
    if (printed.isEmpty()) {
      QCOMPARE(rc, 3);  // "No Records"
      QVERIFY(!QFile::exists(pdf));
      return;
    }
    QCOMPARE(rc, 0);
    // simplified() turns line ends and page breaks into single blanks, which lets the column
    // headings be matched as one phrase.
    const QString text = test::pdfPages(pdf).join(u'\f').simplified();
    QList<std::pair<qsizetype, QString>> found;
    for (const QString& o : occasions)
      if (const qsizetype at = text.indexOf(o); at >= 0) found.push_back({at, o});
    // Pairs sort by their position in the text first, which gives the printed order.
    std::sort(found.begin(), found.end());
    QStringList order;
    for (const auto& [at, o] : found) order << o;
    QCOMPARE(order, printed);
    QVERIFY2(text.contains(QStringLiteral("RELIGIOUS EVENTS FOR THE DATE RANGE ")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Date Weekday Occasion")));
    if (printed.contains("Christmas")) QVERIFY(text.contains("2015/12/25 Friday Christmas"));
    QVERIFY(!text.contains("candle") && !text.contains("Carols"));  // memos are never printed
  }

  // The list's button opens the dialog on a context of its own; a click
  // into the list closes it without printing.
  void dialogFromTheList() {
    addEvents();
    StoreContext first(f->env.store, f->sink);
    Frame frame(f->env, &first);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.barAction(QStringLiteral("&Religious Events"))->trigger();
    ListWindow* list = StudyFixture::window<ListWindow>(QStringLiteral("ReligiousProgram"));
    QVERIFY(list);
    QPushButton* print = StudyFixture::buttonNamed(list, events::kPrintButton);
    QCOMPARE(print->text(), QStringLiteral("&Print Regligious Events"));
    QTest::mouseClick(print, Qt::LeftButton);
    // The pointer turns null if the dialog is deleted, so the wait below accepts a dialog that is
    // deleted or just hidden.
    QPointer<DialogWindow> dialog = StudyFixture::window<DialogWindow>(QStringLiteral("GetReligiousEventsDateRange"));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Date Range for Report"));
    QCOMPARE(dialog->config().okProcedure, QStringLiteral("PrintReligiousEvents"));
    StudyFixture::type(dialog->entry(study::kStartDate), QStringLiteral("2015/12/01"));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    QTRY_VERIFY(!dialog || !dialog->isVisible());
    QVERIFY(!StudyFixture::visible<report::OutputChoice>());
    frame.close();
  }
};

QTEST_MAIN(TestPrintReligiousEvents)
#include "test_printreligiousevents.moc"
