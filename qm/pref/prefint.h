// Inside the store: the setters the defaults, the blob reader and the local
// file use (they check no initialisation and mark dirty only when asked), the
// flush, and the blob and file formats.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/services/profile.h"
#include "engine/event/event.h"
#include "qm/pref/pref.h"

// Volatility: how long a change may wait for its flush.
enum : unsigned {
    PREF_VOLATILE = 0,  // 3 s
    PREF_STEADY = 1,    // 30 s: window moves come in bursts
    PREF_VOLATILITIES,
};

// prefstore.cpp
void PrefAssertInitialized();
void PrefBroadcast(unsigned msgId, unsigned pref, uintptr_t datum);
void PrefSetEnumIndex(unsigned pref, unsigned index, bool markDirty);
void PrefSetEnumInternal(unsigned pref, int value, bool markDirty);
void PrefSetFlagInternal(unsigned pref, unsigned word, bool markDirty);
void PrefSetStringInternal(unsigned pref, const wchar_t text[], bool markDirty);
void PrefSetValueInternal(unsigned pref, unsigned value, bool markDirty);
// The form blobs and the file keep: differs from the value for mapped rows.
unsigned PrefGetValueStored(unsigned pref);
void PrefSetValueStored(unsigned pref, unsigned stored, bool markDirty);
void PrefSetValueMappedDefault(unsigned pref, bool markDirty);
void PrefSetKeysInternal(unsigned count, const unsigned table[], bool markDirty);
// The default table, handed to the frame system whether or not it changed.
void PrefSetDefaultKeys();
// The store's state, cleared (PrefInit) or dropped (PrefShutdown).
void PrefStoreReset();

// prefwindow.cpp
void PrefSetWindowInternal(unsigned pref, const PrefWindow& window, bool markDirty);
void PrefSetWindowDefault(unsigned pref, bool markDirty);
void PrefSetWindowDefaults();
PrefWindow PrefWindowDefaultRecord(unsigned pref);
// Clears the visible bit without marking (a new character's blob follows).
void PrefHideWindowInternal(unsigned pref);

// prefdefaults.cpp
void PrefSetAccountDefaults();
void PrefSetCharacterDefaults();
void PrefSetLocalDefaults();
// The device's proposals from its capability bits (0x100, 0x8000, 0x800000),
// video memory in bytes and adapter levels a and b.
void PrefCalcGraphicsDefaults(uint32_t caps, uint32_t videoMemory, int a, int b, PrefGraphicsDefaults* defaults);

// prefflush.cpp
void PrefMarkDirty(unsigned location, unsigned volatility);
void PrefFlushTimerProc(const EventHdr* hdr, const void* data);
// Every location clean, no flush timer counted as armed (PrefInit, PrefShutdown).
void PrefFlushReset();
// The location clean and its timer removed: its changes are dropped.
void PrefFlushCancel(unsigned location);
// Writes every dirty location and cancels its timer.
void PrefFlushAll();
unsigned PrefGetAccountTerritory();

// A cursor over outside bytes: every read checks what is left first, and a
// read that fails takes nothing.
class CPrefBytes {
public:
    CPrefBytes(const uint8_t* data, unsigned bytes) : m_at(data), m_end(data + bytes) {}
    unsigned Left() const { return (unsigned)(m_end - m_at); }
    const uint8_t* At() const { return m_at; }
    // The next count bytes, or null when fewer are left.
    const uint8_t* Take(unsigned count) {
        if (count > Left())
            return nullptr;
        const uint8_t* at = m_at;
        m_at += count;
        return at;
    }
    bool Byte(unsigned* value) {
        const uint8_t* at = Take(1);
        if (at)
            *value = at[0];
        return at != nullptr;
    }
    // A count byte and count items of itemBytes each; null when short.
    const uint8_t* Counted(unsigned itemBytes, unsigned* count) {
        const uint8_t* start = m_at;
        const uint8_t* items = Byte(count) ? Take(*count * itemBytes) : nullptr;
        if (!items)
            m_at = start;
        return items;
    }
    bool U16(unsigned* value) {
        const uint8_t* at = Take(2);
        if (at)
            *value = (unsigned)at[0] | (unsigned)at[1] << 8;
        return at != nullptr;
    }

private:
    const uint8_t* m_at;
    const uint8_t* m_end;
};

inline void PrefPutU16(unsigned value, TArray<uint8_t>* out) {
    ASSERT(value <= 0xFFFF);
    const uint8_t bytes[2] = {(uint8_t)value, (uint8_t)(value >> 8)};
    out->Append(bytes, 2);
}

inline bool PrefMaskBit(const uint8_t* mask, unsigned key) {
    return mask[key / 8] >> key % 8 & 1;
}

// prefpack.cpp: a window record in a blob: a flags byte, then the x and the
// y pair, each two bytes when compact, else four.
void PrefPackWindow(const PrefWindow& window, TArray<uint8_t>* out);
bool PrefUnpackWindow(CPrefBytes* in, PrefWindow* window);
const unsigned PREF_PACKED_VISIBLE = 0x1;
unsigned PrefPackedWindowBytes(unsigned flagsByte);

// prefblobwrite.cpp: the blob of the account or character location.
const unsigned PREF_ACCOUNT_VERSION = 8;
const unsigned PREF_CHARACTER_VERSION = 5;
void PrefDataBuild(unsigned location, TArray<uint8_t>* blob);

// prefblobread.cpp: applies a blob without marking anything dirty; false
// when it was ignored or a section was damaged (what came before stays).
bool PrefDataRead(unsigned location, unsigned bytes, const void* data);

// prefupgrade.cpp: brings an older blob up to the current version; returns
// the version reached (the blob is ignored unless it is the current one).
unsigned PrefDataUpgrade(unsigned location, unsigned bytes, const void* data, TArray<uint8_t>* output);

// preflocal.cpp
bool PrefLocalSave();
void PrefLocalLoad();
// Reads the local preferences from the file's bytes.
void PrefLocalReadFile(const void* data, unsigned bytes);
// Reads the local preferences from a loaded profile.
void PrefLocalRead(HProfile profile);
