// The scans folder: the program-wide folder into which scanned documents are
// written. The frame sets it once when it opens; afterwards it is only read.
// At most 250 characters (a longer value is cut).
//
// A scanned document is never deleted: one that has to make room (its
// record was deleted, or a new record got the number of an earlier one) is
// set aside into the "Deleted" folder beside it, under its own name or, when
// that is taken there, the name with " (2)", " (3)" ... before its
// extension. Nothing is ever overwritten.
#pragma once

#include <QString>

#include "data/Status.h"

namespace vs::platform {

// This platform's fixed folder: ~/Cantorvale/Scans/ as an absolute path with
// a trailing separator ("C:\Cantorvale\Scans\" on Windows).
QString defaultScansFolder();

QString scansFolder();
void setScansFolder(const QString& folder);

// Makes the folder and those above it; IO naming the folder when it cannot.
Status makeFolder(const QString& folder);

// The name of the folder that documents are set aside into, beside `file`.
inline constexpr char kDeletedFolder[] = "Deleted";

// Moves `file` into the Deleted folder beside it; *movedTo is where it went.
// NotFound when there is no such file; IO when it cannot be moved.
Status setAside(const QString& file, QString* movedTo);

}  // namespace vs::platform
