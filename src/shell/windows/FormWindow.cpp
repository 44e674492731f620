/*
 * Runs one form as a procedure. open() settles refused and Delete requests without a window; for
 * the others it builds the form, shows the record and returns, and signals do the rest. Values
 * pass between the controls and the file's record through putValue() and valueOf(), with the
 * config's hooks run in between. OK goes through accept() and save(), Cancel through reject();
 * both reach finish(), which sets the answer, and then closeEvent(), which gives back the file and
 * the procedure entry and calls the caller's done. A window that has not been through finish()
 * refuses to close.
 */
#include "shell/windows/FormWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabBar>

#include "data/Dates.h"
#include "data/Pictures.h"
#include "shell/windows/ControlLooks.h"
#include "shell/windows/DatePicker.h"
#include "shell/windows/FocusHighlight.h"
#include "shell/windows/FormWindowParts_p.h"
#include "shell/windows/Resizer.h"
#include "shell/windows/TabOrder.h"
#include "shell/windows/WindowHost.h"

namespace {

// Moves the focus into an entry the way Tab does: its text is selected, so
// what is typed next replaces it instead of joining it. Selecting here also
// covers a window not shown yet, where the focus event comes later.
void enterControl(QWidget* w) {
  w->setFocus(Qt::TabFocusReason);
  if (auto* line = qobject_cast<QLineEdit*>(w))
    line->selectAll();
  else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
    spin->selectAll();
}

}  // namespace
namespace vs {

using namespace formwindow;

FormWindow* FormWindow::open(const FormConfig& config, ProcedureCall call) {
  Context& ctx = call.context;
  const Request req = ctx.callRequest;
  // The request is taken out of the context at once, so a procedure called from the form does not
  // find it there; the window keeps its own copy in request_.
  ctx.callRequest = Request::None;
  ctx.callResponse = Response::None;
  for (const RefusedRequest& r : config.refused) {
    // None is what a RefusedRequest holds by default, so such an entry refuses nothing.
    if (r.request != req || req == Request::None) continue;
    ctx.pushProcedure(config.procedure);
    FileManager& f = ctx.file(config.file);
    // This open and the push above are paired with the close and pop below, as no window exists
    // whose closeEvent() would do it.
    f.open();
    MessageArgs args;
    args.message = r.text;
    args.procedure = config.procedure;
    ctx.sink().show(MsgId::InvalidRequest, args);
    if (req == Request::Insert) f.cancelPrime();  // the number it had reserved is free again
    f.close();
    ctx.popProcedure();
    ctx.callResponse = Response::Cancelled;
    if (call.done) call.done();
    return nullptr;
  }
  if (req == Request::Delete) {
    ctx.pushProcedure(config.procedure);
    FileManager& f = ctx.file(config.file);
    f.open();
    MessageArgs args;
    args.file = QString::fromLatin1(f.def().label);
    args.procedure = config.procedure;
    Response r = Response::Cancelled;
    // A copy taken before remove(), because the deleted hook is promised the record as it was.
    const RecordBuffer removed = f.record();
    // remove() is tried only after a Yes; any other answer, or a removal that fails, leaves the
    // response at Cancelled and the hook uncalled.
    if (ctx.sink().show(MsgId::ConfirmDelete, args) == Answer::Yes && f.remove()) r = Response::Completed;
    if (r == Response::Completed && config.deleted) config.deleted(ctx, removed);
    f.close();
    ctx.popProcedure();
    ctx.callResponse = r;
    if (call.done) call.done();
    return nullptr;
  }
  // The window takes over done and copies the config, so the code below reads w->config_ and ctx,
  // not call.
  auto* w = new FormWindow(config, std::move(call), req);
  w->build();
  if (w->config_.extend) w->config_.extend(*w);
  applyTabOrder(*w, w->config_.tabOrder);
  w->loadControls();
  for (auto& c : w->controls_) c->initial = w->valueOf(*c);
  w->loaded_ = w->record();
  if (req == Request::View) w->setViewMode();
  WindowHost::show(w->ctx_.env(), w, w->config_.procedure, w->units_.size(w->config_.size.w, w->config_.size.h),
                   w->config_.resizable);
  w->resizer_->apply();
  // Made after the window is shown, since the highlighter passes over controls that are not
  // visible.
  w->highlighter_ = new FocusHighlighter(w);
  switch (req) {
    case Request::Insert:
      w->setWindowTitle(QStringLiteral("Add a New Record"));
      break;
    case Request::Change:
      w->setWindowTitle(QStringLiteral("Edit Selected Record"));
      break;
    case Request::View:
      w->setWindowTitle(QStringLiteral("View Record"));
      break;
    default:
      break;
  }
  // When the host has put the form inside another window, that one carries the visible title and
  // must be given it as well.
  if (QWidget* sub = WindowHost::frameOf(w); sub != w) sub->setWindowTitle(w->windowTitle());
  // After the copy: what the screen changes now counts as a change.
  if (w->config_.opened) {
    w->config_.opened(*w);
    w->loadControls();
  }
  QWidget* first = nullptr;
  if (w->config_.firstFocus >= 0 && w->config_.firstFocus < int(w->controls_.size()))
    first = w->controls_[size_t(w->config_.firstFocus)]->widget;
  // An index outside the list, or a control that takes no focus, falls back to the first enabled
  // control in the focus order.
  if (!first || first->focusPolicy() == Qt::NoFocus) first = w->firstControl();
  if (first) {
    Control* c = w->controlOf(first);
    // The control's tab comes up first, because a hidden widget cannot take the focus.
    if (c) w->setTab(c->cfg->tab);
    // Reset so that the test below can tell whether enterControl() already brought a focus event
    // through eventFilter(); Selected then runs once, not twice.
    w->selected_ = nullptr;
    enterControl(first);
    // A window not active yet gives the focus when it becomes active; the
    // first control is selected all the same.
    if (c && w->selected_ != first) w->runFieldEvent(c->cfg->field, FieldEvent::Selected);
  }
  return w;
}

FormWindow::FormWindow(const FormConfig& config, ProcedureCall call, Request request)
    : QDialog(nullptr, Qt::Window),
      config_(config),
      ctx_(call.context),
      call_(std::move(call)),
      request_(request),
      units_(fontFrom(config.font)),
      loaded_(config.file) {
  // Both this push and the open below are undone in closeEvent(), not in the destructor, so a form
  // has to be closed for its file and procedure entry to be given back.
  ctx_.pushProcedure(config_.procedure);
  file().open();
  WindowHost::registerWindow(this, &ctx_);
}

namespace {

// The calendars a form opened (windows of their own, not its children: the
// form is disabled while one is open).
QList<DatePicker*> pickersOf(const QObject* form) {
  QList<DatePicker*> out;
  // The form is known by the vsForm property that pickDate() sets; the pointer is only compared,
  // so this also works while the form is being destroyed.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* p = qobject_cast<DatePicker*>(w); p && p->property("vsForm").value<QObject*>() == form) out << p;
  return out;
}

}  // namespace

FormWindow::~FormWindow() {
  for (DatePicker* p : pickersOf(this)) {
    // Cut off first, so that closing the calendar does not run the handlers of pickDate() on a
    // form that is going away.
    p->disconnect(this);
    p->close();
  }
}

void FormWindow::build() {
  setObjectName(config_.procedure);
  setFont(fontFrom(config_.font));
  setWindowTitle(config_.caption);
  // A window without an icon of its own shows the program's.
  if (const QIcon own = WindowHost::icon(config_.icon); !own.isNull()) setWindowIcon(own);
  resizer_ = new Resizer(this, units_.size(config_.size.w, config_.size.h));
  if (!config_.tabs.isEmpty()) {
    const DluRect& s = config_.sheet;
    auto* sheet = new QFrame(this);
    sheet->setFrameShape(QFrame::StyledPanel);
    // The top 12 units of the sheet belong to the tab bar. A sheet at y 10 with height 100 gets
    // its bar at 10 and its panel at 22, 88 high; one lower than 12 gets a panel of height 0.
    resizer_->add(sheet, units_.rect(s.x, s.y + 12, s.w, std::max(0, s.h - 12)), Resize::Grow);
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setFocusPolicy(Qt::NoFocus);
    for (const QString& t : config_.tabs) tabs_->addTab(t);
    resizer_->add(tabs_, units_.rect(s.x, s.y, s.w, 12), Resize::Follow);
    // Connected after the tabs are in, as adding the first one already changes the current index;
    // setTab() is called at the end of build(), when the controls exist.
    connect(tabs_, &QTabBar::currentChanged, this, &FormWindow::setTab);
  }
  for (const TextConfig& t : config_.texts)
    resizer_->add(makeText(this, t, t.compute ? t.compute(ctx_) : t.text),
                  units_.rect(t.rect.x, t.rect.y, t.rect.w, t.rect.h), Resize::Follow);
  for (const PictureConfig& p : config_.pictures)
    resizer_->add(makePicture(this, p), units_.rect(p.rect.x, p.rect.y, p.rect.w, p.rect.h), Resize::Grow);
  // Controls come before lookups, which find their target, its tab and their place in the focus
  // order through controlOf().
  for (const ControlConfig& c : config_.controls) buildControl(c);
  for (size_t i = 0; i < config_.lookups.size(); ++i) {
    const LookupConfig& l = config_.lookups[i];
    Control* target = controlOf(l.target);
    QPushButton* b = makeButton(l.button, l.name, target ? target->cfg->tab : -1);
    connect(b, &QPushButton::clicked, this, [this, i] { runLookup(int(i)); });
    b->setProperty("vsLockedInView", l.lockedInView);
    if (!l.tabStop) b->setFocusPolicy(Qt::ClickFocus);
    // Kept in the order of config_.lookups: runLookup() uses one index for both.
    lookupButtons_.push_back(b);
    // In the focus order just after its control (and earlier buttons).
    Control* follows = l.after ? controlOf(*l.after) : target;
    auto at = std::find(focusOrder_.begin(), focusOrder_.end(), follows ? follows->widget : nullptr);
    if (at == focusOrder_.end())
      focusOrder_.push_back(b);
    else {
      // Steps over buttons already standing after the control. With the order A, B, a first lookup
      // on A gives A, a1, B and a second one A, a1, a2, B.
      ++at;
      while (at != focusOrder_.end() && qobject_cast<QPushButton*>(*at)) ++at;
      focusOrder_.insert(at, b);
    }
  }
  for (const FormExtraButton& e : config_.extraButtons) {
    QPushButton* b = makeButton(e.button, e.name, -1);
    // Points into the window's own config_, so extraButtons must not be resized or replaced while
    // the form lives.
    const FormExtraButton* ep = &e;
    connect(b, &QPushButton::clicked, this, [this, ep] {
      if (ep->onClick) ep->onClick(*this);
    });
    b->setProperty("vsLockedInView", e.lockedInView);
    otherButtons_.push_back(b);
    focusOrder_.push_back(b);
  }
  // A form always has OK and Cancel; without settings they sit at the bottom right.
  const DluSize& sz = config_.size;
  // With a size of 300 by 200, OK stands at x 190 and Cancel at x 243, both at y 182: 4 units
  // between them, 8 to the right edge and 4 below.
  const ButtonConfig ok =
      config_.ok.exists ? config_.ok : button(QStringLiteral("&OK"), {}, {}, {sz.w - 110, sz.h - 18, 49, 14});
  const ButtonConfig cancel = config_.cancel.exists
                                  ? config_.cancel
                                  : button(QStringLiteral("&Cancel"), {}, {}, {sz.w - 57, sz.h - 18, 49, 14});
  ok_ = makeButton(ok, QStringLiteral("ok"), -1);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &FormWindow::accept);
  cancel_ = makeButton(cancel, QStringLiteral("cancel"), -1);
  connect(cancel_, &QPushButton::clicked, this, &FormWindow::reject);
  focusOrder_.push_back(ok_);
  focusOrder_.push_back(cancel_);
  if (config_.help.exists) {
    QPushButton* h = makeButton(config_.help, QStringLiteral("help"), -1);
    connect(h, &QPushButton::clicked, this, &FormWindow::help);
    otherButtons_.push_back(h);
    focusOrder_.push_back(h);
  }
  // setTabOrder() only links two widgets, so the whole chain is set pair by pair from front to
  // back.
  for (size_t i = 1; i < focusOrder_.size(); ++i) setTabOrder(focusOrder_[i - 1], focusOrder_[i]);
  auto* recall =
      new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(recall, &QShortcut::activated, this, [this] {
    // With the focus on a button or outside the form no control is found and the key does nothing.
    if (Control* c = controlOf(QApplication::focusWidget())) recallField(c->cfg->field);
  });
  setTab(0);
}

QPushButton* FormWindow::makeButton(const ButtonConfig& b, const QString& name, int tab) {
  auto* p = new QPushButton(b.text, this);
  p->setObjectName(name);
  p->setToolTip(b.tip);
  p->setIcon(WindowHost::icon(b.icon));
  // A button in a QDialog is auto-default otherwise and would take the Enter key from OK while it
  // has the focus.
  p->setAutoDefault(false);
  // setTab() reads this; a negative tab means the button is shown whichever tab is up.
  p->setProperty("vsTab", tab);
  p->setProperty("vsLockedInView", true);
  styleButton(p, b);
  resizer_->add(p, units_.rect(b.rect.x, b.rect.y, b.rect.w, b.rect.h), Resize::Move);
  return p;
}

void FormWindow::setTab(int tab) {
  if (tabs_ && tabs_->currentIndex() != tab) {
    // currentChanged leads back to this method, so it is blocked while the index is set from code.
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(tab);
  }
  // Only direct children are looked at, which is why place() makes the form the parent; a child
  // without vsTab, such as the sheet's panel, is left as it is.
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !w->property("vsTab").isValid()) continue;
    const int t = w->property("vsTab").toInt();
    if (t >= 0) w->setVisible(t == tab);
  }
}

QWidget* FormWindow::firstControl() const {
  for (QWidget* w : focusOrder_)
    if (controlOf(w) && w->isEnabled()) return w;
  // Without an enabled control whatever stands first is taken, even a button; an empty order gives
  // nullptr, so callers test the result.
  return focusOrder_.empty() ? nullptr : focusOrder_.front();
}

QWidget* FormWindow::focusAfter(QWidget* widget) const {
  auto it = std::find(focusOrder_.begin(), focusOrder_.end(), widget);
  if (it == focusOrder_.end()) return widget;
  // Disabled widgets are passed over and the search does not wrap round: after the last enabled
  // one the widget itself is the answer.
  for (++it; it != focusOrder_.end(); ++it)
    if ((*it)->isEnabled()) return *it;
  return widget;
}

void FormWindow::setViewMode() {
  for (auto& c : controls_) {
    if (!c->cfg->lockedInView) {
      if (c->memo) c->memo->setViewMode(true);
      continue;
    }
    switch (c->cfg->kind) {
      case ControlKind::Entry:
        // Read-only rather than disabled, so the text can still be selected and copied; checks and
        // drop lists have no such state and are disabled below.
        static_cast<QLineEdit*>(c->widget)->setReadOnly(true);
        break;
      case ControlKind::Spin:
        static_cast<QSpinBox*>(c->widget)->setReadOnly(true);
        break;
      case ControlKind::Memo:
        c->memo->setReadOnly(true);
        break;
      case ControlKind::Check:
      case ControlKind::DropList:
        c->widget->setEnabled(false);
        break;
      case ControlKind::Display:
        break;
    }
  }
  for (QPushButton* b : lookupButtons_)
    if (b->property("vsLockedInView").toBool()) b->setEnabled(false);
  // OK and Cancel are in neither list and so stay usable; Help is in this one and is disabled.
  for (QPushButton* b : otherButtons_)
    if (b->property("vsLockedInView").toBool()) b->setEnabled(false);
}

void FormWindow::recallField(FieldRef field) {
  Control* c = controlOf(field);
  if (!c || request_ == Request::View) return;
  if (c->cfg->kind == ControlKind::Memo) {
    // Memo editors take no part in recall, except that after a change made
    // through another window the user's own text comes back: the form then
    // shows the stored record, and nothing else would return what was typed.
    if (!userValues_) return;
    putValue(*c, userValues_->text(field));
    if (field.def().richText)
      record().setRaw(field.index, valueOf(*c).toString());
    else
      record().set(field, valueOf(*c));
  } else {
    if (!c->cfg->recall || c->cfg->kind == ControlKind::Display) return;
    // After a save that met a changed record, what the user had typed comes first; otherwise it is
    // the record last saved through this procedure, which accept() stores.
    const RecordBuffer& source = userValues_ ? *userValues_ : ctx_.recall(config_.procedure, config_.file);
    putValue(*c, source.value(field));
    // Read back from the control, so the record holds the value as the control gives it.
    record().set(field, valueOf(*c));
  }
  // As for a typed value: what the form computes from the field follows.
  runFieldEvent(field, FieldEvent::Accepted);
}

void FormWindow::runFieldEvent(FieldRef field, FieldEvent event) {
  if (!config_.fieldEvent) return;
  // A copy, since the hook works on the record itself; the comparison below finds what it changed.
  const RecordBuffer before = record();
  config_.fieldEvent(*this, field, event);
  // What the hook changed is shown again; the rest keeps what is typed there.
  for (auto& c : controls_) {
    const int i = c->cfg->field.index;
    // The index counts within one file, so a control on another file's field is skipped rather
    // than compared with the wrong field.
    if (c->cfg->field.file == config_.file && record().value(i) != before.value(i)) putValue(*c, record().value(i));
  }
  // Null until open() has shown the window; an event before that has no highlight to renew.
  if (highlighter_) highlighter_->refresh();
}

void FormWindow::runLookup(int index) {
  const LookupConfig& l = config_.lookups[size_t(index)];
  Control* c = controlOf(l.target);
  if (c) record().set(l.target, valueOf(*c));
  FileManager& lf = ctx_.file(l.source.file);
  RecordBuffer& lb = ctx_.buffer(l.source.file);
  lf.open();
  const QVariant typed = record().value(l.target);
  lb.clear();
  lb.set(l.source, typed);
  // The list opens on the first record at or after the typed value. Among 10, 30 and 50, typing 40
  // opens on 50; typing 60 finds none, and the buffer is left with just 60.
  if (!lf.fetchAtOrAfter(l.key)) {
    lb.clear();  // past the last record: no record to open on
    lb.set(l.source, typed);
  }
  const Request saved = ctx_.callRequest;
  // The called list finds Select as its request; the callback puts the earlier one back.
  ctx_.callRequest = Request::Select;
  QPointer<FormWindow> self(this);
  QPushButton* button = lookupButtons_[size_t(index)];
  Procedures::call(ctx_, l.procedure, this, {}, [self, index, saved, button] {
    if (!self) return;
    const LookupConfig& l = self->config_.lookups[size_t(index)];
    Context& ctx = self->ctx_;
    if (ctx.callResponse == Response::Completed) {
      if (Control* c = self->controlOf(l.target)) {
        // The chosen record is read from the lookup file's buffer, so this comes before that file
        // is closed below.
        self->putValue(*c, ctx.buffer(l.source.file).value(l.source));
        self->record().set(l.target, self->valueOf(*c));
        self->runFieldEvent(l.target, FieldEvent::Accepted);
      }
      // The list's Completed has been used; it must not stay in the shared context as if it were
      // the form's own answer.
      ctx.callResponse = Response::Cancelled;
      enterControl(self->focusAfter(button));
    } else {
      button->setFocus(Qt::OtherFocusReason);
    }
    ctx.callRequest = saved;
    ctx.file(l.source.file).close();
    WindowHost::activate(self);
  });
}

void FormWindow::pickDate(FieldRef field) {
  // Typed values go into the record first: the calendar opens on the date as typed, and
  // loadControls() after a choice does not bring back older values elsewhere.
  commitControls();
  auto* picker = new DatePicker(record().number(field));
  picker->setProperty("vsForm", QVariant::fromValue<QObject*>(this));  // closes with the form
  picker->setObjectName(QStringLiteral("datePicker"));
  QPointer<FormWindow> self(this);
  setEnabled(false);
  connect(picker, &DatePicker::picked, this, [this, field](qint64 day) {
    record().set(field, day);
    loadControls();
    runFieldEvent(field, FieldEvent::Accepted);
  });
  // The form is enabled again only when the picker object is destroyed, with a day picked or not,
  // so a picker that were merely hidden would leave the form disabled.
  connect(picker, &QObject::destroyed, this, [self, field] {
    if (!self) return;
    // Enabling has to come before the focus is set below, as a disabled control cannot take it.
    self->setEnabled(true);
    self->runFieldEvent(field, FieldEvent::PickerClosed);
    // The keyboard comes back to the form with the calendar gone.
    self->window()->activateWindow();
    WindowHost::activate(self);
    if (QWidget* w = self->control(field)) w->setFocus(Qt::OtherFocusReason);
  });
  picker->show();
}

void FormWindow::place(QWidget* widget, DluRect rect, Resize how, int tab) {
  widget->setParent(this);
  widget->setProperty("vsTab", tab);
  resizer_->add(widget, units_.rect(rect.x, rect.y, rect.w, rect.h), how);
  // setParent() hides a widget, so it is shown again here, unless it belongs to a tab that is not
  // up.
  widget->setVisible(tab < 0 || !tabs_ || tabs_->currentIndex() == tab);
}

bool FormWindow::save() {
  const int recField = record().def().recordNumberField();
  // Only a Yes to the error message goes round again; every other way out returns.
  for (;;) {
    const Status s = request_ == Request::Insert ? file().insert() : file().update(true);
    if (s) return true;
    MessageArgs args;
    args.file = QString::fromLatin1(file().def().label);
    args.errorText = s.text();
    args.procedure = config_.procedure;
    if (s.code() == Status::Changed) {
      // Kept before the fetch below overwrites the record; recallField() gives these values back
      // field by field.
      userValues_ = std::make_unique<RecordBuffer>(record());
      ctx_.sink().show(MsgId::RecordWasNotUpdated, args);
      const qint64 recno = recField >= 0 ? record().number(recField) : 0;
      if (recno > 0 && file().fetchRecord(recno)) {
        loadControls();
        // The freshly read record becomes the new starting point, so only what is entered from
        // here on counts as a change.
        for (auto& c : controls_) c->initial = valueOf(*c);
        loaded_ = record();
      }
      return false;
    }
    if (s.code() == Status::NotFound && request_ == Request::Change) {
      // Deleted by another context meanwhile: nothing to write over.
      ctx_.sink().show(MsgId::RecordChangedOrDeleted, args);
      return false;
    }
    // No message is shown here for these two; the form stays open for another try.
    if (s.code() == Status::Duplicate || s.code() == Status::Invalid) return false;
    const Answer a = ctx_.sink().show(MsgId::RecordUpdateError, args);
    if (a == Answer::Yes) continue;
    // No gives the record up and closes the form; the remaining answer falls through and leaves it
    // open with everything as typed.
    if (a == Answer::No) {
      if (request_ == Request::Insert) file().cancelPrime();
      finish(Response::Cancelled);
      close();
    }
    return false;
  }
}

// A control's own check: a date entry must hold a date (or nothing), a memo
// editor may refuse its text.
void FormWindow::accept() {
  if (finished_) return;
  if (request_ == Request::View) {
    finish(Response::Cancelled);
    close();
    return;
  }
  // Checked in focus order, so the first control that fails is the one that gets the focus.
  for (QWidget* w : focusOrder_) {
    Control* c = controlOf(w);
    if (!c || !w->isEnabled()) continue;
    if (!valid(*c)) {
      setTab(c->cfg->tab);
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
    if (!c->cfg->required) continue;
    const QVariant v = valueOf(*c);
    // A text of blanks alone counts as blank, and so does the number 0: a required number passes
    // with 5 but not with 0.
    const bool blank = c->cfg->field.def().isText() ? v.toString().trimmed().isEmpty() : v.toLongLong() == 0;
    if (blank) {
      setTab(c->cfg->tab);
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  commitControls();
  if (config_.validate && !config_.validate(*this)) return;
  // Runs after validate, so what it sets is not validated in this pass, and again on every OK that
  // follows a failed save; a hook must bear being repeated.
  if (config_.beforeSave) config_.beforeSave(*this);
  if (!save()) {
    // save() may have finished and closed the form itself; then the focus is left alone.
    if (!finished_)
      if (QWidget* f = firstControl()) f->setFocus(Qt::OtherFocusReason);
    return;
  }
  RecordBuffer& recall = ctx_.recall(config_.procedure, config_.file);
  recall = record();
  // Has to come before close(): closeEvent() treats an unfinished form as cancelled and calls
  // reject().
  finish(Response::Completed);
  close();
}

void FormWindow::reject() {
  if (finished_) return;
  if (request_ != Request::View && isChanged()) {
    MessageArgs args;
    args.procedure = config_.procedure;
    if (ctx_.sink().show(MsgId::ChangesWillBeLost, args) != Answer::Yes) {
      if (QWidget* f = firstControl()) {
        if (Control* c = controlOf(f)) setTab(c->cfg->tab);
        f->setFocus(Qt::OtherFocusReason);
      }
      // finished_ is still false here, and that is what makes closeEvent() keep the window open.
      return;
    }
  }
  if (request_ == Request::Insert) file().cancelPrime();
  finish(Response::Cancelled);
  // When closeEvent() made this call, a close is already under way; tornDown_ keeps the tear-down
  // to a single run.
  close();
}

void FormWindow::help() {
  if (config_.helpProcedure.isEmpty()) return;
  Procedures::start(ctx_.env(), config_.helpProcedure, 25000);
}

void FormWindow::finish(Response response) {
  // Only marks the form as done; apart from a reject() made by closeEvent(), the window goes when
  // the caller then calls close().
  finished_ = true;
  // A form opened for View always answers cancelled.
  ctx_.callResponse = request_ == Request::View ? Response::Cancelled : response;
}

void FormWindow::closeEvent(QCloseEvent* event) {
  // A called window that will not close keeps the form open too, since its callback still needs
  // the form.
  if (!tornDown_ && !WindowHost::closeCallees(this)) {  // its lookup first
    event->ignore();
    return;
  }
  // Closing by the title bar takes the path of Cancel, with the same question about changes.
  if (!finished_) reject();
  if (!finished_) {
    event->ignore();
    return;
  }
  event->accept();
  if (tornDown_) return;
  tornDown_ = true;
  for (DatePicker* p : pickersOf(this)) {  // a calendar still open goes with the form
    p->disconnect(this);
    p->close();
  }
  // Held over the clean-up and put back after it, so that done finds the form's answer whatever
  // those calls leave in the context.
  const Response answer = ctx_.callResponse;
  WindowHost::saveState(ctx_.env(), this, config_.procedure, config_.resizable);
  file().close();
  ctx_.popProcedure();
  ctx_.callResponse = answer;
  // Comes last and runs from a local, so the callback stays whole even if it leads to the form
  // being deleted.
  if (auto done = std::move(call_.done)) done();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Null until build() has made it; a resize before that has nothing to lay out.
  if (resizer_) resizer_->apply();
}

// A control, or its date button, selected: from another control, not by the
// window becoming active again (the focus it had comes back).
bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
    // A drop list's popup that closes hands the focus back with the popup reason, which is no new
    // selection.
    if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
      for (auto& c : controls_) {
        if (watched != c->widget && watched != c->dateButton) continue;
        // Noted before the hook runs; open() looks at it to see whether the first control's event
        // has been handled.
        selected_ = static_cast<QWidget*>(watched);
        runFieldEvent(c->cfg->field, FieldEvent::Selected);
        break;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vs
