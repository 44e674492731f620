// The settings shared by every window kind: rectangles and sizes in dialog
// units, alignments, buttons, fonts and colours.
//
// A screen is a plain struct of these settings (ListConfig, FormConfig); the
// window kinds read it once when they open and never change it. Icons are
// resource paths (":/icons/waview.svg") or freedesktop theme names
// ("document-open"); an empty icon shows none.
#pragma once

#include <QColor>
#include <QString>

namespace vs {

struct DluRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct DluSize {
  int w = 0, h = 0;
};

enum class Align { Left, Center, Right };

struct ButtonConfig {
  bool exists = false;
  QString text;  // "&Insert"
  QString tip;   // "Insert a Record"
  QString icon;
  DluRect rect;
};

inline ButtonConfig button(QString text, QString tip, QString icon, DluRect rect) {
  return ButtonConfig{true, std::move(text), std::move(tip), std::move(icon), rect};
}

struct FontConfig {
  QString family = QStringLiteral("MS Sans Serif");
  int pointSize = 8;
};

// A control's own colours; an invalid colour leaves the style's. The
// selected pair is for the highlighted row of a list.
struct ColorConfig {
  QColor text, background;
  QColor selectedText, selectedBackground;
};

// How a control follows its window when the window is resized.
//   Grow:   lists, sheets, groups, images: position and size scale.
//   Follow: entries, prompts, strings: position and width scale.
//   Move:   buttons, checks, radios: position scales, size is kept.
enum class Resize { Grow, Follow, Move };

}  // namespace vs
