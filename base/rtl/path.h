// Paths derived from paths: every result is split with OsPathSplitPath and
// rebuilt with OsPathMakePath, so it uses backslashes and gets a dot before a
// non-empty extension. Results that do not fit are cut and terminated.
// Sizes are in characters, terminator included. All functions are reentrant.
#pragma once

#include "base/rtl/ospath.h"

// The folder joined with the file name: one separator between them. The
// destination may be either input.
void PathCombine(wchar_t dst[], const wchar_t folder[], const wchar_t file[], unsigned dstChars);
// Drive and folder of the running program's file, ending in a backslash.
void PathGetExeDirectory(wchar_t dst[], unsigned dstChars);
// In all of these the destination may be the source.
void PathGetFileName(wchar_t dst[], const wchar_t src[], unsigned dstChars);
void PathGetDirectory(wchar_t dst[], const wchar_t src[], unsigned dstChars);
void PathRemoveExtension(wchar_t dst[], const wchar_t src[], unsigned dstChars);
// The extension replaced ("txt" or ".txt"; empty removes it).
void PathSetExtension(wchar_t dst[], const wchar_t src[], const wchar_t ext[], unsigned dstChars);
// The source's own extension when it has one, else ext.
void PathSetDefaultExtension(wchar_t dst[], const wchar_t src[], const wchar_t ext[], unsigned dstChars);
// The argument checks every path function makes: "dst", "src", "dstChars".
void PathCheckArgs(const wchar_t dst[], const wchar_t src[], unsigned dstChars);

// The portable library cannot ask the system for the program's file; the
// platform layer installs the function that does while globals are
// initialised. It writes the full path, or an empty text on failure.
using FPathGetExeFile = bool (*)(wchar_t dst[], unsigned dstChars);
void PathSetExeFileProc(FPathGetExeFile proc);
