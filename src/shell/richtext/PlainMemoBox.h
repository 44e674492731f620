// PlainMemoBox: the plain-text box of a memo field that holds plain text.
//
// Input stops at the field's maximum: typing, pasting, dropping and input
// methods insert only as many characters as still fit (counted in code
// points, a line break as one), and nothing when the box is full. Text set
// by the program (setPlainText) is shown as it is; the store cuts memos to
// their size when they are written.
#pragma once

#include <QPlainTextEdit>

namespace vs {

class PlainMemoBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit PlainMemoBox(int maxChars = 64000, QWidget* parent = nullptr);

  void setMaxChars(int maxChars) { maxChars_ = maxChars; }
  int maxChars() const { return maxChars_; }
  // Characters that can still be inserted in place of the selection.
  qsizetype room() const;

 signals:
  void editingFinished();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // text cut to the room left; an empty result inserts nothing.
  QString fitting(const QString& text) const;

  int maxChars_;
};

}  // namespace vs
