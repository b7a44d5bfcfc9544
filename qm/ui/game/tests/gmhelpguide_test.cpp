// The help guide's recent missions and skills (newest first, their limits,
// a repeat of the newest changing nothing) and its search address.
#include "qm/ui/tests/uitest.h"

#include <string>
#include <vector>

#include "base/services/url.h"
#include "qm/ui/game/gmhelpguide.h"

namespace {

std::vector<unsigned> g_broadcasts;

int Listener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == HELP_MSG_RECENT_MISSIONS || hdr->msgId == HELP_MSG_RECENT_SKILLS)
        g_broadcasts.push_back(hdr->msgId);
    return FrameDefProc(hdr, p1, p2);
}

class HelpGuide : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        HelpGuideClearRecent();
        g_broadcasts.clear();
        m_listener = FrameCreate(0, 0, 6, Listener, 0);
        FrameRegisterBroadcast(m_listener, HELP_MSG_RECENT_MISSIONS);
        FrameRegisterBroadcast(m_listener, HELP_MSG_RECENT_SKILLS);
    }
    void TearDown() override {
        FrameDestroy(m_listener);
        HelpGuideClearRecent();
        UiTest::TearDown();
    }
    static std::vector<unsigned> Skills() {
        unsigned out[HELP_RECENT_SKILLS];
        const unsigned n = HelpGuideGetRecentSkills(out);
        return std::vector<unsigned>(out, out + n);
    }
    static std::vector<std::pair<unsigned, unsigned>> Missions() {
        HelpGuideMission out[HELP_RECENT_MISSIONS];
        const unsigned n = HelpGuideGetRecentMissions(out);
        std::vector<std::pair<unsigned, unsigned>> v;
        for (unsigned i = 0; i < n; ++i)
            v.push_back({out[i].mission, out[i].mapKind});
        return v;
    }
    FrameId m_listener = 0;
};

}  // namespace

TEST_F(HelpGuide, RecentMissionsNewestFirstAtMostFive) {
    for (unsigned m : {10u, 11u, 12u, 13u, 14u, 15u})
        HelpGuideNoteMission(m, 0);
    EXPECT_EQ(Missions(), (std::vector<std::pair<unsigned, unsigned>>{{15, 0}, {14, 0}, {13, 0}, {12, 0}, {11, 0}}));
    EXPECT_EQ(g_broadcasts.size(), 6u);
    HelpGuideNoteMission(15, 0);
    EXPECT_EQ(g_broadcasts.size(), 6u) << "the newest again: no change";
    HelpGuideNoteMission(12, 0);
    HelpGuideNoteMission(12, 1);  // the same mission on a game map is another pair
    EXPECT_EQ(Missions(), (std::vector<std::pair<unsigned, unsigned>>{{12, 1}, {12, 0}, {15, 0}, {14, 0}, {13, 0}}));
    EXPECT_EQ(g_broadcasts.size(), 8u);
    HelpGuideNoteMission(877, 0);
    HelpGuideNoteMission(3, 2);
    EXPECT_EQ(Missions().front(), (std::pair<unsigned, unsigned>{12, 1})) << "ids from outside checked";
}

TEST_F(HelpGuide, RecentSkillsMoveToTheFrontAtMostEighteen) {
    for (unsigned s = 1; s <= 20; ++s)
        HelpGuideNoteSkill(s);
    std::vector<unsigned> expected;
    for (unsigned s = 20; s >= 3; --s)
        expected.push_back(s);
    EXPECT_EQ(Skills(), expected);
    HelpGuideNoteSkill(20);
    EXPECT_EQ(g_broadcasts.size(), 20u);
    HelpGuideNoteSkill(10);
    EXPECT_EQ(Skills().front(), 10u);
    EXPECT_EQ(Skills().size(), 18u) << "moved, not added";
    EXPECT_EQ(g_broadcasts, std::vector<unsigned>(21, HELP_MSG_RECENT_SKILLS));
    HelpGuideNoteSkill(3422);
    EXPECT_EQ(Skills().front(), 10u);
}

// The search text goes into the query percent-encoded as UTF-8 (a space as "+"); an empty box opens the wiki itself.
TEST_F(HelpGuide, TheSearchAddress) {
    UrlSetLanguage(0);
    char address[URL_OPEN_CHARS], wiki[URL_OPEN_CHARS];
    HelpGuideSearchAddress(L"", URL_OPEN_CHARS, wiki);
    UrlBuild(HELP_URL_WIKI, URL_OPEN_CHARS, address);
    EXPECT_STREQ(wiki, address);
    HelpGuideSearchAddress(L"Fire & Ice/Caf\u00e9?", URL_OPEN_CHARS, address);
    const std::string a = address;
    EXPECT_NE(a.find("?search=Fire+%26+Ice%2FCaf%C3%A9%3F"), std::string::npos) << a;
    EXPECT_EQ(a.find(' '), std::string::npos);
}

// A mission link's kind of place by the map's type, in an outpost (0) and on
// a game map (1); 0 where the type has none for that kind of map.
TEST(HelpGuideMissionType, ByMapTypeAndKind) {
    struct Case {
        unsigned mapType, outpost, game;
    } const CASES[] = {{0, 70144, 70143},  {1, 70151, 70150}, {12, 70151, 70150}, {2, 0, 70145},
                       {4, 70147, 0},      {5, 70149, 70148}, {9, 70149, 70148},  {10, 70152, 0},
                       {16, 70141, 70140}, {18, 0, 71286},    {19, 77604, 0},     {14, 0, 0},
                       {17, 0, 0},         {20, 0, 0},        {21, 0, 0}};
    for (const Case& c : CASES) {
        EXPECT_EQ(HelpGuideMissionTypeText(c.mapType, 0), c.outpost) << c.mapType;
        EXPECT_EQ(HelpGuideMissionTypeText(c.mapType, 1), c.game) << c.mapType;
    }
}
