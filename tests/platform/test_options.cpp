// The drag option kept through the program's life, and the networking trace
// switches of the command line.
#include <unistd.h>

#include <QTemporaryFile>
#include <QTest>

#include "platform/DragOption.h"
#include "platform/Trace.h"

using vs::platform::DragOption;
using vs::platform::Trace;

// Checks two unrelated parts. DragOption works on a setting and a change counter shared by the
// whole process, so each test sets the option first and compares counts as differences. Trace is
// built from an argument list and holds no state between tests.
class TestOptions : public QObject {
  Q_OBJECT

 private slots:
  void dragOption_data() {
    QTest::addColumn<bool>("onAtStart");
    QTest::addColumn<bool>("whileRunning");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<int>("changes");
    // Two changes: one switching the option off at start, one switching it on again at shutdown.
    QTest::newRow("on: switched off, restored") << true << false << true << 2;
    QTest::newRow("off: left untouched") << false << false << false << 0;
  }
  void dragOption() {
    QFETCH(bool, onAtStart);
    QFETCH(bool, whileRunning);
    QFETCH(bool, atEnd);
    QFETCH(int, changes);
    DragOption::setOption(onAtStart);
    // Read after the setup call above, so that call is not counted.
    const int before = DragOption::changes();
    DragOption option;
    option.start();
    // A second start that read the option again would find it off, and shutdown would then have
    // nothing to restore.
    option.start();  // at most once
    QCOMPARE(DragOption::isOn(), whileRunning);
    QCOMPARE(option.wasOnAtStart(), onAtStart);
    option.shutdown();
    // A repeated shutdown must not count as a change: the total stays at 2 or 0.
    option.shutdown();
    QCOMPARE(DragOption::isOn(), atEnd);
    QCOMPARE(DragOption::changes() - before, changes);
  }

  // Off at start: whatever happens to the option meanwhile, shutdown leaves it.
  void offAtStartIsNeverRestored() {
    DragOption::setOption(false);
    DragOption option;
    option.start();
    DragOption::setOption(true);
    DragOption::setOption(false);
    option.shutdown();
    QCOMPARE(DragOption::isOn(), false);
  }

  // The first argument is the program name. /netnolog wins over the other switches whichever comes
  // first, case is ignored, and a switch must match as a whole word with its slash.
  void traceSwitches_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("on");
    QTest::newRow("none") << QStringList{"vellumstone"} << false;
    QTest::newRow("/nettalklog") << QStringList{"vellumstone", "/nettalklog"} << true;
    QTest::newRow("/nettalklogerrors") << QStringList{"vellumstone", "/nettalklogerrors"} << true;
    QTest::newRow("/neterrors") << QStringList{"vellumstone", "/neterrors"} << true;
    QTest::newRow("/netall") << QStringList{"vellumstone", "/netall"} << true;
    QTest::newRow("capitals") << QStringList{"vellumstone", "/NetAll"} << true;
    QTest::newRow("/netnolog alone") << QStringList{"vellumstone", "/netnolog"} << false;
    QTest::newRow("talklog and nolog") << QStringList{"vellumstone", "/nettalklog", "/netnolog"} << false;
    QTest::newRow("nolog first") << QStringList{"vellumstone", "/netnolog", "/netall"} << false;
    QTest::newRow("two switches") << QStringList{"vellumstone", "/neterrors", "/netall"} << true;
    QTest::newRow("other arguments") << QStringList{"vellumstone", "-platform", "offscreen", "/netall"} << true;
    QTest::newRow("no slash") << QStringList{"vellumstone", "netall"} << false;
    QTest::newRow("longer word") << QStringList{"vellumstone", "/netallx"} << false;
    QTest::newRow("program name is not read") << QStringList{"/netall"} << false;
  }
  void traceSwitches() {
    QFETCH(QStringList, args);
    QFETCH(bool, on);
    const Trace trace(args);
    QCOMPARE(trace.enabled(), on);
    // Four lines at start and two at shutdown when on; none when off.
    QCOMPARE(trace.startLines().size(), on ? 4 : 0);
    QCOMPARE(trace.shutdownLines().size(), on ? 2 : 0);
    if (on) {
      QVERIFY(trace.startLines().join('\n').contains("networking component version 5.00"));
      QVERIFY(trace.shutdownLines().join('\n').contains("5.00"));
    }
  }

  // The lines go to standard error, and only when tracing is on.
  void traceWritesToStandardError() {
    QTemporaryFile capture;
    QVERIFY(capture.open());
    // Empties the buffer first, so earlier output does not land in the capture file.
    fflush(stderr);
    const int saved = dup(2);
    QVERIFY(dup2(capture.handle(), 2) >= 0);
    // Switched off by /netnolog, so it adds nothing; the next two write 4 and 2 lines, the 6
    // expected below.
    Trace(QStringList{"p", "/netnolog", "/netall"}).start();
    Trace(QStringList{"p", "/netall"}).start();
    Trace(QStringList{"p", "/netall"}).shutdown();
    // Must come before descriptor 2 is put back, or lines still buffered would go to the real
    // standard error.
    fflush(stderr);
    dup2(saved, 2);
    ::close(saved);
    // The duplicated descriptor shares its file position with capture, so writing has moved it to
    // the end.
    capture.seek(0);
    // Without trimmed() the final line break would give a seventh, empty line.
    const QList<QByteArray> lines = capture.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 6);
    QVERIFY(lines[0].contains("version 5.00"));
  }
};

QTEST_GUILESS_MAIN(TestOptions)
#include "test_options.moc"
