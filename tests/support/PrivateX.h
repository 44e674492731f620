// A private X server (Xvfb, no window manager) for one test process, for
// tests of the keyboard and focus on a real display: PrivateX::start()
// starts it and points DISPLAY and the Qt platform at it before the
// QApplication is made; the server ends with the object. A test whose every
// function runs there uses runOnPrivateX as its main():
//   int main(int argc, char** argv) { return vs::test::runOnPrivateX<TestX>(argc, argv); }
// Header-only.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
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
  // Servers of tests running side by side start one at a time (a lock
  // file), and a server is used only once its socket takes connections: two
  // starting together can otherwise both be told the same display.
  bool start() {
    const int lock = ::open("/tmp/.vellumstone-xvfb.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    bool ok = false;
    for (int attempt = 0; attempt < 5 && !ok; ++attempt) ok = startOnce();
    if (lock >= 0) ::close(lock);  // lets go of the lock
    if (!ok) std::fputs("Xvfb did not start (scripts/setup installs it)\n", stderr);
    return ok;
  }
  ~PrivateX() { stop(); }

 private:
  bool startOnce() {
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
    // The server writes the number and the line's end separately: read to
    // the end of the line, or closing the pipe early makes the second write
    // fail and the server give up.
    std::string number;
    char c = 0;
    while (pid_ > 0 && number.size() < 16 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    while (!number.empty() && number.back() == ' ') number.pop_back();
    if (number.empty() || !accepts(number)) {
      stop();
      return false;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
  }
  // The server of display `number` takes connections on its socket.
  static bool accepts(const std::string& number) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "/tmp/.X11-unix/X%s", number.c_str());
    for (int i = 0; i < 50; ++i) {
      const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (s < 0) return false;
      const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      ::close(s);
      if (connected) return true;
      ::usleep(20000);
    }
    return false;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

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
