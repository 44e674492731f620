/*
 * Scales each widget from its stored designed rectangle, not from its current geometry, so
 * repeated resizes do not add up rounding errors.
 */
#include "shell/windows/Resizer.h"

#include <QWidget>
#include <algorithm>

namespace vs {

Resizer::Resizer(QWidget* window, QSize designed) : window_(window), designed_(designed) {}

void Resizer::add(QWidget* widget, QRect designed, Resize how) {
  items_.push_back({widget, designed, how});
  widget->setGeometry(designed);
}

void Resizer::apply() {
  // An empty designed size would mean dividing by zero below.
  if (designed_.isEmpty()) return;
  const double sx = std::max(1.0, double(window_->width()) / designed_.width());
  const double sy = std::max(1.0, double(window_->height()) / designed_.height());
  for (const Item& it : items_) {
    if (!it.widget) continue;
    const QRect r = it.rect;
    QRect out;
    switch (it.how) {
      case Resize::Grow:
        out = QRect(int(r.x() * sx), int(r.y() * sy), int(r.width() * sx), int(r.height() * sy));
        break;
      case Resize::Follow:
        out = QRect(int(r.x() * sx), int(r.y() * sy), int(r.width() * sx), r.height());
        break;
      case Resize::Move: {
        // The centre is scaled, not the corner: a button 80 wide at x 100 has its centre at 139,
        // so at double width the centre is 278 and the left edge 239.
        const QPoint c(int(r.center().x() * sx), int(r.center().y() * sy));
        out = QRect(QPoint(0, 0), r.size());
        out.moveCenter(c);
        break;
      }
    }
    it.widget->setGeometry(out);
  }
}

}  // namespace vs
