// The registry, UTF-16 at the interface. On the Windows 9x family names and
// strings go through the ANSI code page (cut at the path limit) and the ANSI
// calls. A null key makes reads, writes and deletes do nothing; registry
// errors show only as a null key, an empty string or 0.
#pragma once

#include <windows.h>

HKEY OsRegCreateKey(HKEY root, const wchar_t keyName[], REGSAM access);
HKEY OsRegOpenKey(HKEY root, const wchar_t keyName[], REGSAM access);
void OsRegCloseKey(HKEY key);
// The system's result; ERROR_INVALID_HANDLE for a null root.
LONG OsRegDeleteKey(HKEY root, const wchar_t keyName[]);
void OsRegDeleteValue(HKEY key, const wchar_t valueName[]);

// A REG_SZ value that fits in chars - 1 characters, else an empty string.
// Always terminated, even when the value was stored without a terminator.
void OsRegReadString(HKEY key, const wchar_t valueName[], unsigned chars, wchar_t dest[]);
// A 4-byte REG_DWORD: true and the value, else false and 0. With a null key
// false and the value untouched.
bool OsRegReadDword(HKEY key, const wchar_t valueName[], DWORD* value);
void OsRegWriteString(HKEY key, const wchar_t valueName[], const wchar_t string[]);
void OsRegWriteDword(HKEY key, const wchar_t valueName[], DWORD value);

// A string of Software\<programName>, from the local machine when that key
// opens for reading (even if the value is missing there), else from the
// current user; empty when neither opens.
void OsRegGetProgramValue(const wchar_t programName[], const wchar_t valueName[], wchar_t dest[], unsigned chars);
