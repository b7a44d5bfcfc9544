#include "base/os/win32/exe/exeio.h"

#include <windows.h>

#include "base/os/win32/osfile.h"
#include "base/rtl/log.h"

IoFile* IoFileOpen(const wchar_t fullPath[], FIoFileNotify notifyProc, unsigned* error, unsigned flags,
                   uintptr_t user, uint64_t* size, uint64_t* lastWriteTime) {
    return s_api.fileOpen(fullPath, notifyProc, error, flags, user, size, lastWriteTime);
}

void IoFileClose(IoFile* file, uint64_t size) {
    s_api.fileClose(file, size);
}

unsigned IoFileRead(IoFile* file, uint64_t offset, void* buffer, unsigned bytes, unsigned flags, uintptr_t user,
                    unsigned* error) {
    return s_api.fileRead(file, offset, buffer, bytes, flags, user, error);
}

unsigned IoFileWrite(IoFile* file, uint64_t offset, const void* buffer, unsigned bytes, unsigned flags,
                     uintptr_t user, unsigned* error) {
    return s_api.fileWrite(file, offset, buffer, bytes, flags, user, error);
}

unsigned IoFileFlush(IoFile* file, unsigned notify, uint64_t size, uintptr_t user) {
    return s_api.fileFlush(file, notify, size, user);
}

unsigned IoFileNotify(IoFile* file, unsigned notify, uintptr_t user) {
    return s_api.fileNotify(file, notify, user);
}

bool IoFileWaitOp(IoFile* file, unsigned key, unsigned waitMs) {
    return s_api.fileWaitOp(file, key, waitMs);
}

bool IoFileRunOp(IoFile* file, unsigned key, FIoFileNotify notify) {
    return s_api.fileRunOp(file, key, notify);
}

void IoFileStartOp(IoFile* file, unsigned key) {
    s_api.fileStartOp(file, key);
}

bool IoFileDelete(const wchar_t path[]) {
    return OsDeleteFile(path) != FALSE;
}

unsigned IoErrorFromWin32() {
    return IoErrorFromWin32(GetLastError());
}

unsigned IoErrorFromWin32(unsigned win32Error) {
    switch (win32Error) {
        case ERROR_SUCCESS:
            return FILE_SUCCESS;
        case ERROR_FILE_NOT_FOUND:
            return FILE_ERROR_NOT_FOUND;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_INVALID_NAME:
        case ERROR_NETWORK_UNREACHABLE:
        case ERROR_HOST_UNREACHABLE:
        case ERROR_CANT_ACCESS_DOMAIN_INFO:
            return FILE_ERROR_FAILED;
        case ERROR_ACCESS_DENIED:
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return FILE_ERROR_ACCESS;
        case ERROR_SHARING_VIOLATION:
            return FILE_ERROR_SHARING;
        default:
            LogPrintf(LOG_WARNING, "Unexpected Win32 error [%#x]", win32Error);
            return FILE_ERROR_FAILED;
    }
}
