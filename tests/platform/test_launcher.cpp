// The document launcher: its message table, the path rules, how results are
// worked out from the file system, and the real hand-over to a stand-in
// `xdg-open` with hostile file names.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "platform/Desktop.h"
#include "platform/Launcher.h"
#include "support/Scripted.h"
#include "support/Unprivileged.h"

using namespace vs;
using vs::test::ScriptedDialogs;

namespace {

// A failed QVERIFY here marks the test as failed but leaves just this helper, so the calling test
// runs on. The file is closed when the function returns, so its bytes are on disk before the
// caller launches it.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The execute bits are added to whatever permissions the file already has, so it must be written
// first.
void writeScript(const QString& path, const QByteArray& body) {
  writeFile(path, "#!/bin/sh\n" + body);
  QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

const QByteArray kPdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";

}  // namespace

// The working folder and PATH belong to the whole process: initTestCase() points them at the two
// temporary folders and cleanupTestCase() puts them back. Relative names in the tests therefore
// mean files in work_. Files written there can outlive their test, so a name expected to be
// missing, such as gone.pdf, must not be created by another test.
class TestLauncher : public QObject {
  Q_OBJECT

  QTemporaryDir bin_;   // stand-in xdg-open and xdg-mime, first in PATH
  QTemporaryDir work_;  // the working folder
  QString oldCwd_;
  QByteArray oldPath_;

  // The argument lists the stand-in xdg-open was started with, one file per run.
  QList<QStringList> recordedRuns() {
    // One NUL follows each argument, so a run with the argument "u" is stored as "u", NUL, "END"
    // and a newline. Chopping the four END bytes and splitting at NUL gives "u" and an empty
    // piece, and the empty piece is dropped. The files are named by process id, so the list need
    // not be in the order of starting.
    QList<QStringList> runs;
    const QStringList files = QDir(bin_.path()).entryList({"run.*"}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
      QFile f(bin_.filePath(name));
      if (!f.open(QIODevice::ReadOnly)) continue;
      QByteArray all = f.readAll();
      if (!all.endsWith("END\n")) continue;  // still being written
      all.chop(4);
      QStringList args;
      for (const QByteArray& a : all.split('\0')) args << QString::fromUtf8(a);
      args.removeLast();  // after the last NUL
      runs << args;
    }
    return runs;
  }

 private slots:
  void initTestCase() {
    // Records its arguments NUL-separated, written under another name and
    // renamed, so a listing never meets a record half-written or mid-rename;
    // answers xdg-mime only for PDFs.
    writeScript(bin_.filePath("xdg-open"),
                "dir=\"$(dirname \"$0\")\"\nprintf '%s\\0' \"$@\" > \"$dir/part.$$\"\necho END >> \"$dir/part.$$\"\n"
                "mv \"$dir/part.$$\" \"$dir/run.$$\"\n");
    // For any other query the script prints nothing and still exits with 0, so a missing handler
    // shows up as empty output, not as a failure.
    writeScript(bin_.filePath("xdg-mime"),
                "if [ \"$1\" = query ] && [ \"$2\" = default ] && [ \"$3\" = application/pdf ]; then\n"
                "  echo org.example.viewer.desktop\nfi\n"
                "if [ \"$1\" = query ] && [ \"$2\" = default ] && [ \"$3\" = x-scheme-handler/mailto ]; then\n"
                "  echo org.example.mail.desktop\nfi\n");
    oldPath_ = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin_.path()) + ":" + oldPath_);
    oldCwd_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work_.path()));
  }
  void cleanupTestCase() {
    QDir::setCurrent(oldCwd_);
    qputenv("PATH", oldPath_);
  }
  // Runs before each data row too, so a count of one recorded run means the launch made by that
  // row.
  void init() {
    for (const QString& name : QDir(bin_.path()).entryList({"run.*", "part.*"}, QDir::Files)) QFile::remove(bin_.filePath(name));
  }

  void messageTable_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("0") << 0 << "Out of memory or file is corrupt when running program";
    QTest::newRow("1") << 1 << "";
    QTest::newRow("2") << 2 << "File not found";
    QTest::newRow("3") << 3 << "Path not found";
    QTest::newRow("4") << 4 << "";
    QTest::newRow("5") << 5 << "Sharing violation";
    QTest::newRow("6") << 6 << "Data segment error";
    QTest::newRow("7") << 7 << "";
    QTest::newRow("8") << 8 << "Not enough memory to run program";
    QTest::newRow("9") << 9 << "";
    QTest::newRow("10") << 10 << "Incorrect Windows version";
    QTest::newRow("11") << 11 << "Invalid program file.  Non Windows or corrupt .exe file";
    QTest::newRow("12") << 12 << "Not a Windows program";
    QTest::newRow("13") << 13 << "MS-DOS 4.0 program";
    QTest::newRow("14") << 14 << "Unknown program type";
    QTest::newRow("15") << 15 << "Can not run a real mode program";
    QTest::newRow("16") << 16 << "This program is already running and can only have one instance running";
    QTest::newRow("17") << 17 << "";
    QTest::newRow("18") << 18 << "";
    QTest::newRow("19") << 19 << "This is a compressed program file";
    QTest::newRow("20") << 20 << "One or more run time libraries are missing or corrupt";
    QTest::newRow("21") << 21 << "This program requires 32bit extension for Windows";
    for (int r : {22, 25, 26, 27, 28, 29, 30}) QTest::newRow(qPrintable(QString::number(r))) << r << "";
    QTest::newRow("31") << 31 << "No program associated with this file";
    QTest::newRow("32") << 32 << "";
    QTest::newRow("33 success") << 33 << "";
    QTest::newRow("42 success") << 42 << "";
  }
  // The result code is passed in directly, so nothing is launched and the path need not exist. It
  // must come back unchanged on the line below the message.
  void messageTable() {
    QFETCH(int, result);
    QFETCH(QString, message);
    ScriptedDialogs dialogs;
    platform::reportLaunchResult(nullptr, result, QStringLiteral("C:\\Docs\\A.Pdf"));
    if (message.isEmpty() || result > 32) {
      QVERIFY(dialogs.shown.isEmpty());
      return;
    }
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].kind, QStringLiteral("notice"));  // a box with only OK
    QCOMPARE(dialogs.shown[0].text, message + QStringLiteral("\nC:\\Docs\\A.Pdf"));
  }

  // What the launcher works out from the file system, and what the user sees.
  void results_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");   // "" = nothing shown
    QTest::addColumn<QString>("opened");  // file name handed to the desktop, "" = none
    QTest::newRow("missing help file") << "Bible.Pdf"
                                       << "File not found\nBible.Pdf"
                                       << "";
    // Here the folder is missing as well as the file, which gives another message than a missing
    // file in a folder that exists.
    QTest::newRow("missing folder") << "NoSuchFolder/Scan1.Pdf"
                                    << "Path not found\nNoSuchFolder/Scan1.Pdf"
                                    << "";
    QTest::newRow("no association") << "notes.qqq"
                                    << "No program associated with this file\nnotes.qqq"
                                    << "";
    QTest::newRow("relative") << "doc.pdf"
                              << ""
                              << "doc.pdf";
    QTest::newRow("trailing spaces") << "doc.pdf    "
                                     << ""
                                     << "doc.pdf";
    // The message names the path without its trailing spaces, so the trimming comes before the
    // report as well as before the opening.
    QTest::newRow("missing with trailing spaces") << "gone.pdf   "
                                                  << "File not found\ngone.pdf"
                                                  << "";
    // 248 + 7 characters name doc.pdf; what follows is cut away.
    QTest::newRow("cut at 255") << QString("./").repeated(124) + "doc.pdf.missing"
                                << ""
                                << "doc.pdf";
    QTest::newRow("empty") << ""
                           << "File not found\n"
                           << "";
  }
  // Both files are written again for each row. A row expects either one message or one opened URL,
  // and the two counts below check that the other did not happen as well.
  void results() {
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QFETCH(QString, opened);
    writeFile("doc.pdf", kPdf);
    // The length is given because the bytes start with a NUL; without it the array would end there
    // and the file would be empty.
    writeFile("notes.qqq", QByteArray("\x00\x01\x02\x03\xff", 5));
    QList<QUrl> urls;
    // The lambda keeps a reference to urls, so the list is declared first and outlives the opener.
    platform::ScopedOpener opener([&](const QUrl& u) {
      urls << u;
      return true;
    });
    ScriptedDialogs dialogs;
    platform::launch(nullptr, path);
    QCOMPARE(dialogs.shown.size(), shown.isEmpty() ? 0 : 1);
    if (!shown.isEmpty()) QCOMPARE(dialogs.shown[0].text, shown);
    QCOMPARE(urls.size(), opened.isEmpty() ? 0 : 1);
    // The path was given relative, yet the URL must carry the absolute one.
    if (!opened.isEmpty()) QCOMPARE(urls[0].toLocalFile(), QDir(work_.path()).absoluteFilePath(opened));
  }

  void cutKeepsTheFirst255Characters() {
    const QString p = QString(300, QLatin1Char('a')) + QStringLiteral("   ");
    QCOMPARE(platform::launcherPath(p), QString(255, QLatin1Char('a')));
    // Blanks are taken off the end alone; the leading and the inner one belong to the name.
    QCOMPARE(platform::launcherPath(QStringLiteral(" a b  ")), QStringLiteral(" a b"));
  }

  // The real hand-over: the stand-in xdg-open records exactly one argument,
  // a file URL, whatever the name looks like; nothing is run by a shell.
  void hostileNamesReachTheOpenerAsOneUrl_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("dash") << "-h.pdf";
    QTest::newRow("double dash") << "--help.pdf";
    QTest::newRow("space") << "a b.pdf";
    QTest::newRow("command substitution") << "$(touch x).pdf";
    QTest::newRow("backticks") << "`touch x`.pdf";
    // This name has no suffix, so the content written from kPdf is all that marks it as a PDF.
    QTest::newRow("semicolon") << "; touch x";
    QTest::newRow("quotes") << "it's \"a\".pdf";
    QTest::newRow("non-latin") << QString::fromUtf8("Ésaïe ψ.pdf");
  }
  void hostileNamesReachTheOpenerAsOneUrl() {
    QFETCH(QString, name);
    writeFile(name, kPdf);
    ScriptedDialogs dialogs;
    platform::launch(nullptr, name);
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.value(0).text));
    // The stand-in runs detached: on a busy machine it may take a while to start.
    QTRY_COMPARE_WITH_TIMEOUT(recordedRuns().size(), 1, 60000);
    const QStringList args = recordedRuns().first();
    QCOMPARE(args.size(), 1);
    const QString abs = QDir(work_.path()).absoluteFilePath(name);
    // Three slashes: an empty host, then the absolute path.
    QVERIFY(args[0].startsWith(QStringLiteral("file:///")));
    QCOMPARE(QUrl(args[0]).toLocalFile(), abs);
    // A character outside Latin-1, such as the psi in the last row, does not survive this
    // conversion, so the comparison fails unless it arrived percent-encoded.
    const QString ascii = QString::fromLatin1(args[0].toLatin1());
    QCOMPARE(ascii, args[0]);
    // A URL path may legally hold $ ; ' and parentheses as they are, so a plain valid URL is not
    // enough here: they must be escaped too.
    for (QChar c : QStringLiteral(" $`;'\"()")) QVERIFY2(!args[0].contains(c), qPrintable(args[0]));
    // The touch commands in the names would leave a file x in the folder they ran in.
    QVERIFY(!QFile::exists(work_.filePath("x")));
    QVERIFY(!QFile::exists(bin_.filePath("x")));
    QFile::remove(name);
  }

  // A URL that names no file goes to the desktop's handler for its scheme
  // whole, as one argument; a scheme without a handler is told.
  void urlsGoToTheirSchemesHandler() {
    // The %26 must stay encoded, since a bare & would start a new field of the mailto URL. The 300
    // filler characters take the URL past 255, so the cut made for paths would show here.
    const QByteArray encoded = "mailto:?bcc=a%26b@example.org," + QByteArray(300, 'x') + "@example.org";
    const QUrl mail = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    ScriptedDialogs dialogs;
    platform::launchUrl(nullptr, mail);
    QVERIFY2(dialogs.shown.isEmpty(), qPrintable(dialogs.shown.value(0).text));
    QTRY_COMPARE_WITH_TIMEOUT(recordedRuns().size(), 1, 60000);
    QCOMPARE(recordedRuns().first(), QStringList{QString::fromLatin1(encoded)});

    platform::launchUrl(nullptr, QUrl(QStringLiteral("gopher://example.org/")));
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("No program associated with this file\ngopher://example.org/"));
    // Still the one mailto run: the refused scheme started nothing.
    QCOMPARE(recordedRuns().size(), 1);
  }

  void noOpenerMeansNoAssociation() {
    writeFile("doc.pdf", kPdf);
    QFile::rename(bin_.filePath("xdg-open"), bin_.filePath("xdg-open.off"));
    qputenv("PATH", QFile::encodeName(bin_.path()));  // nothing else to find
    ScriptedDialogs dialogs;
    platform::launch(nullptr, "doc.pdf");
    // PATH and the script are restored before the checks, because a failed check returns at once
    // and would leave the later tests without an opener.
    qputenv("PATH", QFile::encodeName(bin_.path()) + ":" + oldPath_);
    QFile::rename(bin_.filePath("xdg-open.off"), bin_.filePath("xdg-open"));
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("No program associated with this file\ndoc.pdf"));
  }

  // Access refused: root reads every file, so the check runs in a child
  // process as an unprivileged user.
  void unreadableFileShowsSharingViolation() {
    if (qEnvironmentVariableIsSet("VS_LAUNCHER_CHILD")) QSKIP("run by the parent");
    const QString dir = work_.filePath("locked");
    QDir().mkpath(dir);
    // A QTemporaryDir is open to its owner alone, so the other user needs these rights to reach
    // the folder inside it.
    QFile::setPermissions(work_.path(), QFile::permissions(work_.path()) | QFile::ReadOther | QFile::ExeOther);
    // One hex digit each for owner, user, group and others, all rights set, so that a refusal
    // comes from the file and not from its folder.
    QFile::setPermissions(dir, QFileDevice::Permissions(0x7777));
    writeFile(dir + "/secret.pdf", kPdf);
    QFile::setPermissions(dir + "/secret.pdf", QFileDevice::Permissions());
    // An ordinary user is refused in this very process and needs no child. The working folder is
    // set back before the checks, which may return early.
    if (::getuid() != 0) {
      QDir::setCurrent(dir);
      ScriptedDialogs dialogs;
      platform::launch(nullptr, "secret.pdf");
      QDir::setCurrent(work_.path());
      QCOMPARE(dialogs.shown.size(), 1);
      QCOMPARE(dialogs.shown[0].text, QStringLiteral("Sharing violation\nsecret.pdf"));
      return;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable marks the process as the child and also tells it where the locked file is,
    // since the child makes temporary folders of its own.
    env.insert("VS_LAUNCHER_CHILD", dir);
    child.setProcessEnvironment(env);
    // The last argument is a test function's name, so Qt Test runs that one, with initTestCase()
    // and cleanupTestCase() around it.
    child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                            test::runnableByEveryone(QCoreApplication::applicationFilePath()),
                            "childSeesSharingViolation"});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
    QVERIFY2(child.exitCode() == 0, out.constData());
    // A skipped test also exits with 0, so the PASS line is needed to show that the child really
    // made its checks.
    QVERIFY2(out.contains("PASS   : TestLauncher::childSeesSharingViolation()"), out.constData());
  }
  // Being a slot, this also runs in the ordinary pass, where the variable is not set and it skips
  // itself.
  void childSeesSharingViolation() {
    const QString dir = qEnvironmentVariable("VS_LAUNCHER_CHILD");
    if (dir.isEmpty()) QSKIP("runs only as the unprivileged child of unreadableFileShowsSharingViolation");
    QVERIFY(::getuid() != 0);
    // Replaces the working folder set by initTestCase(), so that the bare file name finds the
    // locked file.
    QVERIFY(QDir::setCurrent(dir));
    ScriptedDialogs dialogs;
    platform::launch(nullptr, "secret.pdf");
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].text, QStringLiteral("Sharing violation\nsecret.pdf"));
  }
};

// Creates a QCoreApplication, so the test runs without a display; messages are read from
// ScriptedDialogs.
QTEST_GUILESS_MAIN(TestLauncher)
#include "test_launcher.moc"
