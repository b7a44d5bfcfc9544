#include "base/os/win32/osclipboard.h"

#include <windows.h>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/str.h"

const wchar_t* ClipboardGetText(unsigned maxChars, TArray<wchar_t>* text) {
    ASSERT(maxChars);
    ASSERT(text);
    ASSERT(!text->Count());
    if (OpenClipboard(nullptr)) {
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        const wchar_t* source = data ? (const wchar_t*)GlobalLock(data) : nullptr;
        if (source) {
            // Another program's block need not be terminated: read only what it holds.
            size_t units = GlobalSize(data) / sizeof(wchar_t);
            unsigned chars = 0;
            while (chars + 1 < maxChars && chars < units && source[chars])
                ++chars;
            text->SetCount(chars + 1);
            for (unsigned i = 0; i < chars; ++i)
                (*text)[i] = source[i];
            (*text)[chars] = 0;
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    if (!text->Count())
        text->Add(L'\0');
    return text->Ptr();
}

void ClipboardSetText(const wchar_t text[]) {
    ASSERT(text);
    if (!OpenClipboard(nullptr))
        return;
    if (EmptyClipboard()) {
        unsigned bytes = StrBytes(text);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
        void* dest = block ? GlobalLock(block) : nullptr;
        if (dest) {
            memcpy(dest, text, bytes);
            GlobalUnlock(block);
            if (!SetClipboardData(CF_UNICODETEXT, block))
                GlobalFree(block);  // the clipboard did not take it
        } else if (block) {
            GlobalFree(block);
        }
    }
    CloseClipboard();
}
