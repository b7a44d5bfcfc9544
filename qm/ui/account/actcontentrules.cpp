// The account content list: which lines the major list (campaigns, play
// time) and the minor list (unlocks, bonuses, counted items) show for an
// account's territory, kind, flag words and item counts.
#include <algorithm>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "qm/const/constaccount.h"
#include "qm/ui/account/actaccount.h"

namespace {

const unsigned TEXT_BONUS_MORE = 125, TEXT_NO_MINOR = 124, TEXT_COUNTED = 120;
const unsigned TEXT_PLAY_TIME = 87, TEXT_SPAN_ONE = 89, TEXT_SPAN_MANY = 88;
const unsigned FALLBACK_CHINA = 59770, FALLBACK_ITEM_68 = 82857, FALLBACK_ITEM_70 = 91381, FALLBACK = 123;
const unsigned KIND_CHINA_A = 10, KIND_CHINA_B = 12;
const unsigned PLAY_TIME_PAIRS = 8;  // the record's room; a larger count is held to it

// Travels through the enumeration's user pointer: the list to append to, and the flag word that
// decides between a row's two texts.
struct Fill {
    std::vector<ActContentLine>* list;
    uint64_t flags2;
};

// Appends one line for a row, with the owned text when ownedFlags shares a bit with flags2: 0x4
// against 0x6 counts as owned, and 0 never does. The result is true just for a row that was added
// and is not owned.
bool AddRow(const ConstAccountContent& row, void* user) {
    // The play-time row stands for the time the play-time answer lists.
    if (row.requiredFlags1 == ACT_CONTENT_PLAY_TIME_FLAG)
        return false;
    const Fill& fill = *(const Fill*)user;
    const bool owned = (row.ownedFlags & fill.flags2) != 0;
    fill.list->push_back({owned ? row.ownedText : row.text, ACT_CONTENT_CHAPTER, row.chapter, 0});
    return !owned;
}

// The Fill is a local passed by address, so AddRow may use it only until this call returns, and
// must cast it back to this same type.
bool FillFrom(const ActContentAccount& account, unsigned table, std::vector<ActContentLine>* list) {
    Fill fill = {list, account.flags2};
    return ConstAccountContentEnum(table, account.territory, account.flags1, account.flags2, account.kind, AddRow,
                                   &fill);
}

// The callback is optional. Without it each count is 0, so no item lines appear and FallbackText
// cannot choose an item text.
unsigned ItemCount(const ActContentAccount& account, unsigned type) {
    return account.itemCount ? account.itemCount(type, account.user) : 0;
}

// The first match wins: the billing kind goes before the items, and an account holding both items
// shows the text for 68.
unsigned FallbackText(const ActContentAccount& account) {
    if (ActContentChinaBilling(account.kind))
        return FALLBACK_CHINA;
    if (ItemCount(account, 68))
        return FALLBACK_ITEM_68;
    if (ItemCount(account, 70))
        return FALLBACK_ITEM_70;
    return FALLBACK;
}

ActContentLine Plain(unsigned text) {
    return {text, ACT_CONTENT_TEXT, 0, 0};
}

// Multiplies in 64 bits and holds the result at UINT32_MAX: 71582789 minutes make 4294967340
// seconds, which would wrap to 44 in 32 bits.
uint32_t Seconds(uint32_t units, uint32_t secondsPerUnit) {
    return (uint32_t)std::min<uint64_t>((uint64_t)units * secondsPerUnit, UINT32_MAX);
}

// Copies the bytes, so the record needs no alignment; index 2 reads bytes 8 to 11. The caller must
// know that the word lies inside the record.
uint32_t Word(const uint8_t* data, unsigned index) {
    uint32_t value = 0;
    MemCopy(&value, data + 4 * index, sizeof(value));
    return value;
}

}  // namespace

bool ActContentChinaBilling(unsigned kind) {
    return kind == KIND_CHINA_A || kind == KIND_CHINA_B;
}

// Starts both lists afresh, so ActContentAddPlayTime has to run after this call or its lines are
// lost.
void ActContentBuild(const ActContentAccount& account, ActContentLists* lists) {
    lists->major.clear();
    lists->minor.clear();
    const bool major = FillFrom(account, CONST_ACCOUNT_CONTENT_CAMPAIGNS, &lists->major);
    FillFrom(account, CONST_ACCOUNT_CONTENT_UNLOCKS, &lists->minor);
    const bool minorExtra = FillFrom(account, CONST_ACCOUNT_CONTENT_BONUSES, &lists->minor);
    for (unsigned type = 1; type <= CONST_ACCOUNT_ITEMS; ++type) {
        ConstAccountItemRow row;
        if (!ConstAccountItem(type, &row) || !row.text)
            continue;
        const unsigned count = ItemCount(account, type);
        if (!count)
            continue;
        if (row.showCount)
            lists->minor.push_back({TEXT_COUNTED, ACT_CONTENT_COUNT, row.text, count});
        else
            lists->minor.push_back(Plain(row.text));
    }
    // Comes before the fallback test, because the line added here makes the major list non-empty
    // and so keeps the fallback out.
    if (minorExtra && !major)
        lists->major.push_back(Plain(TEXT_BONUS_MORE));
    // With the play-time flag set an empty list stays empty here; ActContentAddPlayTime adds the
    // time, or the fallback if there is none.
    if (lists->major.empty() && !(account.flags1 & ACT_CONTENT_PLAY_TIME_FLAG))
        lists->major.push_back(Plain(FallbackText(account)));
    if (lists->minor.empty())
        lists->minor.push_back(Plain(TEXT_NO_MINOR));
}

// The answer is three words (a status that must be 0, the minutes, the pair count) and then pairs
// of hours and count. When the result is false the lists are unchanged.
bool ActContentAddPlayTime(const ActContentAccount& account, const void* record, unsigned bytes,
                           ActContentLists* lists) {
    const unsigned HEAD_WORDS = 3;
    if (!record || bytes < HEAD_WORDS * 4) {
        LogPrintf(LOG_ERROR, "Play time: answer of %u bytes refused", bytes);
        return false;
    }
    const uint8_t* data = (const uint8_t*)record;
    if (Word(data, 0) != 0)
        return false;
    const uint32_t minutes = Word(data, 1);
    // The count comes from the server: held to the pairs the record has room
    // for and that are there.
    const unsigned present = (bytes - HEAD_WORDS * 4) / 8;
    // An answer of 30 bytes holds (30 - 12) / 8 = 2 whole pairs, so a stated count of 5 gives
    // min(5, 8, 2) = 2 and the last 2 bytes are ignored. The length check above keeps the
    // subtraction from wrapping.
    const unsigned pairs = std::min({Word(data, 2), PLAY_TIME_PAIRS, present});
    if (minutes)
        lists->major.push_back({TEXT_PLAY_TIME, ACT_CONTENT_TIME, Seconds(minutes, 60), 0});
    for (unsigned i = 0; i < pairs; ++i) {
        const uint32_t hours = Word(data, HEAD_WORDS + 2 * i), count = Word(data, HEAD_WORDS + 2 * i + 1);
        lists->major.push_back({count == 1 ? TEXT_SPAN_ONE : TEXT_SPAN_MANY, ACT_CONTENT_COUNT_SPAN,
                                Seconds(hours, 3600), count});
    }
    if (lists->major.empty())
        lists->major.push_back(Plain(FallbackText(account)));
    return true;
}
