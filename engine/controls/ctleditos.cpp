// The edit's calls into the operating system's input method.
#include "engine/controls/ctleditos.h"

#include "base/os/win32/osinput.h"

// Passes each call, with its arguments unchanged, to the matching platform input function. No
// state is kept here, and callers of these wrappers need not include the platform header
// themselves.
void CtlOsImeSetText(const wchar_t text[], unsigned count) {
    OsInputImeSetText(text, count);
}

void CtlOsImeSetSelection(unsigned caret, unsigned selStart, unsigned selEnd) {
    OsInputImeSetSelection(caret, selStart, selEnd);
}

void CtlOsImeSetTextRect(int left, int top, int right, int bottom) {
    OsInputImeSetTextRect(left, top, right, bottom);
}

void CtlOsImeNextPage() {
    OsInputImeNextPage();
}

void CtlOsImePrevPage() {
    OsInputImePrevPage();
}
