/*
 * Converts between the toolbar's list values and text formats, applies paragraph changes over a
 * selection, and supplies the control icons. The value functions search or index the header's
 * tables, where value v sits at index v - 1. An icon is looked up by name in the desktop theme
 * first; failing that, a glyph is painted on a 16 by 16 pixmap, once each in the normal and
 * disabled text colours. A control with neither gets an empty icon.
 */
#include "shell/richtext/FormatControls.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace vs {

int bulletValue(QTextListFormat::Style style) {
  for (int v = 1; v <= 6; ++v)
    if (kBulletStyles[v - 1].style == style) return v;
  // Circles and squares have no entry in the table and count as 1, the plain bullets. The way back
  // is not exact: bulletStyle(1) gives ListDisc.
  if (style == QTextListFormat::ListCircle || style == QTextListFormat::ListSquare) return 1;
  return 0;
}

// Values outside 1 to 6 fall back to discs. That includes the 0 bulletValue() returns for no
// match, so a caller that means no list must handle 0 itself.
QTextListFormat::Style bulletStyle(int value) {
  return value >= 1 && value <= 6 ? kBulletStyles[value - 1].style : QTextListFormat::ListDisc;
}

int colorValue(const QTextFormat& format, int property) {
  if (!format.hasProperty(property)) return 0;
  const QBrush brush = format.brushProperty(property);
  if (brush.style() == Qt::NoBrush) return 0;
  // rgb() gives an opaque colour whatever the alpha, to match the table's 0xff top byte:
  // half-transparent pure red still finds Red, value 10. A near miss such as 0xfffe0000 gives -1.
  const QRgb rgb = brush.color().rgb();
  for (int v = 1; v <= 16; ++v)
    if (kColors[v - 1].rgb == rgb) return v;
  return -1;
}

// fn edits a copy of each paragraph's format and the whole is set back, so properties it leaves
// alone survive. A selection ending at the very start of a paragraph includes it: with paragraphs
// "ab" and "cd", selecting 0 to 3 changes both, since "cd" starts at 3.
void applyToSelectedBlocks(QTextCursor cursor, const std::function<void(QTextBlockFormat&)>& fn) {
  QTextDocument* doc = cursor.document();
  QTextBlock block = doc->findBlock(cursor.selectionStart());
  const QTextBlock last = doc->findBlock(cursor.selectionEnd());
  // Edit blocks belong to the document, so changes made through the temporary cursors below join
  // this one undo step.
  cursor.beginEditBlock();
  for (;;) {
    QTextBlockFormat format = block.blockFormat();
    fn(format);
    QTextCursor(block).setBlockFormat(format);
    if (block == last || !block.next().isValid()) break;
    block = block.next();
  }
  cursor.endEditBlock();
}

namespace {

using C = FormatToolbar::Control;

// Null sends controlIcon() straight to the drawn glyph, as for TabStops.
const char* themeName(C c) {
  switch (c) {
    case C::New:
      return "document-new";
    case C::Open:
      return "document-open";
    case C::Save:
      return "document-save";
    case C::Print:
      return "document-print";
    case C::Find:
      return "edit-find";
    case C::FindReplace:
      return "edit-find-replace";
    case C::Cut:
      return "edit-cut";
    case C::Copy:
      return "edit-copy";
    case C::Paste:
      return "edit-paste";
    case C::Undo:
      return "edit-undo";
    case C::Redo:
      return "edit-redo";
    case C::Indents:
      return "format-indent-more";
    case C::AlignLeft:
      return "format-justify-left";
    case C::AlignCenter:
      return "format-justify-center";
    case C::AlignRight:
      return "format-justify-right";
    case C::AlignJustify:
      return "format-justify-fill";
    case C::Bullets:
      return "format-list-unordered";
    case C::Bold:
      return "format-text-bold";
    case C::Italic:
      return "format-text-italic";
    case C::Underline:
      return "format-text-underline";
    default:
      return nullptr;
  }
}

// Four strokes at heights 3, 6, 9 and 12; for AlignCenter the second runs from (4, 6) to (12, 6).
void lines(QPainter& p, const int (&from)[4], const int (&to)[4]) {
  for (int i = 0; i < 4; ++i) p.drawLine(from[i], 3 + 3 * i, to[i], 3 + 3 * i);
}

// The undo arrow is the redo arrow mirrored about x = 8, each x becoming 16 - x, so a change to
// one needs its mirror in the other.
void arrowArc(QPainter& p, bool redo) {
  QPainterPath path;
  if (redo) {
    path.moveTo(3, 12);
    path.cubicTo(3, 5, 11, 4, 13, 8);
    p.drawPath(path);
    p.drawLine(13, 8, 13, 4);
    p.drawLine(13, 8, 9, 8);
  } else {
    path.moveTo(13, 12);
    path.cubicTo(13, 5, 5, 4, 3, 8);
    p.drawPath(path);
    p.drawLine(3, 8, 3, 4);
    p.drawLine(3, 8, 7, 8);
  }
}

void magnifier(QPainter& p) {
  p.drawEllipse(2, 2, 8, 8);
  p.drawLine(9, 9, 14, 14);
}

// Simple glyphs for desktops without an icon theme; null when there is none.
QPixmap drawnPixmap(C c, QColor ink) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(ink, 1.2));
  QFont letter(QStringLiteral("DejaVu Serif"));
  letter.setPixelSize(13);
  switch (c) {
    case C::New:
      p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}));
      break;
    case C::Open:
      p.drawPolygon(QPolygon({{1, 4}, {5, 4}, {7, 6}, {14, 6}, {14, 14}, {1, 14}}));
      break;
    case C::Save:
      p.drawRect(2, 2, 12, 12);
      p.drawRect(5, 2, 6, 4);
      p.drawRect(4, 9, 8, 5);
      break;
    case C::Print:
      p.drawRect(4, 1, 8, 5);
      p.drawRect(1, 6, 14, 6);
      p.drawRect(4, 10, 8, 5);
      break;
    case C::Find:
      magnifier(p);
      break;
    case C::FindReplace:
      magnifier(p);
      p.drawLine(10, 3, 15, 3);
      p.drawLine(13, 1, 15, 3);
      break;
    case C::Cut:
      p.drawEllipse(1, 10, 5, 5);
      p.drawEllipse(10, 10, 5, 5);
      p.drawLine(5, 10, 11, 1);
      p.drawLine(11, 10, 5, 1);
      break;
    case C::Copy:
      p.drawRect(1, 1, 9, 10);
      // Erases the back sheet where the front one will lie. Painting transparent in the normal
      // mode would change nothing and leave its lines showing through.
      p.setCompositionMode(QPainter::CompositionMode_Clear);
      p.fillRect(5, 5, 10, 10, Qt::transparent);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      p.drawRect(5, 5, 9, 10);
      break;
    case C::Paste:
      p.drawRect(2, 3, 11, 12);
      p.drawRect(5, 1, 5, 3);
      break;
    case C::Undo:
      arrowArc(p, false);
      break;
    case C::Redo:
      arrowArc(p, true);
      break;
    case C::TabStops:
      p.drawLine(1, 13, 15, 13);
      for (int x : {3, 8, 13}) p.drawLine(x, 13, x, 9);
      p.drawLine(2, 5, 12, 5);
      p.drawLine(12, 5, 9, 2);
      p.drawLine(12, 5, 9, 8);
      break;
    case C::Indents:
      lines(p, {6, 6, 6, 1}, {15, 15, 15, 15});
      p.drawLine(1, 5, 4, 7);
      p.drawLine(1, 9, 4, 7);
      break;
    case C::AlignLeft:
      lines(p, {1, 1, 1, 1}, {15, 10, 15, 8});
      break;
    case C::AlignCenter:
      lines(p, {1, 4, 1, 5}, {15, 12, 15, 11});
      break;
    case C::AlignRight:
      lines(p, {1, 6, 1, 8}, {15, 15, 15, 15});
      break;
    case C::AlignJustify:
      lines(p, {1, 1, 1, 1}, {15, 15, 15, 15});
      break;
    case C::Bullets:
      for (int y : {3, 8, 13}) {
        p.setBrush(ink);
        p.drawEllipse(QPointF(2.5, y), 1.3, 1.3);
        p.drawLine(6, y, 15, y);
      }
      break;
    // The three letters share one path by falling through, so the later setters test c: Bold sets
    // bold, then passes setItalic(false) and setUnderline(false) and draws an upright B.
    case C::Bold:
      letter.setBold(true);
      [[fallthrough]];
    case C::Italic:
      letter.setItalic(c == C::Italic);
      [[fallthrough]];
    case C::Underline:
      letter.setUnderline(c == C::Underline);
      p.setFont(letter);
      p.drawText(pm.rect(), Qt::AlignCenter,
                 c == C::Bold     ? QStringLiteral("B")
                 : c == C::Italic ? QStringLiteral("I")
                                  : QStringLiteral("U"));
      break;
    default:
      return QPixmap();
  }
  return pm;
}

// In the desktop palette's button text colours, so the glyphs stay visible
// on a dark palette as on a light one.
QIcon drawnIcon(C c) {
  // The palette is read at the time of the call, so an icon already made keeps its colours when
  // the palette changes.
  const QPalette palette = QGuiApplication::palette();
  const QPixmap normal = drawnPixmap(c, palette.color(QPalette::Active, QPalette::ButtonText));
  if (normal.isNull()) return QIcon();
  QIcon icon(normal);
  icon.addPixmap(drawnPixmap(c, palette.color(QPalette::Disabled, QPalette::ButtonText)), QIcon::Disabled);
  return icon;
}

}  // namespace

QIcon controlIcon(FormatToolbar::Control c) {
  const char* name = themeName(c);
  // The name is checked first because fromTheme() gives an empty icon for a missing one, and the
  // drawn glyph would then never be reached.
  if (name && QIcon::hasThemeIcon(QLatin1String(name))) return QIcon::fromTheme(QLatin1String(name));
  return drawnIcon(c);
}

}  // namespace vs
