// Dialog units: positions and sizes in the system are given in dialog units
// of a window's font (a horizontal unit is a quarter of the font's average
// character width, a vertical unit an eighth of its height). One helper does
// every conversion.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vs {

class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font);
  int x(int dlu) const;  // horizontal dialog units -> pixels
  int y(int dlu) const;  // vertical dialog units -> pixels
  QSize size(int w, int h) const { return QSize(x(w), y(h)); }
  QPoint point(int px, int py) const { return QPoint(x(px), y(py)); }
  QRect rect(int px, int py, int w, int h) const { return QRect(point(px, py), size(w, h)); }
  int toX(int pixels) const;  // pixels -> dialog units (rounded)
  int toY(int pixels) const;

 private:
  double baseX_;  // average character width in pixels
  double baseY_;  // character height in pixels
};

}  // namespace vs
