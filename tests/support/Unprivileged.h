// Running a program of the build tree as an unprivileged user (root ignores
// file permissions, so read-only cases are tested as nobody under setpriv).
//
// The build tree may sit in a folder that nobody cannot enter (a clone under
// /root), so the program is copied once per test process into a temporary
// folder that everyone may read and run from.
#pragma once

#include <QString>

namespace vs::test {

// A copy of the program, readable and runnable by every user; the same path
// for the same program for the rest of the test process. Empty on failure.
QString runnableByEveryone(const QString& program);

}  // namespace vs::test
