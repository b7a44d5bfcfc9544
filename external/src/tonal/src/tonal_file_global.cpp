#include <winsock2.h>

#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_file_thread.h"

namespace tonal {

namespace {

TonalCritSection* s_fileLock;

}  // namespace

TonalResult TonalFileLockCreate() {
    return s_fileLock ? RESULT_OK : TonalCritSectionCreate(&s_fileLock, false);
}

TonalCritSection* TonalFileLock() {
    return s_fileLock;
}

TonalResult TonalFileShutdown() {
    TonalFileThreadReleaseAll();
    TonalNetShutdown();
    if (s_fileLock) {
        TonalCritSectionFree(s_fileLock);
        s_fileLock = nullptr;
    }
    return RESULT_OK;
}

TonalResult TonalNetInit() {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 0), &data) == 0 ? RESULT_OK : RESULT_NET_SOCKET_ERROR;
}

TonalResult TonalNetShutdown() {
    WSACleanup();
    return RESULT_OK;
}

}  // namespace tonal
