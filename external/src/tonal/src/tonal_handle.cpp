/*
 * Keeps a set of object addresses so that a handle can be checked without reading the memory it
 * points to. Add, remove and lookup work under one lock on a single hash table, probed linearly
 * from the slot the address hashes to. An add first grows or rebuilds the table when it is three
 * quarters used, so a probe meets an empty slot and ends. A removal leaves a tombstone, since an
 * emptied slot would cut off objects stored further along the same probe path.
 */
#include "external/src/tonal/src/tonal_handle.h"

#include <cstdint>

#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/win32/src/tonal_os.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_handle"

namespace {

// Open addressing with tombstones; the table is freed when it empties.
const void* const kTombstone = reinterpret_cast<const void*>(uintptr_t(1));

struct Table {
    const void** slots;
    uint32_t capacity;  // a power of two
    uint32_t live;
    uint32_t used;  // live plus tombstones
};

Table s_table;
TonalCritSection* s_lock;

uint32_t Hash(const void* object, uint32_t capacity) {
    // Addresses aligned to 8 bytes agree in their low three bits, so these are dropped; the mask
    // needs a power-of-two capacity.
    uintptr_t v = reinterpret_cast<uintptr_t>(object) >> 3;
    return uint32_t(v * 2654435761u) & (capacity - 1);
}

void Lock() {
    if (!s_lock)
        TonalCritSectionCreate(&s_lock, TONAL_LOCK_POOL);
    TonalCritSectionEnter(s_lock);
}

void Unlock() {
    TonalCritSectionLeave(s_lock);
}

// Index of the object's slot, or of the slot where it would go.
uint32_t Find(const Table& table, const void* object, bool forInsert) {
    uint32_t i = Hash(object, table.capacity);
    uint32_t firstFree = UINT32_MAX;
    for (;;) {
        const void* slot = table.slots[i];
        if (slot == object)
            return i;
        if (slot == kTombstone && firstFree == UINT32_MAX)
            firstFree = i;
        // Only an empty slot proves the object absent, so an insert passes tombstones before it
        // reuses the first one; otherwise an object could be stored twice.
        if (!slot)
            return forInsert && firstFree != UINT32_MAX ? firstFree : i;
        i = (i + 1) & (table.capacity - 1);
    }
}

bool Rehash(uint32_t capacity) {
    auto* slots = static_cast<const void**>(TONAL_CALLOC(capacity * uint32_t(sizeof(void*))));
    if (!slots)
        return false;
    // Tombstones are not carried over, so `used` equals `live` again afterwards.
    Table grown = {slots, capacity, 0, 0};
    for (uint32_t i = 0; i < s_table.capacity; ++i) {
        const void* object = s_table.slots[i];
        if (object && object != kTombstone) {
            grown.slots[Find(grown, object, true)] = object;
            ++grown.live;
            ++grown.used;
        }
    }
    if (s_table.slots)
        TONAL_FREE(s_table.slots);
    s_table = grown;
    return true;
}

}  // namespace

TonalResult TonalHandleAdd(const void* object) {
    Lock();
    // At capacity 16 the thirteenth used slot triggers a rebuild: with 12 live the capacity
    // becomes 32, with 3 live it stays 16 and only tombstones go.
    if ((s_table.used + 1) * 4 > s_table.capacity * 3) {
        uint32_t capacity = s_table.capacity ? s_table.capacity : 16;
        while ((s_table.live + 1) * 2 > capacity)
            capacity *= 2;
        if (!Rehash(capacity)) {
            Unlock();
            return RESULT_MEMORY;
        }
    }
    uint32_t i = Find(s_table, object, true);
    if (s_table.slots[i] != object) {
        // A reused tombstone is already counted in `used`.
        if (!s_table.slots[i])
            ++s_table.used;
        s_table.slots[i] = object;
        ++s_table.live;
    }
    Unlock();
    return RESULT_OK;
}

void TonalHandleRemove(const void* object) {
    Lock();
    if (s_table.capacity) {
        uint32_t i = Find(s_table, object, false);
        if (s_table.slots[i] == object) {
            s_table.slots[i] = kTombstone;
            if (--s_table.live == 0) {
                TONAL_FREE(s_table.slots);
                s_table = {};
            }
        }
    }
    Unlock();
}

bool TonalHandleIsLive(const void* object) {
    if (!object)
        return false;
    Lock();
    bool live = s_table.capacity && s_table.slots[Find(s_table, object, false)] == object;
    Unlock();
    return live;
}
