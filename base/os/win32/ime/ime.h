// The input-method layer: drives Text Services or the input-method manager
// and turns what the input method produces into input records (kinds 4-12)
// with their blocks (imeblock.h). Game thread only.
#pragma once

#include <windows.h>

#include "base/os/win32/osinput.h"

// Start-up and the graphics back-end.
void ImeInit();  // also registers the layer with the input queue
void ImeAttachWindow(HWND window);
void ImeShutdown();
void ImeEnable(HWND window);
void ImeDisable(HWND window);
void ImeCloseCandidates(HWND window, unsigned listIndex);
void ImeSelectCandidate(HWND window, unsigned listIndex, unsigned candidate);
void ImeSelectCandidatePage(HWND window, unsigned listIndex, unsigned candidate);
void ImeCancelComposition(HWND window);
void ImeCompleteComposition(HWND window);

// The graphics back-end's IME commands.
enum EImeCommand : unsigned {
    IME_CMD_DISABLE = 0,
    IME_CMD_ENABLE = 1,
    IME_CMD_CLOSE_CANDIDATES = 2,
    IME_CMD_SELECT_CANDIDATE = 3,
    IME_CMD_SELECT_CANDIDATE_PAGE = 4,
    IME_CMD_CANCEL_COMPOSITION = 5,
    IME_CMD_COMPLETE_COMPOSITION = 6,
};
void ImeExecuteCommand(HWND window, unsigned command, unsigned listIndex, unsigned candidate);

// From the engine's edit and candidate controls. count includes the final 0.
void ImeSetText(const wchar_t text[], unsigned count);
void ImeSetTextRect(int left, int top, int right, int bottom);
void ImeSetSelection(unsigned caret, unsigned selStart, unsigned selEnd);
void ImeNextPage();
void ImePrevPage();

// Hooks of the input queue (registered by ImeInit).
int ImeFilterWindowMessage(OsWndMsg* msg);
int ImeTranslateMessage(const OsWndMsg* msg, OsMsg* osMsg);
int ImePeekMessage(MSG* msg);
int ImeGetMessage(MSG* msg, int* heldBack);
void ImeOnSetFocus(HWND window);
void ImeOnKillFocus(HWND window);
