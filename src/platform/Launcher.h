// The document launcher: opens a document with its associated program, as
// if the user had double-clicked it, and tells the user why when that fails.
//
// launch() removes the path's trailing spaces, cuts it to 255 characters and
// asks the desktop (Desktop.h) for the default action. A result above 32 is
// success. Otherwise, when the result has a message in the launcher's table,
// a box with only OK shows that message, a line break and the path without
// its trailing spaces (through dialogs().notice, owned by `owner`); results
// without a message show nothing. The caller learns nothing either way.
// launchUrl() does the same for a URL that names no file (a "mailto:"
// message), handed over whole: it is neither cut nor trimmed, and a failure
// shows the URL as a person reads it.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace vs::platform {

// The launcher's message for a shell result, or "" when it has none.
QString launcherMessage(int shellResult);

// The title of the launcher's message box.
QString launcherTitle();

// The path as handed to the shell: trailing spaces removed, at most 255
// characters.
QString launcherPath(const QString& path);

// Shows the message for a failed result (nothing for success or a result
// without a message). `shownPath` is the path without trailing spaces.
void reportLaunchResult(QWidget* owner, int shellResult, const QString& shownPath);

void launch(QWidget* owner, const QString& path);
void launchUrl(QWidget* owner, const QUrl& url);

}  // namespace vs::platform
