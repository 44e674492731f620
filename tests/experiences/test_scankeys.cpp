// The scan window from the keyboard, on a real X server without a window
// manager: Alt+S on the experience form opens it with the keyboard on
// "Start Scan", Enter scans, the keyboard then goes to Close, Escape closes
// it and the form has the keyboard back, showing the record's document.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMdiArea>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ExperiencesFixture.h"
#include "shell/Frame.h"
#include "support/ScriptedScanner.h"

using namespace vs;
using vs::test::ExperiencesFixture;

class TestScanKeys : public QObject {
  Q_OBJECT

  std::unique_ptr<ExperiencesFixture> f;
  std::unique_ptr<Frame> frame;

 private slots:
  void init() {
    f = std::make_unique<ExperiencesFixture>();
    f->add({"2008/03/16", "Stored", {}, {}});
    frame = std::make_unique<Frame>(f->env, nullptr);
    frame->resize(1200, 850);
    frame->show();
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    platform::setScansFolder(f->scans);  // the frame sets its own
  }
  void cleanup() {
    frame->close();
    frame.reset();
    f->env.area = nullptr;
    f.reset();
  }

  void scanFromTheKeyboard() {
    test::ScriptedScanner scanner;
    ListWindow* list = f->startList();
    QVERIFY(list);
    FormWindow* form = ExperiencesFixture::openForm(list, ListWindow::Action::Change);
    QVERIFY(form);
    QTRY_VERIFY(form->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    ScanWindow* w = nullptr;
    QTRY_VERIFY((w = ExperiencesFixture::scanWindow()));
    QTRY_COMPARE(QApplication::focusWidget(), w->startButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(scanner.requests.size(), 1);
    QTRY_VERIFY(!w->scanning());
    QTRY_COMPARE(QApplication::focusWidget(), ExperiencesFixture::buttonNamed(w, "close"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!ExperiencesFixture::scanWindow());
    QTRY_VERIFY(form->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(ExperiencesFixture::entry(form, PER::FileName)->text(), f->scans + "Scan1.Pdf");
    QVERIFY(QFile::exists(f->scans + "Scan1.Pdf"));
  }
};

// A private X server for this test; the program's windows use it.
int main(int argc, char** argv) {
  int fds[2];
  if (pipe(fds) != 0) return 1;
  const pid_t xvfb = fork();
  if (xvfb == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1400x900x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  close(fds[1]);
  char display[32] = {};
  const ssize_t n = read(fds[0], display, sizeof display - 1);
  close(fds[0]);
  if (xvfb < 0 || n <= 0) {
    std::fputs("test_scankeys: Xvfb did not start (scripts/setup installs it)\n", stderr);
    return 1;
  }
  std::string number(display, size_t(n));
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int code = 0;
  {
    QApplication app(argc, argv);
    TestScanKeys test;
    QTEST_SET_MAIN_SOURCE_PATH
    code = QTest::qExec(&test, argc, argv);
  }
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  return code;
}

#include "test_scankeys.moc"
