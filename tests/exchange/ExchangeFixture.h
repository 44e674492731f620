// What the exchange tests share: a working folder per test, the CLI run on
// it, records added in-process through the store, and a Python reader run
// on a file (the test-only readers from Debian).
#pragma once

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <memory>

#include "cli/CliRunner.h"
#include "data/Store.h"
#include "support/Scripted.h"

namespace vs::test {

class ExchangeFixture {
 public:
  ExchangeFixture() : store(StoreConfig{dir.path(), QString(), 2000}, sink) {}

  CliResult cli(const QString& folder, const QStringList& args) {
    return runCli(QStringList{QStringLiteral("--dir"), folder} + args);
  }
  CliResult cli(const QStringList& args) { return cli(dir.path(), args); }
  // The file as `list --format jsonl` writes it.
  QString listed(const QString& folder, const QString& label) {
    const CliResult r = cli(folder, {QStringLiteral("list"), label});
    return r.exitCode == 0 ? r.out : QStringLiteral("(list failed: %1)").arg(r.err);
  }
  QString listed(const QString& label) { return listed(dir.path(), label); }

  // Adds a record with the given values (field index -> value); returns its number.
  qint64 add(FileId file, const std::vector<std::pair<int, QVariant>>& values) {
    FileManager& f = store.file(file);
    f.open();
    f.record().clear();
    for (const auto& [field, v] : values) {
      if (f.def().fields[size_t(field)].richText)
        f.record().setRaw(field, v.toString());
      else
        f.record().set(field, v);
    }
    if (!f.insert()) return -1;
    const int rec = f.def().recordNumberField();
    return f.record().number(rec >= 0 ? rec : 0);
  }

  QString write(const QString& name, const QByteArray& bytes) {
    QFile f(dir.file(name));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(bytes);
    return f.fileName();
  }
  static QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
  }

  // Runs a Python program with the file's path as its argument; its output.
  static QString python(const QString& program, const QString& path) {
    QProcess p;
    // Debian's own interpreter, where python3-vobject and python3-icalendar are.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), program, path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
      return QStringLiteral("(python failed: %1)").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  TempWorkdir dir;
  ScriptedSink sink;
  StoreContext store;
};

}  // namespace vs::test
