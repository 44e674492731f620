// `vellumstone-cli print` as a script or cron job runs it: the exit code and
// standard error say what happened, and no file is left unless the report
// was written.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QTEST(cli.exitCode(), "exitCode");
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QFETCH(QString, error);
    QVERIFY2(err.contains(error), qPrintable(err));
    QVERIFY(QDir(dir.path()).entryList({"out*"}).isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestPrintCommand)
#include "test_printcommand.moc"
