// Report page layouts: bands of items placed in inches, as a report screen
// states them.
//
// A layout has a page header, a detail band and a page footer. The header
// and footer are placed on the paper (left/top from the paper's top left
// corner) on every page; detail bands are stacked in the page body. Items sit
// in their band, positions from the band's top left corner (a negative top
// sets an item that far above the band's top). Items without a
// font of their own use the band's font, and bands without one the report
// font. A Box item is a multi-line text box (a memo, rich or plain, or a
// local): in the detail band it grows with its text and pushes every item
// below it down; in the header and footer it is clipped to its place (a
// header may instead be printed whole on the first page, and its clipped
// boxes may end with a mark that the text goes on: Band below). The
// paper is A4 portrait. Layouts are plain values, built once by each report
// screen and never changed while a report runs.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "data/Dictionary.h"

namespace vs::report {

struct FontSpec {
  QString family = QStringLiteral("Verdana");
  double points = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

enum class Align { Left, Center, Right };

struct Item {
  enum class Kind { Text, Field, Local, HLine, VLine, Box, PageNumber, DateStamp, TimeStamp };
  Kind kind = Kind::Text;
  double left = 0, top = 0, width = 0, height = 0;  // inches in the band
  QString text;                                     // Text: the text; PageNumber: what precedes the number
  std::optional<FieldRef> field;                    // Field, Box: the record's field
  QString local;                                    // Local, Box: a computed local ("LOC:BookAndVerse")
  QString picture;                                  // Field, Local: display picture ("@S25", "@D10"); empty: as held
  std::optional<FontSpec> font;                     // none: the band's font
  Align align = Align::Left;
  bool rich = false;  // Box: the text is a memo that may hold RTF

  // Builders, in the order a layout table reads: left, top, width, height.
  static Item label(double l, double t, double w, double h, QString text);
  static Item value(double l, double t, double w, double h, FieldRef f, QString picture = {});
  static Item computed(double l, double t, double w, double h, QString local, QString picture = {});
  static Item hline(double l, double t, double length);
  static Item vline(double l, double t, double length);
  static Item box(double l, double t, double w, double h, FieldRef memo);
  static Item boxOfLocal(double l, double t, double w, double h, QString local);
  // "Page" + the page number right-aligned in three digit places.
  static Item pageNumber(double l, double t, double w, double h, QString prefix = QStringLiteral("Page "));
  static Item dateStamp(double l, double t, double w, double h);  // system short date format
  static Item timeStamp(double l, double t, double w, double h);  // system short time format

  Item&& withFont(FontSpec f) && {
    font = std::move(f);
    return std::move(*this);
  }
  Item&& centred() && {
    align = Align::Center;
    return std::move(*this);
  }
  Item&& rightAligned() && {
    align = Align::Right;
    return std::move(*this);
  }
};

struct Band {
  double left = 0, top = 0;  // header and footer: position on the paper (inches)
  double width = 0, height = 0;
  std::optional<FontSpec> font;  // none: the report font
  std::vector<Item> items;
  bool empty() const { return items.empty(); }
  // Header only: on the report's first page its boxes grow with their text
  // as a detail band's do, and the body starts as much lower as the header
  // grew; a header taller than the page goes on at the top of the next
  // pages' bodies, below their own header.
  bool wholeOnFirstPage = false;
  // A box clipped to its place that holds more text is cut after its last
  // line that fits, and that line ends with this mark (words make room for
  // it); empty: the box is clipped at its place's edge.
  QString continuedMark = {};
};

struct PageLayout {
  QString name;                                                               // "PNotas Report"
  FontSpec font;                                                              // the report font
  double bodyLeft = 0.25, bodyTop = 0.5, bodyWidth = 8.0, bodyHeight = 10.0;  // inches on the paper
  Band header;  // printed at the top of every page (may be empty)
  Band detail;  // once per record printed
  Band footer;  // printed at the bottom of every page (may be empty)
};

// The stamp line the reports' footers carry: "Date:" and the date, "Time:"
// and the time from the band's left, and the page number at pageLeft, all
// at `top` in the band, 0.135 inch high.
void addStampLine(Band& footer, double top, double pageLeft, double pageWidth = 0.698);

// A4 in inches.
inline constexpr double kPaperWidth = 8.2677;
inline constexpr double kPaperHeight = 11.6929;

}  // namespace vs::report
