// Paths that need the system: full paths, the program's, temporary and
// personal folders, creating and removing folders, and the user data folder.
// Sizes are in characters with the terminator; results are cut or refused,
// never written past their size.
#pragma once

#include <windows.h>

// The full path (current folder, "." and ".." resolved). False with an empty
// destination when the system fails or the result is empty or does not fit.
// The destination may be the path.
bool PathFromString(wchar_t dst[], const wchar_t src[], unsigned dstChars);
// As PathFromString with baseDir as the current folder, which must exist.
// The current folder is process-wide: it is switched under a lock, but other
// threads that read it meanwhile see the base folder.
bool OsPathFromBaseDir(wchar_t dst[], const wchar_t src[], unsigned dstChars, const wchar_t baseDir[]);

// The module's full file path (null: the program); false with an empty destination.
bool OsPathGetModuleFile(HMODULE module, wchar_t dst[], unsigned dstChars);
bool OsPathGetExeFile(wchar_t dst[], unsigned dstChars);
// The system's temporary folder, else "C:\temp\".
void OsPathGetTempDir(wchar_t dst[], unsigned dstChars);
// The user's documents folder, made when missing; its length, or 0 with an
// empty destination. dstChars is at least PATH_MAX_CHARS.
unsigned GetPersonalDir(wchar_t dst[], unsigned dstChars);

// OsPathCreateDirectory and OsPathRemoveDirectory flags.
const unsigned OS_DIR_PARENTS = 1;       // make (remove) the parents too
const unsigned OS_DIR_FAIL_EXISTING = 2; // an existing folder is a failure
const unsigned OS_DIR_SYSTEM_ERROR = 4;  // give the system's error code
const unsigned OS_DIR_FOLDER_OF = 8;     // use the path's folder part

// OsPathCreateDirectory results without OS_DIR_SYSTEM_ERROR.
const unsigned OS_DIR_OK = 0;
const unsigned OS_DIR_FAILED = 1;
const unsigned OS_DIR_ACCESS_DENIED = 2;
const unsigned OS_DIR_NOT_A_FOLDER = 3;
const unsigned OS_DIR_EXISTS = 4;  // only with OS_DIR_FAIL_EXISTING

// 0 when the folder was made (or exists and that is no failure), else an
// OS_DIR_ result or, with OS_DIR_SYSTEM_ERROR, the system's error code.
unsigned OsPathCreateDirectory(const wchar_t path[], unsigned flags);
// Removes the folder; with OS_DIR_PARENTS each parent that then is empty too.
// Reparse points are left alone.
void OsPathRemoveDirectory(const wchar_t path[], unsigned flags);

bool OsSetWorkingDirToExe();

// The user data folder is set once: by the first OsSetUserDataDir, or by the
// first OsGetUserDataDir, which takes the program's folder. Either makes it.
void OsGetUserDataDir(unsigned dstChars, wchar_t dst[]);
void OsSetUserDataDir(const wchar_t path[]);
