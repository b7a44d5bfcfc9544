// What the installer's system calls offer tests.
#pragma once

// Another version (0: the system's), a Media Center answer (-1: the
// system's), shell folders from a function of their own (null: the shell's).
using FInstallShellFolder = int (*)(int csidl, unsigned chars, wchar_t dest[]);
void InstallTestSetSystem(unsigned version, int mediaCenter);
void InstallTestSetShellFolderProc(FInstallShellFolder proc);
