/*
 * Wraps MemoEditor as a form's memo control and, for one control per form, adds a formatting
 * toolbar. The factory records the toolbar in a dynamic property of the editor, and toolbarOf()
 * reads it back. That lets setViewMode() and outside callers reach the toolbar from the editor
 * alone.
 */
#include "shell/windows/RichMemoField.h"

#include <memory>

#include "shell/richtext/FormatToolbar.h"
#include "shell/richtext/MemoEditor.h"
#include "shell/windows/FormWindow.h"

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
  void setViewMode(bool on) override {
    // An editor without a toolbar ignores the view mode.
    if (FormatToolbar* bar = toolbarOf(editor_)) bar->setViewMode(on);
  }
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
    // The search covers everything below the form, so the first control to ask wins; a parent that
    // is not itself a FormWindow gets an editor without a toolbar.
    if (control.toolbar && form && !form->findChild<FormatToolbar*>()) {
      auto* bar = new FormatToolbar(form);
      bar->setObjectName(control.field.name() + QStringLiteral(":toolbar"));
      bar->bind(field->editor());
      form->place(bar, toolbar, Resize::Follow, control.tab);
      // Stored as QObject*, the type toolbarOf() must ask for to get it back.
      field->editor()->setProperty(kToolbarProperty, QVariant::fromValue<QObject*>(bar));
    }
    return field;
  };
}

FormatToolbar* toolbarOf(const QWidget* editor) {
  if (!editor) return nullptr;
  // An editor without the property yields a null QObject, which the cast passes on as nullptr.
  return qobject_cast<FormatToolbar*>(editor->property(kToolbarProperty).value<QObject*>());
}

}  // namespace vs
