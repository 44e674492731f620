/*
 * Runs the backup items of the menu and the backup on exit: each takes folders and password from
 * the environment, hands them to the functions in vs::backup and shows the outcome as a notice.
 * Long work gets a progress window that lives in a block of its own, so it is gone before the next
 * notice or question appears. The backup on exit also keeps a fingerprint of the files in the
 * backups folder; it compares this first, to skip needless work, and rewrites it only after a
 * backup succeeded. Old automatic backups are removed last.
 */
#include "shell/BackupMenu.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <map>

#include "backup/Backup.h"
#include "backup/Restore.h"
#include "data/Snapshot.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/ScansFolder.h"
#include "shell/windows/Context.h"

namespace vs {

namespace {

const QString kBackUp = QStringLiteral("Back Up");
const QString kRestore = QStringLiteral("Restore");
const QString kUndoRestore = QStringLiteral("Undo Restore");
const QString kAutomatic = QStringLiteral("Automatic Backup");
const QString kFilter = QStringLiteral("Backups (*.tar.gz);;All files (*)");
// Lies in the backups folder itself, so pointing the setting at another folder finds no
// fingerprint there and the next exit writes a backup.
const QString kFingerprint = QStringLiteral(".last-automatic-backup");

// The scans folder in force, or the default one while none is set. Backup, restore and fingerprint
// all ask here, so they agree on the folder.
QString scans() {
  const QString s = platform::scansFolder();
  return s.isEmpty() ? platform::defaultScansFolder() : s;
}

// Year first and fixed widths make the order of the names the order of time, as in
// Vellumstone-20240309-174502.tar.gz. automaticBackupsToRemove relies on both the order and the
// exact pattern, so the two must change together.
QString archiveName() {
  return QStringLiteral("Vellumstone-%1.tar.gz").arg(platform::now().toString(QStringLiteral("yyyyMMdd-hhmmss")));
}

// A progress window with Cancel, kept up to date while the work runs on
// this thread.
class Progress {
 public:
  Progress(QWidget* parent, const QString& text) : dialog_(text, QStringLiteral("Cancel"), 0, 1000, parent) {
    dialog_.setWindowTitle(QStringLiteral("Vellumstone"));
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(300);
    // Starts the time by which the dialog judges whether the work will last longer than the 300 ms
    // above; shorter work shows no window.
    dialog_.setValue(0);
  }
  // The function returned holds a pointer to this object, so the object must outlive the work it
  // is passed to. Its result is false once Cancel was pressed.
  backup::Progress callback() {
    return [this](qint64 done, qint64 total) {
      // In thousandths: 5 of 8 gives 625. The cap at 999 keeps the dialog from reaching its
      // maximum of 1000, where it would reset and hide itself while work may still be going on. An
      // unknown total of 0 shows as 0 and avoids the division.
      dialog_.setValue(total > 0 ? int(std::min<qint64>(999, done * 1000 / total)) : 0);
      // The work holds this thread, so without this call the window would not be repainted and a
      // click on Cancel would not arrive.
      QCoreApplication::processEvents();
      return !dialog_.wasCanceled();
    };
  }

 private:
  QProgressDialog dialog_;
};

backup::Source sourceOf(const Environment& env) {
  backup::Source s;
  s.folder = env.store.folder;
  s.ownerPassword = env.store.ownerPassword;
  s.scansFolder = scans();
  return s;
}

backup::Target targetOf(const Environment& env) {
  backup::Target t;
  t.folder = env.store.folder;
  t.ownerPassword = env.store.ownerPassword;
  t.scansFolder = scans();
  return t;
}

// True means the caller has to stop; the user has then been told why.
bool mustCloseWindows(QWidget* frame, const QString& title, bool windowsOpen) {
  if (!windowsOpen) return false;
  platform::dialogs().notice(frame, title,
                             QStringLiteral("Close every window before a restore: their files are replaced."));
  return true;
}

// What the record files and scanned documents are now, from their sizes and
// times, one line a file ("name size seconds.nanoseconds", "name -" when
// there is none; a log's size alone; on a server each file's change count):
// a change to any of them changes it.
QStringList fingerprint(const Environment& env) {
  QStringList lines;
  auto add = [&](const QString& path) {
    struct stat st;
    const QString name = QFileInfo(path).fileName();
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
      lines << name + QStringLiteral(" -");
      return;
    }
    lines << QStringLiteral("%1 %2 %3.%4")
                 .arg(name)
                 .arg(qint64(st.st_size))
                 .arg(qint64(st.st_mtim.tv_sec))
                 .arg(qint64(st.st_mtim.tv_nsec));
  };
  StoreConfig store = env.store;
  // Filled in on a local copy, before usesServer looks at it; the environment's own configuration
  // stays as it was.
  if (store.database.isEmpty()) store.database = databaseSetting(store.folder);
  if (usesServer(store)) {
    // A server's files have no size or time here: their identities and
    // change counts move with every change, whichever station made it.
    StoreContext ctx(store, *env.sink);
    for (const FileDef& d : dictionary()) {
      FileManager& f = ctx.file(d.id);
      f.open();
      quint64 identity = 0;
      qint64 generation = 0;
      // A file whose change count cannot be had gets "label -", the same form as a missing file on
      // disk.
      lines << QString::fromLatin1(d.label) + (f.changeCount(&identity, &generation)
                                                   ? QStringLiteral(" %1 %2").arg(identity).arg(generation)
                                                   : QStringLiteral(" -"));
      f.close();
    }
  } else {
    for (const FileDef& d : dictionary()) {
      const QString path = QDir(env.store.folder).filePath(recordFileName(d.id));
      add(path);
      // A log's size only: the program makes it anew whenever it opens the
      // file, and a change either grows it or has been folded into the file
      // (whose time then moves on).
      const QFileInfo wal(path + QStringLiteral("-wal"));
      // A missing log and an empty one both give 0, so a log that merely comes or goes empty does
      // not count as a change.
      lines << wal.fileName() + QLatin1Char(' ') + QString::number(wal.exists() ? wal.size() : 0);
    }
  }
  const QDir dir(scans());
  // Sorted by name, because the lines are later compared in order: the same scans must give the
  // same list each time.
  for (const QString& name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) add(dir.filePath(name));
  return lines;
}

// The state a backup saw: as before it, but for the files that were not
// there before (a missing record file is made empty when the backup opens
// it), as after it.
QStringList seenByBackup(const QStringList& before, const QStringList& after) {
  // Starting from the earlier state matters: if another station changes a file while the backup
  // runs, its old line stays, the next exit sees a difference and backs up again.
  QStringList seen = before;
  // Lines are paired by position, and the name must agree too, so a scan added or removed
  // meanwhile cannot lend its line to another file. "X -" before and "X 4096 17.5" after gives the
  // latter.
  for (qsizetype i = 0; i < seen.size() && i < after.size(); ++i)
    if (seen[i] == after[i].section(QLatin1Char(' '), 0, 0) + QStringLiteral(" -")) seen[i] = after[i];
  return seen;
}

}  // namespace

QString backupsFolder(const Environment& env) {
  const QString set = env.ini ? env.ini->value(QStringLiteral("Backup/Folder")).toString() : QString();
  // A relative setting is taken from the working folder; an absolute one is used as it stands.
  return QDir(env.store.folder).absoluteFilePath(set.isEmpty() ? QStringLiteral("Backups") : set);
}

QStringList automaticBackupsToRemove(const QStringList& names) {
  // Captures year and month, "202403" from Vellumstone-20240309-174502.tar.gz. Names that do not
  // match in full are left out here and so are never returned.
  static const QRegularExpression automatic(QStringLiteral("^Vellumstone-(\\d{6})\\d{2}-\\d{6}\\.tar\\.gz$"));
  QStringList ours;
  for (const QString& n : names)
    if (automatic.match(n).hasMatch()) ours << n;
  std::sort(ours.begin(), ours.end(), std::greater<>());  // newest first
  QStringList remove;
  QSet<QString> months;
  for (qsizetype i = 0; i < ours.size(); ++i) {
    const QString month = automatic.match(ours[i]).captured(1);
    const bool newestOfMonth = !months.contains(month);
    // Entered for the newest ten as well, so a month already represented there keeps no further
    // backup. With ten backups of March followed by one more of March and two of February, the
    // eleventh goes, the twelfth stays as February's newest and the thirteenth goes.
    months.insert(month);
    if (i >= 10 && !newestOfMonth) remove << ours[i];
  }
  return remove;
}

void backUpFromMenu(QWidget* frame, Environment& env) {
  const QString folder = backupsFolder(env);
  // Made beforehand so that the dialog has a folder to open in.
  QDir().mkpath(folder);
  QString out = platform::dialogs().saveFileName(frame, kBackUp, QDir(folder).filePath(archiveName()), kFilter);
  if (out.isEmpty()) return;
  if (!out.endsWith(QLatin1String(".tar.gz"), Qt::CaseInsensitive)) out += QStringLiteral(".tar.gz");
  Status s;
  backup::Manifest m;
  {
    Progress progress(frame, QStringLiteral("Backing up the record files..."));
    s = backup::writeBackup(sourceOf(env), out, *env.sink, progress.callback(), &m);
  }
  // The user gave it up and knows it, so no notice follows.
  if (s.code() == Status::Cancelled) return;
  if (!s) {
    platform::dialogs().notice(frame, kBackUp, QStringLiteral("No backup was written: %1").arg(s.text()));
    return;
  }
  qint64 records = 0;
  // Entries with a count of zero or below add nothing to the total shown.
  for (const backup::Entry& e : m.entries)
    if (e.records > 0) records += e.records;
  platform::dialogs().notice(
      frame, kBackUp,
      QStringLiteral("The backup was written to %1 (%2 records).").arg(QDir::toNativeSeparators(out)).arg(records));
}

void restoreFromMenu(QWidget* frame, Environment& env, bool windowsOpen) {
  if (mustCloseWindows(frame, kRestore, windowsOpen)) return;
  const QString archive = platform::dialogs().openFileName(frame, kRestore, backupsFolder(env), kFilter);
  if (archive.isEmpty()) return;
  backup::RestorePlan plan;
  Status s;
  {
    Progress progress(frame, QStringLiteral("Checking the backup..."));
    // Fills the plan that the question describes and applyRestore later carries out; until then
    // nothing has been replaced.
    s = backup::verifyRestore(archive, targetOf(env), progress.callback(), &plan);
  }
  if (s.code() == Status::Cancelled) return;
  if (!s) {
    platform::dialogs().notice(frame, kRestore,
                               QStringLiteral("The backup %1 cannot be restored: %2.\nNothing was changed.")
                                   .arg(QFileInfo(archive).fileName(), s.text()));
    return;
  }
  const QString when = QLocale().toString(plan.manifest.created.toLocalTime(), QLocale::ShortFormat);
  const QString text = QStringLiteral(
                           "Restore the backup of %1?\n\n%2\n\nThe files there now are kept beside the restored "
                           "ones: \"Undo Restore\" in the File menu puts them back.")
                           .arg(when, plan.summary().join(QLatin1Char('\n')));
  if (platform::dialogs().question(frame, kRestore, text, false) != Answer::Yes) return;
  QStringList report;
  // Runs without a progress window, so once the question is answered Yes there is no Cancel.
  s = backup::applyRestore(plan, &report);
  if (!s) {
    platform::dialogs().notice(frame, kRestore, QStringLiteral("The backup was not restored: %1").arg(s.text()));
    return;
  }
  platform::dialogs().notice(frame, kRestore, QStringLiteral("The backup was restored."));
}

void undoRestoreFromMenu(QWidget* frame, Environment& env, bool windowsOpen) {
  // Asked before the windows are looked at, so nobody is told to close them when there is nothing
  // to undo.
  if (!backup::canUndoRestore(env.store.folder)) {
    platform::dialogs().notice(frame, kUndoRestore, QStringLiteral("There is no restore to undo."));
    return;
  }
  if (mustCloseWindows(frame, kUndoRestore, windowsOpen)) return;
  if (platform::dialogs().question(frame, kUndoRestore,
                                   QStringLiteral("Put back the files that the last restore replaced?"),
                                   false) != Answer::Yes)
    return;
  QStringList report;
  const Status s = backup::undoRestore(targetOf(env), &report);
  platform::dialogs().notice(frame, kUndoRestore,
                             s ? QStringLiteral("The files the restore replaced are back.")
                               : QStringLiteral("The restore was not undone: %1").arg(s.text()));
}

void backUpOnExit(QWidget* frame, Environment& env) {
  // Only "No", in upper or lower case, turns the backup off. A missing setting, another value or
  // no INI at all leaves it on.
  if (env.ini &&
      env.ini->value(QStringLiteral("Backup/Automatic")).toString().compare(QLatin1String("No"), Qt::CaseInsensitive) ==
          0)
    return;
  if (env.ini) env.ini->sync();  // the window positions as they are now go into the backup
  const QString folder = backupsFolder(env);
  // Taken before the backup starts; seenByBackup explains why this state, and not the later one,
  // is recorded.
  const QStringList before = fingerprint(env);
  QFile last(QDir(folder).filePath(kFingerprint));
  // On the first run there is no such file, the open fails and the backup goes ahead. Empty parts
  // are skipped because the file ends with a newline that fingerprint() does not have.
  if (last.open(QIODevice::ReadOnly) &&
      QString::fromUtf8(last.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) == before)
    return;
  // The same path is replaced further down, so the file must not be held open.
  last.close();
  if (!QDir().mkpath(folder)) {
    platform::dialogs().notice(
        frame, kAutomatic,
        QStringLiteral("No automatic backup was written: the folder %1 cannot be made.").arg(folder));
    return;
  }
  Status s;
  {
    Progress progress(frame, QStringLiteral("Backing up the record files..."));
    s = backup::writeBackup(sourceOf(env), QDir(folder).filePath(archiveName()), *env.sink, progress.callback(),
                            nullptr);
  }
  // Leaving here or on a failure keeps the old fingerprint, so the next exit tries again.
  if (s.code() == Status::Cancelled) return;
  if (!s) {
    platform::dialogs().notice(frame, kAutomatic, QStringLiteral("No automatic backup was written: %1").arg(s.text()));
    return;
  }
  // QSaveFile writes beside the target and puts it in place at commit, so an interrupted write
  // leaves the former fingerprint whole.
  QSaveFile f(last.fileName());
  if (f.open(QIODevice::WriteOnly)) {
    f.write(seenByBackup(before, fingerprint(env)).join(QLatin1Char('\n')).toUtf8() + '\n');
    f.commit();
  }
  // Reached only after a new backup was written, which then counts among the newest ten; a failed
  // backup therefore never costs an old one.
  const QDir dir(folder);
  for (const QString& name : automaticBackupsToRemove(dir.entryList(QDir::Files))) QFile::remove(dir.filePath(name));
}

}  // namespace vs
