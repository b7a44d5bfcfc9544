// The account's feature counts: the uses left never below 0, refusals of
// features and slots out of range, and a broadcast only on a change.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/frame/frame.h"
#include "qm/account/cli/accountcli.h"

namespace {

// Checks the feature counts both by their getters and by the broadcasts they raise. A frame
// registered for the feature message stores the three words of each broadcast, and the tests
// compare that list with what they set. The fixture starts a fresh frame core for each test and
// clears the counts and the list. The skill unlock test uses the same fixture, since an accepted
// set broadcasts too.
std::vector<std::array<uint32_t, 3>> s_heard;

int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_ACCOUNT_FEATURE && p1) {
        const uint32_t* w = (const uint32_t*)p1;
        s_heard.push_back({w[0], w[1], w[2]});
    }
    return FrameDefProc(hdr, p1, p2);
}

class AccountCliFeature : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        FrameRegisterBroadcast(FrameCreate(0, 0, 1, Listener, 0), UI_MSG_ACCOUNT_FEATURE);
        // Cleared ahead of the list, so a broadcast raised by the clearing does not count for the
        // test.
        AccountCliFeatureClear();
        s_heard.clear();
    }
    void TearDown() override {
        AccountCliFeatureClear();
        FrameCoreStop();
    }
};

}  // namespace

TEST_F(AccountCliFeature, TheUsesLeftAreTheCountLessTheUsedAndNeverBelowZero) {
    EXPECT_TRUE(AccountCliFeatureSet(101, ACCOUNT_FEATURE_SLOT_COUNT, 3));
    EXPECT_TRUE(AccountCliFeatureSet(101, ACCOUNT_FEATURE_SLOT_USED, 1));
    EXPECT_EQ(AccountCliGetFeatureCount(101), 3u);
    EXPECT_EQ(AccountCliGetFeatureAvailable(101), 2u);
    // Five used of three: a plain unsigned 3 - 5 would wrap to a huge number instead of 0.
    EXPECT_TRUE(AccountCliFeatureSet(101, ACCOUNT_FEATURE_SLOT_USED, 5));
    EXPECT_EQ(AccountCliGetFeatureAvailable(101), 0u);
    EXPECT_EQ(AccountCliGetFeatureAvailable(102), 0u);
    const std::vector<std::array<uint32_t, 3>> want = {{101, 0, 3}, {101, 1, 1}, {101, 1, 5}};
    EXPECT_EQ(s_heard, want);
    // The same value again is no change.
    EXPECT_TRUE(AccountCliFeatureSet(101, ACCOUNT_FEATURE_SLOT_USED, 5));
    EXPECT_EQ(s_heard.size(), 3u);
}

TEST_F(AccountCliFeature, FeaturesAndSlotsOutOfRangeAreRefused) {
    EXPECT_FALSE(AccountCliFeatureSet(ACCOUNT_FEATURES, ACCOUNT_FEATURE_SLOT_COUNT, 1));
    EXPECT_FALSE(AccountCliFeatureSet(101, ACCOUNT_FEATURE_SLOTS, 1));
    // The largest unsigned value would slip past a range check that first adds to it.
    EXPECT_FALSE(AccountCliFeatureSet(0xFFFFFFFF, 0, 1));
    EXPECT_TRUE(s_heard.empty());
    EXPECT_EQ(AccountCliGetFeatureCount(ACCOUNT_FEATURES), 0u);
    EXPECT_EQ(AccountCliGetFeatureAvailable(0xFFFFFFFF), 0u);
}

// The skill unlock bits: none before they arrive; bit n % 32 of word n / 32;
// a shorter record leaves the rest locked; one past the skills' words is
// refused and the old bits stay.
TEST_F(AccountCliFeature, SkillUnlocksByTheirBits) {
    AccountCliSkillUnlocksClear();
    EXPECT_EQ(AccountCliGetSkillUnlocks(), nullptr);
    EXPECT_FALSE(AccountCliIsSkillUnlocked(1));
    // 0x1fe sets bits 1 to 8 of word 0. 0x80000001 sets bits 0 and 31 of word 1, which are skills
    // 32 and 63.
    const uint32_t words[] = {0x1fe, 0x80000001};
    ASSERT_TRUE(AccountCliSetSkillUnlocks(2, words));
    ASSERT_NE(AccountCliGetSkillUnlocks(), nullptr);
    const struct {
        unsigned skill;
        bool unlocked;
    } cases[] = {{0, false}, {1, true}, {8, true}, {9, false}, {32, true}, {33, false}, {63, true},
                 {64, false}, {ACCOUNT_SKILL_UNLOCK_WORDS * 32 - 1, false}, {ACCOUNT_SKILL_UNLOCK_WORDS * 32, false}};
    for (const auto& c : cases)
        EXPECT_EQ(AccountCliIsSkillUnlocked(c.skill), c.unlocked) << "skill " << c.skill;
    // One word too many, with all bits set: had any of it been stored, skill 9 would read as
    // unlocked.
    std::vector<uint32_t> full(ACCOUNT_SKILL_UNLOCK_WORDS + 1, ~0u);
    EXPECT_FALSE(AccountCliSetSkillUnlocks((unsigned)full.size(), full.data()));
    EXPECT_FALSE(AccountCliIsSkillUnlocked(9)) << "the old bits stay";
    ASSERT_TRUE(AccountCliSetSkillUnlocks(ACCOUNT_SKILL_UNLOCK_WORDS, full.data()));
    EXPECT_TRUE(AccountCliIsSkillUnlocked(ACCOUNT_SKILL_UNLOCK_WORDS * 32 - 1));
    // Null is accepted with a count of 0. The getter then gives zeroed words, not null, as a
    // record did arrive.
    ASSERT_TRUE(AccountCliSetSkillUnlocks(0, nullptr));
    EXPECT_FALSE(AccountCliIsSkillUnlocked(1)) << "an empty record locks all";
    EXPECT_NE(AccountCliGetSkillUnlocks(), nullptr);
    // The fixture clears only the feature counts, so the unlock bits are cleared here.
    AccountCliSkillUnlocksClear();
}
