// The operating system's input method as the edit and the candidate window
// reach it through the window input. Kept apart from the frame headers: the
// platform header brings the window system's names, one of which is also a
// frame type.
#pragma once

void CtlOsImeSetText(const wchar_t text[], unsigned count);
void CtlOsImeSetSelection(unsigned caret, unsigned selStart, unsigned selEnd);
void CtlOsImeSetTextRect(int left, int top, int right, int bottom);
void CtlOsImeNextPage();
void CtlOsImePrevPage();
