// The unlock services' notifications: what the server sends is checked
// where it enters, the skill lists raised whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/account/cli/accountcli.h"
#include "qm/char/cli/charcliunlock.h"
#include "qm/char/cli/charclivendor.h"
#include "qm/item/cli/itemcli.h"

namespace {

// What Listener took in during one test. Records of several values lie flat: heroUnlocks holds
// pairs of hero and appearance, replaced holds triples of kind, old item and new item, so a test
// compares one plain vector.
struct Heard {
    std::vector<uint32_t> heroes, unlocked, available, skills, components, replaced, heroUnlocks;
    std::vector<std::wstring> upgrades;  // name | description | picture
    unsigned lists = 0;
};
// One static object, because Listener is a plain function and has no other way to reach the
// running test. It outlives each test, so SetUp has to reset it.
Heard& Notes() {
    static Heard s_heard;
    return s_heard;
}
// Copies what the message points to into Notes, then hands every message on to FrameDefProc, the
// recorded ones too.
int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Heard& h = Notes();
    if (hdr->msgId == UI_MSG_HERO_OFFER) {
        const CharCliHeroOffer& offer = *(const CharCliHeroOffer*)p1;
        for (unsigned i = 0; i < offer.count; ++i)
            h.heroes.push_back(offer.heroes[i].words[CHAR_HERO_WORD_ID]);
    } else if (hdr->msgId == UI_MSG_SKILL_UNLOCK_LISTS) {
        const CharCliSkillUnlockLists& lists = *(const CharCliSkillUnlockLists*)p1;
        EXPECT_EQ(lists.kind, CHAR_TRANSACTION_UNLOCK_SKILL);
        // Assigned, not appended: each raise replaces the one before, so an empty list raised
        // later shows as empty. Single skills and heroes are appended instead.
        h.unlocked.assign(lists.unlocked, lists.unlocked + lists.unlockedCount);
        h.available.assign(lists.available, lists.available + lists.availableCount);
        ++h.lists;
    } else if (hdr->msgId == UI_MSG_SKILL_UNLOCKED) {
        h.skills.push_back(*(const uint32_t*)p1);
    } else if (hdr->msgId == UI_MSG_HERO_UNLOCKED) {
        const CharCliHeroUnlocked& u = *(const CharCliHeroUnlocked*)p1;
        h.heroUnlocks.insert(h.heroUnlocks.end(), {u.hero, u.appearance});
    } else if (hdr->msgId == UI_MSG_UPGRADE_UNLOCKED) {
        const CharCliUpgradeUnlocked& u = *(const CharCliUpgradeUnlocked*)p1;
        // The description pointer may be null; "none" then takes its place, the same word the
        // expected strings use.
        h.upgrades.push_back(std::wstring(u.name) + L"|" + (u.description ? u.description : L"none") + L"|" +
                             std::to_wstring(u.pictureFile));
    } else if (hdr->msgId == UI_MSG_ITEM_UNLOCK_LIST) {
        const CharCliItemUnlockList& list = *(const CharCliItemUnlockList*)p1;
        h.components.assign(list.items, list.items + list.count);
    } else if (hdr->msgId == UI_MSG_COMPONENT_UNLOCKED) {
        const CharCliComponentUnlocked& c = *(const CharCliComponentUnlocked*)p1;
        h.replaced.insert(h.replaced.end(), {c.kind, c.oldItem, c.newItem});
    }
    return FrameDefProc(hdr, p1, p2);
}

class CharCliUnlock : public testing::Test {
protected:
    // The frame core must run before the listener's frame is made. A message Listener handles but
    // this list lacks would leave its notes empty.
    void SetUp() override {
        FrameCoreStart(800, 600);
        const FrameId f = FrameCreate(0, 0, 1, Listener, 0);
        ASSERT_TRUE(f);
        for (unsigned msg : {UI_MSG_HERO_OFFER, UI_MSG_SKILL_UNLOCK_LISTS, UI_MSG_SKILL_UNLOCKED, UI_MSG_ITEM_UNLOCK_LIST,
                            UI_MSG_COMPONENT_UNLOCKED, UI_MSG_HERO_UNLOCKED, UI_MSG_UPGRADE_UNLOCKED})
            FrameRegisterBroadcast(f, msg);
        Notes() = {};
    }
    void TearDown() override {
        // Raises and empties whatever parts a test left behind, so they don't run into the next
        // test's lists. It still broadcasts, so it comes before FrameCoreStop.
        CharCliOnSkillUnlockEnd();
        ItemCliClear();
        FrameCoreStop();
    }
    // The other words of the record stay zero; id and profession are what the cases vary.
    static CharCliHeroRecord Hero(uint32_t id, uint32_t profession) {
        CharCliHeroRecord r = {};
        r.words[CHAR_HERO_WORD_ID] = id;
        r.words[CHAR_HERO_WORD_PROFESSION] = profession;
        return r;
    }
};

}  // namespace

TEST_F(CharCliUnlock, HeroesPastTheTableOrProfessionsAreDropped) {
    // Both edges of each range: heroes 1 and 37 pass, 0 and 38 fail; profession 10 passes, 11
    // fails even with the good hero 5. Only 1 and 37 reach the listener.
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
    // The 9 ahead of the refused 3422 shows that a part with one bad id gives nothing to the list,
    // not even its good ids.
    const uint32_t unlocked[] = {2}, available[] = {4, 8}, bad[] = {9, 3422};
    // The first argument picks the list, 1 for available and 0 for unlocked. This part adds {4},
    // the bad one empties the list, and the later part gives {4, 8}; had the 4 survived, the
    // result would be {4, 4, 8}.
    ASSERT_TRUE(CharCliOnSkillUnlockPart(1, 1, available));
    EXPECT_FALSE(CharCliOnSkillUnlockPart(1, 2, bad));  // drops what the list held
    ASSERT_TRUE(CharCliOnSkillUnlockPart(0, 1, unlocked));
    ASSERT_TRUE(CharCliOnSkillUnlockPart(1, 2, available));
    // Parts only gather; nothing is raised before the end call.
    EXPECT_EQ(Notes().lists, 0u);
    CharCliOnSkillUnlockEnd();
    EXPECT_EQ(Notes().lists, 1u);
    EXPECT_EQ(Notes().unlocked, std::vector<uint32_t>({2}));
    EXPECT_EQ(Notes().available, std::vector<uint32_t>({4, 8}));
    // Emptied for the next profession.
    CharCliOnSkillUnlockEnd();
    // The notes still held {2} and {4, 8}, so empty ones prove that the second end call raised its
    // lists, and raised them empty.
    EXPECT_TRUE(Notes().unlocked.empty() && Notes().available.empty());
    // A list past its bound goes whole.
    std::vector<uint32_t> many(CHAR_SKILL_UNLOCK_LIST_MAX, 4);
    // Exactly the bound is accepted, repeated ids included. One id more is refused and takes the
    // full list with it.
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

TEST_F(CharCliUnlock, ItemUnlockListsKeepOnlyKnownComponents) {
    // 0x51 and 0x52 components, 0x53 a sword, 0x54 unknown.
    ItemCliData component = {}, sword = {};
    component.type = ITEM_TYPE_COMPONENT;
    sword.type = 2;
    ItemCliSetItem(0x51, component);
    ItemCliSetItem(0x52, component);
    ItemCliSetItem(0x53, sword);
    // The good 0x52 stands last, so the scan must go on past the sword and the unknown item.
    // Dropping single items doesn't fail the call.
    const uint32_t ids[] = {0x51, 0x53, 0x54, 0x52};
    EXPECT_TRUE(CharCliOnItemUnlockList(CHAR_TRANSACTION_UNLOCK_ITEM, 4, ids));
    EXPECT_EQ(Notes().components, std::vector<uint32_t>({0x51, 0x52}));
    // A count past the bound drops the list.
    Notes().components = {7};
    // The array has four ids, so the count must be refused before any id is read. The 7 left in
    // the notes shows that nothing was raised.
    EXPECT_FALSE(CharCliOnItemUnlockList(CHAR_TRANSACTION_UNLOCK_ITEM, CHAR_ITEM_UNLOCK_LIST_MAX + 1, ids));
    EXPECT_EQ(Notes().components, std::vector<uint32_t>({7}));

    // A component replaced: the old one known, the new one known or none.
    EXPECT_TRUE(CharCliOnComponentUnlocked(CHAR_TRANSACTION_UNLOCK_ITEM, 0x51, 0x52));
    EXPECT_TRUE(CharCliOnComponentUnlocked(CHAR_TRANSACTION_UNLOCK_ITEM, 0x52, 0));
    EXPECT_FALSE(CharCliOnComponentUnlocked(CHAR_TRANSACTION_UNLOCK_ITEM, 0x54, 0x51));
    EXPECT_FALSE(CharCliOnComponentUnlocked(CHAR_TRANSACTION_UNLOCK_ITEM, 0x51, 0x54));
    // Two triples from the two accepted calls; 15 is the transaction kind passed through, and the
    // closing 0 means no new component.
    EXPECT_EQ(Notes().replaced, std::vector<uint32_t>({15, 0x51, 0x52, 15, 0x52, 0}));

    // The details become modifiers 614 and 603; a type past the table or an unknown item is refused.
    EXPECT_TRUE(CharCliOnComponentDetail(0x51, 1000, 27));
    EXPECT_EQ(ItemCliGetModifier(0x51, ITEM_MOD_UNLOCK_COST), 1000u);
    EXPECT_EQ(ItemCliGetModifier(0x51, ITEM_MOD_TARGET_TYPE), 27u);
    EXPECT_FALSE(CharCliOnComponentDetail(0x52, 5, ITEM_TYPES));
    EXPECT_FALSE(CharCliOnComponentDetail(0x54, 5, 0));
    // The refused call carried a cost of 5; reading 0 here shows that a bad type keeps the cost
    // from being stored as well.
    EXPECT_EQ(ItemCliGetModifier(0x52, ITEM_MOD_UNLOCK_COST), 0u);
}

// An unlocked hero must be one of the table; its look goes with it.
TEST_F(CharCliUnlock, UnlockedHeroesPastTheTableAreDropped) {
    const struct {
        uint32_t hero;
        bool kept;
    } cases[] = {{1, true}, {37, true}, {0, false}, {38, false}, {0xFFFFFFFF, false}};
    std::vector<uint32_t> expected;
    for (const auto& c : cases) {
        // The appearance is the same in every case and is handed on as given, so the hero alone
        // decides. Expected are {1, 0x10002, 37, 0x10002}.
        EXPECT_EQ(CharCliOnHeroUnlocked(c.hero, 0x10002), c.kept) << c.hero;
        if (c.kept)
            expected.insert(expected.end(), {c.hero, 0x10002});
    }
    EXPECT_EQ(Notes().heroUnlocks, expected);
}

// An unlocked upgrade carries its texts as ids the client codes: a name
// that names no text, a description past the texts or no picture drops it;
// a description of 0 is none.
TEST_F(CharCliUnlock, UnlockedUpgradesNeedAPictureAndTextsThatExist) {
    // Each refused row has a single fault. Text 100297 is the last accepted and 100298 the first
    // refused, for name and description alike; 0 is refused as a name but allowed as a
    // description.
    const struct {
        uint32_t picture, name, description;
        bool kept;
    } cases[] = {
        {0xFB0001, 1000, 1001, true}, {0xFB0001, 1000, 0, true},     {0, 1000, 1001, false},
        {0xFB0001, 0, 1001, false},   {0xFB0001, 100298, 0, false}, {0xFB0001, 1000, 100298, false},
        {0xFB0001, 100297, 0, true},
    };
    std::vector<std::wstring> expected;
    for (const auto& c : cases) {
        EXPECT_EQ(CharCliOnUpgradeUnlocked(3, c.picture, c.name, c.description), c.kept) << c.name << " " << c.description;
        if (c.kept)
            expected.push_back(std::wstring(TextEncodeId(c.name)) + L"|" +
                               (c.description ? std::wstring(TextEncodeId(c.description)) : L"none") + L"|" +
                               std::to_wstring(c.picture));
    }
    // Three rows are kept, in order. The picture is compared in decimal, so 0xFB0001 reads
    // 16449537.
    EXPECT_EQ(Notes().upgrades, expected);
}
