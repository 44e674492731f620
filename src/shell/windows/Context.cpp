/*
 * Keeps one context's recall records and its stack of procedure names, passing the current name on
 * to the store.
 */
#include "shell/windows/Context.h"

namespace vs {

Context::Context(Environment& env, QString procedure, int stackSize, QObject* parent)
    : QObject(parent), env_(env), store_(env.store, *env.sink), started_(std::move(procedure)), stackSize_(stackSize) {}

Context::~Context() = default;

// Names match regardless of case. Asking with a different file replaces the record, which
// invalidates references returned earlier for that name.
RecordBuffer& Context::recall(const QString& formProcedure, FileId file) {
  auto& slot = recall_[formProcedure.toUpper()];
  if (!slot || slot->file() != file) slot = std::make_unique<RecordBuffer>(file);
  return *slot;
}

void Context::pushProcedure(const QString& name) {
  procedures_.push_back(name);
  store_.setProcedure(name);
}

void Context::popProcedure() {
  if (!procedures_.isEmpty()) procedures_.pop_back();
  store_.setProcedure(procedures_.isEmpty() ? QString() : procedures_.back());
}

}  // namespace vs
