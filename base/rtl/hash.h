// Intrusive hash tables, the program-wide 32-bit hashes and CRC-32.
//
// An element carries a THashLink and begins with (or derives from) its key.
// The table keeps every element in one list in insertion order and also in the
// list of its slot; slot counts are powers of two and double by themselves
// while a chain that reaches 4 elements is inserted into, up to the slot limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/rtl/array.h"
#include "base/rtl/list.h"

// Bytes, then 4- and 8-byte values in memory order.
unsigned HashData(const void* data, unsigned bytes);
unsigned HashDword(unsigned value);
unsigned HashQword(uint64_t value);

// At most chars characters, stopping at the terminator. Narrow characters
// enter as signed values. The I forms fold a-z to A-Z and nothing else.
unsigned StrHash(const wchar_t str[], unsigned chars = (unsigned)-1);
unsigned StrHash(const char str[], unsigned chars = (unsigned)-1);
unsigned StrHashI(const wchar_t str[], unsigned chars = (unsigned)-1);
unsigned StrHashI(const char str[], unsigned chars = (unsigned)-1);

// CRC-32 of zip and PNG. The running value is passed in and out finished, so
// Crc32(0, data) is the CRC of data and Crc32(Crc32(0, a), b) that of a then b.
unsigned Crc32(unsigned crc, const void* data, unsigned bytes);
// The same by tables alone, and whether Crc32 uses carry-less multiplication
// (x86 processors that have it): for tests and measurements.
unsigned Crc32Portable(unsigned crc, const void* data, unsigned bytes);
bool Crc32UsesClmul();

const unsigned HASH_DEFAULT_SLOTS = 8;
const unsigned HASH_SLOT_LIMIT = 1024;
// A chain that already holds this many elements doubles the slots on insertion.
const unsigned HASH_CHAIN_GROW = 4;

class THashLink {
public:
    unsigned Hash() const { return m_hash; }
    bool IsLinked() const { return m_linkToFull.IsLinked(); }
    void Unlink() {
        m_linkToFull.Unlink();
        m_linkToSlot.Unlink();
    }

    unsigned m_hash = 0;
    TLink m_linkToFull;
    TLink m_linkToSlot;
};

// Key kinds. A key offers GetHash() and ==.

// A 4- or 8-byte value hashed with HashDword or HashQword.
template <class V>
class THashKeyVal {
    static_assert(sizeof(V) == 4 || sizeof(V) == 8);

public:
    THashKeyVal() : m_value() {}
    explicit THashKeyVal(V value) : m_value(value) {}
    V GetValue() const { return m_value; }
    void SetValue(V value) { m_value = value; }
    unsigned GetHash() const { return HashData(&m_value, sizeof(m_value)); }
    bool operator==(const THashKeyVal& other) const { return m_value == other.m_value; }

protected:
    V m_value;
};

// A 32-bit value that is its own hash (ids that are already well spread).
class THashKeyIdent {
public:
    THashKeyIdent() : m_value(0) {}
    explicit THashKeyIdent(unsigned value) : m_value(value) {}
    unsigned GetValue() const { return m_value; }
    void SetValue(unsigned value) { m_value = value; }
    unsigned GetHash() const { return m_value; }
    bool operator==(const THashKeyIdent& other) const { return m_value == other.m_value; }

protected:
    unsigned m_value;
};

// A wide string compared without regard to the case of A-Z. The key either
// borrows the caller's string or owns a heap copy of it.
class THashKeyStr {
public:
    THashKeyStr() : m_owned(0), m_str(nullptr) {}
    explicit THashKeyStr(const wchar_t str[]) : m_owned(0), m_str(str) {}
    THashKeyStr(const THashKeyStr&) = delete;
    THashKeyStr& operator=(const THashKeyStr&) = delete;
    ~THashKeyStr() { SetString(nullptr); }

    const wchar_t* GetString() const { return m_str; }
    void SetString(const wchar_t str[]);
    void SetStringCopy(const wchar_t str[]);
    unsigned GetHash() const;
    bool operator==(const THashKeyStr& other) const;

protected:
    unsigned m_owned;
    const wchar_t* m_str;
};

template <class T, class KEY>
class THashTable {
public:
    // A table made without a link offset must be given one with Init.
    THashTable() : m_linkOffset(0), m_slotMask(0), m_slotLimit(HASH_SLOT_LIMIT) {}
    explicit THashTable(unsigned linkOffset)
        : m_fullList(linkOffset + (unsigned)offsetof(THashLink, m_linkToFull)), m_linkOffset(linkOffset),
          m_slotMask(0), m_slotLimit(HASH_SLOT_LIMIT) {
        SetSlotCount(HASH_DEFAULT_SLOTS);
    }
    explicit THashTable(THashLink T::*link) : THashTable(ListMemberOffset(link)) {}
    THashTable(const THashTable&) = delete;
    THashTable& operator=(const THashTable&) = delete;
    ~THashTable() { Destroy(); }

    // The slot count is raised to a power of two, at least 8.
    void Init(THashLink T::*link, unsigned slotCount = HASH_DEFAULT_SLOTS) { Init(ListMemberOffset(link), slotCount); }
    void Init(unsigned linkOffset, unsigned slotCount = HASH_DEFAULT_SLOTS) {
        ASSERT(!m_fullList.Head());
        ASSERT(!m_slotListArray.Count());
        ASSERT(!m_slotMask);
        m_linkOffset = linkOffset;
        m_fullList.SetLinkOffset(linkOffset + (unsigned)offsetof(THashLink, m_linkToFull));
        ASSERT(slotCount <= 0x80000000);
        if (slotCount & (slotCount - 1))
            slotCount = 2u << (31 - __builtin_clz(slotCount));
        SetSlotCount(slotCount < HASH_DEFAULT_SLOTS ? HASH_DEFAULT_SLOTS : slotCount);
    }

    unsigned SlotCount() const { return m_slotListArray.Count(); }
    unsigned SlotLimit() const { return m_slotLimit; }
    void SetSlotLimit(unsigned limit) { m_slotLimit = limit; }

    // Rebuilds the slot lists; chains keep the full list's relative order.
    void SetSlotCount(unsigned count) {
        ASSERT(!(count & (count - 1)));
        ASSERT(count >= 2);
        if (count == m_slotListArray.Count())
            return;
        m_slotMask = count - 1;
        m_slotListArray.SetCount(0);
        m_slotListArray.SetCountExact(count);
        unsigned slotOffset = m_linkOffset + (unsigned)offsetof(THashLink, m_linkToSlot);
        for (TList<T>& slot : m_slotListArray)
            slot.SetLinkOffset(slotOffset);
        for (T* node = m_fullList.Head(); node; node = m_fullList.Next(node))
            m_slotListArray[GetLink(node)->m_hash & m_slotMask].Link(node, LIST_LINK_BEFORE, nullptr);
    }

    // Adds the node at the tail of the full list and of its slot; a node that
    // is already in the table moves. Equal keys are not refused.
    void Insert(T* node, unsigned hash) {
        ASSERT(node);
        TList<T>* slot = &m_slotListArray[hash & m_slotMask];  // an unsized table stops here
        THashLink* link = GetLink(node);
        link->Unlink();
        link->m_hash = hash;
        unsigned slots = m_slotListArray.Count();
        if (2 * slots <= m_slotLimit) {
            unsigned chain = 0;
            for (T* n = slot->Head(); n && chain < HASH_CHAIN_GROW; n = slot->Next(n))
                ++chain;
            if (chain >= HASH_CHAIN_GROW) {
                SetSlotCount(2 * slots);
                slot = &m_slotListArray[hash & m_slotMask];
            }
        }
        m_fullList.Link(node, LIST_LINK_BEFORE, nullptr);
        slot->Link(node, LIST_LINK_BEFORE, nullptr);
    }
    void Insert(T* node) { Insert(node, KeyOf(node).GetHash()); }

    // The first element inserted under the key, or null.
    T* Find(const KEY& key, unsigned hash) const {
        const TList<T>& slot = m_slotListArray[hash & m_slotMask];
        for (T* node = slot.Head(); node; node = slot.Next(node)) {
            if (GetLink(node)->m_hash == hash && KeyOf(node) == key)
                return node;
        }
        return nullptr;
    }
    T* Find(const KEY& key) const { return Find(key, key.GetHash()); }
    // The first element inserted under the hash that match(element) accepts,
    // or null: for elements compared by more than a key. Only the hash's own
    // slot is walked.
    template <class MATCH>
    T* FindIf(unsigned hash, MATCH match) const {
        const TList<T>& slot = m_slotListArray[hash & m_slotMask];
        for (T* node = slot.Head(); node; node = slot.Next(node)) {
            if (GetLink(node)->m_hash == hash && match(node))
                return node;
        }
        return nullptr;
    }

    void Unlink(T* node) {
        ASSERT(node);
        GetLink(node)->Unlink();
    }
    // Moves a node within the full list only (most-recently-used order).
    void Reorder(T* node, unsigned linkType = LIST_LINK_BEFORE, T* existingNode = nullptr) {
        ASSERT(node);
        THashLink& link = *GetLink(node);
        ASSERT(link.m_linkToFull.IsLinked());
        m_fullList.Link(node, linkType, existingNode);
    }

    // The full list: insertion order, or the order set by Reorder.
    T* Head() const { return m_fullList.Head(); }
    T* Tail() const { return m_fullList.Tail(); }
    T* Next(const T* node) const { return m_fullList.Next(node); }
    T* Prev(const T* node) const { return m_fullList.Prev(node); }

    // Unlinks every element; the slots stay.
    void UnlinkAll() {
        for (TList<T>& slot : m_slotListArray)
            slot.UnlinkAll();
        m_fullList.UnlinkAll();
    }
    // Unlinks every element and frees the slots; Init may size the table again.
    void Destroy() {
        UnlinkAll();
        m_slotListArray.Clear();
        m_slotMask = 0;
    }

    THashLink* GetLink(const T* node) const { return (THashLink*)((uintptr_t)node + m_linkOffset); }

private:
    static const KEY& KeyOf(const T* node) {
        if constexpr (std::is_base_of_v<KEY, T>)
            return *static_cast<const KEY*>(node);
        else
            return *reinterpret_cast<const KEY*>(node);  // the element's first member
    }

    TList<T> m_fullList;
    unsigned m_linkOffset;
    TArray<TList<T>> m_slotListArray;
    unsigned m_slotMask;
    unsigned m_slotLimit;
};

// A table that knows its element's link member from its type:
//     HASHTABLE_DECLARE(CFoo, THashKeyVal<unsigned>, m_link) s_foos;
template <class T, class KEY, THashLink T::*LINK>
class THashTableDecl : public THashTable<T, KEY> {
public:
    THashTableDecl() : THashTable<T, KEY>(LINK) {}
};
#define HASHTABLE_DECLARE(T, KEY, link) THashTableDecl<T, KEY, &T::link>

#if !defined(_WIN64)
static_assert(sizeof(THashLink) == 20);
static_assert(offsetof(THashLink, m_linkToFull) == 4);
static_assert(offsetof(THashLink, m_linkToSlot) == 12);
#endif
