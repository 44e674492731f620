// The backup commands of vellumstone-cli: backup and restore (Backup.h,
// Restore.h), over the store alone.
//
//   backup OUT [--scans DIR]
//   restore ARCHIVE [--into DIR] [--replace] [--scans DIR]
//   restore --undo [--into DIR] [--scans DIR]
//
// restore checks the whole archive before it touches anything; into a
// folder that holds record files it needs --replace (nobody can be asked
// here), and then says what it replaced and under which names the files
// that were there are kept. The scans folder is the program's unless --scans
// names another. Exit codes as the store commands (CliStore.h).
#pragma once

#include <QString>
#include <QStringList>

namespace vs::cli {

bool isBackupCommand(const QString& command);
int runBackupCommand(const QString& folder, const QStringList& args);

}  // namespace vs::cli
