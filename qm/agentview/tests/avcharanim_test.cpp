// Character animation sets over the generator's character: sequence ids of
// base ids in stance letters, the stances' fallback order, variants chosen
// anew, special idles, attach keys, and the cache's sharing and expiry on a
// driven clock.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/rtl/random.h"
#include "qm/agentview/avcharanim.h"
#include "qm/agentview/avcharanimtest.h"
#include "qm/agentview/avseq.h"
#include "qm/agentview/tests/avtest.h"

namespace {

using namespace avtest;

// The generator's character (avmodels.py): WALK in h and c, SWING in a,
// CHEER three times in u; two special idles.
const uint32_t WALK = 0x1001, SWING = 0x1002, CHEER = 0x1003, MISSING = 0x1004;
const uint32_t IDLES[] = {0x3036f616, 0x5e4178ff};
const unsigned STANCE_U = 0, STANCE_S = 1, STANCE_H = 3, STANCE_C = 8, STANCE_A = 11;

uint32_t Id(uint32_t base, unsigned letterValue) {
    return base * 23 + letterValue - 0x20000000;
}

// Rows of the tests' own: 0 walk, 1 swing, 2 cheer (exact stance), 3 missing
// then walk, 4 nothing.
AnimSetAnimation s_rows[CHAR_ANIMATIONS];

unsigned s_now;
unsigned Clock() {
    return s_now;
}

class AvCharAnim : public AvTest {
protected:
    void SetUp() override {
        AvTest::SetUp();
        for (AnimSetAnimation& row : s_rows)
            row = {{SEQ_NONE, SEQ_NONE}, false};
        s_rows[0] = {{WALK, SEQ_NONE}, false};
        s_rows[1] = {{SWING, SEQ_NONE}, false};
        s_rows[2] = {{CHEER, SEQ_NONE}, true};
        s_rows[3] = {{MISSING, WALK}, false};
        AnimSetInstallAnimations(s_rows);
        s_now = 0xFFFFF000u;  // across the wrap
        AnimSetSetClock(Clock);
    }
    void TearDown() override {
        AnimSetSetClock(nullptr);
        AvTest::TearDown();
    }
};

TEST_F(AvCharAnim, SequenceIdsOfStanceLetters) {
    const char letters[] = "uswhbtprcdya";
    const unsigned values[] = {19, 17, 20, 7, 1, 18, 14, 16, 2, 3, 22, 0};
    for (unsigned s = 0; s < CHAR_STANCES; ++s) {
        EXPECT_EQ(AnimSetStanceLetter(s), letters[s]);
        EXPECT_EQ(AnimSetSequenceId(WALK, s), Id(WALK, values[s])) << s;
    }
    EXPECT_EQ(AnimSetSequenceId(0, 0), 19u - 0x20000000u);  // in 32-bit unsigned arithmetic
}

TEST_F(AvCharAnim, LookupsFallBackThroughTheStances) {
    CharAnimSet* set = AnimSetAcquire(Model("character.mdl"), false);
    uint32_t id;
    int index;
    struct Case {
        unsigned stance, animation;
        uint32_t id;
    } cases[] = {
        {STANCE_H, 0, Id(WALK, 7)},   // its own letter
        {STANCE_C, 0, Id(WALK, 2)},
        {STANCE_S, 0, Id(WALK, 7)},   // s, d, t, u, h: h before c
        {STANCE_S, 1, Id(SWING, 0)},  // then r, and after the list 2, 6, 10, 11: a
        {STANCE_U, 3, Id(WALK, 7)},   // the second base id
        {STANCE_U, 2, Id(CHEER, 19)}, // exact: its own stance first
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnimSetLookup(set, c.stance, c.animation, &id, &index), 1) << c.stance << " " << c.animation;
        EXPECT_EQ(id, c.id) << c.stance << " " << c.animation;
        // Answered again from the cache.
        EXPECT_EQ(AnimSetLookup(set, c.stance, c.animation, &id, &index), 1);
        EXPECT_EQ(id, c.id);
    }
    // None: the row has nothing the model has, or the servers name no row.
    EXPECT_EQ(AnimSetLookup(set, STANCE_U, 4, &id, &index), 0);
    EXPECT_EQ(id, SEQ_NONE);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(AnimSetLookup(set, 12, 0, &id, &index), 0);
    EXPECT_EQ(AnimSetLookup(set, 0, CHAR_ANIMATIONS, &id, &index), 0);
    AnimSetRelease(set);
}

// Three sequences of one id: each index chosen anew on every lookup.
TEST_F(AvCharAnim, VariantsChosenAnew) {
    CharAnimSet* set = AnimSetAcquire(Model("character.mdl"), false);
    RandomSeed(5, 6);
    std::map<int, int> counts;
    uint32_t id;
    int index;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(AnimSetLookup(set, STANCE_U, 2, &id, &index), 1);
        ++counts[index];
    }
    ASSERT_EQ(counts.size(), 3u);
    int first = counts.begin()->first;
    for (auto [i, n] : counts) {
        EXPECT_EQ(i, first++);
        EXPECT_NEAR(n, 100, 35);
    }
    // A variant by the stance's letters, else letter 19.
    EXPECT_EQ(AnimSetFindVariant(set, STANCE_H, WALK, &index), 1);
    EXPECT_EQ(AnimSetFindVariant(set, STANCE_A, CHEER, &index), 1);
    EXPECT_EQ(index, counts.begin()->first);
    EXPECT_EQ(AnimSetFindVariant(set, STANCE_A, WALK, &index), 0);
    AnimSetRelease(set);
}

TEST_F(AvCharAnim, SpecialIdlesAndAttachKeys) {
    CharAnimSet* plain = AnimSetAcquire(Model("character.mdl"), false);
    EXPECT_EQ(AnimSetRandomIdle(plain), SEQ_NONE);
    EXPECT_TRUE(AnimSetHasAttachKey(plain, HAND_KEY));
    EXPECT_TRUE(AnimSetHasAttachKey(plain, HEAD_KEY));
    EXPECT_FALSE(AnimSetHasAttachKey(plain, 0x5D820664));
    AnimSetRelease(plain);
    AnimSetClearCache();
    CharAnimSet* idles = AnimSetAcquire(Model("character.mdl"), true);
    std::set<uint32_t> seen;
    for (int i = 0; i < 50; ++i)
        seen.insert(AnimSetRandomIdle(idles));
    EXPECT_EQ(seen, std::set<uint32_t>(std::begin(IDLES), std::end(IDLES)));
    AnimSetRelease(idles);
}

// Shared by file name; kept idle for a minute, gone after 75 s at the latest.
TEST_F(AvCharAnim, SharedAndExpired) {
    CharAnimSet* a = AnimSetAcquire(Model("character.mdl"), false);
    CharAnimSet* b = AnimSetAcquire(Model("character.mdl"), false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(AnimSetGetRefCount(a), 3);  // two users and the cache
    CharAnimSet* other = AnimSetAcquire(Model("agent.mdl"), false);
    EXPECT_NE(other, a);
    AnimSetRelease(a);
    AnimSetRelease(b);
    AnimSetRelease(other);
    EXPECT_EQ(AnimSetCacheCount(), 2u);
    s_now += 50000;
    CharAnimSet* again = AnimSetAcquire(Model("character.mdl"), false);
    EXPECT_EQ(again, a);  // within the minute: the same set
    AnimSetRelease(again);
    s_now += 59000;  // other idle 109 s, this one 59 s
    AnimSetRelease(AnimSetAcquire(Model("ghost.mdl"), false));
    EXPECT_EQ(AnimSetCacheCount(), 2u);
    s_now += 16000;  // this one 75 s idle: the next pass lets it go
    AnimSetRelease(AnimSetAcquire(Model("ghost.mdl"), false));
    EXPECT_EQ(AnimSetCacheCount(), 1u);
    AnimSetClearCache();
    EXPECT_EQ(AnimSetCacheCount(), 0u);
}

}  // namespace
