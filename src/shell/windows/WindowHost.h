// Where windows go: the frame's MDI area when the environment has one, else
// top-level windows; and their window state at open and close.
//
// show() puts the window in the area (its sub-window carries caption, icon
// and geometry) or shows it top-level, with the designed size as minimum
// size, and restores the procedure's window state from the INI file when the
// environment has one; the first window shown installs the keyboard rules of
// WindowKeys. saveState() writes it back; frameOf() is the widget whose
// geometry the state describes.
#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

class QWidget;

namespace vs {

struct Environment;

namespace WindowHost {

void show(Environment& env, QWidget* window, const QString& procedure, QSize minimum, bool resizable);
void saveState(Environment& env, QWidget* window, const QString& procedure, bool resizable);
QWidget* frameOf(QWidget* window);
// Brings a window (its sub-window in the area) to the front and activates it.
void activate(QWidget* window);
// Marks a window as belonging to a context, in opening order.
void registerWindow(QWidget* window, const void* context);
// Closes the windows opened after `window` on the same context (the form or
// lookup it called, newest first), as their own Close would. False when one
// of them stays open (its user kept it), so the caller must stay open too.
bool closeCallees(QWidget* window);
// The icon of a config's icon setting: a resource path or a theme name.
QIcon icon(const QString& name);

}  // namespace WindowHost
}  // namespace vs
