// What the installation asks of the system, and the shell calls that take
// the ANSI route on the Windows 9x family.
#pragma once

#include <windows.h>
#include <shellapi.h>

// The Windows version as (major << 8) | minor.
unsigned InstallGetWindowsVersion();
bool InstallHasMediaCenter();

// ShellExecuteExW; the info must carry a verb and SEE_MASK_UNICODE. On the
// 9x family verb, file, parameters and folder go through the ANSI code page
// and ShellExecuteExA; the process and instance come back in the info.
BOOL InstallShellExecute(SHELLEXECUTEINFOW* info);

// A shell folder's path (csidl may carry CSIDL_FLAG_CREATE): 1, or 0 with an
// empty path.
int InstallGetShellFolder(int csidl, unsigned chars, wchar_t dest[]);
