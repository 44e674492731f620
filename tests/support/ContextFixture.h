// The shared fixture of the window and screen tests: a fresh working
// folder, scripted answers, an environment for contexts (no frame: windows
// are top-level), a second store context that plays "another window", and
// helpers to find what a procedure opened and what a list shows.
// Header-only: the tests that use it link the window libraries themselves.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <memory>

#include "data/Store.h"
#include "shell/windows/BrowseView.h"
#include "shell/windows/Context.h"
#include "shell/windows/ListWindow.h"
#include "support/PgServer.h"
#include "support/Scripted.h"

namespace vs::test {

class ContextFixture {
 public:
  ContextFixture() {
    env.store.folder = dir.path();
    // The same windows on a database server (the tests' _pg variants).
    if (testingOnPostgres()) {
      QString why;
      PgServer* server = PgServer::instance(&why);
      if (!server) qFatal("no PostgreSQL server for the test: %s", qPrintable(why));
      env.store.database = server->uri(server->freshDatabase(), QStringLiteral("vs_admin"));
      // The program's own command line, started by a test, uses it too.
      qputenv("VELLUMSTONE_DATABASE", env.store.database.toUtf8());
    }
    env.sink = &sink;
    ini = std::make_unique<QSettings>(dir.file(QStringLiteral("Vellumstone.INI")), QSettings::IniFormat);
    env.ini = ini.get();
    other = std::make_unique<StoreContext>(env.store, otherSink);
  }
  ~ContextFixture() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget>& w : windows)
      if (w && w->isVisible()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  ContextFixture(const ContextFixture&) = delete;
  ContextFixture& operator=(const ContextFixture&) = delete;

  // Adds book names (field 1 of OTBooks/NTBooks) through the other context;
  // returns their numbers.
  QList<qint64> addBooks(FileId file, const QStringList& names) {
    QList<qint64> out;
    FileManager& f = other->file(file);
    for (const QString& n : names) {
      f.prime();
      f.record().set(1, n);
      f.insert();
      out << f.record().number(0);
    }
    return out;
  }

  // The visible window of a kind with a procedure's name, top-level or in an
  // MDI area.
  template <class W>
  static W* window(const QString& procedure) {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* k = qobject_cast<W*>(w); k && k->objectName() == procedure && k->isVisible()) return k;
    return nullptr;
  }
  template <class W>
  static W* visible() {
    for (QWidget* w : QApplication::allWidgets())
      if (auto* k = qobject_cast<W*>(w); k && k->isVisible()) return k;
    return nullptr;
  }

  // A column's texts of the rows shown, and of the highlighted row.
  static QStringList shown(ListWindow* list, int column = 1) {
    QStringList out;
    QAbstractItemModel* m = list->view()->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString().trimmed();
    return out;
  }
  static QString highlighted(ListWindow* list, int column = 1) {
    QAbstractItemModel* m = list->view()->model();
    const int r = list->view()->currentIndex().row();
    return r < 0 ? QString() : m->index(r, column).data().toString().trimmed();
  }

  TempWorkdir dir;
  ScriptedSink sink;
  ScriptedSink otherSink;
  ScriptedDialogs dialogs;
  Environment env;
  std::unique_ptr<QSettings> ini;
  std::unique_ptr<StoreContext> other;
};

}  // namespace vs::test
