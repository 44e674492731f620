// The formatting toolbar's file, print, search and paragraph dialogs.
#include <QDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/Dialogs.h"
#include "shell/richtext/EditorDialogs.h"
#include "shell/richtext/FormatControls.h"
#include "shell/richtext/FormatToolbar.h"
#include "shell/richtext/MemoEditor.h"

namespace vs {

namespace {

// The name filters use Qt's form, with two semicolons between entries; the open and save dialogs
// share this one string.
const QString kFileFilter = QStringLiteral("Rich Text Format (*.rtf);;All files (*)");

// An empty path gives an empty folder, so the open dialog gets no start folder while the text
// belongs to no file.
QString folderOf(const QString& path) { return path.isEmpty() ? QString() : QFileInfo(path).absolutePath(); }

}  // namespace

// Returns true at once when no file text has changed. After a Yes the text goes to its own file,
// and only a failed save returns false; newText() and openFile() then leave the text as it is.
bool FormatToolbar::confirmReplace() {
  if (!editor_ || !editor_->isFileTextChanged()) return true;
  const Answer a = platform::dialogs().question(this, QStringLiteral("Text is changed"),
                                                QStringLiteral("Text is changed. Do you want to save it?"), true);
  if (a != Answer::Yes) return true;
  QString error;
  if (editor_->saveFile(editor_->fileName(), &error)) return true;
  platform::dialogs().notice(this, tr("Save"), error);
  return false;
}

void FormatToolbar::newText() {
  if (!editor_ || !confirmReplace()) return;
  editor_->clearText();
  editor_->setFocus();
}

void FormatToolbar::openFile() {
  if (!editor_ || !confirmReplace()) return;
  const QString path = platform::dialogs().openFileName(this, tr("Open"), folderOf(editor_->fileName()), kFileFilter);
  if (path.isEmpty()) return;
  QString error;
  // loadFile() opens the file before it touches the document, so when the file can't be opened the
  // old text is still there.
  if (!editor_->loadFile(path, &error)) platform::dialogs().notice(this, tr("Open"), error);
  refresh();
}

void FormatToolbar::saveFile() {
  if (!editor_) return;
  QString path = platform::dialogs().saveFileName(this, tr("Save"), editor_->fileName(), kFileFilter);
  if (path.isEmpty()) return;
  // A name without a suffix gets one: "notes" becomes "notes.rtf", while "notes.txt" stays as
  // typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".rtf");
  QString error;
  if (!editor_->saveFile(path, &error)) platform::dialogs().notice(this, tr("Save"), error);
}

void FormatToolbar::print() {
  if (!editor_) return;
  QPrinter printer(QPrinter::HighResolution);
  if (platform::dialogs().printer(this, &printer)) editor_->document()->print(&printer);
}

void FormatToolbar::notFound(const QString& text) {
  // An open dialog becomes the notice's parent, so the notice shows above it and not behind it.
  QWidget* parent = dialog_ ? static_cast<QWidget*>(dialog_.data()) : this;
  platform::dialogs().notice(parent, QStringLiteral("Search"),
                             QLatin1Char('"') + text + QStringLiteral("\" not found."));
}

bool FormatToolbar::find(const QString& text, QTextDocument::FindFlags flags) {
  if (!editor_ || text.isEmpty()) return false;
  QTextDocument* doc = editor_->document();
  // The search starts at the end of the selection, so a repeated call moves on from the match
  // selected last. The second search, from position 0, covers the whole text and lands on the same
  // match again when it is the only one.
  QTextCursor found = doc->find(text, editor_->textCursor(), flags);
  if (found.isNull()) found = doc->find(text, 0, flags);
  if (found.isNull()) {
    notFound(text);
    return false;
  }
  editor_->setTextCursor(found);
  return true;
}

bool FormatToolbar::replaceNext(const QString& text, const QString& with, QTextDocument::FindFlags flags) {
  if (!editor_ || text.isEmpty()) return false;
  QTextCursor cursor = editor_->textCursor();
  const Qt::CaseSensitivity cs = flags & QTextDocument::FindCaseSensitively ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Case counts here only when the flags ask for it, as in the search that made the selection.
  if (cursor.hasSelection() && cursor.selectedText().compare(text, cs) == 0) {
    cursor.insertText(with);
    // insertText() leaves the cursor behind the new text. With the caret there, find() goes on
    // after it, so replacing "a" with "aa" does not hit its own result.
    editor_->setTextCursor(cursor);
  }
  return find(text, flags);
}

int FormatToolbar::replaceAll(const QString& text, const QString& with, QTextDocument::FindFlags flags) {
  if (!editor_ || text.isEmpty()) return 0;
  QTextDocument* doc = editor_->document();
  QTextCursor edit(doc);
  int count = 0;
  // An edit block belongs to the document, so it also covers the insertions made through the other
  // cursor, found.
  edit.beginEditBlock();
  // Each search goes on behind the text just inserted. Replacing "aa" with "a" in "aaaa" leaves
  // "aaa" with the cursor at 1, then "aa", and the count is 2.
  for (QTextCursor found = doc->find(text, 0, flags); !found.isNull(); found = doc->find(text, found, flags)) {
    found.insertText(with);
    ++count;
  }
  edit.endEditBlock();
  if (count == 0) notFound(text);
  return count;
}

void FormatToolbar::showDialog(QDialog* dialog) {
  if (dialog_) dialog_->close();
  dialog_ = dialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Window-modal without an event loop of its own; the toolbar acts on its signals.
  dialog->open();
}

void FormatToolbar::showFind(bool replace) {
  if (!editor_) return;
  auto* dialog = new FindReplaceDialog(replace, editor_->textCursor().selectedText(), window());
  connect(dialog, &FindReplaceDialog::findNext, this, [this](const QString& t, auto f) { find(t, f); });
  connect(dialog, &FindReplaceDialog::replaceNext, this,
          [this](const QString& t, const QString& w, auto f) { replaceNext(t, w, f); });
  connect(dialog, &FindReplaceDialog::replaceAll, this,
          [this](const QString& t, const QString& w, auto f) { replaceAll(t, w, f); });
  // The same steps as showDialog() but for the last: its open() would block the editor's window.
  if (dialog_) dialog_->close();
  dialog_ = dialog;
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();  // modeless: the user goes on editing while it is open
}

void FormatToolbar::showTabStops() {
  if (!editor_) return;
  QList<qreal> positions;
  const QList<QTextOption::Tab> current = editor_->textCursor().blockFormat().tabPositions();
  for (const QTextOption::Tab& tab : current) positions << tab.position;
  auto* dialog = new TabStopsDialog(positions, window());
  // Deletion on close is deferred, so the dialog can still be read here. The toolbar may have lost
  // its editor in the meantime, hence the test inside.
  connect(dialog, &QDialog::accepted, this, [this, dialog, current] {
    if (!editor_) return;
    // The dialog sets positions; a stop it leaves in place keeps its kind.
    QList<QTextOption::Tab> tabs;
    for (qreal p : dialog->positions()) {
      // A position is a left tab unless an old stop lies within half a unit: a right tab at 96
      // survives a returned 96.3, while 97 makes a new left tab.
      QTextOption::Tab tab(p, QTextOption::LeftTab);
      for (const QTextOption::Tab& old : current)
        if (qAbs(old.position - p) < 0.5) tab = old;
      tabs << tab;
    }
    applyToSelectedBlocks(editor_->textCursor(), [&tabs](QTextBlockFormat& f) {
      if (tabs.isEmpty())
        f.clearProperty(QTextFormat::TabPositions);
      else
        f.setTabPositions(tabs);
    });
  });
  showDialog(dialog);
}

void FormatToolbar::showIndents() {
  if (!editor_) return;
  // The values shown come from the caret's paragraph; on accept all three are written to every
  // selected paragraph, also to those that differed.
  const QTextBlockFormat current = editor_->textCursor().blockFormat();
  auto* dialog = new IndentsDialog({current.leftMargin(), current.rightMargin(), current.textIndent()}, window());
  connect(dialog, &QDialog::accepted, this, [this, dialog] {
    if (!editor_) return;
    const IndentsDialog::Indents in = dialog->indents();
    applyToSelectedBlocks(editor_->textCursor(), [&in](QTextBlockFormat& f) {
      f.setLeftMargin(in.left);
      f.setRightMargin(in.right);
      f.setTextIndent(in.firstLine);
    });
  });
  showDialog(dialog);
}

}  // namespace vs
