// "E&xport..." of the lists whose files have formats of their own: the
// dated lists offer iCalendar besides CSV and JSON Lines (one event per
// dated record), the contacts list vCard.
#include <QContextMenuEvent>
#include <QMenu>

#include "contacts/ContactsFixture.h"
#include "study/StudyFixture.h"

using namespace vs;
using vs::test::ContactsFixture;
using vs::test::StudyFixture;

// Exports dated lists as iCalendar and the contacts list as vCards from the popup menu, then
// checks the formats offered and the text written. calendars runs once per data row on the study
// fixture that init builds, while contactsAsVCards puts that fixture away and uses one of its own.
// Both queue the file name before they trigger the item that exportItem finds.
class TestListExportFormats : public QObject {
  Q_OBJECT

  std::unique_ptr<StudyFixture> f;

 private slots:
  void init() { f = std::make_unique<StudyFixture>(); }
  void cleanup() { f.reset(); }

  // Qt Test runs only slots without parameters, so this helper is not taken for a test although it
  // stands among them. It returns null if the menu does not appear in time or its last item is
  // another.
  static QAction* exportItem(ListWindow* list) {
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), list->view()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list->view(), &key);
    if (!QTest::qWaitFor([&] { return list->popupMenu()->isVisible(); })) return nullptr;
    QAction* item = list->popupMenu()->actions().last();
    return item->text() == QLatin1String("E&xport...") ? item : nullptr;
  }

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
    QAction* item = exportItem(list);
    QVERIFY(item);
    item->trigger();
    QCOMPARE(f->dialogs.shown.first().text, QStringLiteral("CSV (*.csv);;JSON Lines (*.jsonl);;iCalendar (*.ics)"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray ics = file.readAll();
    // The events row has a dated and an undated record and the studies row one dated record, so
    // either way one event is expected.
    QCOMPARE(ics.count("BEGIN:VEVENT"), 1);
    QVERIFY2(ics.contains(summary.toUtf8() + "\r\n") && ics.contains("DTSTART;VALUE=DATE:20250608\r\n"),
             ics.constData());
  }

  void contactsAsVCards() {
    // cleanup resets the pointer again, which does nothing once it is empty.
    f.reset();  // the contacts' own fixture and dialogs
    ContactsFixture c;
    c.add({"Smit", "Anna", ">", "anna@example.org", {}});
    c.add({"Botha", "Piet", {}, {}, {}});
    ListWindow* list = c.startList();
    QVERIFY(list);
    const QString path = c.dir.file(QStringLiteral("book.vcf"));
    c.dialogs.fileNames.enqueue(path);
    QAction* item = exportItem(list);
    QVERIFY(item);
    item->trigger();
    QCOMPARE(c.dialogs.shown.first().text, QStringLiteral("CSV (*.csv);;JSON Lines (*.jsonl);;vCard (*.vcf)"));
    QCOMPARE(c.dialogs.shown.last().text, QStringLiteral("2 records exported to %1.").arg(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray cards = file.readAll();
    QCOMPARE(cards.count("BEGIN:VCARD"), 2);
    // N has five parts divided by semicolons, family name and given name first. The other three
    // are empty here, but their semicolons are still written.
    QVERIFY(cards.contains("N:Smit;Anna;;;\r\n") && cards.contains("N:Botha;Piet;;;\r\n"));
  }
};

QTEST_MAIN(TestListExportFormats)
#include "test_listexport_formats.moc"
