// The notifications that need agents standing on the map: shakes that
// weaken with the distance from the focus agent, and the tags over other
// players' characters in outposts.
#include <gtest/gtest.h>

#include <vector>

#include "qm/ui/game/gmviewint.h"
#include "qm/ui/game/gmviewnotify.h"
#include "qm/ui/game/tests/gmcamtest.h"
#include "qm/ui/uihooks.h"

using gmcamtest::CamMapTest;

namespace {

std::vector<GmViewPartyTag> g_tags;
unsigned g_missionType;

int ViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST)
        GmViewNotify(hdr->frameId, hdr->msgId, p1, p2);
    return FrameDefProc(hdr, p1, p2);
}

int TagProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        g_tags.push_back(*(const GmViewPartyTag*)*(const uintptr_t*)p1);
    return FrameDefProc(hdr, p1, p2);
}

class GmViewNotifyMap : public CamMapTest {
protected:
    void SetUp() override {
        CamMapTest::SetUp();
        g_tags.clear();
        g_missionType = 0;
        UiHooks ui = {};
        ui.missionGetType = [](unsigned) { return g_missionType; };
        UiSetHooks(&ui);
        GmViewSetNotifyProc(GMVIEW_PROC_PARTY_TAG, TagProc);
        IGmView() = {};
        m_view = FrameCreate(0, 0, 6, ViewProc, 0, L"GmView");
        IGmView().frame = m_view;
        GmViewRegisterBroadcasts(m_view);
        AddAgent(gmcamtest::HERO, 0, 0, 1, 0, 80, true);
    }
    void TearDown() override {
        FrameDestroy(m_view);
        IGmView() = {};
        GmViewSetNotifyProc(GMVIEW_PROC_PARTY_TAG, nullptr);
        UiSetHooks(nullptr);
        MissionCliSetMap(MISSION_MAP_NONE);
        CamMapTest::TearDown();
    }
    FrameId m_view = 0;
};

}  // namespace

// The blow's amplitude less 0.0032 per unit of distance shakes the camera;
// from far enough away nothing is left.
TEST_F(GmViewNotifyMap, ShakesWeakenWithTheDistance) {
    AddAgent(41, 1000, 0);
    AddAgent(42, 0, 2000);
    AvUpdate(0);
    const struct {
        float amplitude, seconds;
        uint32_t agent;
    } closeBy = {6, 0.25f, 41}, farAway = {6, 0.25f, 42};
    FrameBroadcast(0x10000072, (void*)&farAway, sizeof(farAway));
    EXPECT_EQ(GmCamGet()->shakeTime, 0) << "6 - 0.0032 x 2000 < 0";
    FrameBroadcast(0x10000072, (void*)&closeBy, sizeof(closeBy));
    EXPECT_NEAR(GmCamGet()->jitterAmplitude, 6 - 0.0032f * 1000, 0.05f);
    EXPECT_EQ(GmCamGet()->shakeTime, 0.25f);
    GmCamReset();
    GmCamGet()->shakeTime = 0;
    // From a point: the distance on the ground.
    const float point[] = {10, 0.5f, 0, 2000};
    FrameBroadcast(0x10000073, (void*)point, sizeof(point));
    EXPECT_NEAR(GmCamGet()->jitterAmplitude, 10 - 0.0032f * 2000, 0.05f);
    EXPECT_EQ(GmCamGet()->shakeTime, 0.5f);
}

// In an outpost every other player's character gets its tag, in the
// newcomers' colour for rank 1; none for the own player, on a game map, in
// the missions without tags, or for a player without a character here.
TEST_F(GmViewNotifyMap, OtherPlayersGetTheirPartyTags) {
    AddAgent(43, 300, 0);
    AddAgent(44, 0, 300);
    CharCliPlayerSetAgent(3, 43);
    CharCliPlayerSetAgent(4, 44);
    CharCliPlayerRecord rank1 = {};
    rank1.words[CHAR_PLAYER_WORD_RANK] = 1;
    CharCliPlayerSetRecord(4, rank1);
    MissionCliSetMap(MISSION_MAP_OUTPOST);
    for (uint32_t player : {3u, 4u, gmcamtest::PLAYER, 12u})
        FrameBroadcast(0x10000048, (void*)(uintptr_t)player, 0);
    ASSERT_EQ(g_tags.size(), 2u);
    EXPECT_EQ(g_tags[0].player, 3u);
    EXPECT_EQ(g_tags[0].color, 0xFF00FFFFu);
    EXPECT_EQ(g_tags[1].player, 4u);
    EXPECT_EQ(g_tags[1].color, 0xFFFFFFFFu);
    EXPECT_TRUE(FrameGetChild(m_view, 0x4000000 + 43));
    // A tag is made anew, never twice.
    FrameBroadcast(0x10000048, (void*)(uintptr_t)3, 0);
    unsigned tags = 0;
    for (FrameId c = FrameGetRelated(m_view, 1, 0); c; c = FrameGetRelated(m_view, 5, c))
        tags += FrameGetChildCode(c) == 0x4000000 + 43;
    EXPECT_EQ(tags, 1u);
    g_tags.clear();
    g_missionType = 19;
    FrameBroadcast(0x10000048, (void*)(uintptr_t)3, 0);
    g_missionType = 0;
    MissionCliSetMap(MISSION_MAP_GAME);
    FrameBroadcast(0x10000048, (void*)(uintptr_t)3, 0);
    EXPECT_TRUE(g_tags.empty());
}
