/*
 * Adapts MemoEditor to the MemoField interface, so a form can load, read, lock and check a
 * rich-text memo through the same calls as its other memos.
 */
#include "shell/windows/RichMemo.h"

#include "shell/richtext/MemoEditor.h"

namespace vs {

namespace {

class RichMemoField : public MemoField {
 public:
  explicit RichMemoField(QWidget* parent) : editor_(new MemoEditor(parent)) {}
  QWidget* widget() override { return editor_; }
  void setValue(const QString& stored) override { editor_->setMemo(stored); }
  QString value() const override { return editor_->memo(); }
  void setReadOnly(bool readOnly) override { editor_->setReadOnly(readOnly); }
  bool checkBeforeSave(const FieldDef& field, const QString& what) override {
    return editor_->checkLength(field.maxChars(), what);
  }

 private:
  // Created with the form's widget as parent; this wrapper does not delete it.
  MemoEditor* editor_;
};

}  // namespace

MemoFactory richMemoFactory() {
  // The control's settings are ignored here, so its toolbar flag has no effect.
  return [](QWidget* parent, const ControlConfig&) -> std::unique_ptr<MemoField> {
    return std::make_unique<RichMemoField>(parent);
  };
}

}  // namespace vs
