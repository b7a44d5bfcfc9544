// A character summary as the front end keeps it: parsed from the record the
// services hand out with the character list, compared with the character in
// play (which applies a change) and packed to be sent back.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

const uint32_t UI_CHAR_SUMMARY_MAP_VALUE = 0x6e657762;  // the bytes "bwen": no map value
const unsigned UI_CHAR_SUMMARY_ITEM_STEP = 21;

struct UiCharSummaryItem {
    uint32_t compositeId;
    uint32_t color;
    uint32_t third;  // 8 bits in the record
};

struct UiCharSummary {
    uint32_t m_appearance = 0;  // packed appearance; its profession slot is the primary profession
    uint32_t m_chapter = 1;     // 0-15
    uint32_t m_guildKey[4] = {};  // the guild hall last visited; all zero: none
    TArray<UiCharSummaryItem> m_items{UI_CHAR_SUMMARY_ITEM_STEP};  // visible items, at most 5
    uint32_t m_level = 0;       // 0-31
    uint32_t m_mapId = 0;       // mission last on; 0 none
    uint32_t m_mapValue = UI_CHAR_SUMMARY_MAP_VALUE;
    uint32_t m_isPvp = 0;          // 1: a PvP-only character
    uint32_t m_profSecondary = 0;  // 0-15
    uint32_t m_visibilityFlag = 0;  // 1: items of composite types 17 and 19 are shown
};

// Reads a record of the services: 8 bytes is the oldest record, the
// appearance word alone; a single zero byte means no summary; anything else
// is a whole record. False (the summary back at its defaults but for the
// PvP and visibility flags and the items, *error set by the record reader
// when given) when the record cannot be read.
bool UiCharSummaryParse(UiCharSummary* summary, unsigned bytes, const void* data, unsigned* error);
// Whether the character in play differs from the summary; a difference is
// applied. The location (guild key, map and its value) takes part only with
// setLocation, and is kept only for missions a summary may remember. A PvP
// character of chapter 1 is kept as chapter 0. The visibility flag is
// stored but never makes a difference.
bool UiCharSummaryCompare(UiCharSummary* summary, uint32_t isPvp, bool setLocation, uint32_t mapId, uint32_t mapValue,
                          const uint32_t guildKey[4], uint32_t appearance, uint32_t chapter, uint32_t itemCount,
                          const uint32_t ids[], const uint32_t colors[], const uint32_t thirds[],
                          uint32_t profSecondary, uint32_t level, uint32_t visibilityFlag);
// Appends the summary as a record.
void UiCharSummaryPack(const UiCharSummary& summary, TArray<uint8_t>* out);
// An item; false with zeros when the index is not below the item count.
// The third output may be null.
bool UiCharSummaryGetItem(const UiCharSummary& summary, unsigned index, uint32_t* compositeId, uint32_t* color,
                          uint32_t* third);
uint32_t UiCharSummaryGetProfession(const UiCharSummary& summary);
bool UiCharSummaryHasGuildKey(const UiCharSummary& summary);
