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
