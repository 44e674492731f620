/*
 * Edits one memo as rich text stored as RTF and tracks two kinds of change: against the stored
 * memo and against a file. setMemo() and loadFile() both fill the document through loadDocument(),
 * which mutes the tracking with loading_, and set the flags themselves afterwards. memo() hands
 * back the stored text as it came until an edit, a file or a clear has changed it, and writes RTF
 * from the document after that. The default font is the widget's or a fixed one, overlaid with the
 * memo's own families; applyMemoFont() restores it when the widget's font changes.
 */
#include "shell/richtext/MemoEditor.h"

#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QLocale>
#include <QMimeData>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>

#include "platform/Dialogs.h"
#include "shell/richtext/RichText.h"

namespace vs {

qsizetype memoLength(const QString& text) {
  qsizetype n = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A surrogate pair counts as one character: a letter and an emoji are 3 QChars but give 2. A
    // lone half counts as one.
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
    ++n;
  }
  return n;
}

MemoEditor::MemoEditor(QWidget* parent) : QTextEdit(parent) {
  applyMemoFont();
  connect(document(), &QTextDocument::contentsChanged, this, &MemoEditor::onContentsChanged);
}

void MemoEditor::onContentsChanged() {
  if (loading_) return;
  memoChanged_ = true;
  fileChanged_ = true;
}

// Reads from bytes when given, else from text; the one not used is ignored.
void MemoEditor::loadDocument(const QString& text, const QByteArray* bytes) {
  loading_ = true;
  QTextDocument* doc = document();
  // Loading is not an edit the user could undo.
  doc->setUndoRedoEnabled(false);
  memoFamilies_.clear();
  applyMemoFont();
  // The baseline has to be taken after the last memo's families are cleared; otherwise they would
  // pass for the widget's font in the comparison below.
  const QFont widgetFont = doc->defaultFont();
  if (bytes)
    rtf::readRtf(*bytes, doc);
  else
    rtf::readRtf(text, doc);
  // The reader gives the document the memo's own default typeface, if it has one.
  if (const QFont read = doc->defaultFont();
      read.family() != widgetFont.family() || read.families() != widgetFont.families())
    memoFamilies_ = read.families().isEmpty() ? QStringList{read.family()} : read.families();
  doc->setUndoRedoEnabled(true);
  doc->setModified(false);
  moveCursor(QTextCursor::Start);
  loading_ = false;
}

void MemoEditor::setMemo(const QString& memoText) {
  original_ = memoText;
  loadDocument(memoText, nullptr);
  fileName_.clear();
  memoChanged_ = false;
  fileChanged_ = false;
}

QString MemoEditor::memo() const {
  if (!memoChanged_) return original_;
  // A memo emptied by editing is stored as an empty string, not as RTF without text.
  if (document()->isEmpty()) return QString();
  return rtf::writeRtf(*document());
}

void MemoEditor::setDisplayOnly(bool on) {
  displayOnly_ = on;
  setReadOnly(on);
  // Has to follow setReadOnly(), which sets interaction flags of its own; these keep selecting by
  // keyboard possible.
  setTextInteractionFlags(on ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard : Qt::TextEditorInteraction);
}

QString MemoEditor::tooLongMessage(const QString& what, qsizetype length, int maxChars) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  return tr("The text of %1 is %2 characters long as stored; it can hold at most %3. "
            "Shorten it and save again; nothing has been saved or cut.")
      .arg(what, english.toString(length), english.toString(maxChars));
}

bool MemoEditor::memoFits(int maxChars, const QString& what, QString* message) const {
  // Measures the text as stored, so RTF markup counts towards the limit once the memo has been
  // edited.
  const qsizetype length = memoLength(memo());
  if (length <= maxChars) return true;
  if (message) *message = tooLongMessage(what, length, maxChars);
  return false;
}

bool MemoEditor::checkLength(int maxChars, const QString& what) {
  QString message;
  if (memoFits(maxChars, what, &message)) return true;
  platform::dialogs().notice(window(), tr("Text Too Long"), message);
  setFocus(Qt::OtherFocusReason);
  return false;
}

void MemoEditor::applyMemoFont() {
  QFont f = memoFontFixed_ ? memoFont_ : font();
  // Only the widget's font loses its styles; a font given to setMemoFont() is used as it is.
  if (!memoFontFixed_) {
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
  }
  if (!memoFamilies_.isEmpty()) f.setFamilies(memoFamilies_);
  if (document()->defaultFont() != f) document()->setDefaultFont(f);
}

void MemoEditor::setMemoFont(const QFont& font) {
  memoFont_ = font;
  memoFontFixed_ = true;
  applyMemoFont();
}

bool MemoEditor::loadFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = tr("The file %1 cannot be read: %2").arg(path, file.errorString());
    return false;
  }
  const QByteArray bytes = file.readAll();
  loadDocument(QString(), &bytes);
  fileName_ = path;
  memoChanged_ = true;  // the memo now holds the file's text
  fileChanged_ = false;
  return true;
}

bool MemoEditor::saveFile(const QString& path, QString* error) {
  QSaveFile file(path);
  const QByteArray bytes = rtf::writeRtf(*document()).toLatin1();
  // QSaveFile replaces the target only in commit(), so a failed open or write leaves the old file
  // whole. memoChanged_ stays as it is, since a saved file does not store the memo.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    if (error) *error = tr("The file %1 cannot be written: %2").arg(path, file.errorString());
    return false;
  }
  fileName_ = path;
  fileChanged_ = false;
  return true;
}

void MemoEditor::clearText() {
  // One undoable step, so a New pressed by mistake loses nothing.
  QTextCursor all(document());
  all.beginEditBlock();
  all.select(QTextCursor::Document);
  all.removeSelectedText();
  // The one paragraph that remains would otherwise keep its alignment, margins and bullet.
  all.setBlockFormat(QTextBlockFormat());
  all.setCharFormat(QTextCharFormat());
  all.endEditBlock();
  setCurrentCharFormat(QTextCharFormat());
  fileName_.clear();
  // Must come after the edit block: the removal runs onContentsChanged(), which sets this flag to
  // true.
  fileChanged_ = false;
  memoChanged_ = true;
}

QMimeData* MemoEditor::createMimeDataFromSelection() const {
  const QTextCursor selection = textCursor();
  if (!selection.hasSelection()) return QTextEdit::createMimeDataFromSelection();
  // The selection is copied into a document of its own, because the writers take whole documents.
  // Font and indent width come along, as writeHtml() reads both.
  QTextDocument part;
  part.setDefaultFont(document()->defaultFont());
  part.setIndentWidth(document()->indentWidth());
  QTextCursor(&part).insertFragment(selection.selection());
  // The pictures' data lives in the editor's document.
  for (QTextBlock b = part.begin(); b.isValid(); b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat f = it.fragment().charFormat();
      if (!f.isImageFormat()) continue;
      const QUrl name(f.toImageFormat().name());
      part.addResource(QTextDocument::ImageResource, name, document()->resource(QTextDocument::ImageResource, name));
    }
  }
  auto* data = new QMimeData;
  data->setHtml(rtf::writeHtml(part));
  data->setText(rtf::writePlainText(part));
  return data;
}

void MemoEditor::focusOutEvent(QFocusEvent* event) {
  QTextEdit::focusOutEvent(event);
  // A popup such as the context menu takes the focus only for a moment, so it does not end the
  // editing.
  if (!displayOnly_ && event->reason() != Qt::PopupFocusReason) emit editingFinished();
}

void MemoEditor::changeEvent(QEvent* event) {
  QTextEdit::changeEvent(event);
  // QTextEdit hands a new widget font to its document as it is; ours is plain.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) applyMemoFont();
  if (event->type() == QEvent::ReadOnlyChange) emit readOnlyChanged(isReadOnly());
}

}  // namespace vs
