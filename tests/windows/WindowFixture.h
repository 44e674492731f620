// Shared fixture of the window tests: a fresh working folder, scripted
// answers, an environment for contexts, a second store context that plays
// "another window", and helpers to find the windows a procedure opened.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <memory>

#include "data/Fields.h"
#include "data/Store.h"
#include "shell/windows/BrowseView.h"
#include "shell/windows/Context.h"
#include "shell/windows/FormWindow.h"
#include "shell/windows/ListWindow.h"
#include "support/Scripted.h"

namespace vs::test {

class WindowFixture {
 public:
  WindowFixture() {
    env.store.folder = dir.path();
    env.sink = &sink;
    ini = std::make_unique<QSettings>(dir.file(QStringLiteral("Vellumstone.INI")), QSettings::IniFormat);
    env.ini = ini.get();
    other = std::make_unique<StoreContext>(env.store, otherSink);
  }
  ~WindowFixture() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) windows << w;
    for (const QPointer<QWidget>& w : windows)
      if (w && w->isVisible()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Adds records through the other context; returns their numbers.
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
  void changeBook(FileId file, qint64 recno, const QString& name) {
    FileManager& f = other->file(file);
    QVERIFY(f.fetchRecord(recno));
    f.record().set(1, name);
    QVERIFY(f.update(false));
  }
  void removeBook(FileId file, qint64 recno) {
    FileManager& f = other->file(file);
    QVERIFY(f.fetchRecord(recno));
    QVERIFY(f.remove());
  }
  // The book names of a file in record order.
  QStringList stored(FileId file) {
    std::vector<Row> rows;
    PageRequest r;
    r.limit = 1000;
    other->file(file).readPage(r, &rows);
    QStringList names;
    for (const Row& row : rows) names << row.values[1].toString();
    return names;
  }

  template <class W>
  static W* window(const QString& procedure) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* k = qobject_cast<W*>(w); k && k->objectName() == procedure && k->isVisible()) return k;
    return nullptr;
  }

  // The rows a list shows, as the given column's texts.
  static QStringList shown(ListWindow* list, int column = 1) {
    QStringList out;
    QAbstractItemModel* m = list->view()->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
    return out;
  }
  static QString highlighted(ListWindow* list, int column = 1) {
    QAbstractItemModel* m = list->view()->model();
    const int r = list->view()->currentIndex().row();
    return r < 0 ? QString() : m->index(r, column).data().toString();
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
