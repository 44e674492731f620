#include "shell/windows/DialogUnits.h"

#include <QFontMetricsF>
#include <cmath>

namespace vs {

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetricsF fm(font);
  static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  baseX_ = fm.horizontalAdvance(kAlphabet) / 52.0;
  baseY_ = fm.height();
  if (baseX_ <= 0) baseX_ = 6;
  if (baseY_ <= 0) baseY_ = 13;
}

int DialogUnits::x(int dlu) const { return int(std::lround(dlu * baseX_ / 4.0)); }
int DialogUnits::y(int dlu) const { return int(std::lround(dlu * baseY_ / 8.0)); }
int DialogUnits::toX(int pixels) const { return int(std::lround(pixels * 4.0 / baseX_)); }
int DialogUnits::toY(int pixels) const { return int(std::lround(pixels * 8.0 / baseY_)); }

}  // namespace vs
