// Writing the account and character blobs: the version, then the sections
// 'f' (flags), 'K' (key bindings, account only), 's' (strings), 'v' (values)
// and 'w' (windows), each a tag, its content's length in 16 bits and the
// content. A preference is named by its blob key; key masks are bit sets
// over the keys, whole 32-bit words of them.
#include "base/rtl/endian.h"
#include "base/rtl/rtlmath.h"
#include "base/rtl/str.h"
#include "base/services/bitio.h"
#include "qm/const/constkey.h"
#include "qm/pref/prefint.h"

namespace {

// The mask's size in bytes: four per word up to the highest key set.
unsigned MaskBytes(const CBitArray& mask) {
    ASSERT(mask.Count() <= 63);  // the size goes in one byte
    return mask.Count() * 4;
}

// n bytes of the mask, byte k / 8 holding bit k % 8.
void PutMask(const CBitArray& mask, unsigned n, TArray<uint8_t>* out) {
    for (unsigned i = 0; i < n; ++i)
        out->Add(i / 4 < mask.Count() ? (uint8_t)(mask[i / 4] >> i % 4 * 8) : 0);
}

void WriteFlags(unsigned location, TArray<uint8_t>* out) {
    CBitArray present, set;
    for (unsigned i = 0; const PrefFlagInfo* row = PrefConstNextFlag(location, &i); ++i) {
        present.SetBit(row->key);
        if (PrefGetFlag(i))
            set.SetBit(row->key);
    }
    const unsigned n = MaskBytes(present);
    out->Add((uint8_t)n);
    PutMask(present, n, out);
    PutMask(set, n, out);
}

// Only the slots that differ from the defaults.
void WriteKeys(unsigned, TArray<uint8_t>* out) {
    const unsigned* keys = PrefGetKeys();
    const unsigned* defaults = ConstKeyGetDefaultBindings();
    unsigned count = 0;
    for (unsigned slot = 0; slot < PREF_KEYS; ++slot)
        count += keys[slot] != defaults[slot];
    PrefPutU16(count, out);
    for (unsigned slot = 0; slot < PREF_KEYS; ++slot) {
        if (keys[slot] == defaults[slot])
            continue;
        ASSERT_TEXT(keys[slot] <= 0xFFFF, "*keyPtr <= (word)-1");
        PrefPutU16(slot, out);
        PrefPutU16(keys[slot], out);
    }
}

// Each string with its terminator, after the count of both.
void WriteStrings(unsigned location, TArray<uint8_t>* out) {
    for (unsigned i = 0; PrefConstNextString(location, &i); ++i) {
        const wchar_t* text = PrefGetString(i);
        const unsigned chars = StrLen(text) + 1;
        ASSERT(chars <= PREF_BLOB_STRING_CHARS + 1);  // the setters cut blob strings
        out->Add((uint8_t)chars);
        for (unsigned c = 0; c < chars; ++c)
            PrefPutU16(text[c], out);
    }
}

// Each value's stored form in 4, 8, 16 or 32 bits behind a 2-bit width code,
// one bit spare at each step.
void WriteValues(unsigned location, TArray<uint8_t>* out) {
    CBitArray mask;
    for (unsigned i = 0; const PrefValueInfo* row = PrefConstNextValue(location, &i); ++i)
        mask.SetBit(row->key);
    const unsigned n = MaskBytes(mask);
    out->Add((uint8_t)n);
    PutMask(mask, n, out);
    CBitWriter bits(out);
    for (unsigned key = 0; key < n * 8; ++key) {
        unsigned pref;
        if (!mask.BitTest(key) || !PrefConstFindValueByKey(key, &pref))
            continue;
        const unsigned value = PrefGetValueStored(pref);
        const unsigned width = MathHighBitPos(value) + 1;
        const unsigned code = width < 4 ? 0 : width < 8 ? 1 : width < 16 ? 2 : 3;
        bits.Write(2, code);
        bits.Write(1u << (code + 2), value);
    }
    bits.Flush();
}

// Windows shown where their default places them are not written.
void WriteWindows(unsigned location, TArray<uint8_t>* out) {
    CBitArray mask;
    const unsigned untouched = PREF_WINDOW_VISIBLE | PREF_WINDOW_PLACED;
    for (unsigned i = 0; const PrefWindowInfo* row = PrefConstNextWindow(location, &i); ++i) {
        PrefWindow window;
        PrefGetWindow(i, &window);
        if ((window.flags & untouched) != untouched)
            mask.SetBit(row->key);
    }
    const unsigned n = MaskBytes(mask);
    out->Add((uint8_t)n);
    PutMask(mask, n, out);
    for (unsigned key = 0; key < n * 8; ++key) {
        unsigned pref;
        if (!mask.BitTest(key) || !PrefConstFindWindowByKey(key, &pref))
            continue;
        PrefWindow window;
        PrefGetWindow(pref, &window);
        PrefPackWindow(window, out);
    }
}

void WriteSection(char tag, unsigned location, void (*write)(unsigned, TArray<uint8_t>*), TArray<uint8_t>* out) {
    out->Add((uint8_t)tag);
    const unsigned lengthAt = out->Count();
    PrefPutU16(0, out);
    write(location, out);
    const unsigned length = out->Count() - lengthAt - 2;
    ASSERT(length <= 0xFFFF);
    LePut16(out->Ptr() + lengthAt, length);
}

}  // namespace

void PrefDataBuild(unsigned location, TArray<uint8_t>* blob) {
    ASSERT_TEXT(location == PREF_LOCATION_ACCT || location == PREF_LOCATION_CHAR,
                "location == PREF_LOCATION_ACCT || location == PREF_LOCATION_CHAR");
    ASSERT(blob);
    blob->Trunc(0);
    PrefPutU16(location == PREF_LOCATION_ACCT ? PREF_ACCOUNT_VERSION : PREF_CHARACTER_VERSION, blob);
    WriteSection('f', location, WriteFlags, blob);
    if (location == PREF_LOCATION_ACCT)
        WriteSection('K', location, WriteKeys, blob);
    WriteSection('s', location, WriteStrings, blob);
    WriteSection('v', location, WriteValues, blob);
    WriteSection('w', location, WriteWindows, blob);
    // The services take no more; the catalogue cannot produce more.
    ASSERT(blob->Count() <= (location == PREF_LOCATION_ACCT ? PREF_ACCOUNT_BLOB_MAX : PREF_CHARACTER_BLOB_MAX));
}
