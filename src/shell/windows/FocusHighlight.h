// FocusHighlighter: the focus highlight of one window.
//
// When a control of the window gets the focus, the control that had it gets
// back its own palette and font and the rectangle around it is removed; then
// entries, spin boxes, text boxes, checks, radios and combo boxes get the
// yellow background (light rose, 255,230,230, for controls whose "vsRequired"
// property is true) and bold text, and every highlighted kind (list views
// too, which get only this) gets a yellow rectangle with a black outline, 2
// dialog units larger on every side, drawn behind it. Buttons, labels, tab
// bars and hidden or disabled controls are never highlighted. The rectangle
// follows the control when it moves or is resized.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>

class QWidget;

namespace vs {

inline const QColor kHighlightYellow{255, 255, 0};
inline const QColor kHighlightRose{255, 230, 230};

class FocusHighlighter : public QObject {
  Q_OBJECT
 public:
  explicit FocusHighlighter(QWidget* window);
  ~FocusHighlighter() override;
  QWidget* highlighted() const { return current_; }
  // The rectangle drawn behind the highlighted control (nullptr when none).
  QWidget* frame() const;
  // Highlights the focused control again (after a refresh).
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void focusChanged(QWidget* old, QWidget* now);
  void clear();
  void apply(QWidget* w);
  void placeFrame();

  QWidget* window_;
  QPointer<QWidget> current_;
  QPalette savedPalette_;
  QFont savedFont_;
  bool savedAutoFill_ = false;
  QWidget* frame_ = nullptr;
};

}  // namespace vs
