// Files the user may not write, through vellumstone-cli run as an
// unprivileged user: reads work, writes fail with the store's error, and
// nothing on disk changes. Also the journals a crash leaves behind.
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>

#include "cli/CliRunner.h"
#include "data/Fields.h"
#include "data/Sqlite.h"
#include "data/Store.h"
#include "support/Scripted.h"

using namespace vs;
using test::CliResult;

namespace {

const QString kAccessDenied =
    QStringLiteral("Access Denied: Could not get write access to PNotas so trying read-only.\n");

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void setMode(const QString& path, QFile::Permissions p) { QVERIFY(QFile::setPermissions(path, p)); }
const QFile::Permissions kRead = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kReadExec = kRead | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
const QFile::Permissions kAll = kReadExec | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

}  // namespace

class TestCliReadOnly : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TempWorkdir> dir_;
  QString pnotas() const { return dir_->file(QStringLiteral("PNotas.db")); }
  CliResult cli(const QStringList& args, bool unprivileged = true) {
    return test::runCli(QStringList{QStringLiteral("--dir"), dir_->path()} + args, unprivileged);
  }

  // Record 1, "Romans", written and closed.
  void addRomans() {
    test::ScriptedSink sink;
    StoreContext ctx(StoreConfig{dir_->path(), QString(), 2000}, sink);
    FileManager& f = ctx.file(FileId::PNotas);
    QVERIFY(f.prime());
    f.record().set(PNO::Book, "Romans");
    QVERIFY(f.insert());
  }

  // A process that dies after adding record 2, "Job": its changes stay in
  // the write-ahead log.
  void crashAfterAddingJob() {
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      test::ScriptedSink sink;
      auto* ctx = new StoreContext(StoreConfig{dir_->path(), QString(), 2000}, sink);
      FileManager& f = ctx->file(FileId::PNotas);
      f.open();
      const bool ok = f.prime() && (f.record().set(PNO::Book, "Job"), f.insert());
      _exit(ok ? 0 : 1);
    }
    int status = -1;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFileInfo(pnotas() + QStringLiteral("-wal")).size() > 0);
  }

  // Reads give the records in keyed order; every kind of write fails with
  // the store's error and changes nothing.
  void expectReadOnly(const QString& books) {
    const QByteArray before = contents(pnotas());
    CliResult r = cli({"list", "PNotas", "--key", "PNO:KeyBoek", "--format", "csv"});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, kAccessDenied);
    QStringList got;
    for (const QString& line : r.out.trimmed().split('\n').mid(1)) got << line.section(',', 1, 1);
    QCOMPARE(got.join(' '), books);

    r = cli({"set", "PNotas", "1", "PNO:Book=Acts"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, kAccessDenied + QStringLiteral("Record was not updated: An error (attempt to write a readonly "
                                                   "database) was experienced when making changes to the PNotas "
                                                   "file.\n"));
    r = cli({"delete", "PNotas", "1"});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, kAccessDenied + QStringLiteral("Record was not deleted: An error (attempt to write a readonly "
                                                   "database) was experienced when deleting a record from the "
                                                   "PNotas file.\n"));
    r = cli({"add", "PNotas", "PNO:Book=Acts"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(kAccessDenied + QStringLiteral("Auto Increment Error: Attempts to automatically "
                                                             "number this record have failed.\n")),
             qPrintable(r.err));
    QCOMPARE(contents(pnotas()), before);
  }

  // Back in the owner's hands, the file holds what it held.
  void expectIntact(const QString& books) {
    setMode(dir_->path(), kAll);
    setMode(pnotas(), kAll);
    const CliResult r = cli({"list", "PNotas", "--key", "PNO:KeyBoek", "--format", "csv"}, false);
    QCOMPARE(r.exitCode, 0);
    QStringList got;
    for (const QString& line : r.out.trimmed().split('\n').mid(1)) got << line.section(',', 1, 1);
    QCOMPARE(got.join(' '), books);
    QCOMPARE(cli({"check", "PNotas"}, false).out, QStringLiteral("PNotas: ok\n"));
  }

 private slots:
  void init() {
    dir_ = std::make_unique<test::TempWorkdir>();
    setMode(dir_->path(), kAll);
  }
  void cleanup() {
    setMode(dir_->path(), kAll);
    dir_.reset();
  }

  void readOnlyFile() {
    addRomans();
    setMode(pnotas(), kRead);
    expectReadOnly(QStringLiteral("Romans"));
    expectIntact(QStringLiteral("Romans"));
  }

  // No log or shared-memory file can be made: the file is read as it stands.
  void readOnlyFolder() {
    addRomans();
    setMode(dir_->path(), kReadExec);
    expectReadOnly(QStringLiteral("Romans"));
    expectIntact(QStringLiteral("Romans"));
  }

  // A folder that may not be looked into says so: its files are there, so
  // nothing is created in their place.
  void unreadableFolderSaysSo_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("get") << QStringList{"get", "PNotas", "1"};
    QTest::newRow("add") << QStringList{"add", "PNotas", "PNO:Book=Acts"};
  }
  void unreadableFolderSaysSo() {
    QFETCH(QStringList, args);
    addRomans();
    setMode(dir_->path(), QFile::Permissions());
    const CliResult r = cli(args);
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.err, QStringLiteral("File Access Error: File PNotas could not be opened.  Error: the folder %1 "
                                   "cannot be read.  Press OK to end this application\n")
                        .arg(dir_->path()));
    setMode(dir_->path(), kAll);
    expectIntact(QStringLiteral("Romans"));
  }

  // A crash left its log and the log's index: SQLite reads through them.
  void leftoverLogInReadOnlyFolder() {
    addRomans();
    crashAfterAddingJob();
    setMode(dir_->path(), kReadExec);
    expectReadOnly(QStringLiteral("Job Romans"));
    expectIntact(QStringLiteral("Job Romans"));
  }

  // A log without its index cannot be read without write access; reading
  // the file alone would lose "Job", so the file is refused.
  void leftoverLogWithoutIndexIsRefused() {
    addRomans();
    crashAfterAddingJob();
    QVERIFY(QFile::remove(pnotas() + QStringLiteral("-shm")));
    setMode(dir_->path(), kReadExec);
    const CliResult r = cli({"get", "PNotas", "1"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(kAccessDenied + QStringLiteral("File Access Error: File PNotas could not be opened.  "
                                                             "Error: the file has unfinished changes")),
             qPrintable(r.err));
    QVERIFY(r.err.endsWith(QStringLiteral(".  Press OK to end this application\n")));
    expectIntact(QStringLiteral("Job Romans"));
  }

  // A rollback journal left by a crash needs write access to undo the
  // half-written change; the file is refused rather than read half-written.
  void leftoverRollbackJournalIsRefused() {
    addRomans();
    const QByteArray clean = contents(pnotas());
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      auto* c = new sql::Connection;
      c->open(pnotas(), SQLITE_OPEN_READWRITE);
      c->exec(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN;"));
      for (int i = 0; i < 200; ++i)
        c->exec(QStringLiteral("INSERT INTO PNotas (Book, Notes) VALUES ('Ruth', '%1')").arg(QString(3000, 'n')));
      _exit(0);
    }
    int status = -1;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(QFileInfo(pnotas() + QStringLiteral("-journal")).size() > 0);
    QVERIFY(contents(pnotas()) != clean);  // the file itself is half-written
    setMode(pnotas(), kRead);
    const CliResult r = cli({"get", "PNotas", "1"});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.startsWith(kAccessDenied + QStringLiteral("File Access Error: ")), qPrintable(r.err));
    expectIntact(QStringLiteral("Romans"));
  }
};

QTEST_GUILESS_MAIN(TestCliReadOnly)
#include "test_cli_readonly.moc"
