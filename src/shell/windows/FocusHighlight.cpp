/*
 * Highlights the focused control of one window and undoes it when the focus moves on. A focus
 * change reported by QApplication runs clear(), which restores what was saved from the last
 * control, then apply(), which saves the new one's looks, changes them and puts a sibling widget
 * behind it. An event filter on that control keeps the sibling in place until clear() removes the
 * filter. The saved looks belong to current_ alone, so clear() has to come before apply().
 */
#include "shell/windows/FocusHighlight.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

#include "shell/windows/ControlLooks.h"
#include "shell/windows/DialogUnits.h"

namespace vs {

namespace {

enum class Kind { None, Full, FrameOnly };

Kind kindOf(QWidget* w) {
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
      qobject_cast<QTextEdit*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
      qobject_cast<QComboBox*>(w))
    return Kind::Full;
  if (qobject_cast<QAbstractItemView*>(w)) return Kind::FrameOnly;
  return Kind::None;
}

// The yellow rectangle with its black outline, behind the control.
class Frame : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), kHighlightYellow);
    p.setPen(Qt::black);
    // drawRect() reaches one pixel past the given width and height, so the rectangle is shrunk by
    // one: a 100 by 20 frame is outlined along 0..99 and 0..19.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

}  // namespace

FocusHighlighter::FocusHighlighter(QWidget* window) : QObject(window), window_(window) {
  connect(qApp, &QApplication::focusChanged, this, &FocusHighlighter::focusChanged);
  if (QWidget* f = QApplication::focusWidget(); f && window_->isAncestorOf(f)) apply(f);
}

FocusHighlighter::~FocusHighlighter() = default;

QWidget* FocusHighlighter::frame() const { return current_ ? frame_ : nullptr; }

void FocusHighlighter::focusChanged(QWidget*, QWidget*) {
  // The focus as it is now: a change can be reported after a later one (a
  // sub-window that takes the focus hands it on to its control at once, and
  // that change is reported first).
  QWidget* now = QApplication::focusWidget();
  if (now == current_) return;
  clear();
  if (now && window_->isAncestorOf(now)) apply(now);
}

void FocusHighlighter::refresh() {
  QWidget* f = QApplication::focusWidget();
  // Clearing first matters even for the same control: otherwise apply() would save the highlight
  // as the control's own looks.
  clear();
  if (f && window_->isAncestorOf(f)) apply(f);
}

void FocusHighlighter::clear() {
  // current_ is a QPointer, so a control deleted meanwhile reads as null and nothing is restored.
  if (current_) {
    current_->removeEventFilter(this);
    current_->setPalette(savedPalette_);
    current_->setFont(savedFont_);
    current_->setAutoFillBackground(savedAutoFill_);
  }
  current_ = nullptr;
  if (frame_) frame_->hide();
}

void FocusHighlighter::apply(QWidget* w) {
  const Kind kind = kindOf(w);
  if (kind == Kind::None || !w->isVisible() || !w->isEnabled() || !w->parentWidget()) return;
  current_ = w;
  savedPalette_ = w->palette();
  savedFont_ = w->font();
  savedAutoFill_ = w->autoFillBackground();
  if (kind == Kind::Full) {
    const QColor bg = w->property("vsRequired").toBool() ? kHighlightRose : kHighlightYellow;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, bg);
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::Button, bg);
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
      p.setColor(role, readableOn(bg));
    w->setPalette(p);
    // Checks and radios paint no background of their own; without the fill the new Window colour
    // would not show.
    if (qobject_cast<QAbstractButton*>(w)) w->setAutoFillBackground(true);
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
  }
  // stackUnder() and the geometry in placeFrame() need a frame with the same parent as the
  // control, so a control in another container gets a new one.
  if (!frame_ || frame_->parentWidget() != w->parentWidget()) {
    delete frame_;
    frame_ = new Frame(w->parentWidget());
    frame_->setObjectName(QStringLiteral("vsFocusFrame"));
    frame_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  w->installEventFilter(this);
  placeFrame();
}

void FocusHighlighter::placeFrame() {
  if (!current_ || !frame_) return;
  // Measured in the window's font, as apply() may have made the control's own bold.
  const DialogUnits du(window_->font());
  const int dx = du.x(2), dy = du.y(2);
  frame_->setGeometry(current_->geometry().adjusted(-dx, -dy, dx, dy));
  frame_->stackUnder(current_);
  frame_->setVisible(current_->isVisible());
  frame_->update();
}

bool FocusHighlighter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == current_) {
    switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
        placeFrame();
        break;
      case QEvent::Hide:
      case QEvent::EnabledChange:
        // EnabledChange comes for enabling too, so the control's state decides, not the event.
        if (!current_->isVisible() || !current_->isEnabled()) clear();
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vs
