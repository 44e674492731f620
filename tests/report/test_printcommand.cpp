// `vellumstone-cli print` as a script or cron job runs it: the exit code and
// standard error say what happened, and no file is left unless the report
// was written.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the command-line program, found under VS_BINARY_DIR, as a child process and judges it by
// its exit code, its standard error and the files it leaves. The table-driven test covers runs
// that must fail; the font test adds a note, prints it and has pdffonts list the fonts in the PDF.
// Each run has its own temporary folder, used both as --dir and for the output, so no records or
// files pass between tests.
class TestPrintCommand : public QObject {
  Q_OBJECT

 private slots:
  void answers_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("record number missing") << QStringList{} << 2 << "takes 1 argument(s): Loc:RRecNumber, a number";
    QTest::newRow("record number not a number")
        << QStringList{"7x"} << 2 << "\"7x\" is not a number for Loc:RRecNumber";
    QTest::newRow("one argument too many") << QStringList{"1", "2"} << 2 << "takes 1 argument(s)";
    // 5 is a valid number, so it gets past the argument checks that give 2; the fresh folder holds
    // no such note, hence 3.
    QTest::newRow("no such note") << QStringList{"5"} << 3 << "There are no records available to process.";
  }
  void answers() {
    QFETCH(QStringList, args);
    QTemporaryDir dir;
    QProcess cli;
    cli.setProgram(qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli"));
    cli.setArguments(QStringList{"print", "PrintPersonalBibleNotes"} + args +
                     QStringList{"--pdf", dir.filePath("out"), "--dir", dir.path()});
    cli.start();
    QVERIFY(cli.waitForFinished(120000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QTEST(cli.exitCode(), "exitCode");
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QFETCH(QString, error);
    QVERIFY2(err.contains(error), qPrintable(err));
    // The pattern also catches out.PDF, the name a successful print gives "out".
    QVERIFY(QDir(dir.path()).entryList({"out*"}).isEmpty());
  }

  // The layouts name Windows fonts; the command line prints them with the
  // program's stand-ins, not with whatever this system's font set-up would
  // pick for those names, so its pages are the program's pages.
  void fontsAreTheProgramsStandIns() {
    QTemporaryDir dir;
    QFile conf(dir.filePath("fonts.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // Maps Verdana to a serif face as a marker: LiberationSerif in the PDF would show that
    // fontconfig had resolved the layout's font name.
    conf.write(R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test name="family"><string>Verdana</string></test>
    <edit name="family" mode="assign" binding="strong"><string>Liberation Serif</string></edit>
  </match>
</fontconfig>
)");
    conf.close();
    const QString bin = qEnvironmentVariable("VS_BINARY_DIR") + QStringLiteral("/src/cli/vellumstone-cli");
    QProcess add;
    // The first note in an empty folder, printed below as record 1.
    add.start(bin, {"--dir", dir.path(), "add", "PNotas", "PNO:Book=Acts", "PNO:Notes=Repent"});
    QVERIFY(add.waitForFinished(120000));
    QCOMPARE(add.exitCode(), 0);
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FONTCONFIG_FILE", dir.filePath("fonts.conf"));
    cli.setProcessEnvironment(env);
    cli.start(bin, {"print", "PrintPersonalBibleNotes", "1", "--pdf", dir.filePath("out"), "--dir", dir.path()});
    QVERIFY(cli.waitForFinished(120000));
    QCOMPARE(cli.exitCode(), 0);
    QProcess fonts;
    fonts.start("pdffonts", {dir.filePath("out.PDF")});
    QVERIFY(fonts.waitForFinished(60000));
    const QString used = QString::fromUtf8(fonts.readAllStandardOutput());
    // Needed before the negative check, which empty pdffonts output would also pass.
    QVERIFY2(used.contains("DejaVuSans-Bold") && used.contains("LiberationSans"), qPrintable(used));
    QVERIFY2(!used.contains("LiberationSerif"), qPrintable(used));
  }
};

QTEST_GUILESS_MAIN(TestPrintCommand)
#include "test_printcommand.moc"
