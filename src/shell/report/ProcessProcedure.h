// Process procedures: a walk over a file behind the progress window, doing
// something to each record.
//
// A process screen fills a ProcessConfig and calls defineProcess() from its
// subsystem's registerProcedures(). A run: the procedure name is pushed;
// the file is opened (failure ends the run before the window opens); the
// filter is compiled (malformed: a notice, and the run ends); the run's
// transaction is begun when the config asks for one; onStart runs; the
// progress window opens with the config's caption and texts at the position
// kept in the procedure's INI section; a 100 ms timer reads a batch of
// records per tick in key order (none: record order; no filter: every
// record) and calls perRecord with the record in the file's buffer, where a
// change is written back with the file's update(). Cancel stops the walk
// before its next batch of records. When no record passes, "No Records" is
// shown; when the store fails under the walk, a notice with the caption says
// why. At every end onEnd(cancelled) runs, the
// window closes and saves its position, the transaction is committed (a
// commit that fails is told with the caption), the file is closed and
// done() called once; ctx.callResponse is Completed or Cancelled.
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
  // The field the progress is measured on (a number or date of the file);
  // none: the share of the records read.
  std::optional<FieldRef> progressField;
  // One transaction on the file around the whole run, begun waiting this
  // long (ms) for other writers; the per-record changes run inside it (see
  // FileManager::beginTransaction) and it is committed at every end,
  // finished, cancelled or failed, never rolled back. When it cannot be
  // begun the run goes on without one and nothing is said. None: each change
  // commits by itself.
  std::optional<int> transactionWaitMs;
  std::function<void(Context&)> onStart;
  std::function<void(Context&, FileManager&)> perRecord;  // the record is in file.record()
  std::function<void(Context&, bool cancelled)> onEnd;
  // The walk's pace: a tick reads for at most tickBudgetMs before the event
  // loop has the window again; with followAtOnce the ticks after the first
  // come as soon as the loop has handled what waits (input, painting,
  // Cancel) instead of on the 100 ms beat, so a long run is not mostly
  // spent waiting.
  int tickBudgetMs = 60;
  bool followAtOnce = false;
};

void defineProcess(ProcessConfig config);

}  // namespace vs
