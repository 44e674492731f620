// vellumstone-cli backup and restore as a script uses them, against real
// files and the real tar: consistent copies while another process writes,
// archives refused for every kind of fault with nothing changed, restore
// then undo, a working folder rebuilt from nothing, and the failures of an
// unwritable or full target.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "backup/Backup.h"
#include "backup/TarGz.h"
#include "cli/CliRunner.h"
#include "data/Snapshot.h"
#include "support/Scripted.h"

using namespace vs;
using namespace vs::test;

namespace {

// Runs one command in a process of its own and waits for its result. Nothing is shared in memory
// between two calls, so whatever a later call sees has come through the files. The environment can
// be replaced, which is how a test sets another owner password.
CliResult cli(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  startCli(p, args);
  return finishCli(p);
}

// True only when the script ended by itself within two minutes with exit code 0. Callers put paths
// in single quotes, so a path must not contain one.
bool sh(const QString& script) {
  QProcess p;
  p.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
  return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Every file under a folder with its SHA-256: what "nothing changed" means.
QMap<QString, QByteArray> folderState(const QString& folder) {
  // The map is sorted by path, so two states compare equal whatever order the folder was read in.
  QMap<QString, QByteArray> state;
  // Hidden files and folders are included, so that a leftover working file or an empty new folder
  // also counts as a change.
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    QByteArray digest = "folder";
    if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
      digest = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    // Paths are kept relative to the folder, which keeps its own location out of the comparison.
    state.insert(QDir(folder).relativeFilePath(path), digest);
  }
  return state;
}

// Reads only the first entry of the archive, so it depends on the manifest being written first. If
// the archive can't be opened or has no entry, the manifest comes back as constructed and the
// callers' checks on it fail.
backup::Manifest manifestOf(const QString& archive) {
  backup::TarGzReader r;
  backup::TarGzReader::Entry e;
  backup::Manifest m;
  QString error;
  if (r.open(archive) && r.next(&e) == backup::TarGzReader::Next::Entry) {
    QByteArray json(e.size, '\0');
    r.read(json.data(), e.size);
    backup::Manifest::fromJson(json, &m, &error);
  }
  return m;
}

// A label that is not in the manifest gives -1, which keeps it apart from a file that is there
// with 0 records.
qint64 recordsOf(const backup::Manifest& m, const QString& label) {
  for (const backup::Entry& e : m.entries)
    if (e.label == label) return e.records;
  return -1;
}

// XOR with a mask that isn't zero always changes the byte: 0x0d becomes 0x57. The second seek is
// needed because reading the byte moved the position past it.
void flipByte(const QString& path, qint64 offset) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadWrite));
  f.seek(offset);
  char c = 0;
  f.getChar(&c);
  f.seek(offset);
  f.putChar(char(c ^ 0x5a));
}

}  // namespace

// Each test works in folders of its own name under one temporary folder, which is removed with the
// object, so no test relies on the files of another. The helpers prepare folders and archives
// through the CLI itself.
class TestBackupCli : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir tmp_;
  // A folder that already exists is no error, so asking for the same name again returns the same
  // folder with its contents.
  QString dir(const QString& name) {
    const QString p = QDir(tmp_.path()).filePath(name);
    QDir().mkpath(p);
    return p;
  }
  // The assignments begin with the label of the file to add to. A failed comparison marks the test
  // as failed but returns only from this helper.
  void add(const QString& folder, const QStringList& assignments) {
    const CliResult r = cli(QStringList{QStringLiteral("--dir"), folder, QStringLiteral("add")} + assignments);
    QCOMPARE(r.exitCode, 0);
  }
  // A working folder with a note, a contact, an INI file; its scans folder.
  QString filled(const QString& name, const QString& book) {
    const QString w = dir(name);
    add(w, {QStringLiteral("PNotas"), QStringLiteral("PNO:Book=") + book, QStringLiteral("PNO:Notes=text of ") + book});
    add(w, {QStringLiteral("Contacts"), QStringLiteral("COT:Surname=Smith")});
    QFile ini(QDir(w).filePath(QStringLiteral("Vellumstone.INI")));
    // XPos is the length of the book's name, so folders filled with different books can have
    // different INI files: "Philemon" gives 8 and "Titus" gives 5. restoreThenUndo() relies on
    // that.
    if (ini.open(QIODevice::WriteOnly)) ini.write(QStringLiteral("[Main]\nXPos=%1\n").arg(book.size()).toUtf8());
    return w;
  }
  // Returns the archive's path, or an empty string when the backup failed, which callers test with
  // isEmpty(). The scans folder named here stays empty, so these archives are about the record
  // files and the INI file.
  QString backupOf(const QString& folder, const QString& archive,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    const CliResult r = cli({QStringLiteral("--dir"), folder, QStringLiteral("backup"), archive,
                             QStringLiteral("--scans"), dir(QStringLiteral("no-scans"))},
                            env);
    if (r.exitCode != 0) qWarning() << r.err;
    return r.exitCode == 0 ? archive : QString();
  }

 private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    // A temporary folder is created for its owner alone. unwritableTarget() runs the CLI as
    // another user, who must be able to pass through this folder to reach those below it.
    QFile::setPermissions(tmp_.path(),
                          QFile::permissions(tmp_.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther);
  }

  void backupWhileAnotherProcessAdds() {
    const QString w = filled(QStringLiteral("busy"), QStringLiteral("Romans"));
    // The writer's loop ends when this file appears. That lets the add in progress finish, where
    // killing the process could stop it halfway.
    const QString stop = QDir(tmp_.path()).filePath(QStringLiteral("stop"));
    // Contacts numbered 2, 3, 4 ... one after another, as long as the test runs.
    QProcess writer;
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("while [ ! -e '%1' ]; do '%2' --dir '%3' add Contacts "
                                                       "COT:Surname=Busy >/dev/null || exit 1; done")
                                            .arg(stop, cliPath(), w)});
    QVERIFY(writer.waitForStarted());
    QStringList archives;
    for (int i = 0; i < 3; ++i) {
      // Gives the writer time to add contacts between the backups, so that they catch the file at
      // different lengths.
      QTest::qWait(300);
      const QString a = backupOf(w, QDir(tmp_.path()).filePath(QStringLiteral("busy-%1.tar.gz").arg(i)));
      QVERIFY(!a.isEmpty());
      archives << a;
    }
    // Opening for writing creates the file, and that is all the signal needs; the temporary object
    // closes it at once.
    QFile(stop).open(QIODevice::WriteOnly);
    QVERIFY(writer.waitForFinished(60000));
    // The loop leaves with 1 as soon as one add fails, so 0 means that no add was turned away
    // while the backups ran.
    QCOMPARE(writer.exitCode(), 0);

    qint64 previous = 0;
    for (const QString& a : archives) {
      const backup::Manifest m = manifestOf(a);
      const qint64 contacts = recordsOf(m, QStringLiteral("Contacts"));
      // Contacts are only added, so a later backup can't hold fewer than an earlier one. A
      // manifest without Contacts gives -1 and fails here too.
      QVERIFY2(contacts >= previous, qPrintable(a));
      previous = contacts;
      const QString into = dir(QFileInfo(a).baseName() + QStringLiteral("-restored"));
      const CliResult r = cli({QStringLiteral("restore"), a, QStringLiteral("--into"), into});
      QVERIFY2(r.exitCode == 0, qPrintable(r.err));
      // Each file whole and as the manifest counted it; the contacts a
      // complete run of numbers (no change seen half).
      for (const FileDef& d : dictionary()) {
        CopyFacts facts;
        const Status s = inspectCopy(d.id, into, QString(), true, &facts);
        QVERIFY2(s, qPrintable(s.text()));
        // The count found in the restored file itself must agree with the one the manifest took
        // down at backup time.
        QCOMPARE(facts.records, recordsOf(m, QString::fromLatin1(d.label)));
      }
      const CliResult list = cli({QStringLiteral("--dir"), into, QStringLiteral("list"), QStringLiteral("Contacts"),
                                  QStringLiteral("--key"), QStringLiteral("none")});
      const QStringList lines = list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      // The number of lines and the last record number must both equal the manifest's count. With
      // 5 contacts there are 5 lines and the last is number 5; a lost record would leave fewer
      // lines than the last number.
      QCOMPARE(lines.size(), contacts);
      QVERIFY(lines.last().contains(QStringLiteral("\"COT:RecNumber\":%1,").arg(contacts)));
      // The restored folder is a working one: numbering goes on.
      const CliResult added = cli({QStringLiteral("--dir"), into, QStringLiteral("add"), QStringLiteral("Contacts"),
                                   QStringLiteral("COT:Surname=After")});
      // The add command prints the new record's number, which must follow directly on the last
      // restored one.
      QCOMPARE(added.out.trimmed(), QString::number(contacts + 1));
      QCOMPARE(cli({QStringLiteral("--dir"), into, QStringLiteral("check")}).exitCode, 0);
    }
    // filled() puts in one contact, so a count above 1 proves that the writer was at work before
    // the last backup. Without this the test could pass with nothing happening beside it.
    QVERIFY2(previous > 1, "the writer added nothing while the backups ran");
  }

  // The files are put in place under the writer's feet: every record it was
  // told was added is in the file kept aside or in the restored one, and it
  // goes on numbering in the restored one.
  void restoreWhileAnotherProcessAdds() {
    const QString then = filled(QStringLiteral("restore-then"), QStringLiteral("Ezra"));
    for (int i = 0; i < 5; ++i) add(then, {QStringLiteral("Contacts"), QStringLiteral("COT:Surname=Then")});
    const QString archive = backupOf(then, QDir(tmp_.path()).filePath(QStringLiteral("restore-then.tar.gz")));
    QVERIFY(!archive.isEmpty());
    const qint64 inBackup = recordsOf(manifestOf(archive), QStringLiteral("Contacts"));
    // One contact from filled() and the five added above.
    QCOMPARE(inBackup, 6);

    const QString live = filled(QStringLiteral("restore-live"), QStringLiteral("Job"));
    const QString stop = QDir(tmp_.path()).filePath(QStringLiteral("stop-live"));
    QProcess writer;
    // The output is not thrown away here: each number that an add prints is collected and later
    // compared with what the files hold.
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("while [ ! -e '%1' ]; do '%2' --dir '%3' add Contacts "
                                                       "COT:Surname=Busy || exit 1; done")
                                            .arg(stop, cliPath(), live)});
    QVERIFY(writer.waitForStarted());
    // Lets the writer add to the old file before the restore; the same wait afterwards lets it add
    // to the new one. The test needs records on both sides.
    QTest::qWait(1500);
    const CliResult r =
        cli({QStringLiteral("restore"), archive, QStringLiteral("--into"), live, QStringLiteral("--replace"),
             QStringLiteral("--scans"), dir(QStringLiteral("live-scans"))});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QTest::qWait(1500);
    QFile(stop).open(QIODevice::WriteOnly);
    QVERIFY(writer.waitForFinished(60000));
    QCOMPARE(writer.exitCode(), 0);
    // The numbers the writer was told, one to a line.
    const QStringList told =
        QString::fromUtf8(writer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    // The name under which the old file was kept is known only from the CLI's message, so it is
    // taken from there.
    const QRegularExpression keptAs(QStringLiteral("Contacts: replaced .*; kept as (\\S+)"));
    const QRegularExpressionMatch kept = keptAs.match(r.out);
    QVERIFY2(kept.hasMatch(), qPrintable(r.out));
    // The kept file read as a working folder of its own.
    const QString aside = dir(QStringLiteral("aside"));
    // Copied under the ordinary name, because that is where the CLI looks for the contacts of a
    // folder.
    QVERIFY(QFile::copy(QDir(live).filePath(kept.captured(1)), QDir(aside).filePath(QStringLiteral("Contacts.db"))));
    // Collects the record numbers of the writer's contacts only. The "Smith" of filled() and the
    // "Then" records of the backup were not reported by the writer and would spoil the comparison.
    auto busy = [&](const QString& folder) {
      QSet<QString> numbers;
      const CliResult list = cli({QStringLiteral("--dir"), folder, QStringLiteral("list"), QStringLiteral("Contacts"),
                                  QStringLiteral("--key"), QStringLiteral("none")});
      const QRegularExpression number(QStringLiteral("\"COT:RecNumber\":(\\d+),.*\"COT:Surname\":\"Busy\""));
      for (const QString& line : list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (const auto m = number.match(line); m.hasMatch()) numbers.insert(m.captured(1));
      return numbers;
    };
    const QSet<QString> before = busy(aside), after = busy(live);
    QVERIFY2(!before.isEmpty() && !after.isEmpty(), "the writer did not add on both sides of the restore");
    // Equality works both ways: no reported record is lost, and none is present that was not
    // reported. As these are sets, a number given out once in the old file and again in the
    // restored one counts once.
    QCOMPARE(before + after, QSet<QString>(told.begin(), told.end()));
    // Numbering went on from the restored file's records.
    for (const QString& n : after) QVERIFY2(n.toLongLong() > inBackup, qPrintable(n));
    QCOMPARE(cli({QStringLiteral("--dir"), live, QStringLiteral("check")}).exitCode, 0);
  }

  // The fault picks the branches in refused() and is also part of folder and file names, so it
  // must be usable in a path. The reason is a piece of the error message that the CLI has to
  // print.
  void refused_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");
    QTest::newRow("flipped byte") << "flip"
                                  << "SHA-256";
    QTest::newRow("damaged file with its digest") << "damage"
                                                  << "damaged";
    QTest::newRow("missing file") << "missing"
                                  << "files/SERMONS.db is missing";
    QTest::newRow("another owner password") << "password"
                                            << "owner password";
    QTest::newRow("truncated archive") << "truncate"
                                       << "cut short";
    QTest::newRow("another program's archive") << "foreign"
                                               << "not a backup of Vellumstone";
  }
  void refused() {
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    const QString source = filled(QStringLiteral("source-") + fault, QStringLiteral("Galatians"));
    // The faults below change bytes as far as 4096 + 2000 = 6096 of PNotas.db, so the file must be
    // longer than that.
    for (int i = 0; i < 40; ++i) add(source, {QStringLiteral("PNotas"), QStringLiteral("PNO:Book=Book%1").arg(i)});
    QString archive = QDir(tmp_.path()).filePath(QStringLiteral("fault-%1.tar.gz").arg(fault));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the making of the archive gets this environment. The restore further down runs without
    // it, so the archive's files and the target go by different passwords.
    if (fault == QLatin1String("password"))
      env.insert(QStringLiteral("VELLUMSTONE_OWNER_PASSWORD"), QStringLiteral("xyz"));
    if (fault == QLatin1String("password")) {
      // A folder of files made under that password.
      const QString other = dir(QStringLiteral("other-owner"));
      QCOMPARE(cli({QStringLiteral("--dir"), other, QStringLiteral("check")}, env).exitCode, 0);
      QVERIFY(!backupOf(other, archive, env).isEmpty());
    } else {
      QVERIFY(!backupOf(source, archive).isEmpty());
    }
    const QString x = dir(QStringLiteral("unpacked-") + fault);
    QVERIFY(sh(QStringLiteral("tar xzf '%1' -C '%2'").arg(archive, x)));
    // tar stores the names in the order given, so the manifest stays the first entry when the
    // archive is packed again.
    QStringList names{QStringLiteral("manifest.json")};
    for (const FileDef& d : dictionary()) names << QStringLiteral("files/") + recordFileName(d.id);
    names << QStringLiteral("Vellumstone.INI");
    const QString pnotas = QDir(x).filePath(QStringLiteral("files/PNotas.db"));
    // The manifest keeps the old digest, so this change must show up as a digest that doesn't
    // match.
    if (fault == QLatin1String("flip")) flipByte(pnotas, 4096 + 2000);
    if (fault == QLatin1String("damage")) {
      // A b-tree page's type byte, with the manifest's digest made to match.
      flipByte(pnotas, 4096);
      QFile mf(QDir(x).filePath(QStringLiteral("manifest.json")));
      QVERIFY(mf.open(QIODevice::ReadOnly));
      QByteArray json = mf.readAll();
      mf.close();
      backup::Manifest m;
      QString error;
      QVERIFY(backup::Manifest::fromJson(json, &m, &error));
      QFile db(pnotas);
      QVERIFY(db.open(QIODevice::ReadOnly));
      // With the new digest in the manifest the comparison of digests succeeds, and the damage can
      // be found only by examining the database itself.
      const QString digest =
          QString::fromLatin1(QCryptographicHash::hash(db.readAll(), QCryptographicHash::Sha256).toHex());
      // Replacing the digest in the text leaves the rest of the JSON byte for byte as the backup
      // wrote it.
      json.replace(m.find(QStringLiteral("files/PNotas.db"))->sha256.toLatin1(), digest.toLatin1());
      QVERIFY(mf.open(QIODevice::WriteOnly | QIODevice::Truncate));
      mf.write(json);
    }
    // The file is left out of the archive while the manifest goes on listing it.
    if (fault == QLatin1String("missing")) names.removeAll(QStringLiteral("files/SERMONS.db"));
    // Only these three faults are made in the unpacked files and need packing again; the others
    // use the archive as it is or change it below.
    if (fault == QLatin1String("flip") || fault == QLatin1String("damage") || fault == QLatin1String("missing"))
      QVERIFY(sh(QStringLiteral("tar czf '%1' -C '%2' %3").arg(archive, x, names.join(QLatin1Char(' ')))));
    // Half the size, say 5000 of 10000 bytes, ends the compressed stream in the middle.
    if (fault == QLatin1String("truncate"))
      QVERIFY(sh(QStringLiteral("truncate -s %1 '%2'").arg(QFileInfo(archive).size() / 2).arg(archive)));
    // A sound archive that even holds record files under their usual names, but no manifest: the
    // names alone must not make it a backup.
    if (fault == QLatin1String("foreign")) {
      QFile other(QDir(x).filePath(QStringLiteral("notes.txt")));
      QVERIFY(other.open(QIODevice::WriteOnly));
      other.write("some other program's data\n");
      other.close();
      QVERIFY(sh(QStringLiteral("tar czf '%1' -C '%2' notes.txt files").arg(archive, x)));
    }

    const QString target = filled(QStringLiteral("target-") + fault, QStringLiteral("Hebrews"));
    const auto before = folderState(target);
    // --replace is given so that the refusal can come only from the archive's fault and not from
    // the records already in the target.
    const CliResult r =
        cli({QStringLiteral("restore"), archive, QStringLiteral("--into"), target, QStringLiteral("--replace"),
             QStringLiteral("--scans"), dir(QStringLiteral("scans-") + fault)});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(reason), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("nothing was changed")), qPrintable(r.err));
    // The whole folder is compared, so a working file left behind would fail the test as much as a
    // changed record.
    QCOMPARE(folderState(target), before);
  }

  void restoreThenUndo() {
    const QString now = filled(QStringLiteral("now"), QStringLiteral("Philemon"));
    // A second note makes the counts differ, 2 now against 1 in the backup, and the messages
    // checked below name both.
    add(now, {QStringLiteral("PNotas"), QStringLiteral("PNO:Book=Jude")});
    const QString scans = dir(QStringLiteral("undo-scans"));
    QFile keep(QDir(scans).filePath(QStringLiteral("Scan1.Pdf")));
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.write("%PDF-1.4 the scan now\n");
    keep.close();
    const QString then = filled(QStringLiteral("then"), QStringLiteral("Titus"));
    const QString thenScans = dir(QStringLiteral("then-scans"));
    // The same name as the scan in the present folder but other contents, so the text shows which
    // of the two is in place.
    QFile scan(QDir(thenScans).filePath(QStringLiteral("Scan1.Pdf")));
    QVERIFY(scan.open(QIODevice::WriteOnly));
    scan.write("%PDF-1.4 the scan then\n");
    scan.close();
    const QString archive = QDir(tmp_.path()).filePath(QStringLiteral("then.tar.gz"));
    QCOMPARE(
        cli({QStringLiteral("--dir"), then, QStringLiteral("backup"), archive, QStringLiteral("--scans"), thenScans})
            .exitCode,
        0);
    // Lists the records of every file in the dictionary as one text. The undo leaves extra files
    // in the folder, so its success is judged by the records and not by comparing whole folders.
    auto records = [&] {
      QString all;
      for (const FileDef& d : dictionary())
        all += cli({QStringLiteral("--dir"), now, QStringLiteral("list"), QString::fromLatin1(d.label)}).out;
      return all;
    };
    const QString recordsBefore = records();
    const auto before = folderState(now);
    const auto scansBefore = folderState(scans);
    // Used twice, first as it stands and then with --replace, so the flag is the only difference
    // between the refusal and the success.
    const QStringList restore{QStringLiteral("restore"), archive, QStringLiteral("--into"), now,
                              QStringLiteral("--scans"), scans};

    // Over record files the CLI needs --replace, and says what is there.
    CliResult r = cli(restore);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("PNotas: 2 records now, 1 in the backup")), qPrintable(r.err));
    QCOMPARE(folderState(now), before);

    r = cli(restore + QStringList{QStringLiteral("--replace")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(
                 QStringLiteral("PNotas: replaced (2 records) by the backup's 1 record; kept as PNotas.db.replaced-")),
             qPrintable(r.out));
    const CliResult got = cli({QStringLiteral("--dir"), now, QStringLiteral("list"), QStringLiteral("PNotas")});
    // The list prints one line for each record, so one line break means that the two notes gave
    // way to the backup's single one.
    QCOMPARE(got.out.count(QLatin1Char('\n')), 1);
    QVERIFY(got.out.contains(QStringLiteral("Titus")));
    QFile restoredScan(QDir(scans).filePath(QStringLiteral("Scan1.Pdf")));
    QVERIFY(restoredScan.open(QIODevice::ReadOnly));
    QCOMPARE(restoredScan.readAll(), QByteArray("%PDF-1.4 the scan then\n"));
    restoredScan.close();

    // No archive is named: the undo works from what the restore kept in the folders.
    r = cli({QStringLiteral("restore"), QStringLiteral("--undo"), QStringLiteral("--into"), now,
             QStringLiteral("--scans"), scans});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The records of before are back; the restored files are kept beside
    // them.
    QCOMPARE(records(), recordsBefore);
    // Single entries are looked up because the folder now also holds the files set aside. The INI
    // files of the two folders differ in XPos, so this shows that the old one is back.
    const auto after = folderState(now);
    QCOMPARE(after.value(QStringLiteral("Vellumstone.INI")), before.value(QStringLiteral("Vellumstone.INI")));
    QVERIFY(std::any_of(after.keyBegin(), after.keyEnd(),
                        [](const QString& k) { return k.startsWith(QLatin1String("PNotas.db.restored-")); }));
    QCOMPARE(folderState(scans).value(QStringLiteral("Scan1.Pdf")), scansBefore.value(QStringLiteral("Scan1.Pdf")));
    // Undone once.
    QCOMPARE(cli({QStringLiteral("restore"), QStringLiteral("--undo"), QStringLiteral("--into"), now}).exitCode, 1);
  }

  void unwritableTarget() {
    // Root may write whatever the permission bits say, so the CLI has to run as another user, and
    // only root can start it that way.
    if (!runningAsRoot()) QSKIP("needs root to run the CLI as nobody");
    const QString w = filled(QStringLiteral("source-ro"), QStringLiteral("Acts"));
    // Qt's permission values have one hex digit each for owner, user, group and others: 0x7777
    // opens the folder to everyone and 0x6666 lets everyone read and write the files. The source
    // then can't be the cause of the failure, only the target.
    QFile::setPermissions(w, QFileDevice::Permissions(0x7777));
    for (const QFileInfo& f : QDir(w).entryInfoList(QDir::Files | QDir::Hidden))
      QFile::setPermissions(f.filePath(), QFileDevice::Permissions(0x6666));
    const QString target = dir(QStringLiteral("read-only"));
    // Everybody may read and enter the target but nobody may write in it.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    const CliResult r = runCli({QStringLiteral("--dir"), w, QStringLiteral("backup"),
                                QDir(target).filePath(QStringLiteral("out.tar.gz")), QStringLiteral("--scans"), w},
                               true);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("no backup was written: cannot write in")), qPrintable(r.err));
    QVERIFY(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  }

  // Calls writeBackup() directly, because cancelling goes through its progress callback.
  void cancelledBackupLeavesNothing() {
    const QString w = filled(QStringLiteral("source-cancel"), QStringLiteral("Luke"));
    const QString target = dir(QStringLiteral("cancelled"));
    backup::Source source;
    source.folder = w;
    int calls = 0;
    // The callback returns true on calls 1 and 2 and false on call 3. A count of exactly 3
    // afterwards shows that the backup stopped there and did not ask again.
    ScriptedSink sink;
    const Status s = backup::writeBackup(
        source, QDir(target).filePath(QStringLiteral("out.tar.gz")), sink, [&](qint64, qint64) { return ++calls < 3; },
        nullptr);
    QCOMPARE(s.code(), Status::Cancelled);
    QCOMPARE(calls, 3);
    QVERIFY(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  }

  void fileSizeLimit() {
    // A note too large for the limit: the copies or the archive cannot be
    // written whole, and nothing of them is left.
    const QString w = filled(QStringLiteral("source-big"), QStringLiteral("Mark"));
    QByteArray big(60000, '\0');
    // A fixed sequence of letters, the same on each run: it begins with a, p, e.
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char('a' + (i * 7919 + i / 13) % 26);
    QFile memo(QDir(tmp_.path()).filePath(QStringLiteral("memo.txt")));
    QVERIFY(memo.open(QIODevice::WriteOnly));
    memo.write(big);
    memo.close();
    // The "@" makes the CLI take the memo from the file. Three records bring 180000 bytes of text,
    // more than 100 blocks hold whether a block is 512 or 1024 bytes.
    for (int i = 0; i < 3; ++i) add(w, {QStringLiteral("PersExp"), QStringLiteral("PER:Memo=@") + memo.fileName()});
    const QString target = dir(QStringLiteral("limited"));
    QProcess p;
    // The limit is set in a shell of its own, so the test process keeps writing freely. exec puts
    // the CLI in the shell's place, and the exit status seen below is the CLI's.
    p.start(QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("ulimit -f 100; exec '%1' --dir '%2' backup '%3' --scans '%2'")
                                       .arg(cliPath(), w, QDir(target).filePath(QStringLiteral("out.tar.gz")))});
    QVERIFY(p.waitForFinished(60000));
    // Going over the limit raises SIGXFSZ, which ends a process by default. A normal exit
    // therefore means that the CLI met the limit as a failed write and reported it.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("no backup was written")), qPrintable(err));
    QVERIFY(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
  }
};

// Runs the tests without a GUI application, so no display is needed. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBackupCli)
#include "test_backupcli.moc"
