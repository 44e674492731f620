// F6 on a real X server without a window manager: from the list and from
// the buttons the Tab key reaches, the key toggles the highlighted
// contact's stored tag, and the focus stays where it was.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ContactsFixture.h"

using namespace vs;
using vs::test::ContactsFixture;

class TestContactsKeys : public QObject {
  Q_OBJECT

  std::unique_ptr<ContactsFixture> f;

 private slots:
  void init() { f = std::make_unique<ContactsFixture>(); }
  void cleanup() { f.reset(); }

  void f6FromWhereTabLeadsTheFocus() {
    f->add({"Adams", {}, {}, "a@example.org", {}});
    const qint64 brown = f->add({"Brown", {}, {}, {}, {}});
    ListWindow* list = f->startList();
    QVERIFY(list);
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list));
    QTRY_COMPARE(QApplication::focusWidget(), list->view());
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QCOMPARE(f->tagOf(brown), QStringLiteral(">"));
    // Tab by Tab through the window's controls: F6 works from each.
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* focus = QApplication::focusWidget();
      QVERIFY(focus && list->isAncestorOf(focus));
      QVERIFY(focus != list->view());
      QTest::keyClick(focus, Qt::Key_F6);
      QCOMPARE(f->tagOf(brown), i % 2 ? QStringLiteral(">") : QString());
      QCOMPARE(QApplication::focusWidget(), focus);
    }
    QCOMPARE(ContactsFixture::highlighted(list, 2), QStringLiteral("Brown"));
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
    std::fputs("test_contactskeys: Xvfb did not start (scripts/setup installs it)\n", stderr);
    return 1;
  }
  std::string number(display, size_t(n));
  while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int code = 0;
  {
    QApplication app(argc, argv);
    TestContactsKeys test;
    QTEST_SET_MAIN_SOURCE_PATH
    code = QTest::qExec(&test, argc, argv);
  }
  kill(xvfb, SIGTERM);
  waitpid(xvfb, nullptr, 0);
  return code;
}

#include "test_contactskeys.moc"
