// The select screen's slot list: building, the stored order's apply, repair
// and save, and the three sort orders, as tables of known answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qm/char/charsummary.h"
#include "qm/ui/char/uichslots.h"

namespace {

NetCliCharacter Record(const wchar_t* name, std::vector<uint8_t> summary = {1, 0, 0, 0, 0, 0, 0, 0}) {
    NetCliCharacter c = {};
    wcsncpy(c.name, name, NETCLI_NAME_CHARS - 1);
    c.summaryBytes = (uint32_t)summary.size();
    memcpy(c.summary, summary.data(), summary.size());
    return c;
}

std::vector<uint8_t> PvpSummary(uint32_t isPvp) {
    CharSummaryFields f = {};
    f.chapter = 1;
    f.isPvp = isPvp;
    TArray<uint8_t> out;
    CharSummaryPack(f, &out);
    return std::vector<uint8_t>(out.begin(), out.end());
}

// The names in list order, "-" for an empty slot.
std::string Names(const TArray<UiCharSlot>& list) {
    std::string text;
    for (const UiCharSlot& slot : list) {
        if (!text.empty())
            text += ' ';
        if (!slot.record.name[0])
            text += '-';
        for (const wchar_t* c = slot.record.name; *c; ++c)
            text += (char)*c;
    }
    return text;
}

std::vector<int> Positions(const TArray<UiCharSlot>& list) {
    std::vector<int> out;
    for (const UiCharSlot& slot : list)
        out.push_back(slot.position);
    return out;
}

TArray<UiCharSlot> Build(const std::vector<NetCliCharacter>& records, unsigned slotCount, unsigned* named = nullptr) {
    TArray<UiCharSlot> list;
    const unsigned n = UiCharSlotsBuild(&list, (unsigned)records.size(), records.data(), slotCount);
    if (named)
        *named = n;
    return list;
}

}  // namespace

TEST(UiCharSlots, BuildSortsByNameSkipsDeletedAndFillsEmptySlots) {
    std::vector<NetCliCharacter> records = {Record(L"Wren"), Record(L"brannoc"), Record(L"Mira"), Record(L"Gone")};
    records[3].deleted = NETCLI_DELETION_MARK;
    unsigned named = 0;
    // Two base slots and three bought: two characters leave three empty slots.
    TArray<UiCharSlot> list = Build({records[0], records[2]}, 5, &named);
    EXPECT_EQ(named, 2u);
    EXPECT_EQ(Names(list), "Mira Wren - - -");
    EXPECT_EQ(Positions(list), (std::vector<int>{-1, -1, -1, -1, -1}));
    // Ordinal order: capitals before small letters; the deleted one is left out.
    list = Build(records, 3, &named);
    EXPECT_EQ(named, 3u);
    EXPECT_EQ(Names(list), "Mira Wren brannoc");
    // More characters than slots: no empty slot, none dropped.
    list = Build(records, 2, &named);
    EXPECT_EQ(Names(list), "Mira Wren brannoc");
}

// The stored order keeps a position in a signed byte: the list never grows
// past what it can hold, however many slots or characters the services send.
TEST(UiCharSlots, BuildCapsTheListAtWhatTheStoredOrderHolds) {
    struct Case {
        const char* what;
        unsigned characters, slotCount;
        unsigned named, count;
    } cases[] = {
        {"the cap itself", 2, UI_CHAR_SLOTS_MAX, 2, UI_CHAR_SLOTS_MAX},
        {"the largest bought slot count", 2, 2 + 65535, 2, UI_CHAR_SLOTS_MAX},
        {"more characters than the cap", 300, 2, UI_CHAR_SLOTS_MAX, UI_CHAR_SLOTS_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<NetCliCharacter> records;
        for (unsigned i = 0; i < c.characters; ++i)
            records.push_back(Record(std::to_wstring(1000 + i).c_str()));
        unsigned named = 0;
        TArray<UiCharSlot> list = Build(records, c.slotCount, &named);
        EXPECT_EQ(named, c.named);
        EXPECT_EQ(list.Count(), c.count);
        // The whole list reversed saves, packs and reads back usable.
        std::vector<uint8_t> reversed;
        for (unsigned i = 0; i < list.Count(); ++i)
            reversed.push_back((uint8_t)(list.Count() - i));
        EXPECT_TRUE(UiCharSlotsApplyOrder(&list, (unsigned)reversed.size(), reversed.data()));
        TArray<uint8_t> saved;
        UiCharSlotsSaveOrder(list, &saved);
        TArray<wchar_t> text;
        UiCharSlotsOrderToText(saved, &text);
        TArray<uint8_t> back;
        UiCharSlotsOrderFromText(text.Ptr(), &back);
        TArray<UiCharSlot> again = Build(records, c.slotCount);
        EXPECT_TRUE(UiCharSlotsApplyOrder(&again, back.Count(), back.Ptr()));
        // Only the named entries are stored.
        std::vector<int> want = Positions(list), got = Positions(again);
        want.resize(c.named);
        got.resize(c.named);
        EXPECT_EQ(got, want);
    }
}

TEST(UiCharSlots, ApplyRepairAndSaveTheStoredOrder) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stored;
        bool usable;
        std::vector<int> positions;  // of "A B C - -"
        std::vector<uint8_t> saved;
    } cases[] = {
        {"nothing stored: list order", {}, true, {0, 1, 2, 3, 4}, {1, 2, 3}},
        {"the bytes 2 and 1 swap the first two", {2, 1}, true, {1, 0, 2, 3, 4}, {2, 1, 3}},
        {"a whole order", {3, 5, 1}, true, {2, 4, 0, 1, 3}, {3, 5, 1}},
        {"a repeated byte: the second gets a free position", {2, 2}, false, {1, 0, 2, 3, 4}, {2, 1, 3}},
        {"zero is out of range", {0, 1}, false, {1, 0, 2, 3, 4}, {2, 1, 3}},
        {"past the list", {6, 1}, false, {1, 0, 2, 3, 4}, {2, 1, 3}},
        {"128 reads as negative", {128, 1}, false, {1, 0, 2, 3, 4}, {2, 1, 3}},
        {"255 reads as negative", {255}, false, {0, 1, 2, 3, 4}, {1, 2, 3}},
        {"longer than the list: the rest is ignored", {1, 2, 3, 4, 5, 9, 9}, true, {0, 1, 2, 3, 4}, {1, 2, 3}},
        // The free positions go to the unplaced entries in list order, each
        // above the one handed out before.
        {"free positions in list order", {4}, true, {3, 0, 1, 2, 4}, {4, 1, 2}},
        {"an empty slot's byte counts too", {1, 2, 3, 1}, false, {0, 1, 2, 3, 4}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TArray<UiCharSlot> list = Build({Record(L"C"), Record(L"A"), Record(L"B")}, 5);
        EXPECT_EQ(UiCharSlotsApplyOrder(&list, (unsigned)c.stored.size(), c.stored.data()), c.usable);
        EXPECT_EQ(Positions(list), c.positions);
        TArray<uint8_t> saved;
        UiCharSlotsSaveOrder(list, &saved);
        EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), c.saved);
        // What was saved is usable and places every entry where it stands.
        TArray<UiCharSlot> again = Build({Record(L"C"), Record(L"A"), Record(L"B")}, 5);
        EXPECT_TRUE(UiCharSlotsApplyOrder(&again, saved.Count(), saved.Ptr()));
        EXPECT_EQ(Positions(again), c.positions);
    }
}

TEST(UiCharSlots, TheSortOrders) {
    const std::vector<NetCliCharacter> records = {
        Record(L"Dara", PvpSummary(0)), Record(L"Cole", PvpSummary(1)), Record(L"Bast", {7, 7, 7}),
        Record(L"Arn", PvpSummary(1)), Record(L"Eve", {0})};
    struct Case {
        unsigned order;
        std::vector<uint8_t> stored;
        const char* names;
    } cases[] = {
        {UI_CHAR_SORT_NAME, {5, 4}, "Arn Bast Cole Dara Eve - -"},
        // PvP first, then the others (a single zero byte is no summary, and
        // readable), then the unreadable, each by name; empty slots last.
        {UI_CHAR_SORT_PVP, {}, "Arn Cole Dara Eve Bast - -"},
        {UI_CHAR_SORT_CUSTOM, {7, 6, 5, 4, 3}, "- - Eve Dara Cole Bast Arn"},
        {UI_CHAR_SORT_CUSTOM, {2, 1}, "Bast Arn Cole Dara Eve - -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        TArray<UiCharSlot> list = Build(records, 7);
        if (c.order == UI_CHAR_SORT_CUSTOM)
            UiCharSlotsApplyOrder(&list, (unsigned)c.stored.size(), c.stored.data());
        UiCharSlotsSort(&list, c.order);
        EXPECT_EQ(Names(list), c.names);
    }
}

// Two bytes to a character, the first in the low half; the bytes end at the
// first zero byte.
TEST(UiCharSlots, TheOrderAsText) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::wstring text;
    } cases[] = {
        {{}, L""},
        {{2}, L"\x0002"},
        {{2, 1}, L"\x0102"},
        {{3, 1, 2}, L"\x0103\x0002"},
        {{0x80, 0xFF, 5, 6}, L"\xFF80\x0605"},
    };
    for (const Case& c : cases) {
        TArray<uint8_t> order;
        order.Assign(c.bytes.data(), (unsigned)c.bytes.size());
        TArray<wchar_t> text;
        UiCharSlotsOrderToText(order, &text);
        // Always ends in a whole zero character.
        ASSERT_GE(text.Count(), 1u);
        EXPECT_EQ(text[text.Count() - 1], 0);
        EXPECT_EQ(std::wstring(text.Ptr()), c.text);
        UiCharSlotsOrderFromText(text.Ptr(), &order);
        EXPECT_EQ(std::vector<uint8_t>(order.begin(), order.end()), c.bytes);
    }
    TArray<uint8_t> order;
    UiCharSlotsOrderFromText(nullptr, &order);
    EXPECT_EQ(order.Count(), 0u);
    // A zero high half ends the bytes within the character.
    UiCharSlotsOrderFromText(L"\x0003\x0102", &order);
    EXPECT_EQ(std::vector<uint8_t>(order.begin(), order.end()), (std::vector<uint8_t>{3}));
}

TEST(UiCharSlotsDeath, SavingAPositionPastTheListIsAFault) {
    TArray<UiCharSlot> list = Build({Record(L"A")}, 2);
    list[0].position = 3;
    TArray<uint8_t> saved;
    EXPECT_DEATH(UiCharSlotsSaveOrder(list, &saved), "characterList\\[slotIndex\\]");
}
