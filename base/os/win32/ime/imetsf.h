// The Text Services Framework client: a text store mirroring the focused
// edit control, with compositions, display attributes, candidate and reading
// elements, input profiles and compartments reported as input records.
// Game thread only; COM is initialised by TsfInit for this thread.
#pragma once

#include <windows.h>

int TsfInit();  // 1 when Text Services is available
void TsfAttach(HWND window);
void TsfShutdown();
void TsfEnable();
void TsfDisable();
void TsfSetFocus();
void TsfSetUiLess(int gameDrawsUi);
void TsfSetText(const wchar_t text[], unsigned count);
void TsfSetTextRect(int left, int top, int right, int bottom);
void TsfSetSelection(unsigned caret, unsigned selStart, unsigned selEnd);
void TsfCloseCandidates();
void TsfSelectCandidate(unsigned index);
void TsfEndComposition();
int TsfPeekMessage(MSG* msg);
int TsfGetMessage(MSG* msg);
// 1 when the keystroke manager took the key (tested, then sent).
int TsfTestKeyDown(WPARAM wParam, LPARAM lParam);
int TsfTestKeyUp(WPARAM wParam, LPARAM lParam);
