// What the file manager's tests share: the workers, scratch paths beside the
// temporary folder and a wait for managers that I/O still holds.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/os/win32/exe/exeio.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/os/win32/osfile.h"
#include "base/rtl/exe/exefile.h"
#include "base/rtl/exe/exefileint.h"
#include "base/rtl/exe/exefiletest.h"
#include "base/rtl/log.h"
#include "base/rtl/tests/logcapture.h"

using Bytes = std::vector<uint8_t>;

const unsigned READ_WRITE = FILE_OPEN_READ | FILE_OPEN_WRITE;

// Process ids come round again, and a process that died (a death test's child
// always does) leaves its files behind: the names carry the start time too,
// and whatever is found under a name is cleared before use.
inline std::wstring FileTestPath(const wchar_t name[]) {
    static unsigned s_serial;
    static const unsigned s_started = GetTickCount();
    wchar_t temp[MAX_PATH];
    OsGetTempPath(MAX_PATH, temp);
    return std::wstring(temp) + L"qm-file-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(s_started) + L"-" + std::to_wstring(s_serial++) + L"-" + name;
}

inline void FileTestDeleteAll(const std::wstring& path) {
    for (const wchar_t* suffix : {L"", L".new", L".old", L".bad"})
        OsDeleteFile((path + suffix).c_str());
}

// Managers close with their last outstanding I/O, which may come a moment
// later; the handle goes when the worker lets go of that operation.
inline bool FileTestWaitClosed(const std::wstring& path = {}) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(1)) {
        if (ArchiveMgrTestOpenCount())
            continue;
        if (path.empty())
            return true;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION)
            return true;
    }
    return false;
}

inline Bytes FileTestReadDisk(const std::wstring& path) {
    Bytes bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD done = 0;
    if (!bytes.empty())
        ReadFile(file, bytes.data(), (DWORD)bytes.size(), &done, nullptr);
    bytes.resize(done);
    CloseHandle(file);
    return bytes;
}

inline void FileTestWriteDisk(const std::wstring& path, const Bytes& bytes, uint64_t offset = 0,
                              bool truncate = true) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, truncate ? CREATE_ALWAYS : OPEN_ALWAYS, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    LONG high = (LONG)(offset >> 32);
    SetFilePointer(file, (LONG)offset, &high, FILE_BEGIN);
    DWORD done = 0;
    if (!bytes.empty())
        WriteFile(file, bytes.data(), (DWORD)bytes.size(), &done, nullptr);
    CloseHandle(file);
}

// Text that compresses well, with some variety.
inline Bytes FileTestText(unsigned bytes, unsigned seed = 1) {
    static const char* words[] = {"archive ", "stream ", "moor ", "quill ", "the ", "of ", "file\n", "id "};
    Bytes out;
    uint32_t x = seed;
    while (out.size() < bytes) {
        x = x * 1103515245 + 12345;
        const char* w = words[(x >> 16) & 7];
        out.insert(out.end(), w, w + strlen(w));
    }
    out.resize(bytes);
    return out;
}

inline Bytes FileTestNoise(unsigned bytes, unsigned seed = 7) {
    Bytes out(bytes);
    uint32_t x = seed;
    for (uint8_t& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = (uint8_t)x;
    }
    return out;
}

// Leaves a freed buffer a little larger than bytes, filled with 0xFF, for the
// next buffer of that size (large buffers are kept for reuse): a read past
// that buffer's zeros then finds no zero by chance.
inline void FileTestDirtyBuffer(unsigned bytes) {
    FileData* data = FileDataCreate(bytes + 8, 0);
    memset(data->m_bytes, 0xFF, bytes + 8 + FILE_DATA_ZEROS);
    FileDataRelease(data);
}

// Text behind the native byte-order mark, of an odd byte count large enough
// for its buffer to be a reused one.
inline Bytes FileTestOddText() {
    Bytes text = {0xFF, 0xFE};
    while (text.size() < 70000) {
        text.push_back('a' + text.size() % 26);
        text.push_back(0);
    }
    text.push_back('z');
    return text;
}

using CFileTestLog = CLogCapture;

class FileTest : public testing::Test {
protected:
    static void SetUpTestSuite() { W9xInstall(); }
    void TearDown() override {
        for (const std::wstring& path : m_paths) {
            EXPECT_TRUE(FileTestWaitClosed(path));
            FileTestDeleteAll(path);
        }
    }
    std::wstring Path(const wchar_t name[]) {
        m_paths.push_back(FileTestPath(name));
        FileTestDeleteAll(m_paths.back());
        return m_paths.back();
    }
    std::vector<std::wstring> m_paths;
};
