// Blobs of older clients, brought up one version at a time. Versions before
// the current ones have no section lengths: each step knows the content of
// every section it meets, and an unknown section ends the conversion.
#include "base/rtl/endian.h"
#include "base/services/dataupgrade.h"
#include "qm/pref/prefint.h"

namespace {

// The version the step expects; the next one goes out.
bool StartStep(CPrefBytes* in, unsigned version, TArray<uint8_t>* out) {
    unsigned found;
    if (!in->U16(&found) || found != version)
        return false;
    PrefPutU16(version + 1, out);
    return true;
}

// A count byte and that many items of the given size, copied whole.
bool CopyCounted(CPrefBytes* in, unsigned itemBytes, TArray<uint8_t>* out) {
    unsigned count;
    const uint8_t* items = in->Counted(itemBytes, &count);
    if (items) {
        out->Add((uint8_t)count);
        out->Append(items, count * itemBytes);
    }
    return items != nullptr;
}

bool CopyBytes(CPrefBytes* in, unsigned bytes, TArray<uint8_t>* out) {
    const uint8_t* at = in->Take(bytes);
    if (at)
        out->Append(at, bytes);
    return at != nullptr;
}

// Versions 1 and 2 of the account and 3 of the character knew only flags and
// key bindings, as a tag and its content: each step converts the flags and
// copies the bindings.
bool ConvertFlags(unsigned bytes, const void* data, unsigned version, bool (*flags)(CPrefBytes*, TArray<uint8_t>*),
                  TArray<uint8_t>* out) {
    CPrefBytes in((const uint8_t*)data, bytes);
    if (!StartStep(&in, version, out))
        return false;
    unsigned tag;
    while (in.Byte(&tag)) {
        out->Add((uint8_t)tag);
        const bool converted = tag == 'f' ? flags(&in, out) : tag == 'k' && CopyCounted(&in, 2, out);
        if (!converted)
            return false;
    }
    return true;
}

// Account version 1: one 16-bit word of which three bits survive, and one
// that was stored inverted.
bool UpgradeAcct1(unsigned bytes, const void* data, void*, TArray<uint8_t>* out) {
    return ConvertFlags(bytes, data, 1, [](CPrefBytes* in, TArray<uint8_t>* out) {
        unsigned bits;
        if (!in->U16(&bits))
            return false;
        PrefPutU16(0x78, out);
        PrefPutU16((bits & 0x38) | (~bits & 0x40), out);
        return true;
    }, out);
}

// Account version 2: the present and set words become masks of two bytes.
bool UpgradeAcct2(unsigned bytes, const void* data, void*, TArray<uint8_t>* out) {
    return ConvertFlags(bytes, data, 2, [](CPrefBytes* in, TArray<uint8_t>* out) {
        out->Add(2);
        return CopyBytes(in, 4, out);
    }, out);
}

// The windows of version 3: a mask, then a record for each key in it. The
// windows 44-72 arrive hidden.
bool CopyWindows(CPrefBytes* in, TArray<uint8_t>* out) {
    unsigned n;
    const uint8_t* mask = in->Counted(1, &n);
    if (!mask)
        return false;
    out->Add((uint8_t)n);
    out->Append(mask, n);
    for (unsigned key = 0; key < n * 8; ++key) {
        if (!PrefMaskBit(mask, key))
            continue;
        const unsigned recordBytes = in->Left() ? PrefPackedWindowBytes(in->At()[0]) : 1;
        const uint8_t* record = in->Take(recordBytes);
        if (!record)
            return false;
        const unsigned at = out->Count();
        out->Append(record, recordBytes);
        unsigned pref;
        if (PrefConstFindWindowByKey(key, &pref) && pref >= 44 && pref <= 72)
            out->Ptr()[at] &= ~PREF_PACKED_VISIBLE;
    }
    return true;
}

// Version 3: every section gets its length.
bool UpgradeAcct3(unsigned bytes, const void* data, void*, TArray<uint8_t>* out) {
    CPrefBytes in((const uint8_t*)data, bytes);
    if (!StartStep(&in, 3, out))
        return false;
    unsigned tag;
    while (in.Byte(&tag)) {
        out->Add((uint8_t)tag);
        const unsigned lengthAt = out->Count();
        PrefPutU16(0, out);
        bool copied;
        switch (tag) {
            case 'f':  // n, then two masks of n bytes
            case 'k':  // count, then count slot and code bytes
            case 's': copied = CopyCounted(&in, 2, out); break;  // n, then n characters
            case 'w': copied = CopyWindows(&in, out); break;
            default: copied = false; break;
        }
        if (!copied)
            return false;
        LePut16(out->Ptr() + lengthAt, out->Count() - lengthAt - 2);
    }
    return true;
}

// Versions 4 to 7 changed nothing in the format; the reader resets the
// windows that each of them moved.
bool UpgradeVersion(unsigned bytes, const void* data, void*, TArray<uint8_t>* out) {
    CPrefBytes in((const uint8_t*)data, bytes);
    unsigned version;
    if (!in.U16(&version))
        return false;
    PrefPutU16(version + 1, out);
    out->Append(in.At(), in.Left());
    return true;
}

// Character version 2: one byte of three flags, then key pairs to the end.
bool UpgradeChar2(unsigned bytes, const void* data, void*, TArray<uint8_t>* out) {
    CPrefBytes in((const uint8_t*)data, bytes);
    unsigned flags;
    if (!StartStep(&in, 2, out) || !in.Byte(&flags))
        return false;
    const unsigned pairs = in.Left() / 2;
    if (in.Left() % 2 || pairs > 0xFF)
        return false;
    out->Add('f');
    PrefPutU16((flags & 0x7) << 3, out);
    if (pairs) {
        out->Add('k');
        out->Add((uint8_t)pairs);
        CopyBytes(&in, pairs * 2, out);
    }
    return true;
}

// Character version 3: the one flags word is both the present and the set word.
bool UpgradeChar3(unsigned bytes, const void* data, void*, TArray<uint8_t>* out) {
    return ConvertFlags(bytes, data, 3, [](CPrefBytes* in, TArray<uint8_t>* out) {
        unsigned bits;
        if (!in->U16(&bits))
            return false;
        PrefPutU16(bits, out);
        PrefPutU16(bits, out);
        return true;
    }, out);
}

// Character version 4: the flags keep, with their length; key bindings and
// windows left the character blob.
bool UpgradeChar4(unsigned bytes, const void* data, void*, TArray<uint8_t>* out) {
    CPrefBytes in((const uint8_t*)data, bytes);
    if (!StartStep(&in, 4, out))
        return false;
    unsigned tag, count;
    while (in.Byte(&tag)) {
        if (tag == 'f') {
            out->Add('f');
            PrefPutU16(5, out);
            out->Add(2);
            if (!CopyBytes(&in, 4, out))
                return false;
        } else if (tag == 'k') {
            if (!in.Counted(2, &count))
                return false;
        } else if (tag == 'w' && in.Byte(&count)) {
            for (unsigned i = 0; i < count; ++i) {
                const uint8_t* entry = in.Take(2);  // key and flags
                if (!entry || !in.Take(PrefPackedWindowBytes(entry[1]) - 1))
                    return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

const FDataConverter s_acctSteps[PREF_ACCOUNT_VERSION] = {
    nullptr, UpgradeAcct1, UpgradeAcct2, UpgradeAcct3, UpgradeVersion, UpgradeVersion, UpgradeVersion, UpgradeVersion,
};
const FDataConverter s_charSteps[PREF_CHARACTER_VERSION] = {
    nullptr, nullptr, UpgradeChar2, UpgradeChar3, UpgradeChar4,
};

}  // namespace

unsigned PrefDataUpgrade(unsigned location, unsigned bytes, const void* data, TArray<uint8_t>* output) {
    ASSERT(bytes >= 2);
    const unsigned version = LeGet16((const uint8_t*)data);
    const bool account = location == PREF_LOCATION_ACCT;
    const unsigned current = account ? PREF_ACCOUNT_VERSION : PREF_CHARACTER_VERSION;
    ASSERT(version < current);
    return DataUpgrade(bytes, data, version, current, account ? s_acctSteps : s_charSteps, nullptr, output);
}
