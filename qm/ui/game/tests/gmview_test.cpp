// The game view's own rules on frames of the tests' own: a control is shown
// only while none of its hidden bits is set, the HUD's ranges for a
// cinematic and the world map, the customisable controls, the agent texts'
// codes, a projection from far outside the world logged as an invalid
// frustum and reset, and the performance overlays' list.
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/gr/grxform.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmperf.h"
#include "qm/ui/game/gmview.h"
#include "qm/ui/game/gmviewint.h"

namespace {

int PlainProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return FrameDefProc(hdr, p1, p2);
}

class GmView : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        IGmView() = {};
        m_view = FrameCreate(0, 0, 6, PlainProc, 0);
        for (unsigned code : {9u, 10u, 11u, 85u, 131u, 132u, 133u})
            m_children[code] = FrameCreate(m_view, 0, code, PlainProc, 0);
    }
    void TearDown() override {
        FrameCoreStop();
        IGmView() = {};
    }
    bool Shown(unsigned code) { return FrameIsShown(m_children[code]); }

    FrameId m_view = 0;
    FrameId m_children[CONTROL_DIRECTLY_MAPPED_TERM] = {};
};

}  // namespace

// Every reason that hides a control keeps it hidden until all are gone.
TEST_F(GmView, AControlShowsOnlyWhileNoReasonHidesIt) {
    EXPECT_TRUE(Shown(11));
    GmViewSetControlShown(m_view, 11, false, GMVIEW_SHOW_CINEMATIC);
    GmViewSetControlShown(m_view, 11, false, GMVIEW_SHOW_CUSTOMIZE);
    EXPECT_FALSE(Shown(11));
    GmViewSetControlShown(m_view, 11, true, GMVIEW_SHOW_CINEMATIC);
    EXPECT_FALSE(Shown(11)) << "the customisation hides it still";
    EXPECT_FALSE(GmViewIsControlShown(11));
    GmViewSetControlShown(m_view, 11, true, GMVIEW_SHOW_CUSTOMIZE);
    EXPECT_TRUE(Shown(11));
    // A code without a window keeps its bits for the window to come.
    GmViewSetControlShown(m_view, 40, false, GMVIEW_SHOW_WORLD_MAP);
    EXPECT_FALSE(GmViewIsControlShown(40));
}

TEST_F(GmView, TheCinematicHidesCodes10To133AndTheWorldMap11To131) {
    GmViewSetHudShown(m_view, GMVIEW_SHOW_CINEMATIC, false);
    for (unsigned code : {10u, 11u, 85u, 131u, 132u, 133u})
        EXPECT_FALSE(Shown(code)) << code;
    EXPECT_TRUE(Shown(9));
    GmViewSetHudShown(m_view, GMVIEW_SHOW_CINEMATIC, true);
    GmViewSetHudShown(m_view, GMVIEW_SHOW_WORLD_MAP, false);
    for (unsigned code : {11u, 85u, 131u})
        EXPECT_FALSE(Shown(code)) << code;
    for (unsigned code : {9u, 10u, 132u, 133u})
        EXPECT_TRUE(Shown(code)) << code;
    // Both at once: the world map's end leaves the cinematic's hidden.
    GmViewSetHudShown(m_view, GMVIEW_SHOW_CINEMATIC, false);
    GmViewSetHudShown(m_view, GMVIEW_SHOW_WORLD_MAP, true);
    EXPECT_FALSE(Shown(85));
    GmViewSetHudShown(m_view, GMVIEW_SHOW_CINEMATIC, true);
    EXPECT_TRUE(Shown(85));
}

TEST_F(GmView, TheCustomisableControls) {
    GmViewCustomizeInfo info;
    GmViewGetCustomizeInfo(m_view, &info);
    ASSERT_EQ(info.codeCount, 26u);
    EXPECT_EQ(info.prefCount, 135u);
    std::string always;
    for (unsigned i = 0; i < info.codeCount; ++i)
        if (info.defaultShown[i])
            always += std::to_string(info.codes[i]) + " ";
    EXPECT_EQ(always, "11 85 110 ");
    MissionCliSetObserver(true);
    GmViewGetCustomizeInfo(m_view, &info);
    ASSERT_EQ(info.codeCount, 9u);
    EXPECT_EQ(info.codes[7], 110u);
    EXPECT_EQ(info.defaultShown[7], 1u);
    EXPECT_EQ(info.windowPrefs[7], 27u);
    MissionCliSetObserver(false);
}

TEST_F(GmView, AgentTextCodesCarryTheirIdInTheRange) {
    EXPECT_EQ(GmViewAgentTextCode(GMVIEW_CHILD_NAMES, 0x123456), 0x3123456u);
    EXPECT_EQ(GmViewAgentTextCode(GMVIEW_CHILD_FLOATERS, 0xFFFFFF), 0x1FFFFFFu);
}

// A view whose corners lie past a million units is logged line by line and
// the view transform reset; a sound one is not.
TEST_F(GmView, AnInvalidFrustumIsLoggedAndTheViewReset) {
    LogQueue* log = LogQueueCreate(0);
    GmViewApplyProjection(m_view, {0, -400, -300}, {0, 0, 0}, 1.0f);
    int severity;
    unsigned invalid = 0;
    while (const wchar_t* line = LogQueueGet(log, &severity))
        invalid += wcsstr(line, L"Invalid frustum") != nullptr;
    EXPECT_EQ(invalid, 0u);
    GmViewApplyProjection(m_view, {2e6f, 0, 0}, {2e6f, 10, 0}, 1.0f);
    unsigned lines = 0, points = 0;
    while (const wchar_t* line = LogQueueGet(log, &severity)) {
        invalid += wcsstr(line, L"Invalid frustum:") != nullptr;
        points += wcsncmp(line, L"Point ", 6) == 0;
        lines += severity == LOG_ERROR;
    }
    EXPECT_EQ(invalid, 1u);
    EXPECT_EQ(points, 8u);
    EXPECT_EQ(lines, 13u);
    LogQueueDestroy(log);
}

// The performance overlay: each one joins the list, the graph and the
// second's timer live while one does.
TEST_F(GmView, PerformanceOverlaysLiveInTheirList) {
    EXPECT_EQ(GmPerfCount(), 0u);
    const FrameId a = FrameCreate(m_view, 0, GMVIEW_CHILD_PERF, GmPerfProc, 0, L"Perf");
    const FrameId b = FrameCreate(m_view, 0, GMVIEW_CHILD_PERF, GmPerfProc, 0, L"Perf");
    EXPECT_EQ(GmPerfCount(), 2u);
    FrameDestroy(a);
    EXPECT_EQ(GmPerfCount(), 1u);
    FrameDestroy(b);
    EXPECT_EQ(GmPerfCount(), 0u);
}
