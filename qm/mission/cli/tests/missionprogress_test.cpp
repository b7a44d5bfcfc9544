// The mission's progress records as the server's messages give them: what is
// kept, clamped, changed, refused and withdrawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>

#include "qm/mission/cli/missionprogress.h"

namespace {

// A hex escape runs on for as long as hex digits follow, so the default label works because H is
// not one; a text starting with A to F would be swallowed by the escape.
MissionCliProgress Record(uint32_t id, float value, const wchar_t label[] = L"\x108\x107Hold the bridge\x1", float rate = 0) {
    MissionCliProgress r = {};
    r.id = id;
    r.value = value;
    r.rate = rate;
    wcsncpy(r.label, label, MISSION_PROGRESS_LABEL_ROOM - 1);
    return r;
}

class MissionProgress : public testing::Test {
protected:
    // Records outlive a test, and leftovers would turn an expected ADDED into CHANGED.
    void TearDown() override { MissionCliClearProgress(); }
};

}  // namespace

TEST_F(MissionProgress, RecordsAreKeptChangedClampedAndRefused) {
    // NaN compares false with both 0 and 1, so clamping alone would let it through; it has to be
    // refused by a check of its own.
    const float NaN = std::numeric_limits<float>::quiet_NaN(), INF = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        MissionCliProgress record;
        MissionProgressStored want;
        float kept;  // the value kept, when kept
    };
    // The cases run in order on one store: the second is a change only because the first added id
    // 7. A refused case needs an id no earlier case kept, since the loop expects nothing under it.
    const Case cases[] = {
        {"a new record", Record(7, 0.25f), MISSION_PROGRESS_ADDED, 0.25f},
        {"the same id again", Record(7, 0.5f), MISSION_PROGRESS_CHANGED, 0.5f},
        {"above 1 clamped", Record(8, 1.5f), MISSION_PROGRESS_ADDED, 1},
        {"below 0 clamped", Record(9, -2), MISSION_PROGRESS_ADDED, 0},
        {"the highest id", Record(0xffff, 0), MISSION_PROGRESS_ADDED, 0},
        {"id 0", Record(0, 0.5f), MISSION_PROGRESS_REFUSED, 0},
        {"an id past 0xffff", Record(0x10000, 0.5f), MISSION_PROGRESS_REFUSED, 0},
        {"no label", Record(10, 0.5f, L""), MISSION_PROGRESS_REFUSED, 0},
        {"a value that is no number", Record(11, NaN), MISSION_PROGRESS_REFUSED, 0},
        {"an endless value", Record(12, INF), MISSION_PROGRESS_REFUSED, 0},
        {"an endless rate", Record(13, 0.5f, L"x", -INF), MISSION_PROGRESS_REFUSED, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MissionCliStoreProgress(c.record), c.want) << c.what;
        const MissionCliProgress* kept = MissionCliGetProgress(c.record.id);
        if (c.want == MISSION_PROGRESS_REFUSED) {
            EXPECT_FALSE(kept) << c.what;
            continue;
        }
        ASSERT_TRUE(kept) << c.what;
        // Exact comparison is fine here, as 0.25, 0.5, 1 and 0 have exact float values.
        EXPECT_EQ(kept->value, c.kept) << c.what;
    }
    // Ids 7, 8, 9 and 0xffff; the two records for 7 count once.
    EXPECT_EQ(MissionCliGetProgressCount(), 4u);
    EXPECT_STREQ(MissionCliGetProgress(7)->label, L"\x108\x107Hold the bridge\x1");
}

TEST_F(MissionProgress, SixteenAtMostAndRemovalsOfWhatIsKept) {
    // Ids 1 to 16 fill the store, so 17 is both a new id and one too many.
    for (uint32_t id = 1; id <= MISSION_PROGRESS_MAX; ++id)
        ASSERT_EQ(MissionCliStoreProgress(Record(id, 0.1f)), MISSION_PROGRESS_ADDED) << id;
    EXPECT_EQ(MissionCliStoreProgress(Record(17, 0.1f)), MISSION_PROGRESS_REFUSED) << "a seventeenth";
    // In a full store the id must be looked up before the room is checked, or this change would be
    // refused.
    EXPECT_EQ(MissionCliStoreProgress(Record(16, 0.9f)), MISSION_PROGRESS_CHANGED) << "a change fits";
    EXPECT_TRUE(MissionCliRemoveProgress(1));
    EXPECT_FALSE(MissionCliRemoveProgress(1)) << "withdrawn twice";
    EXPECT_FALSE(MissionCliGetProgress(1));
    // The value 0.9 tells record 16 from the others, which hold 0.1, so a wrong record in the
    // freed place would show.
    EXPECT_EQ(MissionCliGetProgress(16)->value, 0.9f) << "the last moved into the freed place";
    EXPECT_EQ(MissionCliStoreProgress(Record(17, 0.1f)), MISSION_PROGRESS_ADDED);
    // Here the record removed is itself the last, so there is no other to move. The count goes
    // from 16 to 15, back to 16 with id 17, and to 15 again.
    EXPECT_TRUE(MissionCliRemoveProgress(17)) << "the last one itself";
    EXPECT_EQ(MissionCliGetProgressCount(), 15u);
    MissionCliClearProgress();
    EXPECT_EQ(MissionCliGetProgressCount(), 0u);
}

TEST_F(MissionProgress, ALongLabelIsCutAtItsRoom) {
    MissionCliProgress r = Record(3, 0.5f);
    // Both texts are filled to the last character, with no terminator. The record is still added,
    // and wcslen below depends on the store having ended its own copies.
    for (wchar_t& c : r.label)
        c = L'a';
    for (wchar_t& c : r.tip)
        c = L'b';
    ASSERT_EQ(MissionCliStoreProgress(r), MISSION_PROGRESS_ADDED);
    EXPECT_EQ(wcslen(MissionCliGetProgress(3)->label), MISSION_PROGRESS_LABEL_ROOM - 1u);
    EXPECT_EQ(wcslen(MissionCliGetProgress(3)->tip), MISSION_PROGRESS_TIP_ROOM - 1u);
}
