// A set of non-zero 32-bit ids in one open-addressed table with linear probing,
// for fast membership tests of ids collected in bulk; and two buffer walkers.
#pragma once

#include "base/rtl/array.h"

class CIdCache {
public:
    // On an empty set only: room for n ids (2n slots, a power of two).
    void Reserve(unsigned n);
    // Adds n ids, skipping those already present; rebuilds at most once so
    // that the table stays below two thirds full.
    void AddMany(unsigned n, const unsigned ids[]);
    bool Contains(unsigned id) const;
    // Empties every slot, keeping the slot count.
    void Clear();

    unsigned Count() const { return m_count; }
    unsigned SlotCount() const { return m_slots.Count(); }

private:
    void SetSlotCount(unsigned slots);
    bool AddOne(unsigned id);

    unsigned m_count = 0;
    unsigned m_mask = 0;
    TArray<unsigned> m_slots;  // 0 marks an empty slot
};

// The string at the cursor, moving the cursor past its terminator; null (cursor
// unchanged) when the terminator does not lie before end.
const wchar_t* StrNextInBuffer(const wchar_t** cursor, const wchar_t* end);
const char* StrNextInBuffer(const char** cursor, const char* end);

// Copies count 32-bit words forwards, one at a time.
void MemCopyWords(unsigned dest[], const unsigned source[], unsigned count);
