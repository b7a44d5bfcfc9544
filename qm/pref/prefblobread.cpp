// Reading a blob from the services: older versions are converted first, then
// the sections are applied one after the other, each read by its content
// (its length field serves only to skip a section nobody knows). A blob key
// that no row has, or a row of another location, is skipped. A damaged
// section ends the reading; what was applied before it stays.
#include <cstring>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/services/bitio.h"
#include "qm/pref/prefint.h"

namespace {

const wchar_t* LocationName(unsigned location) {
    return location == PREF_LOCATION_ACCT ? L"account" : L"character";
}

bool ReadFlags(unsigned location, CPrefBytes* in) {
    unsigned n;
    const uint8_t* present = in->Counted(1, &n);
    if (!present)
        return false;
    const uint8_t* set = in->Take(n);
    if (!set)
        return false;
    for (unsigned key = 0; key < n * 8; ++key) {
        unsigned pref;
        const PrefFlagInfo* row = PrefMaskBit(present, key) ? PrefConstFindFlagByKey(key, &pref) : nullptr;
        if (row && row->location == location)
            PrefSetFlagInternal(pref, PrefMaskBit(set, key), false);
    }
    return true;
}

// Slot and code pairs over the current table, in 16 bits ('K') or, in blobs
// converted from old versions, in bytes ('k'). An entry past the last slot
// stops the reading after the entries before it are applied.
bool ReadKeys(unsigned location, CPrefBytes* in, bool wide) {
    unsigned keys[PREF_KEYS];
    memcpy(keys, PrefGetKeys(), sizeof(keys));
    unsigned count;
    if (!(wide ? in->U16(&count) : in->Byte(&count)))
        return false;
    unsigned read = 0;
    for (; read < count; ++read) {
        const uint8_t* entry = in->Take(wide ? 4 : 2);
        if (!entry)
            break;
        const unsigned slot = wide ? LeGet16(entry) : entry[0];
        if (slot >= PREF_KEYS)
            break;
        keys[slot] = wide ? LeGet16(entry + 2) : entry[1];
    }
    if (location == PREF_LOCATION_ACCT)
        PrefSetKeysInternal(PREF_KEYS, keys, false);
    return read == count;
}

bool ReadStrings(unsigned location, CPrefBytes* in) {
    for (unsigned i = 0; PrefConstNextString(location, &i); ++i) {
        unsigned n;
        if (!in->Byte(&n))
            return false;
        if (!n)
            continue;  // unchanged
        const uint8_t* chars = in->Take(n * 2);
        if (!chars)
            return false;
        wchar_t text[PREF_STRING_CHARS];  // n is below it: the text always ends
        for (unsigned c = 0; c < n; ++c)
            text[c] = (wchar_t)LeGet16(chars + c * 2);
        text[n] = 0;
        PrefSetStringInternal(i, text, false);
    }
    return true;
}

bool ReadValues(unsigned location, CPrefBytes* in) {
    unsigned n;
    const uint8_t* mask = in->Counted(1, &n);
    if (!mask)
        return false;
    if (!n)
        return true;
    CBitReader bits(in->At(), in->Left());
    for (unsigned key = 0; key < n * 8; ++key) {
        if (!PrefMaskBit(mask, key))
            continue;
        const unsigned code = bits.Read(2);
        const unsigned value = bits.Read(1u << (code + 2));
        if (bits.HasError())
            return false;
        unsigned pref;
        const PrefValueInfo* row = PrefConstFindValueByKey(key, &pref);
        if (row && row->location == location)
            PrefSetValueStored(pref, value, false);
    }
    in->Take(bits.GetBytesRead());
    return true;
}

bool ReadWindows(unsigned location, CPrefBytes* in) {
    unsigned n;
    const uint8_t* mask = in->Counted(1, &n);
    if (!mask)
        return false;
    for (unsigned key = 0; key < n * 8; ++key) {
        if (!PrefMaskBit(mask, key))
            continue;
        PrefWindow window;
        if (!PrefUnpackWindow(in, &window))
            return false;
        unsigned pref;
        const PrefWindowInfo* row = PrefConstFindWindowByKey(key, &pref);
        if (row && row->location == location)
            PrefSetWindowInternal(pref, window, false);
    }
    return true;
}

bool ReadSection(unsigned location, unsigned tag, unsigned length, CPrefBytes* in) {
    switch (tag) {
        case 'f': return ReadFlags(location, in);
        case 'K': return ReadKeys(location, in, true);
        case 'k': return ReadKeys(location, in, false);
        case 's': return ReadStrings(location, in);
        case 'v': return ReadValues(location, in);
        case 'w': return ReadWindows(location, in);
        default: return in->Take(length) != nullptr;
    }
}

// Windows that a version of the game moved to new places start from their
// defaults when the account's blob was written before it.
void ResetMovedWindows(unsigned version) {
    struct Moved {
        unsigned version;
        unsigned window;
    };
    const Moved moved[] = {{4, 18}, {4, 56}, {5, 7}, {6, 73}, {7, 55}};
    for (const Moved& entry : moved) {
        if (entry.version == version)
            PrefSetWindowDefault(entry.window, false);
    }
}

}  // namespace

bool PrefDataRead(unsigned location, unsigned bytes, const void* data) {
    unsigned current;
    switch (location) {
        case PREF_LOCATION_ACCT: current = PREF_ACCOUNT_VERSION; break;
        case PREF_LOCATION_CHAR: current = PREF_CHARACTER_VERSION; break;
        default: ASSERT_SWITCH_UNREACHED(location);
    }
    // Nothing stored yet: the defaults stay.
    if (!data || !bytes)
        return false;
    if (bytes < 2) {
        LogPrintf(LOG_WARNING, L"Pref: the %s preferences of %u byte are ignored", LocationName(location), bytes);
        return false;
    }
    const unsigned version = LeGet16((const uint8_t*)data);
    TArray<uint8_t> converted(256);
    if (version != current) {
        if (version > current || PrefDataUpgrade(location, bytes, data, &converted) != current) {
            LogPrintf(LOG_WARNING, L"Pref: the %s preferences of version %u are ignored", LocationName(location),
                      version);
            return false;
        }
        ASSERT_TEXT(converted.Count() >= 2, "filteredVersionPtr");
        ASSERT_TEXT(LeGet16(converted.Ptr()) == current, "*filteredVersionPtr == version");
        data = converted.Ptr();
        bytes = converted.Count();
    }
    CPrefBytes in((const uint8_t*)data + 2, bytes - 2);
    while (in.Left()) {
        unsigned tag, length;
        if (!in.Byte(&tag) || !in.U16(&length) || !ReadSection(location, tag, length, &in)) {
            LogPrintf(LOG_WARNING, L"Pref: the %s preferences are damaged at byte %u; the rest is ignored",
                      LocationName(location), bytes - in.Left());
            return false;
        }
    }
    if (location == PREF_LOCATION_ACCT)
        ResetMovedWindows(version);
    return true;
}
