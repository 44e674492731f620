// Ending the program from outside: SIGTERM (a desktop logging out) and
// SIGINT (Ctrl+C in the terminal that started it) close the frame the way
// "E&xit" does, so windows close and their states are saved. The handler
// only writes a byte to a pipe; the close happens in the event loop, so a
// signal that arrives during start-up closes the frame once it runs.
#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace vs {

class CloseOnTerminate : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers for the object's lifetime.
  CloseOnTerminate();
  ~CloseOnTerminate() override;
  // The window to close (null: none yet).
  void setWindow(QWidget* window) { window_ = window; }

 private:
  QWidget* window_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vs
