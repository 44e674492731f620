// Desktop: opening a document with the program the desktop associates with
// its type, the way the Windows shell's default action would.
//
// shellOpen() takes a path (relative paths from the working folder) and
// answers with the shell's result codes: a value above 32 when the document
// was handed to its program, otherwise 2 (file not found), 3 (path not
// found), 5 (access denied) or 31 (no program associated with the type).
// On Linux the association is the desktop's (xdg-mime, when present) and the
// document is handed over as one "file://" URL of its absolute path, every
// byte outside [A-Za-z0-9-._~/] percent-encoded: never through a shell and
// never as an argument that could start with "-".
//
// The hand-over itself ("open this URL") is the seam: by default it starts
// `xdg-open URL` detached (found in PATH); a test may install another opener
// with ScopedOpener. The opener returns false when nothing could be started
// (shellOpen then answers 31). Call from the GUI thread.
//
// shellOpenUrl() hands a URL that names no file (a "mailto:" message) to the
// same opener as it is, already percent-encoded by its maker: the desktop's
// handler for the URL's scheme opens it (31 when there is none).
#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace vs::platform {

constexpr int kShellSuccess = 42;

using UrlOpener = std::function<bool(const QUrl& url)>;

int shellOpen(const QString& path);
int shellOpenUrl(const QUrl& url);

// The URL shellOpen hands over for an absolute path.
QUrl documentUrl(const QString& absolutePath);

// The default opener: false when the desktop has no program for the
// file's type (xdg-mime), else `xdg-open URL`, detached, no shell.
bool openWithDesktop(const QUrl& url);

// Installs another opener for its lifetime (tests).
class ScopedOpener {
 public:
  explicit ScopedOpener(UrlOpener opener);
  ~ScopedOpener();
  ScopedOpener(const ScopedOpener&) = delete;
  ScopedOpener& operator=(const ScopedOpener&) = delete;

 private:
  UrlOpener previous_;
};

}  // namespace vs::platform
