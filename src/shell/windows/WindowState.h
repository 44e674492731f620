// Window state in the INI file: one section per procedure with "Maximize",
// "Minimize" ("Yes"/"No") and "XPos", "YPos", "Width", "Height" in dialog
// units of the window's font.
//
// save(): maximized or minimized -> the four position entries are removed;
// otherwise XPos and YPos are written, and Width and Height when the window
// is resizable (else removed). restore(): a section whose "Maximize" is
// missing or neither "Yes" nor "No" restores nothing; otherwise the window
// leaves the maximized state unless stored maximized, XPos/YPos are applied
// (absent: the default position), Width/Height where present (resizable
// windows only), then it is maximized and minimized as stored. For a window
// inside the frame's MDI area the geometry is that of its sub-window. Pixels
// are rounded down to units when saved and units up to pixels when restored,
// so a restored window lies within the place it was saved in.
#pragma once

#include <QString>

class QSettings;
class QWidget;

namespace vs::WindowState {

void save(QSettings& ini, const QString& procedure, QWidget* window, bool resizable);
void restore(QSettings& ini, const QString& procedure, QWidget* window, bool resizable);

}  // namespace vs::WindowState
