// Pieces of the input-method layer shared by its files (not for other modules).
#pragma once

#include <windows.h>

#include <cstdint>

#include "base/os/win32/ime/imeimm.h"

struct ImeIdent {
    unsigned id;       // (major << 24) | (minor << 16) | language, 0 unknown
    unsigned version;  // least significant version word
    unsigned imeId;    // the layout's input-method id, or the one its file name gives
};

// The ANSI code page of the layout's language and its lead bytes.
struct ImeCodePage {
    unsigned codePage;
    bool lead[256];
};

inline uintptr_t ImeLayoutBits(HKL layout) {
    return (uintptr_t)layout & 0xFFFFFFFF;
}
inline unsigned ImeLayoutImeId(HKL layout) {
    return (unsigned)(ImeLayoutBits(layout) >> 16) & 0x1FFF;
}
inline unsigned ImeLayoutLanguage(HKL layout) {
    return (unsigned)ImeLayoutBits(layout) & 0xFFFF;
}

// 1 when the input method needs the program to fetch its reading string.
// Cached per layout until ImeIdentifyForget.
int ImeIdentify(HKL layout, ImeIdent* ident);
void ImeIdentifyForget();

// Narrow text converted character by character: two bytes for a lead byte,
// else one. offsets (optional, maxChars entries) receives each character's
// byte offset. Returns the characters converted.
unsigned ImeAnsiToWide(const ImeCodePage& cp, const char src[], unsigned bytes, wchar_t dest[], unsigned maxChars,
                       unsigned offsets[]);

// The reading string of the context as a reading block, or null.
void* ImeReadReadingString(HIMC himc, HKL layout, const ImeIdent& ident, const ImeCodePage& cp);

// Shared with the Text Services client.
unsigned ImeLangFromLangId(unsigned langId);  // IME_LANG_... of a language id
void ImeSetCurLang(unsigned lang);
unsigned ImeGetCurLang();
unsigned ImeGetListPaging();
void ImeSetListPaging(unsigned listPaging);
bool ImeTsfIsActive();
// Posts an application record with its block.
void ImePostRecord(HWND window, unsigned message, void* data);
