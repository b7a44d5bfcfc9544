/*
 * Owns the library-wide file lock and ends file threads, sockets and lock in that order.
 */
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_file_thread.h"
#include "external/src/tonal/win32/src/tonal_net.h"

namespace tonal {

namespace {

TonalCritSection* s_fileLock;

}  // namespace

TonalResult TonalFileLockCreate() {
    return TonalCritSectionCreateOnce(&s_fileLock);
}

TonalCritSection* TonalFileLock() {
    return s_fileLock;
}

TonalResult TonalFileShutdown() {
    // File threads go first, because a disk read on one of them may hold the lock freed below.
    TonalFileThreadReleaseAll();
    TonalNetShutdown();
    if (s_fileLock) {
        TonalCritSectionFree(s_fileLock);
        s_fileLock = nullptr;
    }
    return RESULT_OK;
}

TonalResult TonalNetInit() {
    return TonalSocketStartup();
}

TonalResult TonalNetShutdown() {
    return TonalSocketCleanup();
}

}  // namespace tonal
