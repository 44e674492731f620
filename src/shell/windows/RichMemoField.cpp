#include "shell/windows/RichMemoField.h"

#include <QPointer>
#include <QTextCursor>
#include <memory>

#include "shell/richtext/FormatToolbar.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"

namespace vs {

namespace {

const char kToolbarProperty[] = "vsFormatToolbar";

class RichMemoField : public MemoField {
 public:
  explicit RichMemoField(QWidget* parent) : editor_(new MemoEditor(parent)) {}
  QWidget* widget() override { return editor_; }
  void setValue(const QString& stored) override { editor_->setMemo(stored); }
  QString value() const override { return editor_->memo(); }
  void setReadOnly(bool readOnly) override { editor_->setReadOnly(readOnly); }
  // An RTF memo is never cut: one too long for its field stops OK.
  bool checkBeforeSave(const FieldDef& field, const QString& what) override {
    return editor_->checkLength(field.maxChars(), what);
  }
  MemoEditor* editor() const { return editor_; }

 private:
  MemoEditor* editor_;
};

}  // namespace

MemoFactory richMemoFactory(DluRect toolbar) {
  return [toolbar](QWidget* parent, const ControlConfig& control) -> std::unique_ptr<MemoField> {
    auto field = std::make_unique<RichMemoField>(parent);
    auto* form = qobject_cast<FormWindow*>(parent);
    if (control.toolbar && form && !form->findChild<FormatToolbar*>()) {
      auto* bar = new FormatToolbar(form);
      bar->setObjectName(control.field.name() + QStringLiteral(":toolbar"));
      bar->bind(field->editor());
      form->place(bar, toolbar, Resize::Follow, control.tab);
      field->editor()->setProperty(kToolbarProperty, QVariant::fromValue<QObject*>(bar));
    }
    return field;
  };
}

FormatToolbar* toolbarOf(const QWidget* editor) {
  if (!editor) return nullptr;
  return qobject_cast<FormatToolbar*>(editor->property(kToolbarProperty).value<QObject*>());
}

MemoEditor* addMemoPane(ListWindow& list, FieldRef memo, DluRect rect, const QString& tip) {
  auto* pane = new MemoEditor(&list);
  pane->setObjectName(memo.name());
  pane->setDisplayOnly(true);
  pane->setToolTip(tip);
  list.place(pane, rect, Resize::Grow);
  QPointer<MemoEditor> guard(pane);
  auto shown = std::make_shared<QString>();
  QObject::connect(&list, &ListWindow::highlightChanged, pane, [&list, guard, memo, shown] {
    if (!guard) return;
    const QString text = list.context().buffer(memo.file).text(memo);
    if (text == *shown) return;  // the same note again: nothing to lay out
    *shown = text;
    // One edit block: a shown editor lays its document out once, not after
    // every paragraph the reader inserts (which grows with the square of
    // the memo's length); the old note goes first, so nothing lays it out
    // again when the editor sets its font.
    QTextCursor batch(guard->document());
    batch.beginEditBlock();
    guard->document()->clear();
    guard->setMemo(text);
    batch.endEditBlock();
  });
  return pane;
}

}  // namespace vs
