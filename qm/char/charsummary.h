// The character summary record: what the services keep for each character of
// an account so that the front end can show it without entering the game.
// Version 6, little-endian:
//   u16 version, u16 map id, u32 map value, u32 appearance, 4 x u32 guild key,
//   u32 bits (0-3 chapter, 4-8 level, 9 PvP, 10-13 secondary profession,
//   14 visibility flag), u8 item count (at most 5), 4 reserved bytes,
//   then per item u16 composite id, u16 colour, u8 third value.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"

const unsigned CHAR_SUMMARY_VERSION = 6;
const unsigned CHAR_SUMMARY_ITEMS = 5;
const unsigned CHAR_SUMMARY_HEADER_BYTES = 37;
const unsigned CHAR_SUMMARY_ITEM_BYTES = 5;
const unsigned CHAR_SUMMARY_MAX_BYTES = CHAR_SUMMARY_HEADER_BYTES + CHAR_SUMMARY_ITEMS * CHAR_SUMMARY_ITEM_BYTES;

// The unpacked record, 28 words in this order.
struct CharSummaryFields {
    uint32_t appearance;
    uint32_t chapter;
    uint32_t guildKey[4];
    uint32_t itemCount;
    uint32_t itemIds[CHAR_SUMMARY_ITEMS];
    uint32_t itemColors[CHAR_SUMMARY_ITEMS];
    uint32_t itemThirds[CHAR_SUMMARY_ITEMS];
    uint32_t level;
    uint32_t mapId;
    uint32_t mapValue;
    uint32_t isPvp;
    uint32_t profSecondary;
    uint32_t visibilityFlag;
};
static_assert(sizeof(CharSummaryFields) == 28 * 4);

// Why a record was refused.
enum : unsigned {
    CHAR_SUMMARY_ERROR_NONE = 0,
    CHAR_SUMMARY_ERROR_SIZE = 1,     // shorter than its header and items
    CHAR_SUMMARY_ERROR_VERSION = 2,  // not version 6
    CHAR_SUMMARY_ERROR_COUNT = 3,    // more than 5 items
};

// Appends a version-6 record of 37 + 5 x count bytes. The count must fit the
// record; a value wider than its field is logged and cut to the field.
void CharSummaryPack(const CharSummaryFields& fields, TArray<uint8_t>* out);
// Reads a record the services sent; false (logged, *error set when given)
// when it is not a whole version-6 record. Bytes after the items are ignored.
bool CharSummaryUnpack(unsigned bytes, const void* data, CharSummaryFields* fields, unsigned* error);
