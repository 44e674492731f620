// Resizer: controls follow their window's size.
//
// Each widget is added with its designed rectangle (pixels at the designed
// window size) and how it follows (WindowConfig.h: Grow, Follow, Move).
// apply() places every widget for the window's current size; a window calls
// it from its resizeEvent. The window's minimum size is its designed size.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <vector>

#include "shell/windows/WindowConfig.h"

class QWidget;

namespace vs {

class Resizer {
 public:
  Resizer(QWidget* window, QSize designed);
  void add(QWidget* widget, QRect designed, Resize how);
  void apply();
  QSize designed() const { return designed_; }

 private:
  struct Item {
    QPointer<QWidget> widget;
    QRect rect;
    Resize how;
  };
  QWidget* window_;
  QSize designed_;
  std::vector<Item> items_;
};

}  // namespace vs
