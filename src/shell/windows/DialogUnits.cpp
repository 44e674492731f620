/*
 * Measures a font once and converts between its dialog units and pixels, with one shared rounding
 * helper for both directions.
 */
#include "shell/windows/DialogUnits.h"

#include <QFontMetricsF>
#include <cmath>

namespace vs {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetricsF fm(font);
  static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  baseX_ = fm.horizontalAdvance(kAlphabet) / 52.0;
  baseY_ = fm.height();
  // The fallbacks keep toX() and toY() from dividing by zero when a font yields no metrics.
  if (baseX_ <= 0) baseX_ = 6;
  if (baseY_ <= 0) baseY_ = 13;
}

namespace {

// A whole number from an exact one that the arithmetic left a hair off.
int rounded(double v, DialogUnits::Round round) {
  // With this tolerance 2.9999999999 rounds down to 3, not 2.
  constexpr double kHair = 1e-9;
  switch (round) {
    case DialogUnits::Round::Down:
      return int(std::floor(v + kHair));
    case DialogUnits::Round::Up:
      return int(std::ceil(v - kHair));
    case DialogUnits::Round::Nearest:
      break;
  }
  return int(std::lround(v));
}

}  // namespace

// With an average width of 6 pixels, 10 units give 10 * 6 / 4 = 15 pixels.
int DialogUnits::x(int dlu, Round round) const { return rounded(dlu * baseX_ / 4.0, round); }
int DialogUnits::y(int dlu, Round round) const { return rounded(dlu * baseY_ / 8.0, round); }
int DialogUnits::toX(int pixels, Round round) const { return rounded(pixels * 4.0 / baseX_, round); }
int DialogUnits::toY(int pixels, Round round) const { return rounded(pixels * 8.0 / baseY_, round); }

}  // namespace vs
