// The program itself, started as a child process: it creates its working
// folder, writes the trace lines under the switches, and on SIGTERM closes
// the frame as "E&xit" does and saves section "Main" of its INI file; a
// fresh working folder gets the user guide.
#include <signal.h>

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include "support/Scripted.h"

class TestProgram : public QObject {
  Q_OBJECT

 private slots:
  void startAndEnd_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("storedMaximize");  // the INI's Main/Maximize before the start; "" = no INI
    QTest::addColumn<int>("traceLines");
    QTest::newRow("first start, /netall") << QStringList{"/netall"} << "" << 6;
    QTest::newRow("/nettalklog and /netnolog") << QStringList{"/nettalklog", "/netnolog"} << "" << 0;
    QTest::newRow("stored maximized, /neterrors") << QStringList{"/neterrors"} << "Yes" << 6;
  }
  void startAndEnd() {
    QFETCH(QStringList, args);
    QFETCH(QString, storedMaximize);
    QFETCH(int, traceLines);
    vs::test::TempWorkdir dir;
    const QString home = dir.file("records/Vellumstone");
    if (!storedMaximize.isEmpty()) {
      QDir().mkpath(home);
      QSettings ini(home + "/Vellumstone.INI", QSettings::IniFormat);
      ini.setValue("Main/Maximize", storedMaximize);
      ini.setValue("Main/Minimize", "No");
      QFile own(home + "/Bible.Pdf");  // the user's own guide stays as it is
      QVERIFY(own.open(QIODevice::WriteOnly));
      own.write("%PDF-1.4 mine");
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELLUMSTONE_HOME", home);
    env.insert("HOME", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(qEnvironmentVariable("VS_BINARY_DIR") + "/vellumstone", args);
    QVERIFY(program.waitForStarted());
    // The handler for SIGTERM is in place before the working folder is made
    // and before the trace lines are written.
    QByteArray err;
    if (traceLines) {
      QTRY_VERIFY_WITH_TIMEOUT((err += program.readAllStandardError()).count("[Quillnet]") == 4, 20000);
    } else {
      QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(home).isDir(), 20000);
    }
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QList<QByteArray> trace;
    for (const QByteArray& line : (err + program.readAllStandardError()).split('\n'))
      if (line.startsWith("[Quillnet]")) trace << line;
    QCOMPARE(trace.size(), traceLines);
    if (traceLines) {
      QVERIFY(trace[0].contains("version 5.00"));
      QVERIFY(trace[4].contains("callback window closed"));
    }
    QSettings ini(home + "/Vellumstone.INI", QSettings::IniFormat);
    const bool maximized = storedMaximize == "Yes";
    QCOMPARE(ini.value("Main/Maximize").toString(), maximized ? "Yes" : "No");
    QCOMPARE(ini.value("Main/Minimize").toString(), QStringLiteral("No"));
    QCOMPARE(ini.contains("Main/XPos"), !maximized);
    QCOMPARE(ini.contains("Main/Height"), !maximized);
    // A fresh working folder gets the guide the build wrote.
    QFile guide(home + "/Bible.Pdf"), built(qEnvironmentVariable("VS_BINARY_DIR") + "/Bible.Pdf");
    QVERIFY(guide.open(QIODevice::ReadOnly) && built.open(QIODevice::ReadOnly));
    if (storedMaximize.isEmpty())
      QVERIFY(guide.readAll() == built.readAll());
    else
      QCOMPARE(guide.readAll(), QByteArray("%PDF-1.4 mine"));
  }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
