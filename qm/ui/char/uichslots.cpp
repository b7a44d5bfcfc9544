/*
 * Turns character records into the list of slots to show and keeps the player's order of them. The
 * list is built in name order with empty slots at the end, gets positions from the saved order,
 * and can then be sorted for display. Byte i of a saved order belongs to the i-th name, so
 * positions must be applied and saved while the list is still in name order. The order bytes are
 * also packed into text and back.
 */
#include "qm/ui/char/uichslots.h"

#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "qm/ui/char/uichsummary.h"

namespace {

bool Named(const UiCharSlot& slot) {
    return slot.record.name[0] != 0;
}

// Groups of the PvP order: PvP, others, unreadable summaries, empty slots.
unsigned PvpGroup(const UiCharSlot& slot) {
    if (!Named(slot))
        return 3;
    UiCharSummary summary;
    unsigned error = 0;
    const unsigned bytes = std::min<unsigned>(slot.record.summaryBytes, NETCLI_SUMMARY_BYTES);
    if (!UiCharSummaryParse(&summary, bytes, slot.record.summary, &error) || error)
        return 2;
    return summary.m_isPvp ? 0 : 1;
}

}  // namespace

unsigned UiCharSlotsBuild(TArray<UiCharSlot>* list, unsigned count, const NetCliCharacter records[],
                          unsigned slotCount) {
    ASSERT(list);
    ASSERT(records || !count);
    for (unsigned i = 0; i < count; ++i) {
        if (records[i].deleted)
            continue;
        UiCharSlot* slot = list->Add();
        slot->record = records[i];
        slot->record.name[NETCLI_NAME_CHARS - 1] = 0;
        slot->position = -1;
    }
    // Sorted before the cut below, so the characters kept are the first by name.
    std::stable_sort(list->begin(), list->end(),
                     [](const UiCharSlot& a, const UiCharSlot& b) { return StrCmp(a.record.name, b.record.name) < 0; });
    if (list->Count() > UI_CHAR_SLOTS_MAX) {
        LogPrintf(LOG_WARNING, "CharSelect: %u characters, only the first %u shown", list->Count(), UI_CHAR_SLOTS_MAX);
        list->SetCount(UI_CHAR_SLOTS_MAX);
    }
    const unsigned named = list->Count();
    if (slotCount > UI_CHAR_SLOTS_MAX) {
        LogPrintf(LOG_WARNING, "CharSelect: %u slots, only %u used", slotCount, UI_CHAR_SLOTS_MAX);
        slotCount = UI_CHAR_SLOTS_MAX;
    }
    // This only fills up. Five characters with a slotCount of 3 stay five; with 8, three empty
    // slots follow.
    while (list->Count() < slotCount) {
        UiCharSlot* slot = list->Add();
        memset(&slot->record, 0, sizeof(slot->record));
        slot->position = -1;
    }
    return named;
}

// Stored bytes are positions counted from 1, and slots must come in with position -1. With four
// slots and bytes 3, 3, 0 the first slot gets position 2, the repeat and the zero are refused, the
// others take 0, 1 and 3, and the result is false. An order that is merely short still returns
// true.
bool UiCharSlotsApplyOrder(TArray<UiCharSlot>* list, unsigned bytes, const uint8_t order[]) {
    ASSERT(list);
    ASSERT(order || !bytes);
    const unsigned count = list->Count();
    TArray<uint8_t> taken;
    taken.SetCount(count);
    if (count)
        memset(taken.Ptr(), 0, count);
    bool usable = true;
    for (unsigned i = 0; i < count && i < bytes; ++i) {
        // A byte of 128 and above reads as negative: out of range.
        const int p = (int)(int8_t)order[i] - 1;
        if (p >= 0 && (unsigned)p < count && !taken[(unsigned)p]) {
            (*list)[i].position = p;
            taken[(unsigned)p] = 1;
        } else {
            usable = false;
        }
    }
    unsigned next = 0;
    for (UiCharSlot& slot : *list) {
        if (slot.position != -1)
            continue;
        while (next < count && taken[next])
            ++next;
        // Holds because the placed slots took different positions, which leaves one for each slot
        // still at -1.
        ASSERT(next < count);
        slot.position = (int)next;
        taken[next] = 1;
        ++next;
    }
    return usable;
}

void UiCharSlotsSaveOrder(const TArray<UiCharSlot>& list, TArray<uint8_t>* order) {
    ASSERT(order);
    order->SetCount(0);
    for (const UiCharSlot& slot : list) {
        if (!Named(slot))
            break;
        ASSERT_TEXT(slot.position >= 0 && (unsigned)slot.position <= list.Count(),
                    "characterList[slotIndex].index <= characterList.Count()");
        // Counted from 1, since a zero byte would end the order when it is read back from text.
        order->Add((uint8_t)(slot.position + 1));
    }
}

void UiCharSlotsSort(TArray<UiCharSlot>* list, unsigned sortOrder) {
    ASSERT(list);
    // Relies on the name order that UiCharSlotsBuild left; a list sorted otherwise since then is
    // not put back.
    if (sortOrder == UI_CHAR_SORT_NAME)
        return;
    if (sortOrder == UI_CHAR_SORT_PVP) {
        // The groups are worked out once per slot, so the comparisons parse no summaries. Groups
        // 1, 0, 3, 0 give the index order 1, 3, 0, 2, with equal groups keeping their order.
        TArray<unsigned> groups;
        for (const UiCharSlot& slot : *list)
            groups.Add(PvpGroup(slot));
        TArray<unsigned> index;
        for (unsigned i = 0; i < list->Count(); ++i)
            index.Add(i);
        std::stable_sort(index.begin(), index.end(), [&](unsigned a, unsigned b) { return groups[a] < groups[b]; });
        TArray<UiCharSlot> sorted;
        for (unsigned i : index)
            sorted.Add((*list)[i]);
        list->Swap(sorted);
        return;
    }
    // Any other value sorts by position, which UiCharSlotsApplyOrder must have filled in.
    std::stable_sort(list->begin(), list->end(),
                     [](const UiCharSlot& a, const UiCharSlot& b) { return a.position < b.position; });
}

void UiCharSlotsOrderFromText(const wchar_t text[], TArray<uint8_t>* order) {
    ASSERT(order);
    order->SetCount(0);
    for (const wchar_t* c = text ? text : L""; *c; ++c) {
        // A character holds two bytes, the low one first: 0x0201, 0x0003 gives 1, 2, 3, and the
        // zero high byte ends the order.
        const uint8_t low = (uint8_t)(*c & 0xFF), high = (uint8_t)((unsigned)*c >> 8);
        if (!low)
            break;
        order->Add(low);
        if (!high)
            break;
        order->Add(high);
    }
}

void UiCharSlotsOrderToText(const TArray<uint8_t>& order, TArray<wchar_t>* text) {
    ASSERT(text);
    const unsigned count = order.Count();
    // count + (count mod 2) + 2 bytes, zero-filled.
    text->SetCount((count + count % 2 + 2) / 2);
    for (wchar_t& c : *text)
        c = 0;
    for (unsigned i = 0; i < count; ++i) {
        // A zero here would cut the order short on reading. Bytes 1, 2, 3 become 0x0201, 0x0003
        // and a closing zero character.
        ASSERT(order[i]);
        (*text)[i / 2] = (wchar_t)((*text)[i / 2] | order[i] << (8 * (i % 2)));
    }
}
