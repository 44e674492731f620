/*
 * Keeps the folder in one process-wide string, which is empty until setScansFolder() first stores
 * a value.
 */
#include "platform/ScansFolder.h"

#include <QDir>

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

}  // namespace vs::platform
