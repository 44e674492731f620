// Rich-text memos on the window kinds: the form's memo editor and the panes
// beside a list.
//
// richMemoFactory() is a FormConfig::memoFactory: every memo control marked
// richText gets a MemoEditor (RTF in, RTF out; an untouched memo gives back
// exactly the text it was given, so it never looks changed). The one control
// that also asks for the toolbar gets a FormatToolbar bound to its editor,
// placed on the form at `toolbar` (dialog units; it follows the window's
// width). On OK an RTF text longer than its field is refused with the
// editor's "Text Too Long" box. A form has at most one toolbar; a second control asking for one
// shares nothing and gets none.
//
// addMemoPane() puts a display-only MemoEditor on a list window that shows
// one memo hot field of the highlighted row: it follows
// ListWindow::highlightChanged, is read-only, never writes anything back and
// is empty while the list is empty. It shows nothing until the list first
// highlights a row.
#pragma once

#include <QString>

#include "data/Dictionary.h"
#include "shell/windows/FormConfig.h"
#include "shell/windows/WindowConfig.h"

namespace vs {

class FormatToolbar;
class ListWindow;
class MemoEditor;

MemoFactory richMemoFactory(DluRect toolbar = {});

// The toolbar the factory bound to a form's editor, or nullptr.
FormatToolbar* toolbarOf(const QWidget* editor);

// A pane on `list` at `rect` showing `memo` of the highlighted row.
MemoEditor* addMemoPane(ListWindow& list, FieldRef memo, DluRect rect, const QString& tip = {});

}  // namespace vs
