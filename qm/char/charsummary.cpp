/*
 * Turns the fields of a character summary into the packed little-endian record and back. Both
 * directions share the header offsets and bit positions below, so the writer and the reader agree
 * on where each field lies. Packing cuts a value that is too wide and carries on, while unpacking
 * stops at the first failed check and leaves the caller's fields untouched. Neither direction
 * keeps state between calls.
 */
#include "qm/char/charsummary.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"

namespace {

const unsigned BIT_CHAPTER = 0, BITS_CHAPTER = 4;
const unsigned BIT_LEVEL = 4, BITS_LEVEL = 5;
const unsigned BIT_PVP = 9;
const unsigned BIT_PROF_SECONDARY = 10, BITS_PROF_SECONDARY = 4;
const unsigned BIT_VISIBILITY = 14;

// Byte offsets of the header's fields.
const unsigned OFS_VERSION = 0, OFS_MAP_ID = 2, OFS_MAP_VALUE = 4, OFS_APPEARANCE = 8, OFS_GUILD_KEY = 12,
               OFS_BITS = 28, OFS_COUNT = 32;

// The shift is applied before the mask, so the field is brought down to bit 0 and then cut to its
// width: bits 0x143, first 4, width 5 give 0x14, a level of 20. The width must stay below 32.
uint32_t Field(uint32_t bits, unsigned first, unsigned width) {
    return bits >> first & ((1u << width) - 1);
}

// A value for a field of the given width; a wider one is cut and logged
// (the record cannot carry it, and the summary is only shown).
uint32_t Fit(uint32_t value, unsigned width, const char what[]) {
    // Shifting a 32-bit value by 32 is undefined, hence the separate full mask. Width 5 gives the
    // mask 31, so a level of 33 is logged and stored as 1.
    const uint32_t mask = width < 32 ? (1u << width) - 1 : ~0u;
    if (value & ~mask)
        LogPrintf(LOG_WARNING, "CharSummary: %s %u does not fit its %u bits", what, value, width);
    return value & mask;
}

// The result is always false, so a check can refuse in a single return statement; the log line is
// written even when the caller wants no code.
bool Refuse(unsigned* error, unsigned code, const char what[], unsigned value) {
    if (error)
        *error = code;
    LogPrintf(LOG_WARNING, "CharSummary: Refused a summary record (%s %u)", what, value);
    return false;
}

}  // namespace

void CharSummaryPack(const CharSummaryFields& f, TArray<uint8_t>* out) {
    ASSERT(out);
    ASSERT(f.itemCount <= CHAR_SUMMARY_ITEMS);
    const unsigned bytes = CHAR_SUMMARY_HEADER_BYTES + f.itemCount * CHAR_SUMMARY_ITEM_BYTES;
    // The record goes after whatever the array already holds. The pointer is taken only after the
    // growth, which may move the storage.
    const unsigned start = out->Count();
    out->SetCount(start + bytes);
    uint8_t* p = out->Ptr() + start;
    // Nothing below writes the reserved bytes 33 to 36 or the bits above 14, so this is what makes
    // them zero.
    memset(p, 0, bytes);
    LePut16(p + OFS_VERSION, CHAR_SUMMARY_VERSION);
    LePut16(p + OFS_MAP_ID, Fit(f.mapId, 16, "map id"));
    LePut32(p + OFS_MAP_VALUE, f.mapValue);
    LePut32(p + OFS_APPEARANCE, f.appearance);
    for (unsigned i = 0; i < 4; ++i)
        LePut32(p + OFS_GUILD_KEY + 4 * i, f.guildKey[i]);
    // Chapter 3, level 20 and PvP give 3 + (20 << 4) + (1 << 9) = 835. Each value is cut before
    // its shift, so one that is too wide cannot spill into its neighbour.
    const uint32_t bits = Fit(f.chapter, BITS_CHAPTER, "chapter") << BIT_CHAPTER |
                          Fit(f.level, BITS_LEVEL, "level") << BIT_LEVEL | (uint32_t)(f.isPvp != 0) << BIT_PVP |
                          Fit(f.profSecondary, BITS_PROF_SECONDARY, "secondary profession") << BIT_PROF_SECONDARY |
                          (uint32_t)(f.visibilityFlag != 0) << BIT_VISIBILITY;
    LePut32(p + OFS_BITS, bits);
    p[OFS_COUNT] = (uint8_t)f.itemCount;
    for (unsigned i = 0; i < f.itemCount; ++i) {
        uint8_t* item = p + CHAR_SUMMARY_HEADER_BYTES + i * CHAR_SUMMARY_ITEM_BYTES;
        LePut16(item, Fit(f.itemIds[i], 16, "item id"));
        LePut16(item + 2, Fit(f.itemColors[i], 16, "item colour"));
        item[4] = (uint8_t)Fit(f.itemThirds[i], 8, "item value");
    }
}

bool CharSummaryUnpack(unsigned bytes, const void* data, CharSummaryFields* f, unsigned* error) {
    ASSERT(f);
    ASSERT(data || !bytes);
    if (error)
        *error = CHAR_SUMMARY_ERROR_NONE;
    // Two bytes are enough to read the version, so a short record of another version is reported
    // by its version and not by its size.
    if (bytes < 2)
        return Refuse(error, CHAR_SUMMARY_ERROR_SIZE, "size", bytes);
    const uint8_t* p = (const uint8_t*)data;
    // No layout before version 6 survives anywhere: an older record is
    // refused like a newer one rather than read as something it is not.
    const unsigned version = LeGet16(p + OFS_VERSION);
    if (version != CHAR_SUMMARY_VERSION)
        return Refuse(error, CHAR_SUMMARY_ERROR_VERSION, "version", version);
    if (bytes < CHAR_SUMMARY_HEADER_BYTES)
        return Refuse(error, CHAR_SUMMARY_ERROR_SIZE, "size", bytes);
    const unsigned count = p[OFS_COUNT];
    // The count is bounded before it sizes anything: it later indexes the fixed item arrays.
    if (count > CHAR_SUMMARY_ITEMS)
        return Refuse(error, CHAR_SUMMARY_ERROR_COUNT, "item count", count);
    // Three items, for example, need 37 + 15 = 52 bytes.
    if (bytes < CHAR_SUMMARY_HEADER_BYTES + count * CHAR_SUMMARY_ITEM_BYTES)
        return Refuse(error, CHAR_SUMMARY_ERROR_SIZE, "size", bytes);

    *f = {};
    f->mapId = LeGet16(p + OFS_MAP_ID);
    f->mapValue = LeGet32(p + OFS_MAP_VALUE);
    f->appearance = LeGet32(p + OFS_APPEARANCE);
    for (unsigned i = 0; i < 4; ++i)
        f->guildKey[i] = LeGet32(p + OFS_GUILD_KEY + 4 * i);
    const uint32_t bits = LeGet32(p + OFS_BITS);
    f->chapter = Field(bits, BIT_CHAPTER, BITS_CHAPTER);
    f->level = Field(bits, BIT_LEVEL, BITS_LEVEL);
    f->isPvp = Field(bits, BIT_PVP, 1);
    f->profSecondary = Field(bits, BIT_PROF_SECONDARY, BITS_PROF_SECONDARY);
    f->visibilityFlag = Field(bits, BIT_VISIBILITY, 1);
    // Item entries from the count upwards stay zero from the clearing above.
    f->itemCount = count;
    for (unsigned i = 0; i < count; ++i) {
        const uint8_t* item = p + CHAR_SUMMARY_HEADER_BYTES + i * CHAR_SUMMARY_ITEM_BYTES;
        f->itemIds[i] = LeGet16(item);
        f->itemColors[i] = LeGet16(item + 2);
        f->itemThirds[i] = item[4];
    }
    return true;
}
