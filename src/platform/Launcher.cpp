/*
 * Turns the numeric result of a shell call into a message box, or into silence. launch() and
 * launchUrl() both pass the desktop's answer straight to reportLaunchResult(), which drops
 * successes, looks the rest up with launcherMessage() and drops those that have no text. Nothing
 * is kept between calls.
 */
#include "platform/Launcher.h"

#include "platform/Desktop.h"
#include "platform/Dialogs.h"

namespace vs::platform {

namespace {

QString withoutTrailingSpaces(QString s) {
  while (s.endsWith(QLatin1Char(' '))) s.chop(1);
  return s;
}

}  // namespace

// The gaps in the table matter: a result such as 1 or 4 gives a null string, which
// reportLaunchResult() takes as nothing to show. A new case here is therefore also a new box for
// the user.
QString launcherMessage(int r) {
  switch (r) {
    case 0:
      return QStringLiteral("Out of memory or file is corrupt when running program");
    case 2:
      return QStringLiteral("File not found");
    case 3:
      return QStringLiteral("Path not found");
    case 5:
      return QStringLiteral("Sharing violation");
    case 6:
      return QStringLiteral("Data segment error");
    case 8:
      return QStringLiteral("Not enough memory to run program");
    case 10:
      return QStringLiteral("Incorrect Windows version");
    case 11:
      return QStringLiteral("Invalid program file.  Non Windows or corrupt .exe file");
    case 12:
      return QStringLiteral("Not a Windows program");
    case 13:
      return QStringLiteral("MS-DOS 4.0 program");
    case 14:
      return QStringLiteral("Unknown program type");
    case 15:
      return QStringLiteral("Can not run a real mode program");
    case 16:
      return QStringLiteral("This program is already running and can only have one instance running");
    case 19:
      return QStringLiteral("This is a compressed program file");
    case 20:
      return QStringLiteral("One or more run time libraries are missing or corrupt");
    case 21:
      return QStringLiteral("This program requires 32bit extension for Windows");
    case 31:
      return QStringLiteral("No program associated with this file");
    default:
      return QString();
  }
}

QString launcherTitle() { return QStringLiteral("Vellumstone"); }

// Trimming comes before the cut, so trailing spaces do not use up the 255 characters: 250
// characters followed by 10 spaces give the 250.
QString launcherPath(const QString& path) { return withoutTrailingSpaces(path).left(255); }

void reportLaunchResult(QWidget* owner, int shellResult, const QString& shownPath) {
  if (shellResult > 32) return;
  const QString message = launcherMessage(shellResult);
  if (message.isEmpty()) return;
  dialogs().notice(owner, launcherTitle(), message + QLatin1Char('\n') + shownPath);
}

void launch(QWidget* owner, const QString& path) {
  // Kept uncut, so the box shows the full path even when the shell was given only its first 255
  // characters.
  const QString shown = withoutTrailingSpaces(path);
  reportLaunchResult(owner, shellOpen(launcherPath(path)), shown);
}

void launchUrl(QWidget* owner, const QUrl& url) { reportLaunchResult(owner, shellOpenUrl(url), url.toDisplayString()); }

}  // namespace vs::platform
