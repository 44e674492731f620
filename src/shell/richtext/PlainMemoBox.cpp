/*
 * Holds a plain-text edit to a character limit by measuring input before it goes in. Keys,
 * input-method commits and pasted text each pass through fitting(), which cuts them to what room()
 * leaves once the selection is replaced. Key and input-method events that fit whole go on
 * unchanged to QPlainTextEdit.
 */
#include "shell/richtext/PlainMemoBox.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include "shell/richtext/MemoEditor.h"

namespace vs {

PlainMemoBox::PlainMemoBox(int maxChars, QWidget* parent) : QPlainTextEdit(parent), maxChars_(maxChars) {}

qsizetype PlainMemoBox::room() const {
  // Input replaces the selection, so its length is free again: with a limit of 10, 9 characters
  // present and 3 selected, 4 fit.
  const qsizetype used = memoLength(toPlainText()) - memoLength(textCursor().selectedText());
  return qMax<qsizetype>(0, maxChars_ - used);
}

QString PlainMemoBox::fitting(const QString& text) const {
  qsizetype left = room();
  qsizetype i = 0;
  while (i < text.size() && left > 0) {
    // A high surrogate takes the next unit along and counts as one, so the cut never parts a pair.
    i += (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    --left;
  }
  return text.left(i);
}

void PlainMemoBox::keyPressEvent(QKeyEvent* event) {
  QString text = event->text();
  // Return's own text is a carriage return, which the test below would not take as inserting.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) text = QStringLiteral("\n");
  const bool inserts = !text.isEmpty() && (text.at(0).isPrint() || text.at(0) == u'\t' || text.at(0) == u'\n') &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (!inserts || isReadOnly() || (text == u"\t" && tabChangesFocus())) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  const QString fit = fitting(text);
  if (fit.size() == text.size()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  if (!fit.isEmpty()) textCursor().insertText(fit);
}

void PlainMemoBox::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  if (!commit.isEmpty() && !isReadOnly()) {
    const QString fit = fitting(commit);
    if (fit.size() != commit.size()) {
      QInputMethodEvent cut(event->preeditString(), event->attributes());
      cut.setCommitString(fit, event->replacementStart(), event->replacementLength());
      QPlainTextEdit::inputMethodEvent(&cut);
      return;
    }
  }
  QPlainTextEdit::inputMethodEvent(event);
}

void PlainMemoBox::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  const QString fit = fitting(source->text());
  if (!fit.isEmpty()) textCursor().insertText(fit);
}

void PlainMemoBox::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  // Opening a popup such as the context menu does not end the editing.
  if (event->reason() != Qt::PopupFocusReason) emit editingFinished();
}

}  // namespace vs
