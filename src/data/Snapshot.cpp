#include "data/Snapshot.h"

#include <QDir>
#include <QFileInfo>

#include "data/FileLocks.h"
#include "data/FileStore.h"

namespace vs {

QString recordFileName(FileId id) { return QString::fromLatin1(fileDef(id).physical) + QStringLiteral(".db"); }

bool recordFilePresent(const QString& folder, FileId id) {
  return QFileInfo::exists(QDir(folder).filePath(recordFileName(id)));
}

Status snapshotFile(const StoreConfig& config, MessageSink& sink, FileId id, const QString& target, CopyFacts* facts) {
  const QFileInfo t(target);
  if (t.fileName() != recordFileName(id))
    return Status::error(
        Status::Invalid,
        QStringLiteral("a copy of %1 must be named %2").arg(QLatin1String(fileDef(id).label), recordFileName(id)));
  {
    StoreContext ctx(config, sink);
    FileManager& f = ctx.file(id);
    f.open();
    const Status s = f.backupTo(target);
    f.close();
    if (!s) return s;
  }
  return inspectCopy(id, t.absolutePath(), config.ownerPassword, false, facts);
}

Status inspectCopy(FileId id, const QString& folder, const QString& ownerPassword, bool integrity, CopyFacts* facts) {
  StoreConfig config;
  config.folder = folder;
  config.ownerPassword = ownerPassword;
  FileStore store(id, config);
  return store.inspect(integrity, &facts->records, &facts->schema);
}

Status putCopyInPlace(const StoreConfig& config, FileId id, const QString& copy, const char* tag, QString* keptAs) {
  locks::Gate gate(config.folder, int(id), locks::Gate::Exclusive);
  if (!gate.held()) return Status::error(Status::Busy, gate.error());
  FileStore store(id, config);
  store.setGateHeld(true);
  const Status s = store.putInPlace(copy, tag, keptAs);
  store.setGateHeld(false);
  return s;
}

}  // namespace vs
