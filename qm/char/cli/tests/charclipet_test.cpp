// The pets' records as the stand-in game server sends them: a pet of the
// player's character or of an own hero is kept with its name and stance and
// named to the UI; a pet of agent 0 or past the limit, owned by itself, by
// nobody's character, with no stance or a name that is no coded text, or one
// too many, is dropped; a pet gone is told to the UI.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliparty.h"
#include "qm/char/cli/charclipet.h"
#include "qm/char/cli/tests/charclichannel.h"
#include "qm/party/cli/partycli.h"
#include "tools/standin/servers/sipets.h"
#include "tools/standin/servers/sitexts.h"

namespace {

const AgentId PLAYER_AGENT = 1, HERO_AGENT = 12, HENCHMAN_AGENT = 5;

std::vector<std::pair<unsigned, uint32_t>>& Heard() {
    static std::vector<std::pair<unsigned, uint32_t>> s_heard;
    return s_heard;
}
int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if ((hdr->msgId == UI_MSG_PET_NAME_CHANGED || hdr->msgId == UI_MSG_PET_REMOVED) && p1)
        Heard().push_back({hdr->msgId, *(const uint32_t*)p1});
    return FrameDefProc(hdr, p1, p2);
}

class CharCliPets : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_channel.Ready());
        Heard().clear();
        FrameCoreStart(800, 600);
        const FrameId listener = FrameCreate(0, 0, 1, Listener, 0);
        FrameRegisterBroadcast(listener, UI_MSG_PET_NAME_CHANGED);
        FrameRegisterBroadcast(listener, UI_MSG_PET_REMOVED);
        CharCliPlayerSetAgent(7, PLAYER_AGENT);
        uint32_t players[] = {7}, heroes[] = {HERO_AGENT}, owners[] = {7}, ids[] = {1}, henchmen[] = {HENCHMAN_AGENT};
        PartyCliParty p = {1, 1, 1, players, heroes, henchmen};
        p.heroOwners = owners;
        p.heroIds = ids;
        ASSERT_TRUE(PartyCliSetOwnParty(p));
    }
    void TearDown() override {
        FrameDestroyChildren(FrameGetRootId());
        FrameCoreStop();
        CharCliPetClear();
        CharCliHeroOrdersClear();
        PartyCliClear();
        CharCliPlayerClearAll();
    }
    bool Send(uint32_t pet, uint32_t owner, uint32_t mode, const std::wstring& name) {
        return m_channel.Send(standin::WorldPet(pet, owner, mode, name));
    }
    static unsigned Count() {
        unsigned cursor = 0, n = 0;
        while (CharCliPetEnum(&cursor))
            ++n;
        return n;
    }
    CCharChannel m_channel;
};

}  // namespace

TEST_F(CharCliPets, APetOfThePlayerOrAnOwnHeroIsKept) {
    ASSERT_TRUE(Send(15, PLAYER_AGENT, 1, standin::CodedLiteral(L"Whisker")));
    ASSERT_TRUE(Send(16, HERO_AGENT, 2, standin::CodedLiteral(L"Ember")));
    CharCliPet pet = {};
    ASSERT_TRUE(CharCliPetFind(15, &pet));
    EXPECT_EQ(pet.owner, PLAYER_AGENT);
    EXPECT_EQ(pet.aiMode, 1u);
    EXPECT_EQ(pet.target, 0u);
    EXPECT_EQ(std::wstring(pet.name), standin::CodedLiteral(L"Whisker"));
    ASSERT_TRUE(CharCliPetFind(16, &pet));
    EXPECT_EQ(pet.owner, HERO_AGENT);
    EXPECT_FALSE(CharCliPetFind(12, nullptr)) << "a hero is no pet";
    EXPECT_EQ(Heard(), (std::vector<std::pair<unsigned, uint32_t>>{{UI_MSG_PET_NAME_CHANGED, 15},
                                                                   {UI_MSG_PET_NAME_CHANGED, 16}}));
    // Reported again, it is the same pet; the orders' reports give its stance and target.
    ASSERT_TRUE(Send(15, PLAYER_AGENT, 0, standin::CodedLiteral(L"Whisker")));
    EXPECT_EQ(Count(), 2u);
    ASSERT_TRUE(CharCliHeroOrdersArrived(15, 2, 3));
    ASSERT_TRUE(CharCliPetFind(15, &pet));
    EXPECT_EQ(pet.aiMode, 2u);
    EXPECT_EQ(pet.target, 3u);

    // Gone: told once; an unknown pet's removal is not.
    ASSERT_TRUE(m_channel.Send(standin::WorldPetRemoved(15)));
    ASSERT_TRUE(m_channel.Send(standin::WorldPetRemoved(15)));
    EXPECT_FALSE(CharCliPetFind(15, nullptr));
    EXPECT_EQ(Heard().back(), (std::pair<unsigned, uint32_t>{UI_MSG_PET_REMOVED, 15}));
    EXPECT_EQ(Heard().size(), 4u);
}

TEST_F(CharCliPets, BadRecordsAreDropped) {
    const std::wstring name = standin::CodedLiteral(L"Whisker");
    const struct {
        uint32_t pet, owner, mode;
        std::wstring name;
        const char* why;
    } bad[] = {
        {0, PLAYER_AGENT, 1, name, "agent 0"},
        {AGENT_ID_LIMIT, PLAYER_AGENT, 1, name, "past the agent limit"},
        {15, 15, 1, name, "owned by itself"},
        {15, 0, 1, name, "owned by nobody"},
        {15, HENCHMAN_AGENT, 1, name, "owned by a henchman"},
        {15, 99, 1, name, "owned by an unknown agent"},
        {15, PLAYER_AGENT, CHAR_AI_MODES, name, "no stance"},
        {15, PLAYER_AGENT, 1, L"\x0001", "a name that is no coded text"},
    };
    for (const auto& b : bad) {
        ASSERT_TRUE(Send(b.pet, b.owner, b.mode, b.name)) << b.why;
        EXPECT_EQ(Count(), 0u) << b.why;
    }
    EXPECT_TRUE(Heard().empty());
    // One pet past the most.
    for (uint32_t i = 0; i < CHAR_PETS_MAX; ++i)
        ASSERT_TRUE(Send(100 + i, PLAYER_AGENT, 1, name));
    ASSERT_TRUE(Send(200, PLAYER_AGENT, 1, name));
    EXPECT_EQ(Count(), CHAR_PETS_MAX);
    EXPECT_FALSE(CharCliPetFind(200, nullptr));
}

// The orders' reports by whose they are: a pet's as {agent, value}, the
// target before the stance; a hero's as a hero activation's record, which
// the game view reads at four words with the stance in the fourth.
struct Raised {
    unsigned msg;
    std::vector<uint32_t> words;
    bool operator==(const Raised&) const = default;
};
std::vector<Raised>& Reports() {
    static std::vector<Raised> s_reports;
    return s_reports;
}
int ReportListener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_EX && p1) {
        const uint32_t* w = (const uint32_t*)p1;
        Reports().push_back({hdr->msgId, std::vector<uint32_t>(w, w + FrameGetBroadcastBytes() / 4)});
    }
    return FrameDefProc(hdr, p1, p2);
}

TEST_F(CharCliPets, OrdersAreReportedAsAPetsOrAHerosRecord) {
    Reports().clear();
    const FrameId listener = FrameCreate(0, 0, 2, ReportListener, 0);
    for (unsigned m : {UI_MSG_HERO_AI_MODE, UI_MSG_HERO_TARGET, UI_MSG_PET_AI_MODE, UI_MSG_PET_TARGET})
        FrameRegisterBroadcast(listener, m);
    ASSERT_TRUE(Send(15, PLAYER_AGENT, 1, standin::CodedLiteral(L"Whisker")));
    const uint32_t HERO = 1, NONE = CHAR_HEROES_ALL;
    const struct {
        AgentId agent;
        uint32_t mode;
        AgentId target;
        std::vector<Raised> raised;
    } cases[] = {
        // New: both told.
        {15, 2, 3, {{UI_MSG_PET_TARGET, {15, 3}}, {UI_MSG_PET_AI_MODE, {15, 2}}}},
        // Only the stance changed.
        {15, 0, 3, {{UI_MSG_PET_AI_MODE, {15, 0}}}},
        // Only the target.
        {15, 0, 0, {{UI_MSG_PET_TARGET, {15, 0}}}},
        // The same again: nothing.
        {15, 0, 0, {}},
        {HERO_AGENT, 2, 9,
         {{UI_MSG_HERO_AI_MODE, {HERO, HERO_AGENT, 0, 2, 0, 0, 0, 0, 9}},
          {UI_MSG_HERO_TARGET, {HERO, HERO_AGENT, 0, 2, 0, 0, 0, 0, 9}}}},
        // An agent the own party lists as no hero has no hero id.
        {30, 1, 0,
         {{UI_MSG_HERO_AI_MODE, {NONE, 30, 0, 1, 0, 0, 0, 0, 0}},
          {UI_MSG_HERO_TARGET, {NONE, 30, 0, 1, 0, 0, 0, 0, 0}}}},
    };
    for (const auto& c : cases) {
        Reports().clear();
        ASSERT_TRUE(CharCliHeroOrdersArrived(c.agent, c.mode, c.target));
        EXPECT_EQ(Reports(), c.raised) << "agent " << c.agent << " stance " << c.mode << " target " << c.target;
    }
    static_assert(sizeof(CharCliHeroOrdersNote) >= 16, "the game view reads four words");
}
