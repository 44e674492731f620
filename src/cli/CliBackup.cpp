/*
 * Runs one backup or restore per call, turning command words into calls on the backup library and
 * its results into output lines and an exit code. runBackupCommand passes the words after the
 * command name to one of two static functions, which consume them from the front and fall out with
 * the usage code on a word they don't know. A restore goes in two stages that share one plan:
 * verifyRestore fills it, applyRestore carries it out, and the --replace test stands between them.
 * Progress is cleared before anything else is printed.
 */
#include "cli/CliBackup.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "backup/Backup.h"
#include "backup/Restore.h"
#include "cli/CliStore.h"

namespace vs::cli {

namespace {

// Returns the usage code as well as printing, so a caller can report and leave in one return
// statement.
int usage(const QString& text) {
  printError(text);
  return kExitUsage;
}

// The program's scans folder (the frame sets the same one).
QString programScansFolder() { return QDir::homePath() + QStringLiteral("/Cantorvale/Scans/"); }

// Takes args by value because the loop eats the list from the front. folder is the working folder
// the records come from; OUT has no tie to it.
int backup(const QString& folder, QStringList args) {
  QString scans = programScansFolder(), target;
  while (!args.isEmpty()) {
    const QString a = args.takeFirst();
    if (a == QLatin1String("--scans")) {
      if (args.isEmpty()) return usage(QStringLiteral("--scans needs a folder"));
      scans = args.takeFirst();
    } else if (target.isEmpty() && !a.startsWith(QLatin1String("--"))) {
      target = a;
    } else {
      return usage(QStringLiteral("backup takes OUT [--scans DIR], not %1").arg(a));
    }
  }
  if (target.isEmpty()) return usage(QStringLiteral("backup needs the archive to write (OUT)"));
  backup::Source source;
  source.folder = folder;
  source.scansFolder = scans;
  StderrSink sink;
  backup::Manifest m;
  TerminalProgress progress;
  // A relative OUT is resolved against the current directory, not against the working folder. The
  // two callbacks and the manifest are locals taken by reference, used only during this call.
  const Status s = backup::writeBackup(
      source, QFileInfo(target).absoluteFilePath(), sink,
      [&](qint64 done, qint64 total) {
        progress.showShare(QStringLiteral("backing up"), done, total);
        return true;
      },
      &m);
  // Wipes the progress line first, so that the error or the results don't start behind it on a
  // terminal.
  progress.clear();
  if (!s) {
    printError(QStringLiteral("no backup was written: %1").arg(s.text()));
    return kExitFailed;
  }
  // Prints label and record count with a tab between, one line per entry; entries without a label
  // are passed over in silence.
  for (const backup::Entry& e : m.entries) {
    if (!e.label.isEmpty()) printLine(QStringLiteral("%1\t%2").arg(e.label).arg(e.records));
  }
  printLine(QStringLiteral("wrote %1").arg(target));
  return kExitOk;
}

int restore(const QString& folder, QStringList args) {
  backup::Target target;
  target.folder = folder;
  target.scansFolder = programScansFolder();
  QString archive;
  bool replace = false, undo = false;
  while (!args.isEmpty()) {
    const QString a = args.takeFirst();
    // Both options take one folder, so they share the check for a missing value, and the
    // conditional below picks which member of target receives it. A repeated option overwrites the
    // earlier one.
    if (a == QLatin1String("--into") || a == QLatin1String("--scans")) {
      if (args.isEmpty()) return usage(QStringLiteral("%1 needs a folder").arg(a));
      (a == QLatin1String("--into") ? target.folder : target.scansFolder) = args.takeFirst();
    } else if (a == QLatin1String("--replace")) {
      replace = true;
    } else if (a == QLatin1String("--undo")) {
      undo = true;
    } else if (archive.isEmpty() && !a.startsWith(QLatin1String("--"))) {
      archive = a;
    } else {
      return usage(QStringLiteral("restore takes ARCHIVE [--into DIR] [--replace] [--scans DIR], not %1").arg(a));
    }
  }
  // Done before the branch on undo, so both ways work on the absolute folder and the final message
  // names it in full.
  target.folder = QFileInfo(target.folder).absoluteFilePath();
  if (undo) {
    // An undo still honours --into and --scans, which say where to undo; an archive or --replace
    // has no meaning there and is refused.
    if (!archive.isEmpty() || replace) return usage(QStringLiteral("restore --undo takes no archive"));
    QStringList report;
    const Status s = backup::undoRestore(target, &report);
    // The report is printed before the status is looked at, so what the undo reported is seen even
    // when it then failed.
    for (const QString& line : report) printLine(line);
    if (!s) {
      printError(QStringLiteral("the restore was not undone: %1").arg(s.text()));
      return kExitFailed;
    }
    return kExitOk;
  }
  if (archive.isEmpty()) return usage(QStringLiteral("restore needs the archive to read (ARCHIVE)"));
  backup::RestorePlan plan;
  TerminalProgress progress;
  // The plan filled here is the sole input of applyRestore below; target is not handed over again.
  // Its questions can be asked only after this call has succeeded.
  const Status v = backup::verifyRestore(
      QFileInfo(archive).absoluteFilePath(), target,
      [&](qint64 done, qint64 total) {
        progress.showShare(QStringLiteral("checking the backup"), done, total);
        return true;
      },
      &plan);
  progress.clear();
  if (!v) {
    // An Invalid status is worded as a refusal of the archive itself; any other code is worded as
    // a failure to restore it.
    printError(
        v.code() == Status::Invalid
            ? QStringLiteral("the backup %1 is refused: %2; nothing was changed").arg(archive, v.text())
            : QStringLiteral("the backup %1 cannot be restored: %2; nothing was changed").arg(archive, v.text()));
    return kExitFailed;
  }
  // The command is well formed but the folder's contents stand against it, hence exit code 1 and
  // not the usage code. The plan's summary goes to standard error with the message, leaving
  // standard output empty.
  if (plan.replacesFiles() && !replace) {
    printError(QStringLiteral("%1 holds record files; restoring would replace them (with --replace they are kept "
                              "beside the restored ones); nothing was changed")
                   .arg(target.folder));
    for (const QString& line : plan.summary()) std::fprintf(stderr, "  %s\n", line.toUtf8().constData());
    return kExitFailed;
  }
  QStringList report;
  const Status s = backup::applyRestore(plan, &report);
  if (!s) {
    printError(QStringLiteral("the backup was not restored: %1").arg(s.text()));
    return kExitFailed;
  }
  for (const QString& line : report) printLine(line);
  printLine(QStringLiteral("restored %1 into %2 (undo with: restore --undo)").arg(archive, target.folder));
  return kExitOk;
}

}  // namespace

bool isBackupCommand(const QString& command) {
  return command == QLatin1String("backup") || command == QLatin1String("restore");
}

// args must hold at least the command name. Whatever is not "backup" runs as a restore, so call
// this only after isBackupCommand has said yes.
int runBackupCommand(const QString& folder, const QStringList& args) {
  if (args.front() == QLatin1String("backup")) return backup(folder, args.mid(1));
  return restore(folder, args.mid(1));
}

}  // namespace vs::cli
