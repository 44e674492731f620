// Backups of a working folder: one tar.gz archive (TarGz.h) holding a
// consistent copy of each of the ten record files, the INI file, the scanned
// documents (PDF files of the scans folder) and a manifest.
//
// The archive holds, in this order: "manifest.json"; "files/<name>.db" for
// the ten files, those with the most records first (Snapshot.h: SQLite's
// online backup, one committed state of each file, taken while windows and
// programs go on working); the INI file
// "Vellumstone.INI" when there is one; "scans/<name>" for each PDF file of
// the scans folder. The manifest names the program, its version, the time,
// and for every entry its size and SHA-256, for the record files also the
// record count and schema digest (restores check them all, Restore.h).
//
// writeBackup works in a staging folder beside the archive and writes the
// archive under a temporary name, renamed to its own only when it is
// complete and on the disk; on any failure or cancel neither is left. The
// record files are opened only by the store.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

#include "backup/TarGz.h"
#include "data/Messages.h"
#include "data/Status.h"

namespace vs::backup {

inline constexpr char kIniName[] = "Vellumstone.INI";
inline constexpr char kManifestName[] = "manifest.json";
inline constexpr char kProgram[] = "Vellumstone";
inline constexpr int kFormat = 1;

// What to back up.
struct Source {
  QString folder;         // the working folder
  QString ownerPassword;  // empty: the store's setting
  QString scansFolder;    // empty: no scanned documents
};

struct Entry {
  QString name;   // in the archive: "files/PNotas.db", "Vellumstone.INI", "scans/Scan7.Pdf"
  QString label;  // record files: "PNotas"; else empty
  qint64 bytes = 0;
  QString sha256;       // hex
  qint64 records = -1;  // record files only
  QString schema;       // record files only
};

struct Manifest {
  QString program;
  QString version;
  QDateTime created;  // UTC
  int format = 0;
  std::vector<Entry> entries;

  QByteArray toJson() const;
  // False (with *error) when the text is no manifest of this program.
  static bool fromJson(const QByteArray& json, Manifest* out, QString* error);
  const Entry* find(const QString& name) const;
};

// The program's version as the manifest gives it.
QString programVersion();

// Writes the backup of source to out (an existing file there is replaced
// only when the new archive is complete). progress sees the bytes written
// into the archive against the total. Failures: IO with the reason (a
// folder that cannot be written, a full disk), Cancelled.
Status writeBackup(const Source& source, const QString& out, MessageSink& sink, const Progress& progress,
                   Manifest* written);

}  // namespace vs::backup
