/*
 * Keeps one table from upper-cased names to procedure functions, so lookups ignore case, and runs
 * an entry by handing it a ProcedureCall. Control returns through that call's done callback, which
 * may come long after start() or call() has returned. The two differ in what done does: start()
 * disposes of the context it made, while call() wakes the calling window and then reports to
 * onDone.
 */
#include "shell/windows/Procedures.h"

#include <QPointer>
#include <QWidget>
#include <map>

namespace vs::Procedures {

namespace {

std::map<QString, ProcedureFn>& table() {
  static std::map<QString, ProcedureFn> t;
  return t;
}

const ProcedureFn* find(const QString& name) {
  auto it = table().find(name.toUpper());
  return it == table().end() ? nullptr : &it->second;
}

void notDefined(MessageSink& sink, const QString& name) {
  MessageArgs a;
  a.message = name;
  a.procedure = name;
  sink.show(MsgId::ProcedureNotDefined, a);
}

}  // namespace

void define(const QString& name, ProcedureFn fn) { table()[name.toUpper()] = std::move(fn); }

bool isDefined(const QString& name) { return find(name) != nullptr; }

QStringList names() {
  QStringList out;
  for (const auto& [k, v] : table()) out << k;
  return out;
}

Context* start(Environment& env, const QString& name, int stackSize, const QVariantList& args) {
  const ProcedureFn* fn = find(name);
  if (!fn) {
    notDefined(*env.sink, name);
    return nullptr;
  }
  auto* ctx = new Context(env, name, stackSize);
  QPointer<Context> guard(ctx);
  (*fn)(ProcedureCall{*ctx, args, nullptr, [guard]() {
                        // Deletion is deferred to the event loop, so a procedure that calls done
                        // before returning still leaves start() a valid pointer to return.
                        if (guard) guard->deleteLater();
                      }});
  return ctx;
}

void call(Context& ctx, const QString& name, QWidget* caller, const QVariantList& args,
          std::function<void()> onDone) {
  const ProcedureFn* fn = find(name);
  if (!fn) {
    notDefined(ctx.sink(), name);
    // Set before onDone runs, so a caller that reads the response sees a cancelled call.
    ctx.callResponse = Response::Cancelled;
    if (onDone) onDone();
    return;
  }
  QPointer<QWidget> guard(caller);
  if (caller) caller->setEnabled(false);
  // Shared by every copy of the done callback, so a second call through any copy does nothing.
  auto finished = std::make_shared<bool>(false);
  (*fn)(ProcedureCall{ctx, args, caller, [guard, onDone, finished]() {
                        if (*finished) return;
                        *finished = true;
                        if (guard) guard->setEnabled(true);
                        if (onDone) onDone();
                      }});
}

}  // namespace vs::Procedures
