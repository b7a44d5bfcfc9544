// Choosing the installation folder: a proposal, the checks that a folder can
// be made, written and has room, and the folder dialog.
#pragma once

#include <windows.h>

// Free space is counted in units of 1,000,000 bytes.
const unsigned INSTALL_SPACE_UNIT = 1000000;
const unsigned INSTALL_SPACE_9X = 2000;
const unsigned INSTALL_SPACE_NT = 3600;

// The free units a folder's disk must have on this system.
unsigned IInstallRequiredSpace();

// The error of an empty path.
const unsigned INSTALL_FOLDER_EMPTY = 3;

// The modal folder dialog with the path as proposal: 1 and the chosen path
// (at most chars characters) when confirmed, 0 when cancelled.
int InstallFolderDialog(unsigned chars, wchar_t path[]);
void InstallGetDefaultFolder(unsigned chars, wchar_t directory[]);
// 1 when the folder is acceptable; otherwise tells the player why (owned by
// the window, or the open native window) and returns 0. Leaves no folder
// behind that was not there before.
int InstallCheckFolder(HWND owner, unsigned chars, wchar_t path[]);
// Makes the path absolute, creates it and tests that a file can be written
// there: 0, or INSTALL_FOLDER_EMPTY or the system's error. created (chars
// characters) gets the absolute path; path too on success.
unsigned InstallPrepareFolder(unsigned chars, wchar_t path[], wchar_t created[]);
