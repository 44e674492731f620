// Other code of the program reading the record files (a file dialog that
// sniffs the type of every file in the folder, a content-type lookup, a
// plain read) while another process adds records: SQLite's locks stay, so
// neither process believes it is alone, and both see every record.
#include <QApplication>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QProcess>
#include <QTimer>
#include <QtTest>
#include <set>

#include "cli/CliRunner.h"
#include "data/Fields.h"
#include "data/Sqlite.h"
#include "data/Store.h"
#include "support/Scripted.h"

using namespace vs;

class TestStoreLocks : public QObject {
  Q_OBJECT

 private:
  // Every file of the folder read by code other than the store, the ways
  // the program's other parts read files.
  static void touchEveryFile(const QString& folder) {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    QVERIFY(files.size() >= 3);  // the file, its log and its index at least
    QMimeDatabase mime;
    for (const QFileInfo& fi : files) {
      QFile f(fi.filePath());
      if (f.open(QIODevice::ReadOnly)) f.read(512);
      f.close();
      mime.mimeTypeForFile(fi.filePath(), QMimeDatabase::MatchContent);
    }
    // The file dialogs the program shows (Qt's own, as on a desktop
    // without a native one), left open until they have listed the folder.
    for (bool save : {false, true}) {
      QFileDialog dialog(nullptr, QStringLiteral("Save PDF File"), folder, QStringLiteral("*"));
      dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      QTimer::singleShot(1500, &dialog, &QDialog::reject);
      dialog.exec();
    }
  }

  static test::CliResult cli(const QString& folder, const QStringList& args) {
    return test::runCli(QStringList{QStringLiteral("--dir"), folder} + args);
  }

 private slots:
  void otherCodeReadingTheFilesLosesNoRecord() {
    test::TempWorkdir dir;
    test::ScriptedSink sink;
    StoreContext ctx(StoreConfig{dir.path(), QString(), 2000}, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    f.open();
    auto add = [&](const QString& book) {
      QVERIFY(f.prime());
      f.record().set(PNO::Book, book);
      QVERIFY(f.insert());
    };
    add(QStringLiteral("Program 1"));
    touchEveryFile(dir.path());
    for (int i = 1; i <= 3; ++i) {
      const test::CliResult r = cli(
          dir.path(), {QStringLiteral("add"), QStringLiteral("PNotas"), QStringLiteral("PNO:Book=Script %1").arg(i)});
      QCOMPARE(r.exitCode, 0);
      touchEveryFile(dir.path());
      add(QStringLiteral("Program %1").arg(i + 1));
    }

    // The program sees every record, each under its own number.
    PageRequest req;
    req.limit = 100;
    req.fields = {PNO::RecNumber.index, PNO::Book.index};
    std::vector<Row> rows;
    QVERIFY(f.readPage(req, &rows));
    QStringList books;
    std::set<qint64> numbers;
    for (const Row& row : rows) {
      books << row.values[1].toString();
      numbers.insert(row.values[0].toLongLong());
    }
    const QStringList expected{"Program 1", "Script 1", "Program 2", "Script 2", "Program 3", "Script 3", "Program 4"};
    QCOMPARE(books, expected);
    QCOMPARE(numbers.size(), size_t(7));
    // And so does another process, while the program still has the file open.
    const test::CliResult list = cli(dir.path(), {QStringLiteral("list"), QStringLiteral("PNotas")});
    QCOMPARE(list.exitCode, 0);
    QCOMPARE(list.out.trimmed().split(QLatin1Char('\n')).size(), 7);
    for (const QString& book : expected) QVERIFY2(list.out.contains(book), qPrintable(book));
    f.close();
    QCOMPARE(sink.titles(), QStringList());
  }

  // Should the log be taken away all the same (by a program that does not
  // keep to the locks), a change is refused rather than written where no
  // other program will ever read it; the next use opens the file again.
  void aLogTakenAwayIsNeverWrittenInto() {
    test::TempWorkdir dir;
    test::ScriptedSink sink;
    StoreContext ctx(StoreConfig{dir.path(), QString(), 2000}, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    f.open();
    QVERIFY(f.prime());
    f.record().set(PNO::Book, QStringLiteral("Acts"));
    QVERIFY(f.insert());
    {
      // What a program that believes it is alone does when it closes: the
      // log folded into the file, then removed.
      sql::Connection other;
      QCOMPARE(other.open(dir.file(QStringLiteral("PNotas.db")), SQLITE_OPEN_READWRITE), SQLITE_OK);
      QCOMPARE(other.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), SQLITE_OK);
    }
    QVERIFY(QFile::remove(dir.file(QStringLiteral("PNotas.db-wal"))));
    QVERIFY(QFile::remove(dir.file(QStringLiteral("PNotas.db-shm"))));

    f.record().set(PNO::Book, QStringLiteral("Mark"));
    QVERIFY(!f.update());
    QCOMPARE(sink.titles(), QStringList{QStringLiteral("Transaction cancelled")});
    QVERIFY(sink.shown.front().text.contains(QStringLiteral("log was removed")));
    QCOMPARE(cli(dir.path(), {QStringLiteral("get"), QStringLiteral("PNotas"), QStringLiteral("1")})
                 .out.contains(QStringLiteral("Acts")),
             true);
    // Tried again, it is saved, and other programs see it.
    QVERIFY(f.update());
    QVERIFY(cli(dir.path(), {QStringLiteral("get"), QStringLiteral("PNotas"), QStringLiteral("1")})
                .out.contains(QStringLiteral("Mark")));
    f.close();
  }
};

QTEST_MAIN(TestStoreLocks)
#include "test_storelocks.moc"
