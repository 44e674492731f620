#include "platform/Desktop.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace vs::platform {

namespace {

UrlOpener& currentOpener() {
  static UrlOpener opener = openWithDesktop;
  return opener;
}

// The desktop's default application for a type, or "" when it has none.
// Without xdg-mime every known type counts as associated and xdg-open decides.
bool hasAssociation(const QString& mimeType) {
  const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (xdgMime.isEmpty()) return true;
  QProcess query;
  query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
  if (!query.waitForFinished(5000)) {
    query.kill();
    query.waitForFinished(1000);
    return true;  // a slow desktop database is no proof that nothing is associated
  }
  return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

QUrl documentUrl(const QString& absolutePath) {
  const QByteArray encoded = QUrl::toPercentEncoding(absolutePath, QByteArrayLiteral("/"));
  return QUrl::fromEncoded(QByteArrayLiteral("file://") + encoded, QUrl::StrictMode);
}

bool openWithDesktop(const QUrl& url) {
  // The desktop decides which program a type (or a URL's scheme) has; none
  // is a failure.
  const QString type = url.isLocalFile() ? QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name()
                                         : QStringLiteral("x-scheme-handler/") + url.scheme();
  if (!hasAssociation(type)) return false;
  const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (xdgOpen.isEmpty()) return false;
  return QProcess::startDetached(xdgOpen, {url.toString(QUrl::FullyEncoded)});
}

int shellOpen(const QString& path) {
  if (path.isEmpty()) return 2;
  const QFileInfo info(QDir::current(), path);
  const QString absolute = QDir::cleanPath(info.absoluteFilePath());
  const QFileInfo target(absolute);
  if (!target.exists()) return QFileInfo(target.absolutePath()).isDir() ? 2 : 3;
  if (::access(QFile::encodeName(absolute).constData(), R_OK) != 0) return 5;
  const QString type =
      target.isDir() ? QStringLiteral("inode/directory") : QMimeDatabase().mimeTypeForFile(target).name();
  if (type.isEmpty() || type == QLatin1String("application/octet-stream")) return 31;
  if (!currentOpener()(documentUrl(absolute))) return 31;
  return kShellSuccess;
}

int shellOpenUrl(const QUrl& url) {
  if (!url.isValid() || url.scheme().isEmpty()) return 2;
  if (!currentOpener()(url)) return 31;
  return kShellSuccess;
}

ScopedOpener::ScopedOpener(UrlOpener opener) : previous_(currentOpener()) { currentOpener() = std::move(opener); }
ScopedOpener::~ScopedOpener() { currentOpener() = previous_; }

}  // namespace vs::platform
