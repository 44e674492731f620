// The rich-text memo editor (MemoEditor) as a form's memo control.
//
// A form config that edits RTF memos sets `memoFactory = richMemoFactory()`;
// every memo control with `richText` then gets a MemoEditor (plain memos keep
// the plain text box). The editor holds the memo as the store keeps it (RTF;
// an untouched memo comes back unchanged), becomes read-only in View and, on
// OK, refuses an RTF text longer than its field with the editor's "Text Too
// Long" box. A control with `toolbar` is given its FormatToolbar by the
// screen's `extend` hook: FormatToolbar::bind() on the editor, which is
// FormWindow::control(field).
#pragma once

#include "shell/windows/FormConfig.h"

namespace vs {

MemoFactory richMemoFactory();

}  // namespace vs
