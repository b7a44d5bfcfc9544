/*
 * Supplies the open, read, seek and close primitives for disk files, caller memory, a source
 * without data and caller routines. The buffered layer calls them through File and keeps its own
 * position, so each kind only tracks where its source stands. Open runs first and may clear
 * FILE_KEEP_NAME when the name is no string to keep.
 */
#include <windows.h>

#include <cstring>

#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

// Disk ------------------------------------------------------------------------

TonalResult DiskFile::reallyOpen(const void* name, uint32_t* size) {
    constexpr DWORD kMaxPath = 2047;
    bool wide = flags & FILE_WIDE_NAME;
    if (!name || (wide ? *static_cast<const wchar_t*>(name) == 0 : *static_cast<const char*>(name) == 0))
        return RESULT_FILE_NOT_FOUND;
    if (wide) {
        wchar_t full[kMaxPath + 1];
        DWORD n = GetFullPathNameW(static_cast<const wchar_t*>(name), kMaxPath + 1, full, nullptr);
        // On success the count excludes the terminator; for a path that does not fit it is the
        // size needed, so both failures end here.
        if (n == 0 || n > kMaxPath)
            return RESULT_INVALID_PARAM;
        return TonalOsFileOpen(full, true, size, &osHandle_);
    }
    char full[kMaxPath + 1];
    DWORD n = GetFullPathNameA(static_cast<const char*>(name), kMaxPath + 1, full, nullptr);
    if (n == 0 || n > kMaxPath)
        return RESULT_INVALID_PARAM;
    return TonalOsFileOpen(full, false, size, &osHandle_);
}

TonalResult DiskFile::reallyClose() {
    // Makes closing harmless after a failed open or an earlier close.
    if (osHandle_ == TONAL_INVALID_FILE)
        return RESULT_OK;
    TonalResult result = TonalOsFileClose(osHandle_);
    osHandle_ = TONAL_INVALID_FILE;
    return result;
}

TonalResult DiskFile::reallyRead(void* buffer, uint32_t bytes, uint32_t* bytesRead) {
    uint32_t thread;
    TonalThreadGetId(&thread);
    // Reads off the owner's thread share the disk with the other systems' reads.
    TonalCritSection* lock = system && thread != system->initThread ? TonalFileLock() : nullptr;
    if (lock)
        TonalCritSectionEnter(lock);
    TonalResult result = TonalOsFileRead(osHandle_, buffer, bytes, bytesRead);
    if (lock)
        TonalCritSectionLeave(lock);
    return result;
}

TonalResult DiskFile::reallySeek(uint32_t offset) {
    return TonalOsFileSeek(osHandle_, offset);
}

// Memory -----------------------------------------------------------------------

TonalResult MemoryFile::reallyOpen(const void* name, uint32_t*) {
    // The memory is not copied, so the caller must keep it valid until the file is closed.
    data_ = static_cast<const uint8_t*>(name);
    at_ = 0;
    flags &= ~FILE_KEEP_NAME;
    return RESULT_OK;
}

TonalResult MemoryFile::reallyRead(void* buffer, uint32_t bytes, uint32_t* bytesRead) {
    // At 90 of 100 bytes, a request for 20 copies 10 and reports the end.
    uint32_t left = length - at_;
    uint32_t n = bytes < left ? bytes : left;
    memcpy(buffer, data_ + at_, n);
    at_ += n;
    *bytesRead = n;
    return n < bytes ? RESULT_FILE_EOF : RESULT_OK;
}

TonalResult MemoryFile::reallySeek(uint32_t offset) {
    at_ = offset < length ? offset : length;
    return RESULT_OK;
}

TonalResult NullFile::reallyOpen(const void*, uint32_t* size) {
    at_ = 0;
    *size = 0;
    flags &= ~FILE_KEEP_NAME;
    return RESULT_OK;
}

TonalResult NullFile::reallyRead(void*, uint32_t bytes, uint32_t* bytesRead) {
    uint32_t left = length - at_;
    uint32_t n = bytes < left ? bytes : left;
    at_ += n;
    *bytesRead = n;  // counted, never written
    return n < bytes ? RESULT_INVALID_PARAM : RESULT_OK;
}

// Caller routines -----------------------------------------------------------------

TonalResult UserFile::reallyOpen(const void* name, uint32_t* size) {
    // Leaves the size as passed in, which is the length the caller gave.
    if (!routines_.open)
        return RESULT_OK;
    // These two pointers are separate from handle and userData in File, which the observers fill.
    return routines_.open(name, (flags & FILE_WIDE_NAME) ? 1 : 0, size, &userHandle_, &userData_);
}

TonalResult UserFile::reallyClose() {
    if (routines_.close)
        routines_.close(userHandle_, userData_);
    return RESULT_OK;
}

TonalResult UserFile::reallyRead(void* buffer, uint32_t bytes, uint32_t* bytesRead) {
    // Zero bytes with success; ReadDirect turns that into the end of the file.
    if (!routines_.read) {
        *bytesRead = 0;
        return RESULT_OK;
    }
    return routines_.read(userHandle_, buffer, bytes, bytesRead, userData_);
}

TonalResult UserFile::reallySeek(uint32_t offset) {
    return routines_.seek ? routines_.seek(userHandle_, offset, userData_) : RESULT_OK;
}

}  // namespace tonal
