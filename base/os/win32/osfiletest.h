// What the file-system calls offer tests.
#pragma once

#include "base/os/win32/osfile.h"

// Tests run the ANSI paths on systems that have both.
void OsTestSetWin9x(bool win9x);

// Stands in for the extended call (null: as if the system had none).
void OsTestSetDiskFreeSpaceEx(FOsDiskFreeSpaceEx proc);
void OsTestResetDiskFreeSpaceEx();
