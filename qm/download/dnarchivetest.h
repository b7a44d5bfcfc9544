// What the download module's archive offers tests.
#pragma once

// The archive's path (null: "Qm.dat" beside the program) and the disc
// folder (null: the one the installer recorded).
void DnArchiveTestSetPath(const wchar_t path[]);
void DnArchiveTestSetDiscFolder(const wchar_t folder[]);
// The wait between attempts to open the archive (500 ms).
void DnArchiveTestSetRetryMs(unsigned ms);
// Called with the window each time a disc prompt is shown, before
// the prompt waits for the player.
class CDlg;
using FDnDiscPrompt = void (*)(CDlg* dlg, unsigned disc);
void DnArchiveTestSetPromptHook(FDnDiscPrompt hook);
