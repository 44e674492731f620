// The Tab order a screen gives its window: the object names of the window's
// own controls (buttons by their names, "list" for a list, a pane or a
// control by its field's name), in order. A name the window has no control
// for is skipped.
#pragma once

#include <QStringList>

class QWidget;

namespace vs {

void applyTabOrder(QWidget& window, const QStringList& names);

}  // namespace vs
