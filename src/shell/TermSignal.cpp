/*
 * The handler can reach no object, so it uses a process-wide pipe, and the notifier on its read
 * end closes the window.
 */
#include "shell/TermSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

namespace vs {

namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
}

void setHandler(void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

}  // namespace

CloseOnTerminate::CloseOnTerminate() {
  // An object made while another holds the pipe stays without a notifier, and its destructor then
  // leaves pipe and handlers alone.
  if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char buf[16];
    while (::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
    if (window_) window_->close();
  });
  setHandler(onSignal);
}

CloseOnTerminate::~CloseOnTerminate() {
  if (!notifier_) return;
  // The handlers go first, so no signal writes to a closed or reused descriptor.
  setHandler(SIG_DFL);
  delete notifier_;
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace vs
