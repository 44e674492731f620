// The private parts of FormWindow shared by its two source files: one
// control of the form and the small helpers both use.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "shell/richtext/PlainMemoBox.h"
#include "shell/windows/ControlLooks.h"
#include "shell/windows/FormWindow.h"

namespace vs::formwindow {

inline bool isDatePicture(const QString& picture) {
  QString p = picture.toUpper();
  if (p.startsWith(QLatin1Char('@'))) p.remove(0, 1);
  return p.startsWith(QLatin1Char('D'));
}

// A plain text box for a memo field; input stops at the field's maximum.
class PlainMemo : public MemoField {
 public:
  PlainMemo(QWidget* parent, int maxChars) : edit_(new PlainMemoBox(maxChars, parent)) {}
  QWidget* widget() override { return edit_; }
  void setValue(const QString& stored) override { edit_->setPlainText(stored); }
  QString value() const override { return edit_->toPlainText(); }
  void setReadOnly(bool readOnly) override { edit_->setReadOnly(readOnly); }

 private:
  PlainMemoBox* edit_;
};

}  // namespace vs::formwindow

namespace vs {

struct FormWindow::Control {
  const ControlConfig* cfg = nullptr;
  QWidget* widget = nullptr;
  QLabel* prompt = nullptr;
  std::unique_ptr<MemoField> memo;
  QPushButton* dateButton = nullptr;
  QVariant initial;  // the value shown when the record was loaded
};

}  // namespace vs
