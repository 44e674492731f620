// Procedures: the starter's table of every procedure by name.
//
// A procedure is a screen or report of the system (`BrowsePNotas`,
// `UpdatePNotas`, `PrintPersonalBibleNotes`). Each subsystem defines its
// procedures once at start-up (its registerProcedures function, called by
// the shell); nothing registers itself from a static initializer.
//
// start() runs a procedure in a new context (a menu choice, a help window):
// the context lives until the procedure calls done. call() runs it in the
// caller's context: the calling window takes no input until the called one
// calls done, then onDone runs (the caller reads ctx.callResponse). There is
// no nested event loop. A name nobody defined shows "Procedure not defined".
#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

#include "shell/windows/Context.h"

class QWidget;

namespace vs {

struct ProcedureCall {
  Context& context;
  QVariantList args;
  QWidget* caller = nullptr;     // the calling window, or nullptr
  std::function<void()> done;    // call exactly once when the procedure has ended
};

using ProcedureFn = std::function<void(ProcedureCall call)>;

namespace Procedures {

void define(const QString& name, ProcedureFn fn);
bool isDefined(const QString& name);
QStringList names();

// Starts `name` in a new context with the recorded stack size. Returns the
// context (owned by itself; deleted after done), or nullptr when the name is
// not defined (the notice was shown through env.sink).
Context* start(Environment& env, const QString& name, int stackSize, const QVariantList& args = {});

// Runs `name` in `ctx`; `caller` is disabled until done. onDone runs after.
void call(Context& ctx, const QString& name, QWidget* caller, const QVariantList& args,
          std::function<void()> onDone);

}  // namespace Procedures

}  // namespace vs
