/*
 * Turns the shared look settings into Qt fonts, palettes, labels and button styling. Where a
 * design gives a background but no text colour, the text colour comes from readableOn(), reached
 * through withReadableText() for general widgets and directly for button faces. Nothing here
 * positions a widget or keeps state between calls. The movie and the focus filter are children of
 * the widget they serve and are deleted with it.
 */
#include "shell/windows/ControlLooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QStatusTipEvent>
#include <cmath>

namespace vs {

namespace {

Qt::Alignment alignmentOf(Align a) {
  switch (a) {
    case Align::Center:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Sends the button's status text up to the frame while it has the focus.
class StatusOnFocus : public QObject {
 public:
  using QObject::QObject;

 protected:
  // The event is only watched, not consumed, so the button handles its focus as usual. Losing the
  // focus sends an empty tip.
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      QStatusTipEvent tip(event->type() == QEvent::FocusIn ? w->statusTip() : QString());
      QCoreApplication::sendEvent(w, &tip);
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

QFont fontFrom(const FontConfig& f) {
  QFont font(f.family, f.pointSize);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  return font;
}

// Pure blue has a luminance of 0.0722 and gets white text; mid grey (128, 128, 128) comes to about
// 0.216 and gets black.
QColor readableOn(const QColor& background) {
  // Relative luminance as WCAG defines it; the contrast with black is higher
  // than with white above about 0.18.
  auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const double l = 0.2126 * channel(background.redF()) + 0.7152 * channel(background.greenF()) +
                   0.0722 * channel(background.blueF());
  return l > 0.179 ? QColor(Qt::black) : QColor(Qt::white);
}

ColorConfig withReadableText(ColorConfig c) {
  if (c.background.isValid() && !c.text.isValid()) c.text = readableOn(c.background);
  if (c.selectedBackground.isValid() && !c.selectedText.isValid()) c.selectedText = readableOn(c.selectedBackground);
  return c;
}

// The font is set before the colours are looked at, so a look with a font alone still takes
// effect. Starting from the widget's own palette keeps the roles that are not set here.
void applyLook(QWidget* w, const LookConfig& look) {
  if (look.font) w->setFont(fontFrom(*look.font));
  const ColorConfig colors = withReadableText(look.colors);
  const QColor& text = colors.text;
  const QColor& background = colors.background;
  if (!text.isValid() && !background.isValid()) return;
  QPalette p = w->palette();
  if (text.isValid()) {
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
  }
  if (background.isValid()) {
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Base, background);
    // A label paints no background of its own; an entry paints its base.
    if (!qobject_cast<QLineEdit*>(w)) w->setAutoFillBackground(true);
  }
  w->setPalette(p);
}

QLabel* makeText(QWidget* parent, const TextConfig& t, const QString& shown) {
  auto* label = new QLabel(shown, parent);
  // Without this, QLabel would guess the format, and a text holding tags would be rendered as
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(alignmentOf(t.align));
  label->setProperty("vsTab", t.tab);
  applyLook(label, t.look);
  return label;
}

QLabel* makePicture(QWidget* parent, const PictureConfig& p) {
  auto* label = new QLabel(parent);
  label->setScaledContents(true);
  label->setProperty("vsTab", p.tab);
  QImageReader reader(p.image);
  // Qt reports 0 frames when the format cannot tell its count, so an animated file of unknown
  // length is played too.
  if (reader.supportsAnimation() && reader.imageCount() != 1) {
    auto* movie = new QMovie(p.image, QByteArray(), label);
    label->setMovie(movie);
    movie->start();
  } else {
    label->setPixmap(QPixmap(p.image));
  }
  return label;
}

void styleButton(QPushButton* b, const ButtonConfig& c) {
  if (!c.status.isEmpty()) {
    b->setStatusTip(c.status);
    b->installEventFilter(new StatusOnFocus(b));
  }
  if (c.color.isValid() || c.textColor.isValid()) {
    QPalette p = b->palette();
    if (c.color.isValid()) p.setColor(QPalette::Button, c.color);
    // With no caption colour the face colour must be valid, as the outer test needs one of the
    // two, so readableOn() has a real colour to work from.
    if (c.textColor.isValid())
      p.setColor(QPalette::ButtonText, c.textColor);
    else
      p.setColor(QPalette::ButtonText, readableOn(c.color));
    b->setPalette(p);
  }
}

}  // namespace vs
