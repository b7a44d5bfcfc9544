// What the crash reporter offers tests.
#pragma once

// Whether reports write the minidump, and a machine description to use
// instead of measuring one; each takes a second or more under emulation.
void ErrDumpTestSetMinidump(bool write);
struct OsSystemInfo;
void ErrDumpTestSetSystemInfo(const OsSystemInfo& info);

// The crash dialog replaced, so that tests never wait on a window. Its
// arguments are those of ErrShowCrashDialog.
using FErrDialog = void (*)(const char program[], const char title[], const char file[], int line,
                            unsigned bufferBytes, char report[]);
void ErrDumpSetDialogProc(FErrDialog proc);  // null restores the crash dialog
