/*
 * Keeps a character summary in step with its packed record and with the character in play. Parsing
 * fills the summary from a record, or puts defaults in place when the record is short or
 * unreadable. Comparing normalises the incoming values first, then either leaves the summary
 * untouched or overwrites it, and its result tells the caller whether there is something new to
 * pack. Packing copies the fields into the same CharSummaryFields structure that parsing reads
 * from, so a field added to one side has to be added to the other.
 */
#include "qm/ui/char/uichsummary.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "qm/char/charsummary.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/const/constmission.h"

namespace {

const unsigned OLDEST_RECORD_BYTES = 8;

// Shared by the short records and the failed read, so that a summary without a location looks the
// same however it came about.
void SetLocationDefaults(UiCharSummary* s) {
    memset(s->m_guildKey, 0, sizeof(s->m_guildKey));
    s->m_mapId = 0;
    s->m_mapValue = UI_CHAR_SUMMARY_MAP_VALUE;
}

// Whether a summary remembers a character on this map.
bool MayRemember(uint32_t mapId) {
    // Ids from MISSIONS upwards count as allowed without a look into the mission table; the order
    // of the two tests keeps such an id from being used as an index there.
    return mapId >= MISSIONS ||
           !(ConstMissionGetClientData(mapId).words[CONST_MISSION_WORD_FLAGS] & CONST_MISSION_FLAG_NO_RETURN);
}

// A PvP character has no chapter of its own.
uint32_t StoredChapter(uint32_t isPvp, uint32_t chapter) {
    // For example, PvP with chapter 1 gives 0, PvP with chapter 2 stays 2, and chapter 1 without
    // PvP stays 1.
    return isPvp && chapter == 1 ? 0 : chapter;
}

}  // namespace

bool UiCharSummaryParse(UiCharSummary* s, unsigned bytes, const void* data, unsigned* error) {
    ASSERT(s);
    ASSERT(data || !bytes);
    if (error)
        *error = 0;
    const uint8_t* p = (const uint8_t*)data;
    // The length is tested before the byte is read, so null data with zero bytes is not touched
    // here and goes on to the unpacker.
    if (bytes == OLDEST_RECORD_BYTES || (bytes == 1 && p[0] == 0)) {
        // Of the eight bytes only the first four are read. Chapter, level, items and flags keep
        // what the summary held, which in a newly made one are the defaults.
        s->m_appearance = bytes == 1 ? 0 : LeGet32(p);
        SetLocationDefaults(s);
        return true;
    }
    CharSummaryFields f;
    if (!CharSummaryUnpack(bytes, data, &f, error)) {
        s->m_appearance = 0;
        s->m_chapter = 1;
        s->m_level = 0;
        s->m_profSecondary = 0;
        SetLocationDefaults(s);
        return false;
    }
    s->m_appearance = f.appearance;
    s->m_chapter = f.chapter;
    memcpy(s->m_guildKey, f.guildKey, sizeof(s->m_guildKey));
    s->m_items.SetCount(f.itemCount);
    for (unsigned i = 0; i < f.itemCount; ++i)
        s->m_items[i] = {f.itemIds[i], f.itemColors[i], f.itemThirds[i]};
    s->m_level = f.level;
    s->m_mapId = f.mapId;
    s->m_mapValue = f.mapValue;
    s->m_isPvp = f.isPvp;
    s->m_profSecondary = f.profSecondary;
    s->m_visibilityFlag = f.visibilityFlag;
    return true;
}

bool UiCharSummaryCompare(UiCharSummary* s, uint32_t isPvp, bool setLocation, uint32_t mapId, uint32_t mapValue,
                          const uint32_t guildKey[4], uint32_t appearance, uint32_t chapter, uint32_t itemCount,
                          const uint32_t ids[], const uint32_t colors[], const uint32_t thirds[],
                          uint32_t profSecondary, uint32_t level, uint32_t visibilityFlag) {
    ASSERT(s);
    ASSERT(itemCount <= CHAR_SUMMARY_ITEMS);
    ASSERT(!itemCount || (ids && colors && thirds));
    // The comparison is made with what would be stored, so that the same
    // character compared twice is unchanged the second time: a PvP chapter 1
    // is stored as 0, and a location the summary may not remember is not kept.
    chapter = StoredChapter(isPvp, chapter);
    const bool storeLocation = setLocation && MayRemember(mapId);
    // The guild key may be null whenever the location is left out, be it by the caller or because
    // of the map.
    ASSERT(!storeLocation || guildKey);
    bool same = isPvp == s->m_isPvp && appearance == s->m_appearance && level == s->m_level &&
                chapter == s->m_chapter && profSecondary == s->m_profSecondary && itemCount == s->m_items.Count();
    if (same && storeLocation)
        same = !memcmp(guildKey, s->m_guildKey, sizeof(s->m_guildKey)) && mapId == s->m_mapId &&
               mapValue == s->m_mapValue;
    // The loop runs only while everything matched so far, the item count included, so the index
    // stays inside m_items. Items are compared place by place: the same items in another order are
    // a difference.
    for (unsigned i = 0; same && i < itemCount; ++i) {
        const UiCharSummaryItem& item = s->m_items[i];
        same = item.compositeId == ids[i] && item.color == colors[i] && item.third == thirds[i];
    }
    if (same)
        return false;

    // Without a location to store, the earlier guild key and map stay, even though all the other
    // fields are replaced.
    if (storeLocation) {
        memcpy(s->m_guildKey, guildKey, sizeof(s->m_guildKey));
        s->m_mapId = mapId;
        s->m_mapValue = mapValue;
    }
    s->m_appearance = appearance;
    s->m_level = level;
    s->m_profSecondary = profSecondary;
    s->m_chapter = chapter;
    s->m_isPvp = isPvp;
    // Reached only when something else differed: a change of this flag alone has already returned
    // false and is not stored.
    s->m_visibilityFlag = visibilityFlag;
    s->m_items.SetCount(itemCount);
    for (unsigned i = 0; i < itemCount; ++i)
        s->m_items[i] = {ids[i], colors[i], thirds[i]};
    return true;
}

void UiCharSummaryPack(const UiCharSummary& s, TArray<uint8_t>* out) {
    ASSERT(s.m_items.Count() <= CHAR_SUMMARY_ITEMS);
    // Zeroed first, so item entries past the count are packed from zeros and not from stack
    // contents.
    CharSummaryFields f = {};
    f.appearance = s.m_appearance;
    f.chapter = s.m_chapter;
    memcpy(f.guildKey, s.m_guildKey, sizeof(f.guildKey));
    f.itemCount = s.m_items.Count();
    for (unsigned i = 0; i < f.itemCount; ++i) {
        f.itemIds[i] = s.m_items[i].compositeId;
        f.itemColors[i] = s.m_items[i].color;
        f.itemThirds[i] = s.m_items[i].third;
    }
    f.level = s.m_level;
    f.mapId = s.m_mapId;
    f.mapValue = s.m_mapValue;
    f.isPvp = s.m_isPvp;
    f.profSecondary = s.m_profSecondary;
    f.visibilityFlag = s.m_visibilityFlag;
    CharSummaryPack(f, out);
}

bool UiCharSummaryGetItem(const UiCharSummary& s, unsigned index, uint32_t* compositeId, uint32_t* color,
                          uint32_t* third) {
    ASSERT(compositeId);
    ASSERT(color);
    const bool found = index < s.m_items.Count();
    // An index past the end never touches the list; the value-initialised item supplies the zeros
    // for the outputs.
    const UiCharSummaryItem item = found ? s.m_items[index] : UiCharSummaryItem{};
    *compositeId = item.compositeId;
    *color = item.color;
    if (third)
        *third = item.third;
    return found;
}

uint32_t UiCharSummaryGetProfession(const UiCharSummary& s) {
    // The primary profession has no field of its own, so it changes only together with the
    // appearance word.
    return CharCliAppearanceDecode(CHAR_APPEARANCE_PROFESSION, s.m_appearance);
}

bool UiCharSummaryHasGuildKey(const UiCharSummary& s) {
    return s.m_guildKey[0] || s.m_guildKey[1] || s.m_guildKey[2] || s.m_guildKey[3];
}
