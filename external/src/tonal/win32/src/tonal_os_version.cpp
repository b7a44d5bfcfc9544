#include "external/src/tonal/win32/src/tonal_os_version.h"

#include <windows.h>

TonalResult TonalOsGetMajorVersion(uint32_t* major) {
    if (!major)
        return RESULT_INVALID_PARAM;
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
    if (!GetVersionExA(&info))
        return RESULT_INTERNAL;
    *major = info.dwMajorVersion;
    return RESULT_OK;
}
