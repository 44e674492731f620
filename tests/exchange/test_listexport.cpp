// "E&xport..." in a list window's popup menu: the list's whole file, in
// record order, to the file named in the save dialog. On a private X
// server, so that the keyboard path (context-menu key, X) is a real one.
#include <QContextMenuEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>

#include "notes/NotesFixture.h"
#include "support/PrivateX.h"

using namespace vs;
using vs::test::NotesFixture;

// Drives the export item of a list window's popup menu and checks the dialogs shown and the file
// written. A test queues the file name before it triggers the item, so that the answer is ready
// when the save dialog asks. The fixture keeps the dialogs in the order shown, which is why the
// first is checked as the save dialog and the last as the notice. exportItem opens the menu by a
// context-menu event; byKeyboard goes on to choose by a key press. main starts a private X server
// for all this.
class TestListExport : public QObject {
  Q_OBJECT

  std::unique_ptr<NotesFixture> f;

  // Returns the last item of the opened menu, or null if the menu does not appear in time or ends
  // in another item. The menu stays open for the caller to trigger the item.
  QAction* exportItem(ListWindow* list) {
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), list->view()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list->view(), &key);
    if (!QTest::qWaitFor([&] { return list->popupMenu()->isVisible(); })) return nullptr;
    const QList<QAction*> items = list->popupMenu()->actions();
    return items.isEmpty() || items.last()->text() != QLatin1String("E&xport...") ? nullptr : items.last();
  }

 private slots:
  void init() { f = std::make_unique<NotesFixture>(); }
  void cleanup() { f.reset(); }

  void exportsTheWholeFileInRecordOrder() {
    f->addNote({"Romans", 8, "28", QStringLiteral("{\\rtf1 Called}"), {}});
    f->addNote({"Acts", 2, "1-4", {}, {}});
    ListWindow* list = f->startList();
    QVERIFY(list);
    list->setCurrentTab(1);  // the book order: Acts first
    const QString highlighted = NotesFixture::highlighted(list);
    const QString path = f->dir.file(QStringLiteral("notes.jsonl"));
    f->dialogs.fileNames.enqueue(path);
    QAction* item = exportItem(list);
    QVERIFY(item);
    item->trigger();
    QCOMPARE(f->dialogs.shown.first().kind, QStringLiteral("save"));
    QCOMPARE(f->dialogs.shown.first().title, QStringLiteral("Export"));
    QCOMPARE(f->dialogs.shown.first().text, QStringLiteral("CSV (*.csv);;JSON Lines (*.jsonl)"));
    QCOMPARE(f->dialogs.shown.last().kind, QStringLiteral("notice"));
    QCOMPARE(f->dialogs.shown.last().text, QStringLiteral("2 records exported to %1.").arg(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList books;
    for (const QByteArray& line : file.readAll().split('\n'))
      if (!line.isEmpty()) books << QJsonDocument::fromJson(line).object().value("PNO:Book").toString();
    // Romans was added first and Acts second, so this is the order of the records and not that of
    // the tab chosen above.
    QCOMPARE(books, (QStringList{"Romans", "Acts"}));
    QCOMPARE(NotesFixture::highlighted(list), highlighted);
  }

  // In the popup the context-menu key opens, X chooses the item; the
  // keyboard is back on the list afterwards.
  void byKeyboard() {
    f->addNote({"Ruth", 1, "16", {}, {}});
    ListWindow* list = f->startList();
    QVERIFY(list);
    list->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), list->view());
    const QString path = f->dir.file(QStringLiteral("keys.csv"));
    f->dialogs.fileNames.enqueue(path);
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), list->view()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(list->view(), &key);
    QTRY_VERIFY(list->popupMenu()->isVisible());
    // Through the popup's window, as the platform delivers keys.
    QTest::keyClick(list->popupMenu()->windowHandle(), Qt::Key_X);
    QTRY_VERIFY(QFileInfo::exists(path));
    QCOMPARE(f->dialogs.shown.last().text, QStringLiteral("1 record exported to %1.").arg(path));
    QTRY_COMPARE(QApplication::focusWidget(), list->view());
  }

  // The chosen name is notes and the file written is notes.csv. The note has no text and no
  // cross-references, so its row ends in two commas: empty fields are still written.
  void nameWithoutExtensionIsCsv() {
    f->addNote({"Ruth", 1, "16", {}, {}});
    ListWindow* list = f->startList();
    f->dialogs.fileNames.enqueue(f->dir.file(QStringLiteral("notes")));
    exportItem(list)->trigger();
    QFile file(f->dir.file(QStringLiteral("notes.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             QByteArray("PNO:RecNumber,PNO:Book,PNO:Chap,PNO:Verse,PNO:Notes,PNO:CrossRef\r\n1,Ruth,1,16,,\r\n"));
  }

  void cancelledOrRefused() {
    ListWindow* list = f->startList();
    // An empty name stands for a cancelled dialog.
    f->dialogs.fileNames.enqueue(QString());
    exportItem(list)->trigger();
    QCOMPARE(f->dialogs.shown.size(), 1);  // the dialog alone: no notice
    QCOMPARE(f->dialogs.shown.first().kind, QStringLiteral("save"));
    // The extension decides the format; .vcf is refused for notes, and no file may be left behind.
    f->dialogs.fileNames.enqueue(f->dir.file(QStringLiteral("notes.vcf")));
    exportItem(list)->trigger();
    QCOMPARE(f->dialogs.shown.last().text,
             QStringLiteral("The records could not be exported: only Contacts has vCards."));
    QVERIFY(!QFileInfo::exists(f->dir.file(QStringLiteral("notes.vcf"))));
  }
};

int main(int argc, char** argv) {
  // The X server has to run before QApplication is built, which connects to the display at once;
  // QTEST_MAIN would leave no room for that. Declared first, x is also destroyed last, after the
  // application has gone.
  vs::test::PrivateX x;
  if (!x.start()) return 1;
  QApplication app(argc, argv);
  TestListExport test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_listexport.moc"
