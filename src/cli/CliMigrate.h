// The migrate command of vellumstone-cli: the working folder's records
// copied into another store (Migrate.h).
//
//   migrate --to postgresql://HOST/DB?...   the current store into an empty database
//   migrate --to DIR                        the current store into SQLite files in DIR
//
// The current store is the working folder's (its files, or the server that
// VELLUMSTONE_DATABASE or the INI's [Database] section names). The target
// must hold no records in any file (nothing is copied otherwise). Prints
// the source and the target as the program describes them (never a
// password), then a line per file: records copied and the digests equal.
// Exit codes as the store commands (CliStore.h).
#pragma once

#include <QString>
#include <QStringList>

namespace vs::cli {

bool isMigrateCommand(const QString& command);
int runMigrateCommand(const QString& folder, const QStringList& args);

}  // namespace vs::cli
