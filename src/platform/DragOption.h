// DragOption: the desktop option that shows window contents while a window
// is dragged.
//
// The program switches the option off for its lifetime: start() asks whether
// it is on and, if so, switches it off (stored and announced) and remembers
// that; shutdown() switches it on again only when start() found it on. Each
// happens at most once; an abnormal end leaves the option off. Linux desktops
// have no such setting, so there the option is a value this layer holds
// (on at first, as a Windows desktop ships it); setOption() lets a test
// choose what start() will find.
#pragma once

namespace vs::platform {

class DragOption {
 public:
  // The option as the desktop has it now.
  static bool isOn();
  // Sets the option (stored in the user profile and announced to all windows
  // where the desktop has such a setting).
  static void setOption(bool on);
  // How often the option has been set since the program started.
  static int changes();

  void start();
  void shutdown();
  bool wasOnAtStart() const { return wasOn_; }

 private:
  bool started_ = false;
  bool wasOn_ = false;
  bool restored_ = false;
};

}  // namespace vs::platform
