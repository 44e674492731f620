// Rich-text memos on forms: the memo editor and its toolbar.
//
// richMemoFactory() is a FormConfig::memoFactory: every memo control marked
// richText gets a MemoEditor (RTF in, RTF out; an untouched memo gives back
// exactly the text it was given, so it never looks changed). The one control
// that also asks for the toolbar gets a FormatToolbar bound to its editor,
// placed on the form at `toolbar` (dialog units; it follows the window's
// width). On OK an RTF text longer than its field is refused with the
// editor's "Text Too Long" box. A form has at most one toolbar; a second control asking for one
// shares nothing and gets none. An editor left usable in View mode puts its
// toolbar in the toolbar's view mode. (The panes beside a list are ListPane
// settings of the list.)
#pragma once

#include <QString>

#include "data/Dictionary.h"
#include "shell/windows/FormConfig.h"
#include "shell/windows/WindowConfig.h"

namespace vs {

class FormatToolbar;

MemoFactory richMemoFactory(DluRect toolbar = {});

// The toolbar the factory bound to a form's editor, or nullptr.
FormatToolbar* toolbarOf(const QWidget* editor);

}  // namespace vs
