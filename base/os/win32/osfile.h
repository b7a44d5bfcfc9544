// The system's file and folder calls, UTF-16 everywhere. On the Windows 9x
// family, which has no UTF-16 calls, each wrapper converts its paths to the
// ANSI code page and calls the ANSI variant, converting results back. A path
// that does not convert whole (longer than the path limit in ANSI, or holding
// characters the code page lacks) is refused with ERROR_FILENAME_EXCED_RANGE
// or ERROR_NO_UNICODE_TRANSLATION rather than cut: a cut path names another
// file. Results and errors are the system calls' own.
#pragma once

#include <windows.h>

#include <cstdint>

// Fixed while globals are initialised from the system version.
bool OsIsWin9x();

BOOL OsSetCurrentDir(const wchar_t path[]);
// Like GetCurrentDirectoryW: the length, or the size needed when it does not fit, or 0.
DWORD OsGetCurrentDir(DWORD chars, wchar_t dst[]);
DWORD OsGetFullPathName(const wchar_t path[], DWORD chars, wchar_t dst[]);
DWORD OsGetTempPath(DWORD chars, wchar_t dst[]);
// The length; chars (with a cut, terminated text) when it does not fit; 0 on failure.
DWORD OsGetModuleFileName(HMODULE module, wchar_t dst[], DWORD chars);

DWORD OsGetFileAttributes(const wchar_t path[]);
BOOL OsSetFileAttributes(const wchar_t path[], DWORD attributes);
BOOL OsMoveFile(const wchar_t from[], const wchar_t to[]);
HANDLE OsCreateFile(const wchar_t path[], DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                    DWORD disposition, DWORD flags, HANDLE templateFile);
BOOL OsCreateDirectory(const wchar_t path[], SECURITY_ATTRIBUTES* security);
BOOL OsRemoveDirectory(const wchar_t path[]);
BOOL OsDeleteFile(const wchar_t path[]);
HANDLE OsFindFirstFile(const wchar_t pattern[], WIN32_FIND_DATAW* data);
BOOL OsFindNextFile(HANDLE find, WIN32_FIND_DATAW* data);

bool OsFileDelete(const wchar_t path[]);
bool OsFileExists(const wchar_t path[]);  // exists and is not a folder

// Free bytes of the folder's volume that the caller may use (the smaller of
// its quota and the volume's free space); 0 on failure.
uint64_t OsGetDiskFreeSpace(const wchar_t folder[]);
using FOsDiskFreeSpaceEx = BOOL(WINAPI*)(const wchar_t folder[], ULARGE_INTEGER* toCaller, ULARGE_INTEGER* total,
                                         ULARGE_INTEGER* totalFree);
