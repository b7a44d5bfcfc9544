// The PvP items and unlocks from their chunks of the constant tables' file:
// rows {u32 index, the record's words}, the geometry a file id or 0.
#include "qm/const/constitempvp.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "qm/const/constint.h"

namespace {

// Keeps two tables of raw record words, one for items and one for unlocks, loaded by the same
// template and read by index. A chunk replaces its table only after its rows and their geometry
// ids pass, and records it leaves out become zeros. The kind word stays packed until
// ConstItemPvpDecodeKind splits it.
ConstItemPvpItem s_items[ITEM_PVP_ITEM_COUNT];
ConstItemPvpUnlock s_unlocks[ITEM_PVP_UNLOCK_COUNT];

template <typename Record, unsigned COUNT>
bool Load(const uint8_t* data, unsigned bytes, unsigned geometryWord, Record (&records)[COUNT], const char table[]) {
    // Taken from the record type, 9 words for items and 10 for unlocks, so the row size checked is
    // also the size GetWords fills.
    const unsigned words = sizeof(records[0].words) / sizeof(records[0].words[0]);
    CConstRows rows;
    if (!rows.Check(data, bytes, COUNT, words, table))
        return false;
    for (unsigned r = 0; r < rows.Count(); ++r) {
        const uint32_t fileId = rows.Word(r, geometryWord);
        // Zero is let through first, as 0 - 1 would wrap to the largest unsigned value and be
        // refused.
        if (fileId && fileId - 1 >= FILE_PSEUDO_PATH_IDS)
            return IConstDamaged(table, "file id");
    }
    for (Record& record : records)
        record = {};
    for (unsigned r = 0; r < rows.Count(); ++r)
        rows.GetWords(r, records[rows.Index(r)].words);
    return true;
}

}  // namespace

const ConstItemPvpItem& ConstItemPvpGetItem(unsigned index) {
    ASSERT(index < ITEM_PVP_ITEM_COUNT);
    return s_items[index];
}

const ConstItemPvpUnlock& ConstItemPvpGetUnlock(unsigned index) {
    ASSERT(index < ITEM_PVP_UNLOCK_COUNT);
    return s_unlocks[index];
}

ConstPvpKind ConstItemPvpDecodeKind(uint32_t kind) {
    // For example, 0x030B0501 decodes to present, not hidden, item type 5, profession 11 (any) and
    // chapter 3.
    return {(kind & CONST_PVP_KIND_PRESENT) != 0, (kind & CONST_PVP_KIND_HIDDEN) != 0, kind >> 8 & 0xFF, kind >> 16 & 0xFF,
            kind >> 24};
}

bool IConstPvpItemsLoad(const uint8_t* data, unsigned bytes) {
    return Load(data, bytes, CONST_PVP_ITEM_WORD_GEOMETRY, s_items, "PvP item");
}

bool IConstPvpUnlocksLoad(const uint8_t* data, unsigned bytes) {
    return Load(data, bytes, CONST_PVP_UNLOCK_WORD_GEOMETRY, s_unlocks, "PvP unlock");
}

void IConstPvpReset() {
    for (ConstItemPvpItem& item : s_items)
        item = {};
    for (ConstItemPvpUnlock& unlock : s_unlocks)
        unlock = {};
}
