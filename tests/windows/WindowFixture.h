// Fixture of the window tests: the shared context fixture and helpers that
// change the book lists behind a window's back.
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
#include "support/ContextFixture.h"

namespace vs::test {

class WindowFixture : public ContextFixture {
 public:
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
};

}  // namespace vs::test
