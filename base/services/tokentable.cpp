/*
 * Keeps two open-addressing hash tables over the same tokens, one keyed by a hash of each token's
 * first characters and one by value. Init must run before any lookup, since it sets the hashed
 * length, the mask and the slots that the lookups only read. Find and Parse share one probe loop
 * and differ in how they compare a candidate; GetToken walks the table keyed by value.
 */
#include "base/services/tokentable.h"

#include "base/rtl/hash.h"
#include "base/rtl/rtlmath.h"
#include "base/rtl/str.h"

void CTokenTable::Init(unsigned count, const TokenPair pairs[]) {
    ASSERT(count);
    ASSERT(pairs);
    m_hashLength = 0xFFFFFFFF;
    for (unsigned i = 0; i < count; ++i) {
        ASSERT(pairs[i].token);
        // The shortest length is what can be hashed for each token alike. Hashing more would take
        // in text beyond a short token at the cursor, and Parse would miss it.
        const unsigned length = StrLen(pairs[i].token);
        if (length < m_hashLength)
            m_hashLength = length;
    }
    ASSERT(m_hashLength);

    // At most half full, so every probe chain ends at an empty slot.
    ASSERT(count <= 0x40000000);
    // The mask works only with a power of two: 3 pairs ask for 6 slots and get 8.
    unsigned slots = 2 * count;
    if (!MathIsPow2(slots))
        slots = 1u << (MathHighBitPos(slots) + 1);
    m_mask = slots - 1;
    m_slots.SetCountExact(slots);
    m_slots.ClearRange(0, slots);
    m_valueSlots.SetCountExact(slots);
    m_valueSlots.ClearRange(0, slots);

    // Placing in list order puts the earlier of two tokens with one hash nearer the chain's start,
    // so a repeated token is never reached.
    for (unsigned i = 0; i < count; ++i) {
        const unsigned hash = StrHashI(pairs[i].token, m_hashLength);
        unsigned index = hash & m_mask;
        while (m_slots[index].token)
            index = (index + 1) & m_mask;
        m_slots[index] = {pairs[i].token, pairs[i].value, hash, StrLen(pairs[i].token)};
    }
    for (unsigned i = 0; i < count; ++i) {
        unsigned index = (unsigned)pairs[i].value & m_mask;
        while (m_valueSlots[index].token)
            index = (index + 1) & m_mask;
        m_valueSlots[index] = {pairs[i].token, pairs[i].value};
    }
}

template <class MATCH>
const CTokenTable::Slot* CTokenTable::Lookup(const wchar_t text[], MATCH match) const {
    ASSERT(text);
    ASSERT(m_hashLength);  // initialised
    const unsigned hash = StrHashI(text, m_hashLength);
    const Slot* slots = m_slots.Ptr();
    for (unsigned index = hash & m_mask; slots[index].token; index = (index + 1) & m_mask) {
        // Probing mixes tokens of other hashes into a chain, so the stored hash is compared before
        // the text.
        if (slots[index].hash == hash && match(slots[index]))
            return slots + index;
    }
    return nullptr;
}

bool CTokenTable::Find(const wchar_t word[], int* value) const {
    ASSERT(value);
    const Slot* slot = Lookup(word, [word](const Slot& s) { return !StrCmpI(word, s.token); });
    *value = slot ? slot->value : -1;
    // The result tells a miss from a token whose own value is -1.
    return slot != nullptr;
}

bool CTokenTable::Parse(const wchar_t** cursor, int* value) const {
    ASSERT(cursor);
    ASSERT(value);
    const wchar_t* text = *cursor;
    const Slot* slot = Lookup(text, [text](const Slot& s) { return !StrCmpI(text, s.token, s.length); });
    if (!slot) {
        *value = -1;
        return false;
    }
    *value = slot->value;
    *cursor = text + slot->length;
    return true;
}

const wchar_t* CTokenTable::GetToken(int value) const {
    ASSERT(m_hashLength);
    const ValueSlot* slots = m_valueSlots.Ptr();
    for (unsigned index = (unsigned)value & m_mask; slots[index].token; index = (index + 1) & m_mask) {
        // Different values can share a starting slot, as 1 and 9 do among eight.
        if (slots[index].value == value)
            return slots[index].token;
    }
    return nullptr;
}
