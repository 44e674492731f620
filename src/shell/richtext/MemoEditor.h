// MemoEditor: the rich-text editor of a memo field.
//
// setMemo() shows a memo (RTF markup through vs::rtf::readRtf, anything else
// as plain text) and makes it the editor's clean state; memo() gives the
// content back: the very text that was set while nothing has been changed
// (so an untouched memo never looks changed), "" for an emptied editor, and
// otherwise RTF from vs::rtf::writeRtf. editingFinished() is emitted when an
// editable editor loses the focus, so a form can put memo() into its record
// buffer. A display editor (setDisplayOnly, the panes beside lists) is
// read-only and never emits it: nothing typed there reaches a record.
//
// An RTF memo is never cut to its field's size (that would break the
// markup): memoFits() tells the form whether it may be saved and, if not,
// gives the message to show; the form refuses to save and keeps everything.
//
// The editor can also load and save .rtf files (the formatting toolbar's
// Open and Save); it remembers the file and whether the text has changed
// since, for the "Text is changed" question.
//
// Copying (and dragging) puts the selection on the clipboard as our HTML
// (vs::rtf::writeHtml, which other programs read with the program's list
// labels and tables) and as plain text (vs::rtf::writePlainText). Pasting is
// Qt's: HTML tables become tables, which the memo keeps.
//
// The document's default font (the font of text without one of its own) is
// the widget's font without bold, italic or underline, unless setMemoFont()
// fixed it: the focus highlight makes the focused control's font bold, and
// that must never show in, or reach, the stored text. A memo whose RTF names
// its default font (\deff) keeps that typeface whatever the widget's font.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QTextEdit>

namespace vs {

class MemoEditor : public QTextEdit {
  Q_OBJECT

 public:
  explicit MemoEditor(QWidget* parent = nullptr);

  // Shows the memo; undo history, file binding and change flags start afresh.
  void setMemo(const QString& memoText);
  QString memo() const;
  // True when the content differs from what setMemo() showed (any edit).
  bool isMemoChanged() const { return memoChanged_; }

  // Read-only display of a list's highlighted row: no editing, no signal.
  void setDisplayOnly(bool on);
  bool isDisplayOnly() const { return displayOnly_; }

  // Whether memo() fits a field of maxChars characters (code points). When it
  // does not and message is given, *message says how long the text is and
  // what the field holds, naming the field by what.
  bool memoFits(int maxChars, const QString& what, QString* message = nullptr) const;
  static QString tooLongMessage(const QString& what, qsizetype length, int maxChars);
  // memoFits() for a form's OK: when the memo does not fit, shows the message
  // in a box titled "Text Too Long" (through vs::platform::dialogs()), puts the
  // focus back into the editor and returns false; the text stays as it is.
  bool checkLength(int maxChars, const QString& what);

  // Fixes the document's default font; it then no longer follows the widget.
  void setMemoFont(const QFont& font);
  QFont memoFont() const { return document()->defaultFont(); }

  // Files: load replaces the content (RTF or plain text) and binds the
  // editor to the file; save writes RTF and binds it too. On failure they
  // return false with a reason in *error and change nothing.
  bool loadFile(const QString& path, QString* error);
  bool saveFile(const QString& path, QString* error);
  // Empties the editor as one undoable edit (the toolbar's New); the file
  // binding ends.
  void clearText();
  QString fileName() const { return fileName_; }
  // True when the text was loaded from (or saved to) a file and has been
  // changed since.
  bool isFileTextChanged() const { return !fileName_.isEmpty() && fileChanged_; }

 signals:
  void editingFinished();
  // setReadOnly() changed the editor's read-only state.
  void readOnlyChanged(bool readOnly);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;

 private:
  void loadDocument(const QString& text, const QByteArray* bytes);
  void onContentsChanged();
  void applyMemoFont();

  QString original_;  // the memo as set, given back while nothing changed
  QString fileName_;
  QFont memoFont_;
  QStringList memoFamilies_;  // the default typeface the shown memo names, if any
  bool memoFontFixed_ = false;
  bool memoChanged_ = false;
  bool fileChanged_ = false;
  bool loading_ = false;
  bool displayOnly_ = false;
};

// Character count of a memo as the store counts it (Unicode code points).
qsizetype memoLength(const QString& text);

}  // namespace vs
