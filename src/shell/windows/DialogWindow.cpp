/*
 * Runs a dialog over local values from opening to answer. open() builds the controls, shows the
 * window and sets the first focus; the entries, their values and the configured locals share one
 * index throughout. Typed text reaches the values through commit(), and OK commits them all again
 * before it calls the configured procedure or closes. accept() and reject() merely record an
 * answer through finish() and then close; closeEvent() does the teardown and hands the answer to
 * the caller, so each way of closing ends there.
 */
#include "shell/windows/DialogWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "data/Dates.h"
#include "data/Pictures.h"
#include "shell/windows/ControlLooks.h"
#include "shell/windows/DatePicker.h"
#include "shell/windows/FocusHighlight.h"
#include "shell/windows/Resizer.h"
#include "shell/windows/WindowHost.h"

namespace vs {

namespace {

// The case and a leading "@" do not matter: "@D10" and "d10" are dates, "@S30" is not.
bool isDatePicture(const QString& picture) {
  QString p = picture.toUpper();
  if (p.startsWith(QLatin1Char('@'))) p.remove(0, 1);
  return p.startsWith(QLatin1Char('D'));
}

// The calendars a dialog opened (windows of their own: the dialog is
// disabled while one is open).
QList<DatePicker*> pickersOf(const QObject* owner) {
  QList<DatePicker*> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<DatePicker*>(w); p && p->property("vsForm").value<QObject*>() == owner) out << p;
  return out;
}

// Disconnecting first keeps a closing calendar from running the dialog's handlers, which would
// enable and activate a dialog that is itself going away.
void closePickers(QObject* owner) {
  for (DatePicker* p : pickersOf(owner)) {
    p->disconnect(owner);
    p->close();
  }
}

}  // namespace

// The request and response are cleared first, so an answer left by an earlier call on this context
// is not taken for this one's.
DialogWindow* DialogWindow::open(const DialogConfig& config, ProcedureCall call) {
  Context& ctx = call.context;
  ctx.callRequest = Request::None;
  ctx.callResponse = Response::None;
  auto* w = new DialogWindow(config, std::move(call));
  w->build();
  WindowHost::show(w->ctx_.env(), w, w->config_.procedure, w->units_.size(w->config_.size.w, w->config_.size.h),
                   w->config_.resizable);
  // Laid out after the window is shown, so that the controls fit the size it has by then.
  w->resizer_->apply();
  w->highlighter_ = new FocusHighlighter(w);
  if (!w->entries_.empty()) {
    QLineEdit* first = w->entries_.front();
    first->setFocus(Qt::TabFocusReason);
    first->selectAll();
  }
  // Connected last, so the focus changes made while opening cannot make the dialog cancel itself.
  connect(qApp, &QApplication::focusChanged, w, [w](QWidget*, QWidget* now) { w->focusMoved(now); });
  return w;
}

// The units come from the same font that build() gives the window, so positions in dialog units
// match its text. The procedure name pushed here is popped in closeEvent().
DialogWindow::DialogWindow(const DialogConfig& config, ProcedureCall call)
    : QDialog(nullptr, Qt::Window),
      config_(config),
      ctx_(call.context),
      call_(std::move(call)),
      units_(fontFrom(config.font)) {
  ctx_.pushProcedure(config_.procedure);
  WindowHost::registerWindow(this, &ctx_);
}

DialogWindow::~DialogWindow() {
  // A focus change while the widget is being torn down must not reach it.
  disconnect(qApp, nullptr, this, nullptr);
  closePickers(this);
}

// The resizer has to exist before the first control is made, since place() and makeButton()
// register with it.
void DialogWindow::build() {
  setObjectName(config_.procedure);
  setFont(fontFrom(config_.font));
  setWindowTitle(config_.caption);
  if (const QIcon own = WindowHost::icon(config_.icon); !own.isNull()) setWindowIcon(own);
  resizer_ = new Resizer(this, units_.size(config_.size.w, config_.size.h));
  auto place = [this](QWidget* w, const DluRect& r, Resize how) {
    resizer_->add(w, units_.rect(r.x, r.y, r.w, r.h), how);
  };
  for (const TextConfig& t : config_.texts)
    place(makeText(this, t, t.compute ? t.compute(ctx_) : t.text), t.rect, Resize::Follow);
  for (const PictureConfig& p : config_.pictures) place(makePicture(this, p), p.rect, Resize::Grow);
  std::vector<QWidget*> order;
  for (size_t i = 0; i < config_.locals.size(); ++i) {
    const LocalConfig& l = config_.locals[i];
    auto* e = new QLineEdit(this);
    e->setObjectName(l.name);
    e->setToolTip(l.tip);
    // The limit is at least 1, because a maximum length of 0 would leave an entry that accepts no
    // text. Dates get no limit, as they may be typed in another form than their picture.
    if (!isDatePicture(l.picture)) e->setMaxLength(std::max(1, pictures::width(l.picture)));
    applyLook(e, l.look);
    place(e, l.rect, Resize::Follow);
    if (!l.prompt.isEmpty()) {
      auto* p = new QLabel(l.prompt, this);
      p->setBuddy(e);
      applyLook(p, l.promptLook);
      place(p, l.promptRect, Resize::Follow);
    }
    entries_.push_back(e);
    // A blank date is day number 0 and a blank text an empty string, so the value has its final
    // type from the start.
    values_.push_back(isDate(int(i)) ? QVariant(qint64(0)) : QVariant(QString()));
    // The result is ignored here: a date that cannot be read stays in the entry as typed, the
    // value keeps its last good day, and accept() stops on it later.
    connect(e, &QLineEdit::editingFinished, this, [this, i] { commit(int(i)); });
    order.push_back(e);
    if (l.dateButton.exists) {
      QPushButton* b = makeButton(l.dateButton, l.name + QStringLiteral(":date"));
      connect(b, &QPushButton::clicked, this, [this, i] { pickDate(int(i)); });
      order.push_back(b);
    }
  }
  const DluSize& sz = config_.size;
  // Without configured buttons, OK and Cancel go to the lower right corner. In a dialog 200 units
  // wide, OK spans 90 to 139 and Cancel 143 to 192, a gap of 4 between them.
  ok_ = makeButton(
      config_.ok.exists ? config_.ok : button(QStringLiteral("&OK"), {}, {}, {sz.w - 110, sz.h - 18, 49, 14}),
      QStringLiteral("ok"));
  // Enter in an entry presses OK; makeButton() turns auto-default off, so the other buttons do not
  // take that role when focused.
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &DialogWindow::accept);
  cancel_ =
      makeButton(config_.cancel.exists ? config_.cancel
                                       : button(QStringLiteral("&Cancel"), {}, {}, {sz.w - 57, sz.h - 18, 49, 14}),
                 QStringLiteral("cancel"));
  connect(cancel_, &QPushButton::clicked, this, &DialogWindow::reject);
  order.push_back(ok_);
  order.push_back(cancel_);
  for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

QPushButton* DialogWindow::makeButton(const ButtonConfig& b, const QString& name) {
  auto* p = new QPushButton(b.text, this);
  p->setObjectName(name);
  p->setToolTip(b.tip);
  p->setIcon(WindowHost::icon(b.icon));
  p->setAutoDefault(false);
  styleButton(p, b);
  resizer_->add(p, units_.rect(b.rect.x, b.rect.y, b.rect.w, b.rect.h), Resize::Move);
  return p;
}

bool DialogWindow::isDate(int index) const { return isDatePicture(config_.locals[size_t(index)].picture); }

// Names are compared without regard to case, and the first match wins.
int DialogWindow::indexOf(const QString& name) const {
  for (size_t i = 0; i < config_.locals.size(); ++i)
    if (config_.locals[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

// Gives the last committed value, which can lag behind the text being typed. An unknown name gives
// an invalid QVariant.
QVariant DialogWindow::value(const QString& name) const {
  const int i = indexOf(name);
  return i < 0 ? QVariant() : values_[size_t(i)];
}

QLineEdit* DialogWindow::entry(const QString& name) const {
  const int i = indexOf(name);
  return i < 0 ? nullptr : entries_[size_t(i)];
}

// Text loses its trailing spaces but keeps its leading ones. A date that cannot be parsed returns
// false and leaves the stored value as it was.
bool DialogWindow::commit(int index) {
  const QString text = entries_[size_t(index)]->text();
  if (!isDate(index)) {
    QString t = text;
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    values_[size_t(index)] = t;
    return true;
  }
  qint64 day = 0;
  if (!dates::parseEntry(text.trimmed(), &day)) return false;
  values_[size_t(index)] = day;
  return true;
}

void DialogWindow::showValue(int index) {
  const QVariant& v = values_[size_t(index)];
  entries_[size_t(index)]->setText(isDate(index) ? pictures::format(config_.locals[size_t(index)].picture, v)
                                                 : v.toString());
}

void DialogWindow::pickDate(int index) {
  // Takes over a date just typed, so the calendar opens on it; if it cannot be read, the calendar
  // opens on the last good value.
  commit(index);
  auto* picker = new DatePicker(values_[size_t(index)].toLongLong());
  picker->setProperty("vsForm", QVariant::fromValue<QObject*>(this));  // closes with the dialog
  picker->setObjectName(QStringLiteral("datePicker"));
  // While disabled, the dialog cannot open a second calendar or be confirmed from its buttons.
  setEnabled(false);
  connect(picker, &DatePicker::picked, this, [this, index](qint64 day) {
    values_[size_t(index)] = day;
    showValue(index);
  });
  QPointer<DialogWindow> self(this);
  // Tied to the calendar's destruction, which follows both a pick and a plain close, so the dialog
  // is enabled again either way. Enabling comes before setFocus(), as a disabled entry cannot take
  // the focus.
  connect(picker, &QObject::destroyed, this, [self, index] {
    if (!self) return;
    self->setEnabled(true);
    // The keyboard comes back to the dialog with the calendar gone.
    self->window()->activateWindow();
    WindowHost::activate(self);
    self->entries_[size_t(index)]->setFocus(Qt::OtherFocusReason);
  });
  picker->show();
}

void DialogWindow::accept() {
  if (finished_ || calling_) return;
  // Stops at the first entry that does not commit and puts the focus there; the dialog stays open
  // and no procedure is called.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (commit(int(i))) continue;
    entries_[i]->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (config_.okProcedure.isEmpty()) {
    finish(Response::Completed);
    close();
    return;
  }
  // While this is set, a second OK, Cancel and focus changes are ignored, so the procedure's
  // windows can come up without ending the dialog.
  calling_ = true;
  QPointer<DialogWindow> self(this);
  // The callback may come after the dialog is gone, hence the guarded pointer. The answer is
  // recorded before close(), because closeEvent() would otherwise record cancelled.
  Procedures::call(ctx_, config_.okProcedure, this, values(), [self] {
    if (!self) return;
    self->calling_ = false;
    self->finish(Response::Completed);
    self->close();
  });
}

void DialogWindow::reject() {
  if (finished_ || calling_) return;
  finish(Response::Cancelled);
  close();
}

// Once an answer is recorded, accept(), reject() and focusMoved() do nothing more.
void DialogWindow::finish(Response response) {
  finished_ = true;
  answer_ = response;
}

// The focus went to a window of another context: the dialog gives up, as
// Cancel does. Its calendar and the windows of its own procedure keep it.
void DialogWindow::focusMoved(QWidget* now) {
  // A null widget means that no widget of the application has the focus, for instance after
  // switching to another program; the dialog stays open then.
  if (!config_.closeOnFocusLoss || finished_ || calling_ || !now) return;
  const QVariant mine = property("vsContext");
  // The nearest ancestor carrying a context decides. A chain without one, as for a calendar that
  // has no parent, leaves the dialog open.
  for (QWidget* w = now; w; w = w->parentWidget()) {
    const QVariant theirs = w->property("vsContext");
    if (!theirs.isValid()) continue;
    if (theirs != mine) reject();
    return;
  }
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  if (!tornDown_ && !WindowHost::closeCallees(this)) {  // the report it runs first
    event->ignore();
    return;
  }
  // Closing from the title bar reaches this point with no answer yet and counts as cancelled.
  if (!finished_) finish(Response::Cancelled);
  event->accept();
  if (tornDown_) return;
  // Set before the teardown, so a further close event is accepted above without saving, popping or
  // answering twice.
  tornDown_ = true;
  closePickers(this);
  WindowHost::saveState(ctx_.env(), this, config_.procedure, config_.resizable);
  ctx_.popProcedure();
  // Stored before the callback runs, so the caller finds the answer on the context.
  ctx_.callResponse = answer_;
  // Held in a local, the callback stays alive while it runs even if it leads to the dialog being
  // deleted. It comes last because no member is touched after it.
  if (auto done = std::move(call_.done)) done();
}

void DialogWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A resize can arrive before build() has made the resizer.
  if (resizer_) resizer_->apply();
}

}  // namespace vs
