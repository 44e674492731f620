/*
 * Keeps the scans folder's path, makes folders, and moves a document into the Deleted folder
 * beside it. setAside() tries one name after another and leaves it to the rename itself to refuse
 * a name that is taken.
 */
#include "platform/ScansFolder.h"

#include <fcntl.h>
#include <stdio.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace vs::platform {

namespace {
QString g_folder;
}

QString defaultScansFolder() {
#ifdef Q_OS_WIN
  return QStringLiteral("C:\\Cantorvale\\Scans\\");
#else
  return QDir::homePath() + QStringLiteral("/Cantorvale/Scans/");
#endif
}

QString scansFolder() { return g_folder; }

void setScansFolder(const QString& folder) { g_folder = folder.left(250); }

Status makeFolder(const QString& folder) {
  if (QDir().mkpath(folder) && QFileInfo(folder).isDir()) return Status::ok();
  return Status::error(Status::IO,
                       QStringLiteral("The folder %1 cannot be created").arg(QDir::toNativeSeparators(folder)));
}

Status setAside(const QString& file, QString* movedTo) {
  const QFileInfo info(file);
  // exists() follows a link, so a link whose target is gone is recognised by isSymLink() and moved
  // like a file.
  if (!info.exists() && !info.isSymLink())
    return Status::error(Status::NotFound, QStringLiteral("%1 is not there").arg(QDir::toNativeSeparators(file)));
  const QString folder = info.dir().filePath(QString::fromLatin1(kDeletedFolder));
  if (Status s = makeFolder(folder); !s) return s;
  // Only the last extension is split off: "a.b.pdf" gives "a.b" and ".pdf", so the second try is
  // "a.b (2).pdf".
  const QString base = info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  for (int n = 1; n < 10000; ++n) {
    const QString name = n == 1 ? info.fileName() : QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    const QString target = QDir(folder).filePath(name);
    // Never over a file that is there, nor one that appears meanwhile.
    if (::renameat2(AT_FDCWD, QFile::encodeName(file).constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                    RENAME_NOREPLACE) == 0) {
      // movedTo may be null and is written only on success.
      if (movedTo) *movedTo = target;
      return Status::ok();
    }
    // Only a taken name is worth another try; another error, such as a missing permission, is
    // reported at once.
    if (errno != EEXIST)
      return Status::error(Status::IO, QStringLiteral("%1 cannot be moved to %2: %3")
                                           .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(folder),
                                                qt_error_string(errno)));
  }
  return Status::error(Status::IO, QStringLiteral("%1 cannot be moved to %2: every name is taken")
                                       .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(folder)));
}

}  // namespace vs::platform
