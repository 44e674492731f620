/*
 * Builds the items that report layouts are made of. Each builder sets kind and place through one
 * helper, then adds only what its kind needs, leaving font, alignment and the rest at their
 * defaults for the caller to change.
 */
#include "shell/report/ReportLayout.h"

namespace vs::report {

namespace {
Item make(Item::Kind kind, double l, double t, double w, double h) {
  Item i;
  i.kind = kind;
  i.left = l;
  i.top = t;
  i.width = w;
  i.height = h;
  return i;
}
}  // namespace

Item Item::label(double l, double t, double w, double h, QString text) {
  Item i = make(Kind::Text, l, t, w, h);
  i.text = std::move(text);
  return i;
}

Item Item::value(double l, double t, double w, double h, FieldRef f, QString picture) {
  Item i = make(Kind::Field, l, t, w, h);
  i.field = f;
  i.picture = std::move(picture);
  return i;
}

Item Item::computed(double l, double t, double w, double h, QString local, QString picture) {
  Item i = make(Kind::Local, l, t, w, h);
  i.local = std::move(local);
  i.picture = std::move(picture);
  return i;
}

// A line's length is kept as its width or height, with the other dimension 0.
Item Item::hline(double l, double t, double length) { return make(Kind::HLine, l, t, length, 0); }
Item Item::vline(double l, double t, double length) { return make(Kind::VLine, l, t, 0, length); }

// Whether the text may hold RTF comes from the memo's own definition, not from the caller.
Item Item::box(double l, double t, double w, double h, FieldRef memo) {
  Item i = make(Kind::Box, l, t, w, h);
  i.field = memo;
  i.rich = memo.def().richText;
  return i;
}

// Has no field and leaves rich false, so the local is taken as plain text.
Item Item::boxOfLocal(double l, double t, double w, double h, QString local) {
  Item i = make(Kind::Box, l, t, w, h);
  i.local = std::move(local);
  return i;
}

Item Item::pageNumber(double l, double t, double w, double h, QString prefix) {
  Item i = make(Kind::PageNumber, l, t, w, h);
  i.text = std::move(prefix);
  return i;
}

Item Item::dateStamp(double l, double t, double w, double h) { return make(Kind::DateStamp, l, t, w, h); }
Item Item::timeStamp(double l, double t, double w, double h) { return make(Kind::TimeStamp, l, t, w, h); }

void addStampLine(Band& footer, double top, double pageLeft, double pageWidth) {
  footer.items.push_back(Item::label(0.115, top, 0.344, 0.135, QStringLiteral("Date:")));
  footer.items.push_back(Item::dateStamp(0.490, top, 0.927, 0.135));
  footer.items.push_back(Item::label(1.625, top, 0.271, 0.135, QStringLiteral("Time:")));
  footer.items.push_back(Item::timeStamp(1.927, top, 0.927, 0.135));
  footer.items.push_back(Item::pageNumber(pageLeft, top, pageWidth, 0.135));
}

}  // namespace vs::report
