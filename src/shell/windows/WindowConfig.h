// The settings shared by every window kind: rectangles and sizes in dialog
// units, alignments, buttons, fonts, colours, fixed texts and pictures.
//
// A screen is a plain struct of these settings (ListConfig, FormConfig,
// DialogConfig, CardConfig); the window kinds read it once when they open
// and never change it. Icons and images are resource paths
// (":/icons/waview.svg") or files; icons may also be freedesktop theme names
// ("document-open"); an empty icon shows none. An invalid QColor means "the
// window's own": the control keeps the colour its window gives it.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace vs {

class Context;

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
  QString status;    // the frame's status-bar text while the button has the focus or the mouse
  QColor color;      // the button's face ("..." light green, "OT" blue)
  QColor textColor;  // its caption
};

inline ButtonConfig button(QString text, QString tip, QString icon, DluRect rect) {
  ButtonConfig b;
  b.exists = true;
  b.text = std::move(text);
  b.tip = std::move(tip);
  b.icon = std::move(icon);
  b.rect = rect;
  return b;
}

struct FontConfig {
  QString family = QStringLiteral("MS Sans Serif");
  int pointSize = 8;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// A control's own colours; an invalid colour leaves the style's. The
// selected pair is for the highlighted row of a list.
struct ColorConfig {
  QColor text, background;
  QColor selectedText, selectedBackground;
};

// A control's own look beside its window's: a font and colours (each unset:
// the window's; a control that is no list has no selected pair).
struct LookConfig {
  std::optional<FontConfig> font;
  ColorConfig colors;
};

// A fixed text of a window: a heading line, a hint, a note, one line of a
// help text. `compute`, when set, gives the text from the window's context
// as the window opens (a heading made of the caller's record) instead of
// `text`. Texts take no focus and are never highlighted.
struct TextConfig {
  QString text;
  DluRect rect;
  LookConfig look;
  Align align = Align::Left;
  int tab = -1;  // the sheet tab it sits on; -1: every tab (windows with a sheet)
  std::function<QString(Context&)> compute;
};

// A decorative picture drawn at its rectangle. An image with more than one
// frame (an animated GIF) is shown moving, looping as the file says.
struct PictureConfig {
  QString image;
  DluRect rect;
  int tab = -1;
};

// How a control follows its window when the window is resized.
//   Grow:   lists, sheets, groups, images: position and size scale.
//   Follow: entries, prompts, strings: position and width scale.
//   Move:   buttons, checks, radios: position scales, size is kept.
enum class Resize { Grow, Follow, Move };

}  // namespace vs
