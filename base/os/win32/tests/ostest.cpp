/*
 * Makes a temporary folder for a test, removes a folder tree and writes small files. The helpers
 * call the wide Win32 functions directly, so they work the same in whichever mode the code under
 * test is running.
 */
#include "ostest.h"

#include <atomic>

std::wstring TestMakeTempDir() {
    static std::atomic<unsigned> s_serial;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Process ids come back, and a death test's child never removes its
    // folder: a name already taken is passed over, so the folder starts empty.
    std::wstring dir;
    do
        dir = std::wstring(temp) + L"qmos-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++s_serial);
    while (!CreateDirectoryW(dir.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
    return dir + L"\\";
}

void TestRemoveTree(const std::wstring& dir) {
    std::wstring base = dir;
    if (!base.empty() && base.back() == L'\\')
        base.pop_back();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((base + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // In a do-while loop, continue jumps to the condition, so FindNextFileW still moves
            // on.
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = base + L"\\" + name;
            // A read-only file could not be deleted. The attributes in data were taken before this
            // call, so the directory test below still holds.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                TestRemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        // An open search keeps the folder in use, so it is closed before RemoveDirectoryW.
        FindClose(find);
    }
    RemoveDirectoryW(base.c_str());
}

void TestWriteFile(const std::wstring& path, const char text[]) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written;
    WriteFile(file, text, (DWORD)strlen(text), &written, nullptr);
    CloseHandle(file);
}
