// A private X server (Xvfb, no window manager) for one test process, for
// tests of the keyboard and focus on a real display: PrivateX::start()
// starts it and points DISPLAY and the Qt platform at it before the
// QApplication is made; the server ends with the object. A test whose every
// function runs there uses runOnPrivateX as its main():
//   int main(int argc, char** argv) { return vs::test::runOnPrivateX<TestX>(argc, argv); }
// Header-only.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vs::test {

class PrivateX {
 public:
  // False (with a message on standard error) when Xvfb did not start.
  bool start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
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
    if (pid_ < 0 || n <= 0) {
      std::fputs("Xvfb did not start (scripts/setup installs it)\n", stderr);
      return false;
    }
    std::string number(display, size_t(n));
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
  }
  ~PrivateX() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

template <class Test>
int runOnPrivateX(int argc, char** argv) {
  PrivateX x;
  if (!x.start()) return 1;
  QApplication app(argc, argv);
  Test test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace vs::test
