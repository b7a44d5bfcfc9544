// The select screen's character slots: the list built from the account's
// characters, the player's own slot order (a preference of one byte per
// character, position + 1) applied, repaired and saved, and the list put in
// the chosen sort order. No frames: the screen calls these.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "qm/net/cli/netcliapi.h"

const unsigned UI_CHAR_SLOT_BASE = NETCLI_CHARACTER_SLOTS_BASE;  // slots every account has
// The stored order keeps position + 1 in a byte read as signed: no list is
// longer than this.
const unsigned UI_CHAR_SLOTS_MAX = NETCLI_CHARACTER_SLOTS_MAX;
static_assert(UI_CHAR_SLOTS_MAX <= 127);

enum : unsigned {
    UI_CHAR_SORT_CUSTOM = 0,  // the stored slot order
    UI_CHAR_SORT_NAME = 1,
    UI_CHAR_SORT_PVP = 2,  // PvP characters first
};

struct UiCharSlot {
    NetCliCharacter record;  // an empty name: an empty slot
    int position;            // -1 until placed
};

// Appends the usable records (those without a deletion mark) to the list,
// sorts the whole list by name and fills it with empty slots up to
// slotCount; returns the number of entries before the empty ones. Slots and
// characters past UI_CHAR_SLOTS_MAX are left out (with a log line).
unsigned UiCharSlotsBuild(TArray<UiCharSlot>* list, unsigned count, const NetCliCharacter records[], unsigned slotCount);
// Places the entries by the stored order; entries it does not place get
// the lowest free positions in list order. False when the stored order was
// unusable (a byte out of range or a position taken twice).
bool UiCharSlotsApplyOrder(TArray<UiCharSlot>* list, unsigned bytes, const uint8_t order[]);
// The order to store: a byte per named entry, in list order.
void UiCharSlotsSaveOrder(const TArray<UiCharSlot>& list, TArray<uint8_t>* order);
// Puts a built list in the sort order; the custom order needs the
// positions applied first.
void UiCharSlotsSort(TArray<UiCharSlot>* list, unsigned sortOrder);

// The stored order as the string preference keeps it: the bytes packed two
// to a character (the first in the low half), ending at the first zero byte;
// the text always ends in a whole zero character.
void UiCharSlotsOrderFromText(const wchar_t text[], TArray<uint8_t>* order);
void UiCharSlotsOrderToText(const TArray<uint8_t>& order, TArray<wchar_t>* text);
