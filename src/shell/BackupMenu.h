// The frame's backup items ("&File" > "Back &Up...", "&Restore...",
// "U&ndo Restore") and the automatic backup when the program ends.
//
// Every question, file name and notice goes through platform::dialogs();
// the work runs behind a progress window whose Cancel gives it up, leaving
// nothing behind (Backup.h, Restore.h). A restore is checked whole before
// the question, which shows the record counts now and in the backup; it
// asks that every window be closed first, so that no form is left on a file
// that is replaced under it. The backups folder and whether backups are
// made on exit are INI settings of section "Backup" ("Folder", default
// "Backups" in the working folder; "Automatic", "Yes" or "No", default Yes).
//
// On exit a backup is written into the backups folder only when a record
// file or scanned document changed since the last automatic one (their
// sizes and times, looked at, not opened); of the automatic backups the
// newest 10 are kept, and the newest of every month.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vs {

struct Environment;

void backUpFromMenu(QWidget* frame, Environment& env);
void restoreFromMenu(QWidget* frame, Environment& env, bool windowsOpen);
void undoRestoreFromMenu(QWidget* frame, Environment& env, bool windowsOpen);

// The automatic backup on exit (when the INI allows it and anything
// changed). Never asks; a failure is shown as a notice.
void backUpOnExit(QWidget* frame, Environment& env);

// The backups folder of the working folder.
QString backupsFolder(const Environment& env);
// The names of automatic backups ("Vellumstone-yyyyMMdd-hhmmss.tar.gz")
// among names that are to be removed: all but the newest 10 and the newest
// of each month. Other names are never removed.
QStringList automaticBackupsToRemove(const QStringList& names);

}  // namespace vs
