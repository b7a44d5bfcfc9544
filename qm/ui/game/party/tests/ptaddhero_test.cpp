// The add-hero list: the prompt first, then the account's heroes not in the
// party grouped by primary profession (a disabled hero listed but not to be
// chosen); there while the party has room and the player may bring another
// of the pool's heroes, gone while the membership is held or the mission
// takes no heroes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/controls/ctldroplist.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcliherodata.h"
#include "qm/const/tests/consttest.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/party/party.h"

namespace {

class PtAddHero : public testing::Test {
protected:
    void SetUp() override {
        MissionCliSetPlayerId(7);
        MissionCliSetMap(MISSION_MAP_OUTPOST);
        ASSERT_TRUE(Mission(0));
        FrameCoreStart(800, 600);
        const uint32_t players[] = {7};
        ASSERT_TRUE(PartyCliSetOwnParty({1, 0, 0, players, nullptr, nullptr}));
        for (const CharCliHeroData& d : {CharCliHeroData{1, 0, 20, 3, 0, true, true, L"Talia"},
                                         CharCliHeroData{5, 0, 15, 2, 0, true, false, L"Orrin"},
                                         CharCliHeroData{9, 0, 10, 3, 1, false, true, L""},
                                         CharCliHeroData{11, 30, 10, 1, 0, true, true, L"Away"}})
            ASSERT_TRUE(CharCliHeroDataArrived(d));
        m_list = FrameCreate(0, 0, 3, GmPartyAddHeroProc, 0);
        ASSERT_TRUE(m_list);
    }
    void TearDown() override {
        FrameCoreStop();
        PartyCliClear();
        CharCliHeroDataClear();
        MissionCliSetMap(MISSION_MAP_NONE);
        MissionCliSetMission(MISSION_NONE);
        MissionCliSetPlayerId(0);
        ConstTablesReset();
    }
    static bool Mission(uint32_t flags) {
        ConstTablesReset();
        const MissionRow mission = {MISSION, {{CONST_MISSION_WORD_FLAGS, flags}, {CONST_MISSION_WORD_PARTY_LIMIT, 4}}};
        if (!LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk({mission})}})))
            return false;
        MissionCliSetMission(MISSION);
        return true;
    }
    std::vector<uint32_t> Listed() const {
        const FrameId drop = FrameGetChild(m_list, 0);
        unsigned count = 0;
        FrameSendMsg(drop, CTL_DROPLIST_MSG_GET_COUNT, &count, nullptr);
        std::vector<uint32_t> heroes;
        for (unsigned i = 0; i < count; ++i) {
            CtlDropListData data = {i, 0};
            FrameSendMsg(drop, CTL_DROPLIST_MSG_GET_DATA, &data, nullptr);
            heroes.push_back(data.data);
        }
        return heroes;
    }
    static const unsigned MISSION = 5;
    FrameId m_list = 0;
};

}  // namespace

TEST_F(PtAddHero, ThePoolByProfessionAfterThePrompt) {
    EXPECT_TRUE(FrameIsShown(m_list));
    // Orrin (profession 2) before Talia and the hero without a name (3);
    // the hero away in the party (its agent set) is not offered.
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{0, 5, 1, 9}));
    const uint32_t players[] = {7}, heroes[] = {40}, owners[] = {7}, ids[] = {1};
    ASSERT_TRUE(PartyCliSetOwnParty({1, 1, 0, players, heroes, nullptr, owners, ids}));
    EXPECT_EQ(Listed(), (std::vector<uint32_t>{0, 5, 9}));  // Talia joined
}

TEST_F(PtAddHero, ThereWhileThePartyHasRoomAndThePlayerMayBringMore) {
    // Three of the player's heroes of four in the pool, then the fourth member.
    const uint32_t players[] = {7}, heroes[] = {40, 41, 42}, owners[] = {7, 7, 7}, ids[] = {1, 5, 9};
    ASSERT_TRUE(PartyCliSetOwnParty({1, 3, 0, players, heroes, nullptr, owners, ids}));
    EXPECT_FALSE(FrameIsShown(m_list));  // a party of four: full
    ASSERT_TRUE(PartyCliSetOwnParty({1, 2, 0, players, heroes, nullptr, owners, ids}));
    EXPECT_TRUE(FrameIsShown(m_list));
    PartyCliLockMembership();
    EXPECT_FALSE(FrameIsShown(m_list));
    PartyCliUnlockMembership();
    EXPECT_TRUE(FrameIsShown(m_list));
    CharCliHeroDataClear();  // an empty pool offers no hero
    ASSERT_TRUE(PartyCliSetOwnParty({1, 0, 0, players, nullptr, nullptr}));
    EXPECT_FALSE(FrameIsShown(m_list));
}

TEST_F(PtAddHero, NotWhereTheMissionTakesNoHeroes) {
    ASSERT_TRUE(Mission(0x4000000));
    FrameDestroy(m_list);
    m_list = FrameCreate(0, 0, 3, GmPartyAddHeroProc, 0);
    EXPECT_FALSE(FrameIsShown(m_list));
}
