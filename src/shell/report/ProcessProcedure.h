// Process procedures: a walk over a file behind the progress window, doing
// something to each record.
//
// A process screen fills a ProcessConfig and calls defineProcess() from its
// subsystem's registerProcedures(). A run: the procedure name is pushed;
// the file is opened (failure ends the run before the window opens); the
// filter is compiled (malformed: a notice, and the run ends); onStart runs
// (a transaction, say); the progress window opens with the config's caption
// and texts at the position kept in the procedure's INI section; a 100 ms
// timer reads a batch of records per tick in key order (none: record order)
// and calls perRecord with the record in the file's buffer. Cancel stops the
// walk at the next tick. When no record passes, "No Records" is shown; when
// the store fails under the walk, a notice with the caption says why. At
// every end onEnd(cancelled) runs, the window position is saved, the file
// closed and done() called once; ctx.callResponse is Completed or
// Cancelled.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "shell/windows/Context.h"

namespace vs {

struct ProcessConfig {
  QString procedure;  // "TagAll"
  FileId file = FileId::Contacts;
  std::optional<KeyRef> key;
  QString filter;
  QString caption;                                       // "Processing Records"
  QString userText;                                      // may be blank
  QString percentSuffix = QStringLiteral("% Complete");  // "% Completed"
  QString cancelTip = QStringLiteral("Cancel Report");
  std::function<void(Context&)> onStart;
  std::function<void(Context&, FileManager&)> perRecord;  // the record is in file.record()
  std::function<void(Context&, bool cancelled)> onEnd;
};

void defineProcess(ProcessConfig config);

}  // namespace vs
