// Context: what one "thread" of the system owns.
//
// Each procedure started from the menu (or a help window, a date-range
// dialog) runs in a context of its own: its own StoreContext (record
// buffers, file managers), its own CallRequest/CallResponse and its own
// field-recall records. Windows of one context call one another through
// Procedures::call; windows of different contexts never share buffers. All
// contexts live on the GUI thread; a "stack size" is only recorded, as the
// starter's table gives it.
//
// Environment is what every context is made from: the working folder's
// store settings, the message sink, the INI file and where windows go (the
// frame's MDI area, or top-level windows when there is none).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>

#include "data/Store.h"

class QMdiArea;
class QSettings;
class QWidget;

namespace vs {

enum class Request : quint8 { None = 0, Insert = 1, Change = 2, Delete = 3, Select = 4, View = 6 };
enum class Response : quint8 { None = 0, Completed = 1, Cancelled = 2 };

struct Environment {
  StoreConfig store;
  MessageSink* sink = nullptr;
  QSettings* ini = nullptr;           // ".\Vellumstone.INI" in the working folder
  QPointer<QMdiArea> area;            // the frame's area; null: top-level windows
  QPointer<QWidget> frame;            // owner of launched documents and notices
  bool backupOnExit = false;          // the frame's automatic backup when it closes (the program's)
};

class Context : public QObject {
  Q_OBJECT
 public:
  Context(Environment& env, QString procedure, int stackSize, QObject* parent = nullptr);
  ~Context() override;

  Environment& env() { return env_; }
  StoreContext& store() { return store_; }
  FileManager& file(FileId id) { return store_.file(id); }
  RecordBuffer& buffer(FileId id) { return store_.buffer(id); }
  MessageSink& sink() { return *env_.sink; }
  QSettings& ini() { return *env_.ini; }

  // The procedure the context was started for and its recorded stack size.
  const QString& startedProcedure() const { return started_; }
  int stackSize() const { return stackSize_; }

  // The call protocol.
  Request callRequest = Request::None;
  Response callResponse = Response::None;

  // Field recall: the last record accepted with OK by a form procedure on
  // this context. Created blank on first use.
  RecordBuffer& recall(const QString& formProcedure, FileId file);

  // The procedure name registered with the catalogue (%Procedure). Windows
  // push their name while open and pop it when they close.
  void pushProcedure(const QString& name);
  void popProcedure();

 private:
  Environment& env_;
  StoreContext store_;
  QString started_;
  int stackSize_;
  std::map<QString, std::unique_ptr<RecordBuffer>> recall_;
  QStringList procedures_;
};

}  // namespace vs
