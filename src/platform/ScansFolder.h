// The scans folder: the program-wide folder into which scanned documents are
// written. The frame sets it once when it opens; afterwards it is only read.
// At most 250 characters (a longer value is cut).
#pragma once

#include <QString>

namespace vs::platform {

// This platform's fixed folder: ~/Cantorvale/Scans/ as an absolute path with
// a trailing separator ("C:\Cantorvale\Scans\" on Windows).
QString defaultScansFolder();

QString scansFolder();
void setScansFolder(const QString& folder);

}  // namespace vs::platform
