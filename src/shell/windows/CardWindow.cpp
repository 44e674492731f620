/*
 * Shows a fixed-size card of pictures, texts and an optional read-only memo, and tells the caller
 * when it is gone. open() runs the steps in order: the constructor pushes the procedure and opens
 * the file, build() creates and places the controls, and then the window is shown. Clicks, the
 * close button and loss of activation all go through close(), so closeEvent() is where the
 * constructor's work is undone.
 */
#include "shell/windows/CardWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSettings>

#include "shell/richtext/MemoEditor.h"
#include "shell/richtext/PlainMemoBox.h"
#include "shell/windows/ControlLooks.h"
#include "shell/windows/Resizer.h"
#include "shell/windows/WindowHost.h"
#include "shell/windows/WindowState.h"

namespace vs {

// WA_DeleteOnClose makes Qt delete the window after it closes, so the returned pointer must not be
// used past that. Without an ini no saved state is restored.
CardWindow* CardWindow::open(const CardConfig& config, ProcedureCall call) {
  QWidget* owner = call.context.env().frame;
  auto* w = new CardWindow(config, std::move(call), owner);
  w->build();
  const QSize size = w->units_.size(w->config_.size.w, w->config_.size.h);
  w->setFixedSize(size);
  w->show();
  if (QSettings* ini = w->ctx_.env().ini) WindowState::restore(*ini, w->config_.procedure, w, false);
  w->raise();
  w->activateWindow();
  return w;
}

CardWindow::CardWindow(const CardConfig& config, ProcedureCall call, QWidget* parent)
    : QDialog(parent, Qt::Dialog),
      config_(config),
      ctx_(call.context),
      call_(std::move(call)),
      units_(fontFrom(config.font)) {
  setAttribute(Qt::WA_DeleteOnClose);
  ctx_.pushProcedure(config_.procedure);
  // Balanced by the close() in closeEvent(), which tests the same optional.
  if (config_.file) ctx_.file(*config_.file).open();
  WindowHost::registerWindow(this, &ctx_);
}

CardWindow::~CardWindow() = default;

void CardWindow::build() {
  setObjectName(config_.procedure);
  setFont(fontFrom(config_.font));
  setWindowTitle(config_.caption);
  if (const QIcon own = WindowHost::icon(config_.icon); !own.isNull()) setWindowIcon(own);
  if (config_.background.isValid()) {
    QPalette p = palette();
    p.setColor(QPalette::Window, config_.background);
    p.setColor(QPalette::WindowText, readableOn(config_.background));
    setPalette(p);
    setAutoFillBackground(true);
  }
  resizer_ = new Resizer(this, units_.size(config_.size.w, config_.size.h));
  auto place = [this](QWidget* w, const DluRect& r, Resize how) {
    resizer_->add(w, units_.rect(r.x, r.y, r.w, r.h), how);
  };
  for (const PictureConfig& p : config_.pictures) place(makePicture(this, p), p.rect, Resize::Grow);
  // A computed text is evaluated once, here, and does not follow later changes.
  for (const TextConfig& t : config_.texts)
    place(makeText(this, t, t.compute ? t.compute(ctx_) : t.text), t.rect, Resize::Follow);
  if (config_.memo) {
    const CardMemoConfig& m = *config_.memo;
    const QString text = ctx_.buffer(m.field.file).text(m.field);
    if (m.richText) {
      auto* editor = new MemoEditor(this);
      editor->setDisplayOnly(true);
      applyLook(editor, m.look);
      if (m.look.font) editor->setMemoFont(fontFrom(*m.look.font));
      editor->setMemo(text);
      memo_ = editor;
    } else {
      auto* box = new PlainMemoBox(m.field.def().maxChars(), this);
      box->setReadOnly(true);
      applyLook(box, m.look);
      box->setPlainText(text);
      memo_ = box;
    }
    memo_->setObjectName(m.field.name());
    place(memo_, m.rect, Resize::Grow);
  }
  if (config_.close.exists) {
    auto* b = new QPushButton(config_.close.text, this);
    b->setObjectName(QStringLiteral("close"));
    b->setToolTip(config_.close.tip);
    b->setIcon(WindowHost::icon(config_.close.icon));
    // Buttons in a QDialog are auto-default otherwise, and Enter could press this one.
    b->setAutoDefault(false);
    styleButton(b, config_.close);
    connect(b, &QPushButton::clicked, this, &QWidget::close);
    const DluRect& r = config_.close.rect;
    place(b, r, Resize::Move);
  }
  // A press on any part closes the card, the memo's viewport and scroll bars
  // included.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// A left press, a left double-click or a right press.
bool CardWindow::closingClick(QEvent* event) {
  if (!config_.closeOnClick) return false;
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
  const auto* m = static_cast<QMouseEvent*>(event);
  // Qt delivers the second press of a double-click as MouseButtonDblClick, so the left button
  // accepts both types.
  if (m->button() == Qt::LeftButton) return true;
  return event->type() == QEvent::MouseButtonPress && m->button() == Qt::RightButton;
}

// Covers the children present when build() ends; presses on the card's own surface reach the two
// mouse handlers below. Returning true keeps the press from the child, so with closeOnClick a left
// press on the close button closes the card before clicked() can fire.
bool CardWindow::eventFilter(QObject* watched, QEvent* event) {
  if (closingClick(event)) {
    close();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CardWindow::mousePressEvent(QMouseEvent* event) {
  if (closingClick(event)) {
    close();
    return;
  }
  QDialog::mousePressEvent(event);
}

void CardWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (closingClick(event)) {
    close();
    return;
  }
  QDialog::mouseDoubleClickEvent(event);
}

bool CardWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) wasActive_ = true;
  // A deactivation before the first activation is ignored, or the card could close while it is
  // still opening; tornDown_ ignores one that arrives during or after closing.
  if (event->type() == QEvent::WindowDeactivate && wasActive_ && !tornDown_) {
    const bool handled = QDialog::event(event);
    close();  // another window took the focus
    return handled;
  }
  return QDialog::event(event);
}

void CardWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (!config_.border.isValid()) return;
  QPainter p(this);
  // At least one pixel: a unit of 1 gives 1 / 2 = 0, raised to 1.
  const int t = std::max(1, units_.x(1) / 2);
  const QRect r = rect();
  p.fillRect(QRect(r.left(), r.top(), r.width(), t), config_.border);
  // QRect::bottom() is the last row inside: with height 100 and t = 2 the strip starts at 99 - 2 +
  // 1 = 98 and covers rows 98 and 99.
  p.fillRect(QRect(r.left(), r.bottom() - t + 1, r.width(), t), config_.border);
  p.fillRect(QRect(r.left(), r.top(), t, r.height()), config_.border);
  p.fillRect(QRect(r.right() - t + 1, r.top(), t, r.height()), config_.border);
}

void CardWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  if (tornDown_) return;
  // Set before the steps below, so a close they cause cannot pop the procedure or close the file
  // twice.
  tornDown_ = true;
  if (QSettings* ini = ctx_.env().ini) WindowState::save(*ini, config_.procedure, this, false);
  if (config_.file) ctx_.file(*config_.file).close();
  ctx_.popProcedure();
  ctx_.callResponse = Response::Cancelled;
  // Runs last, so the caller continues with the file closed, the procedure popped and the response
  // set.
  if (auto done = std::move(call_.done)) done();
}

}  // namespace vs
