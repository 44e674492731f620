// FormWindow's controls: building them from their settings, showing a
// value, reading it back, their own checks.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QValidator>

#include "data/Dates.h"
#include "data/Pictures.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/windows/ControlLooks.h"
#include "shell/windows/FocusHighlight.h"
#include "shell/windows/FormWindowParts_p.h"
#include "shell/windows/Resizer.h"

namespace vs {

using namespace formwindow;

namespace {

// What a whole-number entry may hold while it is typed: digits, a sign when
// the field has negative values, a value within the field's range.
class WholeNumberValidator : public QValidator {
 public:
  WholeNumberValidator(qint64 min, qint64 max, QObject* parent) : QValidator(parent), min_(min), max_(max) {}
  State validate(QString& input, int&) const override {
    const QString t = input.trimmed();
    // An empty entry, or a lone minus where the field has negative values, is Intermediate: the
    // text may stay while the user types on. valueOf reads either one as 0.
    if (t.isEmpty() || (t == QLatin1String("-") && min_ < 0)) return Intermediate;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // Invalid makes the line edit drop the keystroke. In a field of 0 to 255, "25" is accepted,
    // but one more 6 gives 256 and is refused. Digits too long for a qint64 clear `ok` and end
    // here too.
    if (!ok || v < min_ || v > max_) return Invalid;
    return Acceptable;
  }

 private:
  qint64 min_, max_;
};

}  // namespace

// Makes the widget its kind calls for, then does for every kind what they share: look, event
// filter, name, properties, place and focus order. `resizer_` must exist before the first call,
// and the order of calls sets the order of `controls_` and `focusOrder_`.
void FormWindow::buildControl(const ControlConfig& c) {
  auto ctl = std::make_unique<Control>();
  // Only a pointer is kept, so `c` must stay at the same address for as long as the control is
  // used.
  ctl->cfg = &c;
  const FieldDef& def = c.field.def();
  if (!c.prompt.isEmpty()) {
    ctl->prompt = new QLabel(c.prompt, this);
    ctl->prompt->setProperty("vsTab", c.tab);
    applyLook(ctl->prompt, c.promptLook);
    resizer_->add(ctl->prompt, units_.rect(c.promptRect.x, c.promptRect.y, c.promptRect.w, c.promptRect.h),
                  Resize::Follow);
  }
  Resize how = Resize::Follow;
  switch (c.kind) {
    case ControlKind::Entry: {
      auto* e = new QLineEdit(this);
      if (def.isText()) e->setMaxLength(def.maxChars());
      if (def.type == FieldType::Real) {
        e->setAlignment(Qt::AlignRight);
        auto* v = new QDoubleValidator(e);
        v->setLocale(QLocale::c());
        v->setNotation(QDoubleValidator::StandardNotation);
        e->setValidator(v);
      } else if (!def.isText() && def.type != FieldType::Date && !isDatePicture(c.picture)) {
        // Date entries get no validator, so they can hold any text while typed; valid() and
        // valueOf parse it later.
        e->setValidator(new WholeNumberValidator(def.minValue(), def.maxValue(), e));
      }
      e->setReadOnly(c.readOnly);
      // The handler captures the field and looks its control up when the signal comes. The value
      // goes into the record first, so the Accepted hook already sees it there.
      connect(e, &QLineEdit::editingFinished, this, [this, f = c.field] {
        if (Control* k = controlOf(f)) {
          record().set(f, valueOf(*k));
          runFieldEvent(f, FieldEvent::Accepted);
        }
      });
      ctl->widget = e;
      break;
    }
    case ControlKind::Spin: {
      auto* s = new QSpinBox(this);
      // A maximum not above the minimum means "none given": spinMin 1 with spinMax 0 runs from 1
      // to the field's own maximum.
      s->setRange(int(c.spinMin), int(c.spinMax > c.spinMin ? c.spinMax : def.maxValue()));
      s->setReadOnly(c.readOnly);
      ctl->widget = s;
      break;
    }
    case ControlKind::Display:
      ctl->widget = new QLabel(this);
      break;
    case ControlKind::Memo: {
      // Rich text needs both the setting and a factory; without either the memo falls back to the
      // plain box.
      ctl->memo = (c.richText && config_.memoFactory) ? config_.memoFactory(this, c)
                                                      : std::make_unique<PlainMemo>(this, c.field.def().maxChars());
      ctl->widget = ctl->memo->widget();
      // The form becomes the Qt parent and so deletes the widget, whatever parent the factory gave
      // it. The Control owns only the MemoField around it.
      ctl->widget->setParent(this);
      ctl->memo->setReadOnly(c.readOnly);
      // Leaving the editor puts its text into the record, as leaving an entry does.
      auto left = [this, f = c.field] {
        if (Control* k = controlOf(f)) {
          // Goes through commitControl because a rich text memo is stored with setRaw, unlike
          // other fields.
          commitControl(*k);
          runFieldEvent(f, FieldEvent::Accepted);
        }
      };
      if (auto* rich = qobject_cast<MemoEditor*>(ctl->widget))
        connect(rich, &MemoEditor::editingFinished, this, left);
      else if (auto* plain = qobject_cast<PlainMemoBox*>(ctl->widget))
        connect(plain, &PlainMemoBox::editingFinished, this, left);
      how = Resize::Grow;
      break;
    }
    case ControlKind::Check: {
      auto* b = new QCheckBox(this);
      // toggled also fires when code changes the box, which is why putValue blocks signals while
      // it loads a value.
      connect(b, &QCheckBox::toggled, this, [this, f = c.field] {
        if (Control* k = controlOf(f)) {
          record().set(f, valueOf(*k));
          runFieldEvent(f, FieldEvent::Accepted);
        }
      });
      ctl->widget = b;
      how = Resize::Move;
      break;
    }
    case ControlKind::DropList: {
      auto* b = new QComboBox(this);
      b->addItems(c.items);
      ctl->widget = b;
      break;
    }
  }
  applyLook(ctl->widget, c.look);
  ctl->widget->installEventFilter(this);
  ctl->widget->setObjectName(c.field.name());
  ctl->widget->setToolTip(c.tip);
  ctl->widget->setProperty("vsTab", c.tab);
  ctl->widget->setProperty("vsRequired", c.required);
  resizer_->add(ctl->widget, units_.rect(c.rect.x, c.rect.y, c.rect.w, c.rect.h), how);
  // The buddy lets the shortcut letter in the prompt move the focus to the control.
  if (ctl->prompt) ctl->prompt->setBuddy(ctl->widget);
  // Labels take no focus, so Display controls stay out of the order. A date button is added right
  // after its entry.
  if (ctl->widget->focusPolicy() != Qt::NoFocus) focusOrder_.push_back(ctl->widget);
  if (c.dateButton.exists) {
    ctl->dateButton = makeButton(c.dateButton, c.field.name() + QStringLiteral(":date"), c.tab);
    connect(ctl->dateButton, &QPushButton::clicked, this, [this, f = c.field] { pickDate(f); });
    ctl->dateButton->installEventFilter(this);
    ctl->dateButton->setProperty("vsLockedInView", c.lockedInView);
    otherButtons_.push_back(ctl->dateButton);
    focusOrder_.push_back(ctl->dateButton);
  }
  // Comes last: until now controlOf cannot find the control, so a signal sent during building
  // changes no record.
  controls_.push_back(std::move(ctl));
}

FormWindow::Control* FormWindow::controlOf(FieldRef field) const {
  for (const auto& c : controls_)
    if (c->cfg->field == field) return c.get();
  return nullptr;
}

// Climbs from the widget through its parents, so a part inside an editor leads to the editor's
// control. Null, or a widget outside every control, gives nullptr.
FormWindow::Control* FormWindow::controlOf(const QObject* widget) const {
  for (const auto& c : controls_)
    for (const QObject* o = widget; o; o = o->parent())
      if (o == c->widget) return c.get();
  return nullptr;
}

QWidget* FormWindow::control(FieldRef field) const {
  Control* c = controlOf(field);
  return c ? c->widget : nullptr;
}

void FormWindow::putValue(Control& c, const QVariant& v) {
  const ControlConfig& cfg = *c.cfg;
  switch (cfg.kind) {
    case ControlKind::Entry: {
      auto* e = static_cast<QLineEdit*>(c.widget);
      const FieldDef& def = cfg.field.def();
      if (def.isText())
        e->setText(v.toString());
      else if (!cfg.picture.isEmpty())
        e->setText(pictures::format(cfg.picture, v));
      else
        e->setText(v.toString());
      break;
    }
    case ControlKind::Spin:
      static_cast<QSpinBox*>(c.widget)->setValue(v.toInt());
      break;
    case ControlKind::Display:
      static_cast<QLabel*>(c.widget)->setText(cfg.picture.isEmpty() ? v.toString() : pictures::format(cfg.picture, v));
      break;
    case ControlKind::Memo:
      c.memo->setValue(v.toString());
      break;
    case ControlKind::Check: {
      const QSignalBlocker block(c.widget);
      static_cast<QCheckBox*>(c.widget)->setChecked(v == cfg.checkedValue);
      break;
    }
    case ControlKind::DropList: {
      const QVariantList& values = cfg.itemValues;
      // Values are compared as text, so a stored 2 matches the item value "2". With no match the
      // index stays -1 and the list shows no selection; among duplicates the last one wins.
      int idx = -1;
      for (int i = 0; i < cfg.items.size(); ++i)
        if ((values.isEmpty() ? QVariant(cfg.items[i]) : values.value(i)).toString() == v.toString()) idx = i;
      static_cast<QComboBox*>(c.widget)->setCurrentIndex(idx);
      break;
    }
  }
}

// Reads a control without touching the record. It cannot report bad input, which is the task of
// valid().
QVariant FormWindow::valueOf(const Control& c) const {
  const ControlConfig& cfg = *c.cfg;
  const FieldDef& def = cfg.field.def();
  switch (cfg.kind) {
    case ControlKind::Entry: {
      const QString text = static_cast<QLineEdit*>(c.widget)->text();
      if (def.isText()) return RecordBuffer::normalized(def, text);
      if (def.type == FieldType::Date || isDatePicture(cfg.picture)) {
        qint64 day = 0;
        if (dates::parseEntry(text.trimmed(), &day)) return day;
        return ctx_.store().buffer(config_.file).value(cfg.field);  // not a date: keep the field
      }
      if (def.type == FieldType::Real) return text.trimmed().toDouble();
      return RecordBuffer::normalized(def, text.trimmed().toLongLong());
    }
    case ControlKind::Spin:
      return qint64(static_cast<QSpinBox*>(c.widget)->value());
    case ControlKind::Display:
      // A label has nothing to read back, so the buffer's value stands in, and isChanged notices
      // when a step changed that field.
      return const_cast<FormWindow*>(this)->record().value(cfg.field);
    case ControlKind::Memo:
      return c.memo->value();
    case ControlKind::Check:
      return static_cast<QCheckBox*>(c.widget)->isChecked() ? cfg.checkedValue : cfg.uncheckedValue;
    case ControlKind::DropList: {
      const int i = static_cast<QComboBox*>(c.widget)->currentIndex();
      if (i < 0) return RecordBuffer::normalized(def, QVariant());
      return cfg.itemValues.isEmpty() ? QVariant(cfg.items[i]) : cfg.itemValues.value(i);
    }
  }
  return {};
}

// Overwrites what the controls hold and leaves each `initial` alone, so isChanged still compares
// with the earlier values.
void FormWindow::loadControls() {
  for (auto& c : controls_) putValue(*c, record().value(c->cfg->field));
  if (highlighter_) highlighter_->refresh();
}

// Runs no Accepted events, unlike leaving an entry.
void FormWindow::commitControls() {
  for (auto& c : controls_) commitControl(*c);
}

void FormWindow::commitControl(Control& c) {
  if (c.cfg->kind == ControlKind::Display) return;
  const QVariant v = valueOf(c);
  if (c.cfg->kind == ControlKind::Memo && c.cfg->field.def().richText)
    record().setRaw(c.cfg->field.index, v.toString());
  else
    record().set(c.cfg->field, v);
}

// Compares values, not edits: typing something and putting the old value back counts as unchanged.
bool FormWindow::isChanged() {
  std::vector<bool> shown(size_t(record().def().fields.size()), false);
  for (auto& c : controls_) {
    if (valueOf(*c) != c->initial) return true;
    // An index is only meaningful within its own file, so a control showing another file's field
    // must not mark one here.
    if (c->cfg->field.file == config_.file) shown[size_t(c->cfg->field.index)] = true;
  }
  // A field without a control counts too: the form's own steps set it.
  for (size_t i = 0; i < shown.size(); ++i)
    if (!shown[i] && record().value(int(i)) != loaded_.value(int(i))) return true;
  return false;
}

// Covers memos and dates only; other kinds pass, and a blank required entry is not caught here.
bool FormWindow::valid(Control& c) {
  const ControlConfig& cfg = *c.cfg;
  if (cfg.kind == ControlKind::Memo) {
    // The name for the memo's check comes from the prompt: "&Notes:" becomes "Notes".
    QString what = cfg.prompt.isEmpty() ? cfg.field.name() : cfg.prompt;
    what.remove(QLatin1Char('&'));
    if (what.endsWith(QLatin1Char(':'))) what.chop(1);
    return c.memo->checkBeforeSave(cfg.field.def(), what);
  }
  if (cfg.kind == ControlKind::Entry && (cfg.field.def().type == FieldType::Date || isDatePicture(cfg.picture))) {
    qint64 day = 0;
    return dates::parseEntry(static_cast<QLineEdit*>(c.widget)->text().trimmed(), &day);
  }
  return true;
}

}  // namespace vs
