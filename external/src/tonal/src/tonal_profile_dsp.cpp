/*
 * Walks the DSP network from the head that s_headSource supplies and broadcasts one message with
 * an item per unit reached. update drives it all: it pops units from an explicit stack, writes
 * items into packet, and calls grow when the arrays are full. idOf looks ids up in the table that
 * remember built on the previous pass, so ids stay stable between passes.
 */
#include <algorithm>
#include <cstring>

#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_profile.h"
#include "external/src/tonal/src/tonal_section_lock.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_profile_dsp"

namespace tonal {

namespace {

ProfileDspHeadFn s_headSource;

uint8_t* Append32(uint8_t* p, uint32_t v) {
    ProfilePut32(p, v);
    return p + 4;
}

}  // namespace

void ProfileSetDspHeadSource(ProfileDspHeadFn source) {
    s_headSource = source;
}

TonalResult ProfileDspModule::init() {
    stack = static_cast<DSPI**>(TONAL_ALLOC(uint32_t(stackCapacity) * uint32_t(sizeof(DSPI*))));
    packet = static_cast<uint8_t*>(
        TONAL_CALLOC(uint32_t(itemCapacity) * PROFILE_DSP_ITEM_BYTES + PROFILE_HEADER_BYTES));
    itemUnits = static_cast<DSPI**>(TONAL_ALLOC(uint32_t(itemCapacity) * uint32_t(sizeof(DSPI*))));
    known = static_cast<Known*>(TONAL_ALLOC(uint32_t(itemCapacity) * uint32_t(sizeof(Known))));
    // Whatever was allocated before a failure stays in the members, and release, which NewModule
    // calls on failure, frees it.
    if (!stack || !packet || !itemUnits || !known)
        return RESULT_MEMORY;
    header = packet;
    item = packet + PROFILE_HEADER_BYTES;
    return RESULT_OK;
}

TonalResult ProfileDspModule::release() {
    TONAL_FREE(stack);
    TONAL_FREE(packet);
    TONAL_FREE(itemUnits);
    TONAL_FREE(known);
    return ProfileModule::release();
}

// Doubles the room for items, 300 to 600 the first time. The packet may move, so header and item
// are worked out again from its new address. itemCapacity changes last: after a failure it still
// describes a size that all three arrays have.
TonalResult ProfileDspModule::grow() {
    const int32_t capacity = itemCapacity * 2;
    auto* bigger = static_cast<uint8_t*>(
        TONAL_REALLOC(packet, uint32_t(capacity) * PROFILE_DSP_ITEM_BYTES + PROFILE_HEADER_BYTES));
    if (!bigger)
        return RESULT_MEMORY;
    packet = header = bigger;
    item = packet + PROFILE_HEADER_BYTES + uint32_t(itemCount) * PROFILE_DSP_ITEM_BYTES;
    auto* units = static_cast<DSPI**>(TONAL_REALLOC(itemUnits, uint32_t(capacity) * uint32_t(sizeof(DSPI*))));
    if (!units)
        return RESULT_MEMORY;
    itemUnits = units;
    auto* ids = static_cast<Known*>(TONAL_REALLOC(known, uint32_t(capacity) * uint32_t(sizeof(Known))));
    if (!ids)
        return RESULT_MEMORY;
    known = ids;
    itemCapacity = capacity;
    return RESULT_OK;
}

// Binary search, which relies on remember having sorted the table by unit. A unit that was not
// listed on the last pass gets the next unused id, even if it had one earlier.
uint32_t ProfileDspModule::idOf(DSPI* unit) {
    const uintptr_t key = reinterpret_cast<uintptr_t>(unit);
    const Known* end = known + knownCount;
    const Known* at = std::lower_bound(static_cast<const Known*>(known), end, key,
                                       [](const Known& k, uintptr_t u) { return k.unit < u; });
    return at != end && at->unit == key ? at->id : nextId++;
}

// The units listed this pass, with their ids, are the ones known next pass.
void ProfileDspModule::remember() {
    for (int32_t i = 0; i < itemCount; ++i)
        known[i] = {reinterpret_cast<uintptr_t>(itemUnits[i]),
                    ProfileGet32(packet + PROFILE_HEADER_BYTES + uint32_t(i) * PROFILE_DSP_ITEM_BYTES)};
    std::sort(known, known + itemCount, [](const Known& a, const Known& b) { return a.unit < b.unit; });
    // A unit listed twice has the same id in both entries, so it does not matter which one is
    // kept. Without this, duplicates would pile up in the table.
    knownCount = int32_t(std::unique(known, known + itemCount, [](const Known& a, const Known& b) {
                             return a.unit == b.unit;
                         }) - known);
}

TonalResult ProfileDspModule::update(SystemI* system, uint32_t) {
    if (!s_headSource)
        return RESULT_OK;
    DSPI* head = nullptr;
    TonalResult result = s_headSource(system, &head);
    if (result != RESULT_OK)
        return result;

    SectionLock lock(system->dspNetworkLock);
    int32_t depth = 0;
    stack[depth++] = head;
    itemCount = 0;
    item = packet + PROFILE_HEADER_BYTES;
    while (depth > 0) {
        DSPI* unit = stack[--depth];
        if (itemCount == itemCapacity && (result = grow()) != RESULT_OK)
            return result;
        bool seen = false;
        uint32_t id = 0;
        // A unit reached by a second path is listed again under its first id, but its inputs are
        // not walked again. This also ends the walk if the network has a loop.
        for (int32_t i = 0; i < itemCount && !seen; ++i) {
            if (itemUnits[i] == unit) {
                seen = true;
                id = ProfileGet32(packet + PROFILE_HEADER_BYTES + uint32_t(i) * PROFILE_DSP_ITEM_BYTES);
            }
        }
        if (!seen)
            id = idOf(unit);
        char name[32] = {};
        unit->getInfo(name, nullptr, nullptr, nullptr, nullptr);
        // The 45 bytes are id (4), name (32), input count (4), active flag (1) and tree level (4).
        uint8_t* p = Append32(item, id);
        memcpy(p, name, 32);
        p = Append32(p + 32, uint32_t(unit->inputCount));
        *p++ = (unit->flags & DSP_FLAG_ACTIVE) ? 1 : 0;
        Append32(p, uint32_t(unit->treeLevel));
        itemUnits[itemCount++] = unit;
        item += PROFILE_DSP_ITEM_BYTES;
        if (seen)
            continue;
        // Pushed from last to first, so that input 0 is popped and listed first.
        for (int32_t i = unit->inputCount - 1; i >= 0; --i) {
            if (depth == stackCapacity) {
                auto* bigger = static_cast<DSPI**>(TONAL_REALLOC(stack, uint32_t(stackCapacity) * 2 * sizeof(DSPI*)));
                if (!bigger)
                    return RESULT_MEMORY;
                stack = bigger;
                stackCapacity *= 2;
            }
            DSPI* input = nullptr;
            if (unit->getInput(i, &input, nullptr, false) == RESULT_OK && input)
                stack[depth++] = input;
        }
    }
    const uint32_t size = PROFILE_HEADER_BYTES + uint32_t(itemCount) * PROFILE_DSP_ITEM_BYTES;
    ProfileWriteHeader(header, size, PROFILE_TYPE_DSP, 0);
    // Must run while itemCount and the packet's items are intact, as it reads the ids back from
    // them.
    remember();
    result = ProfileBroadcast(header);
    itemCount = 0;
    item = packet + PROFILE_HEADER_BYTES;
    memset(packet, 0, PROFILE_HEADER_BYTES);
    return result == RESULT_NET_WOULD_BLOCK ? RESULT_OK : result;
}

}  // namespace tonal
