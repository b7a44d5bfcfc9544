// The game UI context and the game UI's small services: known answers of
// the display time, the unlock texts and the order tables, the context's
// reset values, the icon cache's references and trim, the own side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmapi.h"
#include "qm/ui/game/gmcontext.h"
#include "qm/ui/game/tests/gmcamtest.h"

TEST(GmApi, ATextStaysASecondAndAFractionForEachCharacter) {
    EXPECT_FLOAT_EQ(GmTextDisplaySeconds(L""), 1.0f);
    EXPECT_FLOAT_EQ(GmTextDisplaySeconds(L"twenty characters!!!"), 2.5f);
}

TEST(GmApi, ItemTypeUnlockTexts) {
    const unsigned N = GM_TEXT_NONE, W = GM_UNLOCK_FLAG_WEAPON, F = GM_UNLOCK_FLAG_FOCUS;
    struct Case {
        unsigned type;
        uint32_t flags;
        unsigned text;
    } cases[] = {
        {0, 0, 8629},         {19, W, 53717},      {13, F, 8629},       {2, 0, N},           {2, W, 8624},
        {2, F, 8636},         {2, W | F, 8624},    {5, F, 8637},        {12, W, N},          {12, F, 39659},
        {15, W, 8626},        {22, F, 39660},      {24, W | F, 39661},  {26, F, 8639},       {27, W, 8628},
        {32, F, 21697},       {35, W, 39535},      {36, F, 39540},      {1, W | F, N},       {45, F, N},
        // The flag of every type wins over the type.
        {1, GM_UNLOCK_FLAG_ALWAYS, 39906}, {2, W | GM_UNLOCK_FLAG_ALWAYS, 39906},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmItemTypeGetUnlockTextId(c.type, c.flags), c.text) << c.type << " " << std::hex << c.flags;
}

TEST(GmApi, OrderTables) {
    const GmOrderPair* table = nullptr;
    unsigned count = 9;
    GmGetOrderTable(17, &table, &count);
    ASSERT_EQ(count, 8u);
    const uint32_t positions[8] = {0, 1, 2, 7, 3, 4, 5, 6};
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(table[i].value, i);
        EXPECT_EQ(table[i].position, positions[i]);
    }
    for (unsigned kind : {16u, 18u}) {
        GmGetOrderTable(kind, &table, &count);
        ASSERT_EQ(count, 3u);
        EXPECT_EQ(table[0].value, 2u);
        EXPECT_EQ(table[0].position, 2u);
    }
    for (unsigned kind : {0u, 1u, 19u}) {
        GmGetOrderTable(kind, &table, &count);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(table, nullptr);
    }
}

TEST(GmApi, TheContextStartsAndResetsAtItsValues) {
    GmContextCreate();
    GmContext* c = GmContextGet();
    EXPECT_FLOAT_EQ(c->mapZoom, 1.0f);
    EXPECT_EQ(c->partyBattle, 11u);
    EXPECT_EQ(c->partySearchTab, 0u);
    ASSERT_EQ(c->battleName15.Count(), 1u);
    EXPECT_EQ(c->battleName15[0], 0);
    EXPECT_EQ(c->heroCommanders.Count(), 0u);
    c->mapZoom = 3;
    c->partyBattle = 2;
    c->deckBuilder[7] = 5;
    c->heroCommanders.Add({1, 2, 3});
    c->heroCommanderSlot[6] = 4;
    GmContextReset();
    EXPECT_EQ(GmContextGet(), c);
    EXPECT_FLOAT_EQ(c->mapZoom, 1.0f);
    EXPECT_EQ(c->partyBattle, 11u);
    EXPECT_EQ(c->deckBuilder[7], 0u);
    EXPECT_EQ(c->heroCommanderSlot[6], 0u);
    EXPECT_EQ(c->heroCommanders.Count(), 0u);
    GmContextDestroy();
    GmContextDestroy();  // harmless
}

// References count; the last release destroys the cache, and a new first
// reference makes a new, empty one.
TEST(GmApi, TheIconCacheLivesWhileReferencedAndTrimsToTheLastHundred) {
    gmcamtest::UseEmptyArchive("gmapi-tests");
    SkillImageCacheAddRef();
    SkillImageCacheAddRef();
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; id <= 150; ++id)
        ids.push_back(0x7F0000 + id);  // files the archive does not hold: entries without textures
    SkillImagePreloadIcons((unsigned)ids.size(), ids.data());
    EXPECT_EQ(SkillImageCacheCount(), 150u);
    SkillImagePreloadIcons(1, ids.data());  // known: used again, not added
    EXPECT_EQ(SkillImageCacheCount(), 150u);
    SkillImageCacheTrim();
    EXPECT_EQ(SkillImageCacheCount(), 100u);
    SkillImageCacheRelease();
    EXPECT_EQ(SkillImageCacheCount(), 100u);
    SkillImageCacheRelease();
    EXPECT_EQ(SkillImageCacheCount(), 0u);
    SkillImageCacheAddRef();
    EXPECT_EQ(SkillImageCacheCount(), 0u);
    SkillImagePreloadIcons(1, ids.data());
    EXPECT_EQ(SkillImageCacheCount(), 1u);
    SkillImageCacheRelease();
}

TEST(GmApi, TheOwnSide) {
    MissionCliSetPlayerId(7);
    EXPECT_FALSE(GmIsOwnSidePlayer(0));
    EXPECT_TRUE(GmIsOwnSidePlayer(7));
    EXPECT_FALSE(GmIsOwnSidePlayer(8));  // no party flag on a character the client does not have
    EXPECT_FALSE(GmIsOwnSideAgent(0));
    EXPECT_FALSE(GmIsOwnSideAgent(5));  // no controlled character
    MissionCliSetObserver(true);
    EXPECT_TRUE(GmIsOwnSidePlayer(8));
    EXPECT_TRUE(GmIsOwnSideAgent(5));
    EXPECT_FALSE(GmIsOwnSideAgent(0));
    MissionCliSetObserver(false);
    MissionCliSetPlayerId(0);
}
