/*
 * Copies the records of one store into another and reports each file as it is finished. The words
 * are first reduced to a single --to value, from which two store configurations are built; clashes
 * between them are refused before either store context exists. Both contexts then share one
 * message sink, and copyStore drives the copy, calling back for progress and for each finished
 * file. The exit code depends on the returned status and also on whether the sink saw a fatal
 * message.
 */
#include "cli/CliMigrate.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "cli/CliStore.h"
#include "data/Migrate.h"
#include "data/Store.h"

namespace vs::cli {

namespace {

// Each line at once: the terminal progress goes to standard error beside it.
void say(const QString& line) { printLine(line, true); }

// Prints the text and hands back the usage code for the caller to return.
int usage(const QString& text) {
  printError(text);
  return kExitUsage;
}

// The match is case-sensitive and covers just these two prefixes; any other text given to --to is
// taken as a folder.
bool isUri(const QString& s) {
  return s.startsWith(QLatin1String("postgresql://")) || s.startsWith(QLatin1String("postgres://"));
}

}  // namespace

bool isMigrateCommand(const QString& command) { return command == QLatin1String("migrate"); }

int runMigrateCommand(const QString& folder, const QStringList& argsIn) {
  QStringList args = argsIn.mid(1);
  QString to;
  while (!args.isEmpty()) {
    const QString a = args.takeFirst();
    // A --to without a value, or a second one after a value has been set, fails this test and is
    // reported as an unexpected word.
    if (a == QLatin1String("--to") && !args.isEmpty() && to.isEmpty())
      to = args.takeFirst();
    else
      return usage(QStringLiteral("migrate takes --to postgresql://... or --to DIR, not %1").arg(a));
  }
  if (to.isEmpty()) return usage(QStringLiteral("migrate needs the store to copy into (--to postgresql://... or DIR)"));

  StoreConfig source;
  source.folder = QDir(folder).absolutePath();
  // The folder is made absolute first, since the setting is looked up by it. The result decides
  // whether the source is a server or files.
  source.database = databaseSetting(source.folder);
  StoreConfig target;
  if (isUri(to)) {
    // A server target keeps the source's folder and differs in the database alone, so equal
    // database texts mean source and target are the same store.
    target.folder = source.folder;
    target.database = to;
    if (usesServer(source) && source.database == target.database)
      return usage(QStringLiteral("the records of %1 are already kept in that database (%2); to copy the folder's "
                                  "files there, leave out VELLUMSTONE_DATABASE and the [Database] section of "
                                  "Vellumstone.INI")
                       .arg(QDir::toNativeSeparators(source.folder), storeDescription(source)));
  } else {
    target.folder = QFileInfo(to).absoluteFilePath();
    target.database = QString::fromLatin1(kFilesDatabase);
    // Canonical paths resolve links and "..", so another spelling of the working folder is
    // recognised. With a server as source the test is skipped: the records don't come from the
    // folder's files, and copying into it is a valid request.
    if (!usesServer(source) &&
        QFileInfo(target.folder).canonicalFilePath() == QFileInfo(source.folder).canonicalFilePath())
      return usage(QStringLiteral("%1 is the working folder the records are read from").arg(to));
    // An existing plain file is a mistake in the command and gets the usage code; a folder that
    // cannot be created gets code 1. mkpath also succeeds when the folder is already there.
    if (QFileInfo(target.folder).exists() && !QFileInfo(target.folder).isDir())
      return usage(QStringLiteral("%1 is not a folder").arg(to));
    if (!QDir().mkpath(target.folder)) {
      printError(QStringLiteral("the folder %1 cannot be made").arg(to));
      return kExitFailed;
    }
  }
  say(QStringLiteral("from %1").arg(storeDescription(source)));
  say(QStringLiteral("into %1").arg(storeDescription(target)));

  // Declared before the contexts that use it, so it is destroyed after them. Being shared, it
  // records a fatal message from either side.
  StderrSink sink;
  StoreContext from(source, sink);
  StoreContext into(target, sink);
  TerminalProgress progress;
  migrate::Progress p;
  p.step = [&](FileId file, qint64 done, qint64 total) {
    progress.showShare(QLatin1String(fileDef(file).label), done, total);
  };
  // Removes the progress line before the result is printed, or both would run together on a
  // terminal. The next step call draws it again.
  p.fileDone = [&](const migrate::FileResult& r) {
    progress.clear();
    say(QStringLiteral("%1: %2 copied, digest equal")
            .arg(QLatin1String(fileDef(r.file).label), r.sourceRecords == 1
                                                           ? QStringLiteral("1 record")
                                                           : QStringLiteral("%1 records").arg(r.sourceRecords)));
  };
  std::vector<migrate::FileResult> results;
  const Status s = migrate::copyStore(from, into, &results, p);
  progress.clear();
  if (!s) {
    // results tells how far the copy got: empty means no file was completed, otherwise its size is
    // the number of files that stay in the target.
    if (results.empty())
      printError(QStringLiteral("nothing was copied: %1").arg(s.text()));
    else
      printError(QStringLiteral("the copy stopped: %1; the %2 files copied before stay in the target")
                     .arg(s.text())
                     .arg(results.size()));
    return kExitFailed;
  }
  // A fatal message shown along the way fails the command even though copyStore returned success.
  if (sink.sawFatal()) return kExitFailed;
  say(QStringLiteral("copied %1 files").arg(results.size()));
  // The copy leaves the settings as they are, so the program goes on using the source until the
  // user names the new database.
  if (usesServer(target))
    say(
        QStringLiteral("to work on them there, name that database in the [Database] section of Vellumstone.INI "
                       "(Connection=) or in VELLUMSTONE_DATABASE"));
  return kExitOk;
}

}  // namespace vs::cli
