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
  // How a conversion rounds: to the nearest whole number, or down or up.
  // A place kept in dialog units and converted back cannot always come back
  // to the very pixel (a unit is more than one); pixels -> units rounded
  // down and units -> pixels rounded up never come back further right or
  // lower, and a second round trip changes nothing.
  enum class Round { Nearest, Down, Up };

  explicit DialogUnits(const QFont& font);
  int x(int dlu, Round round = Round::Nearest) const;  // horizontal dialog units -> pixels
  int y(int dlu, Round round = Round::Nearest) const;  // vertical dialog units -> pixels
  QSize size(int w, int h) const { return QSize(x(w), y(h)); }
  QPoint point(int px, int py) const { return QPoint(x(px), y(py)); }
  QRect rect(int px, int py, int w, int h) const { return QRect(point(px, py), size(w, h)); }
  int toX(int pixels, Round round = Round::Nearest) const;  // pixels -> dialog units
  int toY(int pixels, Round round = Round::Nearest) const;

 private:
  double baseX_;  // average character width in pixels
  double baseY_;  // character height in pixels
};

}  // namespace vs
