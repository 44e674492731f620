// Built report pages: what the pre-renderer produces and every output paints.
//
// A page is a list of primitives in report units (1/1200 inch from the
// paper's top left corner): single-line texts, lines, and slices of laid-out
// text documents (a memo box, or the part of it that falls on this page).
// paintPage() is the one painting routine: the preview, the printer and the
// PDF writer all call it with a painter scaled so that one unit is 1/1200
// inch. Documents are shared between the pages a split memo spans; a
// document primitive also keeps its source (text, rich flag, font, width),
// so that a page can be stored without its laid-out documents and rebuilt
// (see PageStore.h). Pages own no images, so painting is done on demand.
#pragma once

#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextDocument;

namespace vs::report {

inline constexpr double kUnitsPerInch = 1200.0;
inline double units(double inches) { return inches * kUnitsPerInch; }

struct Primitive {
  enum class Kind { Text, Line, Document };
  Kind kind = Kind::Text;
  QRectF rect;                         // Text, Document: where it is painted
  QLineF line;                         // Line
  QString text;                        // Text; Document: the source text (RTF or plain)
  QFont font;                          // Text: pixel size in units; Document: the default font, in points
  int flags = 0;                       // Text: Qt alignment flags
  std::shared_ptr<QTextDocument> doc;  // Document: laid out at rect.width()
  double offset = 0;                   // Document: the slice starts this far down the document
  bool rich = false;                   // Document: text is a memo that may hold RTF
};

struct Page {
  std::vector<Primitive> prims;
};

struct PageSet {
  std::vector<Page> pages;
  QSizeF paper;  // in units
  int count() const { return int(pages.size()); }
};

// Paints one page; the painter maps one unit to 1/1200 inch.
void paintPage(QPainter& painter, const Page& page);

// The pages as text, one primitive a line, for golden comparisons: kind,
// position and size in thousandths of an inch, font, alignment, text (for a
// document slice: the text of each line in the slice).
QString dumpPages(const PageSet& pages);

// A paint device of 1200 dots per inch that documents are laid out for, so
// that measuring and painting agree on every output.
QPaintDevice* layoutDevice();

// A text laid out as a document at `width` units for layoutDevice(): RTF
// (rich) or plain text, no margin, `font` as its default font.
std::shared_ptr<QTextDocument> layoutDocument(const QString& text, bool rich, const QFont& font, double width);

}  // namespace vs::report
