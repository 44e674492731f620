/*
 * Builds a backup in two passes over one list of staged files: the first takes each file's SHA-256
 * and size for the manifest, the second streams the files into the archive behind it. The manifest
 * comes first in the archive, so the digests must be known before any file is written. Record
 * files and the INI file are read from private copies in the staging folder, scanned documents
 * from where they lie. Manifest::toJson and Manifest::fromJson are the two halves of the
 * manifest's text form and must change together.
 */
#include "backup/Backup.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>

#include "data/Snapshot.h"
#include "data/Store.h"

namespace vs::backup {

QString programVersion() { return QStringLiteral(VS_VERSION); }

QByteArray Manifest::toJson() const {
  QJsonArray list;
  for (const Entry& e : entries) {
    QJsonObject o;
    o[QStringLiteral("name")] = e.name;
    o[QStringLiteral("bytes")] = e.bytes;
    o[QStringLiteral("sha256")] = e.sha256;
    // Only record files carry a label, so the INI file and the scans go without these three keys.
    // Read back, such an entry has an empty label, -1 records and an empty schema.
    if (!e.label.isEmpty()) {
      o[QStringLiteral("file")] = e.label;
      o[QStringLiteral("records")] = e.records;
      o[QStringLiteral("schema")] = e.schema;
    }
    list.append(o);
  }
  QJsonObject root;
  root[QStringLiteral("program")] = program;
  root[QStringLiteral("version")] = version;
  root[QStringLiteral("format")] = format;
  root[QStringLiteral("created")] = created.toUTC().toString(Qt::ISODate);
  root[QStringLiteral("entries")] = list;
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Fills out as it goes: after a false return it may hold part of a manifest and must not be used.
bool Manifest::fromJson(const QByteArray& json, Manifest* out, QString* error) {
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
  const QJsonObject root = doc.object();
  if (pe.error != QJsonParseError::NoError || !doc.isObject() ||
      root.value(QStringLiteral("program")).toString() != QLatin1String(kProgram)) {
    *error = QStringLiteral("it is not a backup of Vellumstone");
    return false;
  }
  out->program = root.value(QStringLiteral("program")).toString();
  out->version = root.value(QStringLiteral("version")).toString();
  out->format = root.value(QStringLiteral("format")).toInt();
  out->created = QDateTime::fromString(root.value(QStringLiteral("created")).toString(), Qt::ISODate);
  // A missing or non-numeric format reads as 0, which is not kFormat (1), so it is refused here
  // before any entry is looked at.
  if (out->format != kFormat) {
    *error = QStringLiteral("it was written in a backup format this version does not know (%1)").arg(out->format);
    return false;
  }
  out->entries.clear();
  for (const QJsonValue& v : root.value(QStringLiteral("entries")).toArray()) {
    const QJsonObject o = v.toObject();
    Entry e;
    e.name = o.value(QStringLiteral("name")).toString();
    // A missing or non-numeric size becomes -1 and is refused below, so it cannot pass for an
    // empty file of 0 bytes.
    e.bytes = qint64(o.value(QStringLiteral("bytes")).toDouble(-1));
    e.sha256 = o.value(QStringLiteral("sha256")).toString();
    e.label = o.value(QStringLiteral("file")).toString();
    e.records = qint64(o.value(QStringLiteral("records")).toDouble(-1));
    e.schema = o.value(QStringLiteral("schema")).toString();
    // A SHA-256 is 32 bytes, hence 64 hex digits; only the length is checked here. find searches
    // the entries accepted so far, so a second entry of the same name is refused and a name stands
    // for one entry.
    if (e.name.isEmpty() || e.bytes < 0 || e.sha256.size() != 64 || out->find(e.name)) {
      *error = QStringLiteral("its manifest is damaged");
      return false;
    }
    out->entries.push_back(e);
  }
  return true;
}

// The pointer leads into entries, so it holds only while that vector is not changed.
const Entry* Manifest::find(const QString& name) const {
  for (const Entry& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

namespace {

// The hash reads the open file to its end by itself, so the file is never held in memory whole.
// hex is set only on success.
bool sha256Of(const QString& path, QString* hex, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
    return false;
  }
  QCryptographicHash h(QCryptographicHash::Sha256);
  if (!h.addData(&f)) {
    *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
    return false;
  }
  *hex = QString::fromLatin1(h.result().toHex());
  return true;
}

// The PDF files of the scans folder, by name.
QFileInfoList scannedDocuments(const QString& folder) {
  // QDir takes an empty path for the current directory, so without this line PDF files lying there
  // would be backed up.
  if (folder.isEmpty()) return {};
  QDir dir(folder);
  // Name filters ignore case by default, so "Scan7.Pdf" is found too. Hidden files are not listed,
  // which agrees with the restore, where a scan name starting with a dot is refused.
  return dir.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// A rename is lasting only once the folder that holds the name is on the disk as well. Failures
// are passed over, as the archive is already in place by then.
void syncFolder(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

Status writeBackup(const Source& source, const QString& out, MessageSink& sink, const Progress& progress,
                   Manifest* written) {
  const QFileInfo target(out);
  const QString folder = target.absolutePath();
  auto ioError = [](const QString& text) { return Status::error(Status::IO, text); };
  if (!QFileInfo(folder).isDir()) return ioError(QStringLiteral("there is no folder %1").arg(folder));
  if (target.exists() && !target.isFile()) return ioError(QStringLiteral("%1 is not a file").arg(out));

  // The copies are made beside the archive, so that a folder that cannot
  // hold them fails before anything else.
  QTemporaryDir staging(QDir(folder).filePath(QStringLiteral(".vellumstone-backup-XXXXXX")));
  if (!staging.isValid()) return ioError(QStringLiteral("cannot write in %1: %2").arg(folder, staging.errorString()));

  Manifest m;
  m.program = QString::fromLatin1(kProgram);
  m.version = programVersion();
  m.format = kFormat;
  m.created = QDateTime::currentDateTimeUtc();

  StoreConfig config;
  config.folder = source.folder;
  config.ownerPassword = source.ownerPassword;
  struct Staged {
    QString path;
    Entry entry;
  };
  std::vector<Staged> staged;
  for (const FileDef& d : dictionary()) {
    const QString copy = QDir(staging.path()).filePath(recordFileName(d.id));
    CopyFacts facts;
    // A cancel keeps its own code so that the caller can tell it from a failure; other codes
    // become IO.
    if (const Status s = snapshotFile(config, sink, d.id, copy, &facts); !s)
      return Status::error(s.code() == Status::Cancelled ? Status::Cancelled : Status::IO,
                           QStringLiteral("%1: %2").arg(QLatin1String(d.label), s.text()));
    Entry e;
    e.name = QStringLiteral("files/") + recordFileName(d.id);
    e.label = QString::fromLatin1(d.label);
    e.records = facts.records;
    e.schema = facts.schema;
    staged.push_back({copy, e});
  }
  // The files with the most records first: a restore checks each one while
  // it reads the rest, and these take longest.
  std::stable_sort(staged.begin(), staged.end(),
                   [](const Staged& a, const Staged& b) { return a.entry.records > b.entry.records; });
  const QString ini = QDir(source.folder).filePath(QLatin1String(kIniName));
  if (QFileInfo(ini).isFile()) {
    // Read once: the program may write it again meanwhile.
    QFile f(ini);
    const QString copy = QDir(staging.path()).filePath(QLatin1String(kIniName));
    QFile c(copy);
    if (!f.open(QIODevice::ReadOnly) || !c.open(QIODevice::WriteOnly))
      return ioError(QStringLiteral("cannot copy %1").arg(ini));
    const QByteArray bytes = f.readAll();
    // QFile buffers its writes, so a full disk may show only at the flush; the destructor would
    // close the file without reporting it.
    if (c.write(bytes) != bytes.size() || !c.flush())
      return ioError(QStringLiteral("cannot write %1: %2").arg(copy, c.errorString()));
    Entry e;
    e.name = QLatin1String(kIniName);
    staged.push_back({copy, e});
  }
  // Scans are not copied to the staging folder: their entries point at the originals, which may
  // change until they are in the archive.
  for (const QFileInfo& pdf : scannedDocuments(source.scansFolder)) {
    Entry e;
    e.name = QStringLiteral("scans/") + pdf.fileName();
    staged.push_back({pdf.absoluteFilePath(), e});
  }
  qint64 total = 0;
  // The total must be complete before the first progress call, and the digests before toJson is
  // called.
  for (Staged& s : staged) {
    QString error;
    if (!sha256Of(s.path, &s.entry.sha256, &error)) return ioError(error);
    s.entry.bytes = QFileInfo(s.path).size();
    total += s.entry.bytes;
    m.entries.push_back(s.entry);
  }

  // The part file lies beside out, so the final rename stays within one file system. Process id
  // and random number keep two backups to the same name from sharing a part file.
  const QString part = out + QStringLiteral(".part-%1-%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  struct RemoveUnlessKept {
    QString path;
    bool keep = false;
    ~RemoveUnlessKept() {
      if (!keep) QFile::remove(path);
    }
  } partGuard{part};
  // Declared after partGuard, so on an early return the writer is destroyed before the guard
  // removes its file.
  TarGzWriter w;
  if (!w.create(part)) return ioError(w.error());
  qint64 done = 0;
  bool cancelled = false;
  // addFile gives false for a cancel as for a write error; the cancelled flag tells the two apart
  // afterwards. The manifest is written without step, and total leaves it out too.
  auto step = [&](qint64 n) {
    done += n;
    if (progress && !progress(done, total)) cancelled = true;
    return !cancelled;
  };
  if (!w.addData(QLatin1String(kManifestName), m.toJson())) return ioError(w.error());
  for (const Staged& s : staged) {
    QString sha;
    if (!w.addFile(s.entry.name, s.path, &sha, step)) {
      if (cancelled) return Status::error(Status::Cancelled, QStringLiteral("cancelled"));
      return ioError(w.error());
    }
    // A scanned document changed between its digest and its copy.
    if (sha != s.entry.sha256)
      return ioError(QStringLiteral("%1 changed while it was backed up; try again").arg(s.entry.name));
  }
  if (!w.finish()) return ioError(w.error());
  // rename replaces an existing archive in one step, so out names either the old archive or the
  // complete new one. From here on the part file's name is gone and the guard has nothing to
  // remove.
  if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(out).constData()) != 0)
    return ioError(QStringLiteral("cannot put %1 in place: %2").arg(out, QString::fromLocal8Bit(strerror(errno))));
  partGuard.keep = true;
  syncFolder(folder);
  if (written) *written = m;
  return Status::ok();
}

}  // namespace vs::backup
