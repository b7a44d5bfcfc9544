// A fixed set of case-insensitive tokens mapped to values, for whole-word
// lookups and for matching a token at a text cursor. Only A-Z and a-z fold.
#pragma once

#include "base/rtl/array.h"

struct TokenPair {
    const wchar_t* token;  // not copied: must outlive the table
    int value;
};

class CTokenTable {
public:
    CTokenTable() : m_hashLength(0), m_mask(0) {}
    CTokenTable(const CTokenTable&) = delete;
    CTokenTable& operator=(const CTokenTable&) = delete;

    // Builds the table from count (at least 1) pairs; no token may be empty.
    void Init(unsigned count, const TokenPair pairs[]);

    // Whether the whole word is a token; the value is -1 when not.
    bool Find(const wchar_t word[], int* value) const;
    // Whether the text at the cursor begins with a token; if so the cursor
    // moves past it. Among tokens sharing their first m_hashLength characters
    // the first one placed wins, not the longest.
    bool Parse(const wchar_t** cursor, int* value) const;
    // The token of a value (the first placed when several share it), or null.
    const wchar_t* GetToken(int value) const;

private:
    struct Slot {
        const wchar_t* token;  // null: empty
        int value;
        unsigned hash;
        unsigned length;
    };
    struct ValueSlot {
        const wchar_t* token;  // null: empty
        int value;
    };

    // The first slot of a probe chain whose hash is equal and whose token
    // matches, or null at the chain's end.
    template <class MATCH>
    const Slot* Lookup(const wchar_t text[], MATCH match) const;

    TArray<Slot> m_slots;
    unsigned m_hashLength;  // characters hashed: the shortest token's length
    unsigned m_mask;        // slot count - 1
    TArray<ValueSlot> m_valueSlots;
};
