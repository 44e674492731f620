// Damage done to closed record files, as a disk or another program does it.
#pragma once

#include <QFile>
#include <QString>

#include "data/Sqlite.h"

namespace vs::test {

// Overwrites one page of a record file with bytes that are no b-tree.
inline bool scribble(const QString& path, qint64 page) {
  QFile f(path);
  if (!f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * 4096)) return false;
  QByteArray junk(4096, '\0');
  for (int i = 0; i < junk.size(); ++i) junk[i] = char((i * 37 + 11) & 0xFF);
  return f.write(junk) == junk.size();
}

// The first page of a table or index of the file.
inline qint64 rootPage(const QString& path, const char* name) {
  sql::Connection c;
  c.open(path, SQLITE_OPEN_READONLY);
  sql::Statement st = c.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"));
  st.bind(1, QString::fromLatin1(name));
  return st.step() == SQLITE_ROW ? st.columnInt(0) : 0;
}

}  // namespace vs::test
