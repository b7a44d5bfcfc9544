// The game's archive as the download module owns it: opened beside the
// program as the default archive (with a window while it repairs itself),
// shared by reference count, and filled from the installation discs.
#pragma once

#include "base/rtl/exe/exefile.h"
#include "base/rtl/exe/file.h"

// Raises the count in every case; opens only when open is set and no archive
// is open. 1 on success; 0 (after telling the player) when it cannot be opened.
unsigned DnArchiveOpen(bool open);
// At the last release the archive commits after each change, then closes.
void DnArchiveRelease();
void DnArchiveSetAutoCommit(bool on);
HArchive DnArchiveGet();
// The archive's manager (the disc copy's destination).
ArchiveMgr* DnArchiveGetInterface();
// Copies the installation discs into the archive: 1 when there is nothing to
// install or every disc was installed, 0 when the player cancelled.
unsigned DnArchiveInstallFromDisc();

// Tests: the archive's path (null: "Qm.dat" beside the program) and the disc
// folder (null: the one the installer recorded).
void DnArchiveTestSetPath(const wchar_t path[]);
void DnArchiveTestSetDiscFolder(const wchar_t folder[]);
// Tests: the wait between attempts to open the archive (500 ms).
void DnArchiveTestSetRetryMs(unsigned ms);
// Tests: called with the window each time a disc prompt is shown, before
// the prompt waits for the player.
class CDlg;
using FDnDiscPrompt = void (*)(CDlg* dlg, unsigned disc);
void DnArchiveTestSetPromptHook(FDnDiscPrompt hook);
