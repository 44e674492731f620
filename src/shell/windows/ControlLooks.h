// The looks every window kind gives its controls from the shared settings
// (WindowConfig.h): fonts, colours, fixed texts, pictures and buttons.
//
// fontFrom() turns a FontConfig into the font (bold, italic, underline
// included); applyLook() gives a widget its own font and colours, which the
// focus highlight puts back when the focus leaves it. makeText() and
// makePicture() build a fixed text or a picture as a child of `parent`; the
// caller places them. A picture whose file holds several frames is shown
// moving (its movie runs while the label exists); one that cannot be read
// shows nothing. styleButton() gives a button its face and caption colours
// and its status-bar text: the frame shows it while the mouse is over the
// button (Qt's status tips) and while the button has the focus; leaving the
// button by the keyboard clears it again.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include "shell/windows/WindowConfig.h"

class QLabel;
class QPushButton;
class QWidget;

namespace vs {

QFont fontFrom(const FontConfig& font);
// Black or white, whichever reads better on `background`. Where a design
// fixes a background and leaves the text to the desktop's palette, the text
// takes this colour, so a dark palette's light text never lands on a pale
// background.
QColor readableOn(const QColor& background);
// The colours with a text colour for each fixed background that has none.
ColorConfig withReadableText(ColorConfig colors);
void applyLook(QWidget* widget, const LookConfig& look);
QLabel* makeText(QWidget* parent, const TextConfig& text, const QString& shown);
QLabel* makePicture(QWidget* parent, const PictureConfig& picture);
void styleButton(QPushButton* button, const ButtonConfig& config);

}  // namespace vs
