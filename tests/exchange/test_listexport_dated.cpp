// "E&xport..." of the dated lists: their popup offers iCalendar besides CSV
// and JSON Lines, and the calendar holds one event per dated record.
#include <QContextMenuEvent>
#include <QMenu>

#include "study/StudyFixture.h"

using namespace vs;
using vs::test::StudyFixture;

// Exports the events list and the studies list as iCalendar through the popup menu and reads the
// file back. The data rows name the procedure to start and the summary line to expect. The body
// fills both record files for either row, queues the file name, opens the menu and triggers its
// last item.
class TestListExportDated : public QObject {
  Q_OBJECT

  std::unique_ptr<StudyFixture> f;

 private slots:
  void init() { f = std::make_unique<StudyFixture>(); }
  void cleanup() { f.reset(); }

  void calendars_data() {
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("summary");
    QTest::newRow("events") << "ReligiousProgram"
                            << "SUMMARY:Pentecost";
    QTest::newRow("studies") << "BibleStudy"
                             << "SUMMARY:Acts 2:1-13";
  }
  void calendars() {
    QFETCH(QString, procedure);
    QFETCH(QString, summary);
    f->addEvent({"2025/06/08", "Pentecost", {}});
    f->addEvent({{}, "Some day", {}});
    f->addStudy({"2025/06/08", "Acts", "2", "1-13", {}});
    ListWindow* list = f->start<ListWindow>(procedure);
    QVERIFY(list);
    const QString path = f->dir.file(QStringLiteral("dated.ics"));
    f->dialogs.fileNames.enqueue(path);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), list->view()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list->view(), &key);
    QTRY_VERIFY(list->popupMenu()->isVisible());
    QAction* item = list->popupMenu()->actions().last();
    QCOMPARE(item->text(), QStringLiteral("E&xport..."));
    item->trigger();
    QCOMPARE(f->dialogs.shown.first().text, QStringLiteral("CSV (*.csv);;JSON Lines (*.jsonl);;iCalendar (*.ics)"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ics = file.readAll();
    // One event in both rows: in the first the undated event is left out, and the study does not
    // get in.
    QCOMPARE(ics.count("BEGIN:VEVENT"), 1);
    // The line end after the summary makes the match reach the end of the value, and VALUE=DATE
    // marks an all-day event.
    QVERIFY2(ics.contains(summary.toUtf8() + "\r\n") && ics.contains("DTSTART;VALUE=DATE:20250608\r\n"),
             ics.constData());
  }
};

QTEST_MAIN(TestListExportDated)
#include "test_listexport_dated.moc"
