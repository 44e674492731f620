#include "shell/Wallpaper.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

#include "shell/windows/WindowHost.h"

namespace vs {

namespace {

// An open book whose pages curve up from the spine, centred on (0, 0), about
// 2 units wide and 1 high.
QPainterPath openBook() {
  QPainterPath p;
  p.moveTo(0, -0.35);
  p.cubicTo(-0.35, -0.55, -0.75, -0.55, -1.0, -0.42);
  p.lineTo(-1.0, 0.45);
  p.cubicTo(-0.75, 0.32, -0.35, 0.32, 0, 0.52);
  p.cubicTo(0.35, 0.32, 0.75, 0.32, 1.0, 0.45);
  p.lineTo(1.0, -0.42);
  p.cubicTo(0.75, -0.55, 0.35, -0.55, 0, -0.35);
  p.closeSubpath();
  return p;
}

void drawCross(QPainter& p, QPointF centre, double height, const QColor& colour) {
  // All parts follow the height: at 100 the bars are 16 thick, the beam is 64 wide and its top
  // edge lies 22 above the centre.
  const double w = height * 0.16;
  QPainterPath upright, beam;
  upright.addRect(QRectF(centre.x() - w / 2, centre.y() - height / 2, w, height));
  beam.addRect(QRectF(centre.x() - height * 0.32, centre.y() - height * 0.22, height * 0.64, w));
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPath(upright.united(beam));  // one shape, so the crossing is not painted twice
}

void paintWallpaper(QPainter& p, const QRectF& r) {
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, QColor(0xf4, 0xec, 0xd8));
  sky.setColorAt(1, QColor(0xd9, 0xc9, 0xa3));
  p.fillRect(r, sky);

  // The tighter direction sets the scale: 1300 by 720 gives min(500, 400) = 400, so a book about
  // 800 wide. Below 24 only the gradient is painted.
  const double size = std::min(r.width() / 2.6, r.height() / 1.8);
  if (size < 24) return;
  const QPointF c = r.center();
  // Shapes are mapped to pixels before drawing.
  QTransform t;
  // Translating before scaling means that points are scaled first, so this offset stays in pixels.
  t.translate(c.x(), c.y() + size * 0.25);
  t.scale(size, size);
  const QPainterPath book = t.map(openBook());
  p.setRenderHint(QPainter::Antialiasing, false);  // the outline covers the fill's edge
  p.fillPath(book, QColor(0xff, 0xfb, 0xf0, 90));
  p.setRenderHint(QPainter::Antialiasing);
  p.strokePath(book, QPen(QColor(0x8a, 0x6d, 0x3b, 70), std::max(1.0, size * 0.02)));
  p.setPen(QPen(QColor(0x8a, 0x6d, 0x3b, 45), std::max(1.0, size * 0.012)));
  QVector<QLineF> lines;
  // Five lines a page, from y = -0.20 to 0.28 at the outer edge, each falling 0.06 towards the
  // spine.
  for (int i = 1; i <= 5; ++i) {
    const double y = -0.32 + i * 0.12;
    lines << t.map(QLineF(-0.85, y, -0.12, y + 0.06)) << t.map(QLineF(0.12, y + 0.06, 0.85, y));
  }
  lines << t.map(QLineF(0, -0.35, 0, 0.52));
  p.drawLines(lines);
  drawCross(p, QPointF(c.x(), c.y() - size * 0.62), size * 0.6, QColor(0x8a, 0x6d, 0x3b, 50));
}

}  // namespace

WallpaperArea::WallpaperArea(QWidget* parent) : QMdiArea(parent) {}

void WallpaperArea::paintEvent(QPaintEvent* event) {
  // Windows moving over the wallpaper repaint it often: it is drawn once per
  // size and then copied.
  const QSize size = viewport()->size();
  const qreal ratio = viewport()->devicePixelRatioF();
  // The cache is measured in device pixels: 800 by 600 at ratio 1.5 needs 1200 by 900. For the
  // same reason the source rectangle below is multiplied by the ratio, while the target is not.
  if (cache_.isNull() || cache_.size() != size * ratio) {
    cache_ = QPixmap(size * ratio);
    cache_.setDevicePixelRatio(ratio);
    QPainter painter(&cache_);
    paintWallpaper(painter, QRectF(QPointF(0, 0), QSizeF(size)));
  }
  QPainter p(viewport());
  p.drawPixmap(event->rect(), cache_,
               QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio));
}

QIcon programIcon() { return WindowHost::icon(QStringLiteral(":/icons/vellumstone.svg")); }

}  // namespace vs
