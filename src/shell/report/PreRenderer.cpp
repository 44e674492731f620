#include "shell/report/PreRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <limits>

#include "shell/richtext/RichText.h"

namespace vs::report {

namespace {

// Positions are sums of converted doubles, so without this slack rounding could make edges that
// merely touch count as overlapping.
constexpr double kEps = 0.5;  // units: half a 1/1200 inch

// Sized in pixels because one pixel stands for one page unit: 12 points at 1200 units an inch give
// 200. The minimum of 1 is there because QFont rejects a pixel size of zero.
QFont textFont(const FontSpec& s) {
  QFont f(s.family);
  f.setPixelSize(qMax(1, qRound(s.points * kUnitsPerInch / 72.0)));
  f.setBold(s.bold);
  f.setItalic(s.italic);
  f.setUnderline(s.underline);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QFont documentFont(const FontSpec& s) {
  QFont f(s.family);
  f.setPointSizeF(s.points);
  f.setBold(s.bold);
  f.setItalic(s.italic);
  f.setUnderline(s.underline);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

int alignFlags(Align a) {
  switch (a) {
    case Align::Center:
      return Qt::AlignHCenter | Qt::AlignTop;
    case Align::Right:
      return Qt::AlignRight | Qt::AlignTop;
    case Align::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignTop;
}

std::vector<double> lineBottoms(const QTextDocument& doc) {
  std::vector<double> out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    // A line's y counts from its own block, so the block's top is added to get a position in the
    // document.
    const double top = doc.documentLayout()->blockBoundingRect(b).top();
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      out.push_back(top + line.y() + line.height());
    }
  }
  return out;
}

// Cuts a laid-out box after its last line that ends within `height` and
// ends the text there with `mark`; while the mark does not fit, the words
// before it go one by one. The document is edited in place.
void cutWithMark(QTextDocument& doc, double height, const QString& mark) {
  int end = -1;
  for (QTextBlock b = doc.begin(); b.isValid() && end < 0; b = b.next()) {
    const double top = doc.documentLayout()->blockBoundingRect(b).top();
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      if (top + line.y() + line.height() > height + kEps) {
        // This line no longer fits: the text stops where the one before it
        // ended (or after this one's first word when none fits at all).
        end = b.position() + line.textStart();
        if (end == 0) end = qMax(1, line.textLength());
        break;
      }
    }
  }
  if (end < 0) return;  // everything fits
  QTextCursor c(&doc);
  c.setPosition(end);
  c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  c.removeSelectedText();
  for (;;) {
    c.movePosition(QTextCursor::End);
    while (c.position() > 0 && doc.characterAt(c.position() - 1).isSpace()) c.deletePreviousChar();
    const int at = c.position();
    c.insertText(mark);
    if (doc.size().height() <= height + kEps || at == 0) return;
    c.setPosition(at);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    if (c.position() == at) c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    c.removeSelectedText();
  }
}

}  // namespace

MeasuredBand measureBand(const Band& band, const FontSpec& reportFont, const BandValues& values, bool grow) {
  const FontSpec bandFont = band.font.value_or(reportFont);
  struct Growth {
    double top, bottom, delta;  // the box as laid out, and how much it grew
    double shift = 0;           // how far the boxes above it move it down
  };
  std::vector<Growth> growths;
  MeasuredBand out;
  out.pieces.reserve(band.items.size());

  for (const Item& item : band.items) {
    const FontSpec font = item.font.value_or(bandFont);
    MeasuredBand::Piece piece;
    Primitive& p = piece.prim;
    const double l = units(item.left), t = units(item.top), w = units(item.width), h = units(item.height);
    switch (item.kind) {
      case Item::Kind::HLine:
        p.kind = Primitive::Kind::Line;
        p.line = QLineF(l, t, l + w, t);
        break;
      case Item::Kind::VLine:
        p.kind = Primitive::Kind::Line;
        p.line = QLineF(l, t, l, t + h);
        break;
      case Item::Kind::Box: {
        p.kind = Primitive::Kind::Document;
        p.text = itemText(item, values);
        p.font = documentFont(font);
        p.rich = item.rich;
        p.doc = layoutDocument(p.text, p.rich, p.font, w);
        if (!grow && !band.continuedMark.isEmpty() && p.doc->size().height() > h + kEps) {
          cutWithMark(*p.doc, h, band.continuedMark);
          // The cut text is the box's source, so a stored page lays it out the same.
          p.text = p.rich ? rtf::writeRtf(*p.doc) : p.doc->toPlainText();
        }
        const double needed = p.doc->size().height();
        const double height = grow ? qMax(h, needed) : h;
        if (height > h) growths.push_back({t, t + h, height - h});
        p.rect = QRectF(l, t, w, height);
        piece.lineBreaks = lineBottoms(*p.doc);
        break;
      }
      default:
        p.kind = Primitive::Kind::Text;
        p.rect = QRectF(l, t, w, h);
        p.text = itemText(item, values);
        p.font = textFont(font);
        p.flags = alignFlags(item.align);
        break;
    }
    out.pieces.push_back(std::move(piece));
  }

  // Every item below a grown box moves down by the box's growth and by
  // whatever moved the box: under two boxes one below the other, by both
  // growths; under two side by side, by the larger.
  std::sort(growths.begin(), growths.end(), [](const Growth& a, const Growth& b) { return a.bottom < b.bottom; });
  auto shiftAt = [&](double y) {
    double s = 0;
    for (const Growth& g : growths)
      if (g.bottom <= y + kEps) s = qMax(s, g.shift + g.delta);
    return s;
  };
  for (size_t i = 0; i < growths.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (growths[j].bottom <= growths[i].top + kEps)
        growths[i].shift = qMax(growths[i].shift, growths[j].shift + growths[j].delta);
  out.height = units(band.height) + shiftAt(units(band.height));
  for (size_t i = 0; i < out.pieces.size(); ++i) {
    MeasuredBand::Piece& piece = out.pieces[i];
    Primitive& p = piece.prim;
    const double top = p.kind == Primitive::Kind::Line ? qMin(p.line.y1(), p.line.y2()) : p.rect.top();
    const double dy = shiftAt(top);
    if (p.kind == Primitive::Kind::Line) {
      p.line.translate(0, dy);
      piece.top = qMin(p.line.y1(), p.line.y2());
      piece.bottom = qMax(p.line.y1(), p.line.y2());
    } else {
      p.rect.translate(0, dy);
      piece.top = p.rect.top();
      piece.bottom = p.rect.bottom();
    }
    out.height = qMax(out.height, piece.bottom);
  }
  return out;
}

double fitBand(const MeasuredBand& band, double from, double space, bool pageEmpty, double bodyHeight) {
  Q_UNUSED(bodyHeight);
  if (band.height - from <= space + kEps) return band.height;
  if (!pageEmpty) return from;
  // Starts at the page's end and moves up until no piece is split badly. With 1000 units of space
  // and a box at 100 whose lines are 200 high, the cut lands at 900, after the fourth line.
  double cut = from + space;
  // Moving the cut up for one piece can make it cross another, so all pieces are checked again
  // until nothing changes. Each change lowers the cut by more than kEps, so the loop ends.
  for (bool changed = true; changed;) {
    changed = false;
    for (const MeasuredBand::Piece& piece : band.pieces) {
      if (!(piece.top < cut - kEps && piece.bottom > cut + kEps)) continue;
      // Without a usable line end the cut goes above the whole piece, which then moves to the next
      // slice.
      double candidate = piece.top;
      if (piece.prim.kind == Primitive::Kind::Document) {
        for (double b : piece.lineBreaks) {
          const double at = piece.top + b;
          if (at > from + kEps && at <= cut + kEps) candidate = qMax(candidate, at);
        }
      }
      if (candidate < cut - kEps) {
        cut = candidate;
        changed = true;
      }
    }
  }
  // Nothing fits even on an empty page (a single line taller than the body):
  // cut it where the page ends.
  return cut <= from + kEps ? from + space : cut;
}

// The layout is held by reference, so the caller must keep it alive as long as this object.
PreRenderer::PreRenderer(const PageLayout& layout, Stamps stamps) : layout_(layout), stamps_(std::move(stamps)) {
  set_.paper = QSizeF(units(kPaperWidth), units(kPaperHeight));
}

void PreRenderer::place(const MeasuredBand& band, double from, double to, double x, double y) {
  Page& page = current_;
  const bool last = to >= band.height - kEps;
  // An item placed above the band's top (a negative top) goes with the
  // band's first slice.
  const double sliceTop = from <= kEps ? -std::numeric_limits<double>::infinity() : from;
  for (const MeasuredBand::Piece& piece : band.pieces) {
    // Copied, because a band that is cut is placed again from the same pieces.
    Primitive p = piece.prim;
    if (p.kind == Primitive::Kind::Document) {
      const double start = qMax(piece.top, sliceTop), end = qMin(piece.bottom, to);
      // A slice with no height is skipped, except for a box that has no height itself: it goes
      // with the slice holding its top.
      if (end - start <= kEps && !(piece.bottom - piece.top <= kEps && piece.top >= sliceTop - kEps && piece.top < to))
        continue;
      // Tells how much of the document earlier slices have shown: a box from 100 to 1600 continued
      // at 900 gets offset 800 and height 700.
      p.offset = start - piece.top;
      p.rect = QRectF(x + p.rect.left(), y + (start - from), p.rect.width(), end - start);
    } else {
      // Texts and lines are not cut; each goes with the slice that holds its top. The last slice
      // also takes a piece lying right on its lower edge, such as a closing rule, since no later
      // slice would.
      const bool starts = piece.top >= sliceTop - kEps && (piece.top < to - kEps || (last && piece.top <= to + kEps));
      if (!starts) continue;
      if (p.kind == Primitive::Kind::Line)
        p.line.translate(x, y - from);
      else
        p.rect.translate(x, y - from);
    }
    page.prims.push_back(std::move(p));
  }
}

void PreRenderer::openPage(const BandValues& values) {
  current_ = Page{};
  ++pageNo_;
  pageOpen_ = true;
  used_ = 0;
  headerUsed_ = 0;
  const Band& hb = layout_.header;
  if (hb.empty()) return;
  BandValues v = values;
  v.page = pageCount();
  const bool whole = hb.wholeOnFirstPage && pageNo_ == 1;
  const MeasuredBand header = measureBand(hb, layout_.font, v, whole);
  const double x = units(hb.left);
  if (!whole) {
    place(header, 0, header.height, x, units(hb.top));
    return;
  }
  // The header grown with its text takes what it grew from the body. What
  // does not fit above the body's end goes on at the top of the next pages'
  // bodies, each page with its own header first.
  const double body = units(layout_.bodyHeight);
  const double room = units(layout_.bodyTop + layout_.bodyHeight - hb.top);
  double from = fitBand(header, 0, room, true, room);
  place(header, 0, from, x, units(hb.top));
  used_ = qBound(0.0, header.height - units(hb.height), body);
  while (from < header.height - kEps) {
    closePage();
    openPage(values);
    const double to = fitBand(header, from, body - used_, used_ <= kEps, body);
    place(header, from, to, x, units(layout_.bodyTop) + used_);
    used_ += to - from;
    from = to;
  }
  headerUsed_ = used_;
}

void PreRenderer::closePage() {
  if (!layout_.footer.empty()) {
    BandValues v{last_ ? &*last_ : nullptr, &lastLocals_, &stamps_, pageCount()};
    const MeasuredBand footer = measureBand(layout_.footer, layout_.font, v, false);
    place(footer, 0, footer.height, units(layout_.footer.left), units(layout_.footer.top));
  }
  pageOpen_ = false;
  // The sink gets a reference to a page that is reset right after the call, so it must copy
  // whatever it keeps.
  if (sink_)
    sink_(current_);
  else
    set_.pages.push_back(std::move(current_));
  current_ = Page{};
}

void PreRenderer::addDetail(const RecordBuffer& record, const Locals& locals) {
  last_ = record;
  lastLocals_ = locals;
  ++details_;
  const double body = units(layout_.bodyHeight);
  BandValues v{&*last_, &lastLocals_, &stamps_, pageCount() + (pageOpen_ ? 0 : 1)};
  const MeasuredBand band = measureBand(layout_.detail, layout_.font, v, true);
  double from = 0;
  for (;;) {
    if (!pageOpen_) openPage(v);
    // A page whose body holds only the header's overflow counts as empty:
    // a long band starts below it rather than on the next page.
    const double to = fitBand(band, from, body - used_, used_ <= headerUsed_ + kEps, body);
    if (to <= from + kEps && band.height > kEps) {
      closePage();
      continue;
    }
    place(band, from, to, units(layout_.bodyLeft), units(layout_.bodyTop) + used_);
    used_ += to - from;
    from = to;
    if (from >= band.height - kEps) break;
    closePage();
  }
}

PageSet PreRenderer::finish() {
  if (pageOpen_) closePage();
  // The kept pages are moved out, so this is meant to be called once.
  return std::move(set_);
}

}  // namespace vs::report
