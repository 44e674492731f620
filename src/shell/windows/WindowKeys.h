// WindowKeys: the keyboard of the windows inside the frame, as desktop users
// know it.
//
// One filter on the application, installed by every window a window kind
// shows (made once; a later call only puts it before the filters installed
// since, such as the MDI area's own for Ctrl+Tab). It acts on keys typed
// while the focus is in a window of the frame's MDI area (a sub-window and
// everything in it):
//
// - Alt+letter or digit: the window's own mnemonics come first. When one
//   visible control of the window has the letter and is enabled, it acts as
//   the control does: a button is pressed (a check box or radio button also
//   takes the focus), a prompt puts the focus on its control (on the next
//   control in tab order when its control takes no focus, as a display
//   does), a tab of a sheet is chosen, a group's title puts the focus in the
//   group. When several controls share the letter, the focus moves to the
//   next enabled one in tab order, and a disabled control's letter does
//   nothing. Only a letter that no control of the window has goes on to the
//   frame's menu bar.
// - Ctrl+Tab, Ctrl+Shift+Tab: from a text box that takes Tab as a character
//   (the memo editors), the focus moves to the next or previous control of
//   its window; elsewhere in the area the next or previous window of the
//   frame comes to the front, skipping the windows that wait for a form or
//   lookup they called (those are disabled).
// - F1: presses the window's help button (object name "help") when it is
//   shown and enabled; nothing else.
//
// Windows of their own (messages, the output choice, the report preview,
// the calendar) keep Qt's handling of their letters: the frame's menu bar
// does not reach them. Ctrl+Tab from a memo editor moves the focus in them
// too. One that closes while it has the keyboard gives it back to the window
// it was opened over (the first of its owners still shown), as a window
// manager does; without one no window would have it, and the focused
// control of the frame would show no highlight.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vs {

class WindowKeys : public QObject {
  Q_OBJECT
 public:
  static void install();

  // The window a widget belongs to for these rules: the widget an MDI
  // sub-window holds, or the top-level window.
  static QWidget* windowOf(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using QObject::QObject;
  QPointer<QWidget> hadKeyboard_;  // the window the keyboard went to last
};

}  // namespace vs
