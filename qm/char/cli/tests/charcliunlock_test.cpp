// The unlock services' notifications: what the server sends is checked
// where it enters, the skill lists raised whole.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/frame.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/char/cli/charclivendor.h"

namespace {

struct Heard {
    std::vector<uint32_t> heroes, unlocked, available, skills;
    unsigned lists = 0;
};
Heard& Notes() {
    static Heard s_heard;
    return s_heard;
}
int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Heard& h = Notes();
    if (hdr->msgId == UI_MSG_HERO_OFFER) {
        const CharCliHeroOffer& offer = *(const CharCliHeroOffer*)p1;
        for (unsigned i = 0; i < offer.count; ++i)
            h.heroes.push_back(offer.heroes[i].words[CHAR_HERO_WORD_ID]);
    } else if (hdr->msgId == UI_MSG_SKILL_UNLOCK_LISTS) {
        const CharCliSkillUnlockLists& lists = *(const CharCliSkillUnlockLists*)p1;
        EXPECT_EQ(lists.kind, CHAR_TRANSACTION_UNLOCK_SKILL);
        h.unlocked.assign(lists.unlocked, lists.unlocked + lists.unlockedCount);
        h.available.assign(lists.available, lists.available + lists.availableCount);
        ++h.lists;
    } else if (hdr->msgId == UI_MSG_SKILL_UNLOCKED) {
        h.skills.push_back(*(const uint32_t*)p1);
    }
    return FrameDefProc(hdr, p1, p2);
}

class CharCliUnlock : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        const FrameId f = FrameCreate(0, 0, 1, Listener, 0);
        ASSERT_TRUE(f);
        for (unsigned msg : {UI_MSG_HERO_OFFER, UI_MSG_SKILL_UNLOCK_LISTS, UI_MSG_SKILL_UNLOCKED})
            FrameRegisterBroadcast(f, msg);
        Notes() = {};
    }
    void TearDown() override {
        CharCliOnSkillUnlockEnd();
        FrameCoreStop();
    }
    static CharCliHeroRecord Hero(uint32_t id, uint32_t profession) {
        CharCliHeroRecord r = {};
        r.words[CHAR_HERO_WORD_ID] = id;
        r.words[CHAR_HERO_WORD_PROFESSION] = profession;
        return r;
    }
};

}  // namespace

TEST_F(CharCliUnlock, HeroesPastTheTableOrProfessionsAreDropped) {
    const struct {
        uint32_t hero, profession;
        bool kept;
    } cases[] = {{1, 1, true}, {37, 10, true}, {38, 1, false}, {0, 1, false}, {5, 11, false}, {0xFFFFFFFF, 2, false}};
    std::vector<uint32_t> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(CharCliOnHeroOffer(0, Hero(c.hero, c.profession)), c.kept) << c.hero;
        if (c.kept)
            expected.push_back(c.hero);
    }
    EXPECT_EQ(Notes().heroes, expected);
}

TEST_F(CharCliUnlock, SkillListsComeWholeAndBadPartsEmptyTheirList) {
    const uint32_t unlocked[] = {2}, available[] = {4, 8}, bad[] = {9, 3422};
    ASSERT_TRUE(CharCliOnSkillUnlockPart(1, 1, available));
    EXPECT_FALSE(CharCliOnSkillUnlockPart(1, 2, bad));  // drops what the list held
    ASSERT_TRUE(CharCliOnSkillUnlockPart(0, 1, unlocked));
    ASSERT_TRUE(CharCliOnSkillUnlockPart(1, 2, available));
    EXPECT_EQ(Notes().lists, 0u);
    CharCliOnSkillUnlockEnd();
    EXPECT_EQ(Notes().lists, 1u);
    EXPECT_EQ(Notes().unlocked, std::vector<uint32_t>({2}));
    EXPECT_EQ(Notes().available, std::vector<uint32_t>({4, 8}));
    // Emptied for the next profession.
    CharCliOnSkillUnlockEnd();
    EXPECT_TRUE(Notes().unlocked.empty() && Notes().available.empty());
    // A list past its bound goes whole.
    std::vector<uint32_t> many(CHAR_SKILL_UNLOCK_LIST_MAX, 4);
    ASSERT_TRUE(CharCliOnSkillUnlockPart(1, (unsigned)many.size(), many.data()));
    EXPECT_FALSE(CharCliOnSkillUnlockPart(1, 1, available));
    CharCliOnSkillUnlockEnd();
    EXPECT_TRUE(Notes().available.empty());
}

TEST_F(CharCliUnlock, UnlockedSkillsAreChecked) {
    EXPECT_TRUE(CharCliOnSkillUnlocked(4));
    EXPECT_FALSE(CharCliOnSkillUnlocked(0));
    EXPECT_FALSE(CharCliOnSkillUnlocked(3422));
    EXPECT_EQ(Notes().skills, std::vector<uint32_t>({4}));
}
