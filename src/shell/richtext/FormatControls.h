// The formatting toolbar's fixed tables: its controls with their tips, rows
// and view-mode locking, the bullet styles, font sizes, character sets and
// the sixteen colours, and the conversions between list values and text
// formats. Values are the toolbar's: bullet styles 1 to 6, colours 1 to 16
// with 0 for "Automatic".
#pragma once

#include <QIcon>
#include <QRgb>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextFormat>
#include <QTextListFormat>
#include <functional>

#include "shell/richtext/FormatToolbar.h"
#include "shell/richtext/RichText.h"

namespace vs {

// "Font charset" sets the RTF character set (\fcharset) of the text as the
// reader and writer keep it: rtf::kFontCharsetProperty, absent for ANSI.
using rtf::kFontCharsetProperty;

enum class ControlKind { Button, Check, Radio, List };

struct ControlSpec {
  FormatToolbar::Control id;
  const char* tip;
  ControlKind kind;
  int row;            // 0 first row, 1 second
  bool lockedInView;  // disabled by setViewMode(true)
  const char* glyph;  // text shown when no icon is drawn
};

inline constexpr ControlSpec kControlSpecs[] = {
    {FormatToolbar::Control::New, "New", ControlKind::Button, 0, true, "New"},
    {FormatToolbar::Control::Open, "Open", ControlKind::Button, 0, true, "Open"},
    {FormatToolbar::Control::Save, "Save", ControlKind::Button, 0, true, "Save"},
    {FormatToolbar::Control::Print, "Print", ControlKind::Button, 0, true, "Print"},
    {FormatToolbar::Control::Find, "Find", ControlKind::Button, 0, true, "Find"},
    {FormatToolbar::Control::FindReplace, "Find and Replace", ControlKind::Button, 0, true, "Repl"},
    {FormatToolbar::Control::Cut, "Cut", ControlKind::Button, 0, true, "Cut"},
    {FormatToolbar::Control::Copy, "Copy", ControlKind::Button, 0, true, "Copy"},
    {FormatToolbar::Control::Paste, "Paste", ControlKind::Button, 0, true, "Paste"},
    {FormatToolbar::Control::Undo, "Undo", ControlKind::Button, 0, true, "Undo"},
    {FormatToolbar::Control::Redo, "Redo", ControlKind::Button, 0, true, "Redo"},
    {FormatToolbar::Control::TabStops, "Tab stops", ControlKind::Button, 0, true, "Tabs"},
    {FormatToolbar::Control::Indents, "Paragraph indents", ControlKind::Button, 0, true, "Ind"},
    {FormatToolbar::Control::AlignLeft, "Left Alignment", ControlKind::Radio, 0, false, "L"},
    {FormatToolbar::Control::AlignCenter, "Center Alignment", ControlKind::Radio, 0, false, "C"},
    {FormatToolbar::Control::AlignRight, "Right Alignment", ControlKind::Radio, 0, false, "R"},
    {FormatToolbar::Control::AlignJustify, "Justify Alignment", ControlKind::Radio, 0, false, "J"},
    {FormatToolbar::Control::Bullets, "Bullets and numbering", ControlKind::Check, 0, false, "*"},
    {FormatToolbar::Control::BulletStyle, "Bullets styles", ControlKind::List, 0, true, ""},
    {FormatToolbar::Control::FontName, "Font name", ControlKind::List, 1, true, ""},
    {FormatToolbar::Control::FontSize, "Font size", ControlKind::List, 1, true, ""},
    {FormatToolbar::Control::FontCharset, "Font charset", ControlKind::List, 1, true, ""},
    {FormatToolbar::Control::Bold, "Bold", ControlKind::Check, 1, false, "B"},
    {FormatToolbar::Control::Italic, "Italic", ControlKind::Check, 1, false, "I"},
    {FormatToolbar::Control::Underline, "Underline", ControlKind::Check, 1, false, "U"},
    {FormatToolbar::Control::FontColor, "Font color", ControlKind::List, 1, true, ""},
    {FormatToolbar::Control::Highlight, "Highlight", ControlKind::List, 1, true, ""},
};

struct NamedStyle {
  const char* name;
  QTextListFormat::Style style;
};
inline constexpr NamedStyle kBulletStyles[6] = {
    {"Bullets", QTextListFormat::ListDisc},
    {"Arabic numbers", QTextListFormat::ListDecimal},
    {"Lower letters", QTextListFormat::ListLowerAlpha},
    {"Upper letters", QTextListFormat::ListUpperAlpha},
    {"Lower Roman numbers", QTextListFormat::ListLowerRoman},
    {"Upper Roman numbers", QTextListFormat::ListUpperRoman},
};

inline constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

struct CharsetSpec {
  const char* name;
  int charset;
};
inline constexpr CharsetSpec kCharsets[] = {
    {"Western", 0},
    {"Default", 1},
    {"Symbol", 2},
    {"Mac", 77},
    {"Japanese", 128},
    {"Korean", 129},
    {"Chinese GB", 134},
    {"Chinese Big5", 136},
    {"Greek", 161},
    {"Turkish", 162},
    {"Vietnamese", 163},
    {"Hebrew", 177},
    {"Arabic", 178},
    {"Baltic", 186},
    {"Cyrillic", 204},
    {"Thai", 222},
    {"Central European", 238},
    {"OEM", 255},
};

struct NamedColor {
  const char* name;
  QRgb rgb;
};
// Values 1 to 16 in this order.
inline constexpr NamedColor kColors[16] = {
    {"Black", 0xff000000},  {"Maroon", 0xff800000}, {"Green", 0xff008000}, {"Olive", 0xff808000},
    {"Navy", 0xff000080},   {"Purple", 0xff800080}, {"Teal", 0xff008080},  {"Gray", 0xff808080},
    {"Silver", 0xffc0c0c0}, {"Red", 0xffff0000},    {"Lime", 0xff00ff00},  {"Yellow", 0xffffff00},
    {"Blue", 0xff0000ff},   {"Fuchia", 0xffff00ff}, {"Aqua", 0xff00ffff},  {"White", 0xffffffff},
};

// The list value of a text list style (0 for a style outside the six).
int bulletValue(QTextListFormat::Style style);
QTextListFormat::Style bulletStyle(int value);
// The colour value of a brush property of the format: 0 when unset, -1 for a
// colour outside the sixteen.
int colorValue(const QTextFormat& format, int property);
// Changes the block format of every paragraph the cursor's selection
// touches (the caret's paragraph without one), as one undo step.
void applyToSelectedBlocks(QTextCursor cursor, const std::function<void(QTextBlockFormat&)>& fn);
// The control's icon: the desktop theme's, else one drawn here.
QIcon controlIcon(FormatToolbar::Control c);

}  // namespace vs
