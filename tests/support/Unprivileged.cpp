/*
 * Copies a program into a temporary folder that lives as long as the process, and remembers the
 * copy by the program's path.
 */
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

namespace vs::test {

QString runnableByEveryone(const QString& program) {
  static QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("vs-everyone-XXXXXX")));
  static QHash<QString, QString> copies;
  if (auto it = copies.constFind(program); it != copies.constEnd()) return *it;
  if (!dir.isValid()) return {};
  const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther;
  // QTemporaryDir makes a folder only its owner can enter, so the folder needs opening up as well
  // as the copy.
  QFile::setPermissions(dir.path(), everyone);
  const QString copy = QDir(dir.path()).filePath(QFileInfo(program).fileName());
  // QFile::copy does not overwrite, so programs passed here need different file names.
  if (!QFile::copy(program, copy) || !QFile::setPermissions(copy, everyone)) return {};
  copies.insert(program, copy);
  return copy;
}

}  // namespace vs::test
