// The reading string of Chinese input methods that leave it to the program:
// through the input method's GetReadingString, or from its private data.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/ime/imeblock.h"
#include "base/os/win32/ime/imeint.h"

namespace {

// Where an input method keeps its reading string. The text lies inline just
// before the count, which bounds how many units can be there.
struct PrivateLayout {
    unsigned id;
    // FromPrivateData rejects a block of exactly this size too, and also needs room for a whole
    // pointer at links[0].
    unsigned minSize;     // the private block must be larger
    unsigned links[2];    // pointer offsets, followed in turn (0 ends)
    unsigned countOffset;
    unsigned cursorOffset;
    unsigned textOffset;
    bool ansi;
};

// Rows match on the exact id, so a new input-method version needs a row of its own. Links {32, 0}
// mean one hop: the pointer at offset 32 leads to the data. Links {4, 24} mean two: the pointer at
// 4, then the one at 24 inside what it points to.
const PrivateLayout s_layouts[] = {
    {0x04010804, 28, {32, 0}, 156, 160, 56, false},
    {0x04020804, 32, {32, 0}, 96, 100, 64, false},  // NT family; see Lookup
    {0x04020404, 24, {24, 0}, 156, 160, 56, false},
    {0x04030404, 24, {24, 0}, 156, 160, 56, false},
    {0x04040404, 24, {24, 0}, 156, 160, 56, false},
    {0x05000404, 12, {12, 32}, 80, 84, 64, true},
    {0x05010404, 4, {4, 24}, 96, 100, 64, false},
    {0x05020404, 4, {4, 24}, 96, 100, 64, false},
    {0x05030804, 4, {4, 24}, 96, 100, 64, false},
    {0x06000804, 4, {4, 24}, 96, 100, 64, false},
};

// Copies the row before adjusting it, so the shared table stays constant. The version and the NT
// flag matter for one id each. Without a matching row it returns false and leaves *layout unset.
bool Lookup(const ImeIdent& ident, bool nt, PrivateLayout* layout) {
    for (const PrivateLayout& entry : s_layouts) {
        if (entry.id != ident.id)
            continue;
        *layout = entry;
        if (entry.id == 0x04010804 && ident.version < 2)
            layout->links[0] = 28;
        if (entry.id == 0x04020804 && !nt) {
            layout->countOffset = 80;
            layout->cursorOffset = 84;
            layout->ansi = true;
        }
        return true;
    }
    return false;
}

// Copied with memcpy because an offset such as 28 need not be aligned for a pointer. The caller
// must have checked that base is not null.
const uint8_t* ReadPointer(const uint8_t* base, unsigned offset) {
    const uint8_t* value;
    memcpy(&value, base + offset, sizeof(value));
    return value;
}

uint32_t ReadWord(const uint8_t* base, unsigned offset) {
    uint32_t value;
    memcpy(&value, base + offset, sizeof(value));
    return value;
}

// Turns a cursor in source units into a character index: the first character starting at or after
// it. With offsets {0, 2, 3}, cursor 2 gives 1, cursor 1 (inside the first character) also gives
// 1, and cursor 4 gives -1.
int CursorIndex(const unsigned offsets[], unsigned count, unsigned cursor) {
    for (unsigned i = 0; i < count; ++i) {
        if (offsets[i] >= cursor)
            return (int)i;
    }
    return -1;
}

// Three layouts and an unknown id are horizontal outright, and other languages than 0x0404 are
// not. For 0x0404 the keyboard mapping decides: id 0x05020404 gives majorMinor 0x0502, so a
// mapping of 0x22, 0x23 or 0x24 is horizontal, while 0x0600 is not.
bool Horizontal(HKL layout, const ImeIdent& ident) {
    uintptr_t bits = ImeLayoutBits(layout);
    if (bits == 0xE0090404 || bits == 0xE0040804 || bits == 0xE00E0804 || !ident.id)
        return true;
    if (ImeLayoutLanguage(layout) != 0x0404)
        return false;
    unsigned majorMinor = ident.id >> 16;
    bool before51 = majorMinor < 0x0501;
    uint8_t first = 0;
    if (!ImeSys().getKeyboardMapping(before51 ? "TINTLGNT" : "MSTCIPH", &first))
        return false;
    if (first == 0x22 || first == 0x23)
        return before51 || majorMinor <= 0x0502;
    return first == 0x24 && !before51 && majorMinor <= 0x0502;
}

void* FromReader(HIMC himc) {
    const ImeReadingApi& reader = ImeReading();
    INT error = 0;
    BOOL vertical = FALSE;
    UINT maxChars = 0;
    // A first call without a buffer asks only for the length. Zero means there is no reading
    // string.
    UINT chars = reader.getReadingString(himc, 0, nullptr, &error, &vertical, &maxChars);
    if (!chars)
        return nullptr;
    if (chars > IME_READING_MAX)
        chars = IME_READING_MAX;
    wchar_t text[IME_READING_MAX + 1] = {};
    error = 0;
    vertical = FALSE;
    UINT got = reader.getReadingString(himc, chars, text, &error, &vertical, &maxChars);
    // The string may have changed between the two calls, so the smaller count wins and no
    // unwritten unit is reported.
    if (got < chars)
        chars = got;
    unsigned offsets[IME_READING_MAX];
    for (unsigned i = 0; i < chars; ++i)
        offsets[i] = i;
    // The error position serves as the cursor. A negative one, or one past the last character,
    // becomes -1.
    int cursor = error < 0 ? -1 : CursorIndex(offsets, chars, (unsigned)error);
    return ImeBuildReadingBlock(!vertical, text, chars, cursor);
}

void* FromPrivateData(const uint8_t* priv, DWORD privSize, HKL layout, const ImeIdent& ident,
                      const ImeCodePage& cp) {
    PrivateLayout pl;
    if (!Lookup(ident, ImeSys().ntMajor() != 0, &pl))
        return nullptr;
    // Both tests guard the first read only: the block must exceed minSize and hold a full pointer
    // at links[0].
    if (privSize <= pl.minSize || privSize < pl.links[0] + sizeof(void*))
        return nullptr;
    const uint8_t* p = ReadPointer(priv, pl.links[0]);
    if (p && pl.links[1])
        p = ReadPointer(p, pl.links[1]);
    if (!p)
        return nullptr;
    unsigned unit = pl.ansi ? 1 : 2;
    // The text ends where the count begins, which gives its limit: (156 - 56) / 2 = 50 wide units,
    // or (80 - 64) / 1 = 16 bytes for an ANSI row.
    unsigned capacity = (pl.countOffset - pl.textOffset) / unit;
    unsigned count = ReadWord(p, pl.countOffset);
    unsigned cursor = ReadWord(p, pl.cursorOffset);
    // The count comes from another module's memory, so it is cut to the capacity before any text
    // is read.
    if (count > capacity)
        count = capacity;
    if (cursor > count)
        cursor = count;
    wchar_t text[IME_READING_MAX];
    unsigned offsets[IME_READING_MAX];
    unsigned chars;
    if (pl.ansi) {
        // For ANSI text, count and cursor are in bytes, so the byte offsets filled in here are
        // needed to turn the cursor into a character index.
        chars = ImeAnsiToWide(cp, (const char*)(p + pl.textOffset), count, text, IME_READING_MAX, offsets);
    } else {
        chars = count < IME_READING_MAX ? count : IME_READING_MAX;
        memcpy(text, p + pl.textOffset, chars * 2);
        for (unsigned i = 0; i < chars; ++i)
            offsets[i] = i;
    }
    return ImeBuildReadingBlock(Horizontal(layout, ident), text, chars, CursorIndex(offsets, chars, cursor));
}

}  // namespace

unsigned ImeAnsiToWide(const ImeCodePage& cp, const char src[], unsigned bytes, wchar_t dest[], unsigned maxChars,
                       unsigned offsets[]) {
    unsigned chars = 0;
    for (unsigned i = 0; i < bytes && chars < maxChars;) {
        // A lead byte that is the last byte has no partner and is converted alone, so the read
        // stays within bytes. A lead byte, its trail byte and 'a' give widths 2 and 1, offsets {0,
        // 2} and a result of 2.
        unsigned width = cp.lead[(uint8_t)src[i]] && i + 1 < bytes ? 2 : 1;
        wchar_t ch = 0;
        // A failed conversion still yields one character, which keeps dest and offsets in step.
        if (MultiByteToWideChar(cp.codePage, 0, src + i, (int)width, &ch, 1) != 1)
            ch = L'?';
        if (offsets)
            offsets[chars] = i;
        dest[chars++] = ch;
        i += width;
    }
    return chars;
}

void* ImeReadReadingString(HIMC himc, HKL layout, const ImeIdent& ident, const ImeCodePage& cp) {
    // The input method's own function takes precedence. Private data is read only when it has
    // none.
    if (ImeReading().getReadingString)
        return FromReader(himc);
    const ImeImmApi& imm = ImeImm();
    // Checked together before anything is locked, so that each lock taken below can also be
    // undone.
    if (!imm.lockIMC || !imm.unlockIMC || !imm.lockIMCC || !imm.unlockIMCC || !imm.getIMCCSize)
        return nullptr;
    ImeInputContext* context = imm.lockIMC(himc);
    if (!context)
        return nullptr;
    void* block = nullptr;
    HIMCC hPrivate = context->hPrivate;
    DWORD size = hPrivate ? imm.getIMCCSize(hPrivate) : 0;
    const uint8_t* priv = size ? (const uint8_t*)imm.lockIMCC(hPrivate) : nullptr;
    if (priv) {
        // The block must be built while the private data is locked, since priv is valid only until
        // the unlock.
        block = FromPrivateData(priv, size, layout, ident, cp);
        imm.unlockIMCC(hPrivate);
    }
    imm.unlockIMC(himc);
    return block;
}
