/*
 * Lays report text out as documents, paints built pages and dumps them as text. layoutDocument()
 * ties each document to the one shared layoutDevice(), so line breaks follow the width in report
 * units and not the output in use. paintPage() draws slices of those documents, and dumpPages()
 * lists the same slices line by line. Both go through a page's primitives in order, and the kind
 * of a primitive decides which of its fields are read.
 */
#include "shell/report/ReportPages.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "shell/richtext/RichText.h"

namespace vs::report {

QPaintDevice* layoutDevice() {
  static QImage device = [] {
    QImage img(8, 8, QImage::Format_RGB32);
    // An image keeps its resolution in whole dots per metre: 1200 / 0.0254 = 47244.09 is rounded
    // to 47244, which reads back as 1200 dots per inch.
    const int dpm = int(kUnitsPerInch / 0.0254 + 0.5);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    return img;
  }();
  return &device;
}

std::shared_ptr<QTextDocument> layoutDocument(const QString& text, bool rich, const QFont& font, double width) {
  auto doc = std::make_shared<QTextDocument>();
  // With this device a font size in points is resolved at 1200 dots per inch, so 10 points become
  // about 167 units.
  doc->documentLayout()->setPaintDevice(layoutDevice());
  // A document has a margin of its own by default, which would shift the text inside its box and
  // narrow its lines.
  doc->setDocumentMargin(0);
  doc->setDefaultFont(font);
  if (rich)
    rtf::readRtf(text, doc.get());
  else
    doc->setPlainText(text);
  doc->setTextWidth(width);
  return doc;
}

void paintPage(QPainter& painter, const Page& page) {
  QPen pen(Qt::black);
  pen.setWidthF(units(0.01));
  for (const Primitive& p : page.prims) {
    switch (p.kind) {
      case Primitive::Kind::Text:
        painter.setFont(p.font);
        painter.setPen(Qt::black);
        // A text wider than its rectangle runs on past the edge instead of being cut or wrapped.
        painter.drawText(p.rect, p.flags | Qt::TextSingleLine | Qt::TextDontClip, p.text);
        break;
      case Primitive::Kind::Line:
        painter.setPen(pen);
        painter.drawLine(p.line);
        break;
      case Primitive::Kind::Document: {
        painter.save();
        // Moves the document up by the offset so that the slice starts at the rectangle's top:
        // with top 600 and offset 2400 the origin goes to -1800, and document position 2400 is
        // painted at 600.
        painter.translate(p.rect.left(), p.rect.top() - p.offset);
        const QRectF slice(0, p.offset, p.rect.width(), p.rect.height());
        // The slice is in document coordinates because the painter has already been moved.
        // Intersecting keeps a clip the caller may have set.
        painter.setClipRect(slice, Qt::IntersectClip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        // Lines are drawn when they meet the clip; keep it inside the slice so
        // a line that ends at the slice's top or starts at its bottom, which
        // belongs to the neighbouring page, is not drawn here as well.
        ctx.clip = slice.adjusted(0, 2, 0, -2);
        ctx.palette.setColor(QPalette::Text, Qt::black);
        p.doc->documentLayout()->draw(&painter, ctx);
        painter.restore();
        break;
      }
    }
  }
}

namespace {

QString mils(double v) { return QString::number(qRound(v * 1000.0 / kUnitsPerInch)); }

QString fontText(const QFont& f) {
  QString s = f.family() + u' ' + QString::number(qRound(f.pixelSize() * 72.0 / kUnitsPerInch));
  if (f.bold()) s += QStringLiteral(" bold");
  if (f.italic()) s += QStringLiteral(" italic");
  if (f.underline()) s += QStringLiteral(" underline");
  return s;
}

QString alignText(int flags) {
  if (flags & Qt::AlignHCenter) return QStringLiteral("centre");
  if (flags & Qt::AlignRight) return QStringLiteral("right");
  return QStringLiteral("left");
}

// The lines of a document whose tops fall in [from, to).
QStringList linesIn(const QTextDocument& doc, double from, double to) {
  QStringList out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const double top = doc.documentLayout()->blockBoundingRect(b).top();
    const QTextLayout* layout = b.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const double y = top + line.y();
      // The half unit absorbs small rounding differences in the line tops, and the half-open range
      // gives a line at a page break to one slice only. With slices [0, 2400) and [2400, 4800), a
      // top of 2399.8 counts as 2400.3 and goes to the second.
      if (y + 0.5 >= from && y + 0.5 < to) out << b.text().mid(line.textStart(), line.textLength()).trimmed();
    }
  }
  return out;
}

}  // namespace

QString dumpPages(const PageSet& set) {
  QString out;
  for (int i = 0; i < set.count(); ++i) {
    out += QStringLiteral("page %1\n").arg(i + 1);
    for (const Primitive& p : set.pages[size_t(i)].prims) {
      switch (p.kind) {
        case Primitive::Kind::Text:
          // All values go into one arg() call, so a report text that itself contains "%1" is not
          // taken for a placeholder.
          out += QStringLiteral("  text %1,%2 %3x%4 %5 %6 \"%7\"\n")
                     .arg(mils(p.rect.left()), mils(p.rect.top()), mils(p.rect.width()), mils(p.rect.height()),
                          fontText(p.font), alignText(p.flags), p.text);
          break;
        case Primitive::Kind::Line:
          out += QStringLiteral("  line %1,%2 %3,%4\n")
                     .arg(mils(p.line.x1()), mils(p.line.y1()), mils(p.line.x2()), mils(p.line.y2()));
          break;
        case Primitive::Kind::Document: {
          out += QStringLiteral("  box %1,%2 %3x%4 from %5\n")
                     .arg(mils(p.rect.left()), mils(p.rect.top()), mils(p.rect.width()), mils(p.rect.height()),
                          mils(p.offset));
          for (const QString& l : linesIn(*p.doc, p.offset, p.offset + p.rect.height()))
            out += QStringLiteral("    | %1\n").arg(l);
          break;
        }
      }
    }
  }
  return out;
}

}  // namespace vs::report
