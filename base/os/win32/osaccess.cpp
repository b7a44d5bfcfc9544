#include "base/os/win32/osaccess.h"

#include "base/os/win32/core/ederror.h"

void OsFileAllowEveryone(const wchar_t path[]) {
    ASSERT(path);
}
