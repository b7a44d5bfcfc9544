// Tooltips: the tip window of the hovered frame, placed beside its owner.
#include "engine/event/event.h"
#include "engine/frame/tests/frmtest.h"

namespace {

FrameVec2 g_tipSize = {40, 20};
bool g_sizeChangedInCreate;      // the tip proc reports its content's size while it is made
unsigned g_measuresBeforeMade;  // measures of a tip not yet made
std::vector<uint64_t> g_tipParams;  // the first 8 bytes of each tip's param
unsigned g_tipParamBytes = 4;

int TipProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    uintptr_t param = hdr->msgId == FRAME_MSG_CREATE ? *(const uintptr_t*)p1 : 0;
    if (hdr->msgId == FRAME_MSG_CREATE && g_sizeChangedInCreate) {
        ++g_measuresBeforeMade;  // counted back once made
        FrameContentSizeChanged(hdr->frameId);
        --g_measuresBeforeMade;
    }
    if (param) {
        uint64_t value = 0;
        memcpy(&value, (const void*)param, g_tipParamBytes);
        g_tipParams.push_back(value);
    }
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        EXPECT_EQ(g_measuresBeforeMade, 0u) << "measured while being made";
        *((FrameMsgMeasure*)p1)->result = g_tipSize;
        return 0;
    }
    return FrameDefProc(hdr, p1, p2);
}

class FrameTipTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_tipParams.clear();
    }
    void TearDown() override {
        FrameMouseOnLeave();
        FrameTest::TearDown();
    }
    void Move(float x, float y) { FrameMouseOnMove({EVENT_MOUSE_MOTION, 0, x / 1024, y / 768, 0, 0}); }
    FrameId Box(float x, float y, float w, float h) {
        FrameId id = Create();
        FrameSetRect(id, {x, y}, {w, h});
        FrameLayoutPass();
        return id;
    }
    FrameVec2 TipPosition() {
        FramePosition position;
        FrameGetPosition(FrameGetTipWindow(), &position);
        return {position.x0, position.y0};
    }
};

}  // namespace

TEST_F(FrameTipTest, TipPlacementByOwnerAndTipFlags) {
    FrameId owner = Box(100, 100, 200, 50);  // x 100..300, y 100..150
    FrameSetTip(owner, 0, TipProc, nullptr, 0);
    struct Case {
        unsigned ownerFlags;
        unsigned tipFlags;
        FrameVec2 offset;
        FrameVec2 expected;  // the tip's lower-left corner
    } cases[] = {
        {FRAME_TIP_RIGHT | FRAME_TIP_TOP, FRAME_TIP_BOTTOM | FRAME_TIP_LEFT, {0, 0}, {300, 150}},  // the defaults
        {FRAME_TIP_BOTTOM, FRAME_TIP_TOP, {0, 0}, {180, 80}},  // below, centred
        {FRAME_TIP_LEFT, FRAME_TIP_RIGHT, {-2, 3}, {58, 118}},
    };
    Move(150, 120);
    ASSERT_NE(FrameGetTipWindow(), 0u);
    EXPECT_EQ(TipPosition(), cases[0].expected);
    for (const Case& c : cases) {
        FrameUpdateTip(owner, c.ownerFlags, c.tipFlags, c.offset);
        EXPECT_EQ(TipPosition(), c.expected) << c.ownerFlags << " " << c.tipFlags;
    }
    EXPECT_EQ(FrameTestStyles(FrameGetTipWindow(), FRAME_STYLE_POPUP), FRAME_STYLE_POPUP);
}

TEST_F(FrameTipTest, HoverOnTheTipKeepsItAndAnotherFrameTakesOver) {
    FrameId owner = Box(100, 100, 200, 50);
    FrameId other = Box(600, 100, 100, 100);
    FrameId plain = Box(600, 400, 100, 100);
    FrameSetTip(owner, 0, TipProc, nullptr, 0);
    FrameSetTip(other, 0, TipProc, nullptr, 0);
    Move(150, 120);
    FrameId tip = FrameGetTipWindow();
    ASSERT_NE(tip, 0u);
    FrameLayoutPass();
    FrameVec2 position, size;
    FrameGetGeometry(tip, &position, &size, nullptr, nullptr);
    EXPECT_EQ(position, (FrameVec2{300, 150}));
    EXPECT_EQ(size, (FrameVec2{40, 20}));  // measured
    Move(310, 160);  // over the tip (300..340, 150..170)
    EXPECT_EQ(FrameGetTipWindow(), tip);
    Move(650, 150);
    EXPECT_FALSE(FrameIsValid(tip));
    EXPECT_NE(FrameGetTipWindow(), 0u);
    Move(650, 450);  // a frame without a tip
    EXPECT_EQ(FrameGetTipWindow(), 0u);
    EXPECT_FALSE(FrameHasTip(plain));
}

TEST_F(FrameTipTest, LargerParamRecreatesTheShownTipAndKeepsTheAnchors) {
    FrameId owner = Box(100, 100, 200, 50);
    uint32_t small = 7;
    FrameSetTip(owner, 0, TipProc, &small, sizeof(small));
    FrameUpdateTip(owner, FRAME_TIP_BOTTOM, FRAME_TIP_TOP, {0, 0});
    Move(150, 120);
    uint64_t large = 0x1122334455667788ull;
    g_tipParamBytes = 8;
    FrameSetTip(owner, 0, TipProc, &large, sizeof(large));
    g_tipParamBytes = 4;
    ASSERT_EQ(g_tipParams.size(), 2u);
    EXPECT_EQ(g_tipParams[0], 7u);
    EXPECT_EQ(g_tipParams[1], large);
    EXPECT_EQ(TipPosition(), (FrameVec2{180, 80}));
}

TEST_F(FrameTipTest, ClearedTipDisappearsAtOnceAndStaysAway) {
    FrameId owner = Box(100, 100, 200, 50);
    FrameSetTip(owner, 0, TipProc, nullptr, 0);
    Move(150, 120);
    ASSERT_NE(FrameGetTipWindow(), 0u);
    FrameClearTip(owner);
    EXPECT_EQ(FrameGetTipWindow(), 0u);
    EXPECT_FALSE(FrameHasTip(owner));
    Move(160, 120);
    EXPECT_EQ(FrameGetTipWindow(), 0u);
}

TEST_F(FrameTipTest, DestroyingTheOwnerTakesItsTipWindow) {
    FrameId owner = Box(100, 100, 200, 50);
    FrameSetTip(owner, 0, TipProc, nullptr, 0);
    Move(150, 120);
    FrameId tip = FrameGetTipWindow();
    FrameDestroy(owner);
    EXPECT_FALSE(FrameIsValid(tip));
}

// A tip's text decoded after the tip was shown: the tip takes the size its
// content measures then, still aligned to its owner (here its upper right
// corner at the owner's lower left), and stays the window shown.
TEST_F(FrameTipTest, ContentThatGrowsAfterTheTipShowedGrowsTheTip) {
    FrameId owner = Box(300, 100, 200, 50);
    FrameSetTip(owner, 0, TipProc, nullptr, 0);
    FrameUpdateTip(owner, FRAME_TIP_LEFT | FRAME_TIP_BOTTOM, FRAME_TIP_RIGHT | FRAME_TIP_TOP, {0, 0});
    const FrameVec2 before = g_tipSize;
    g_tipSize = {14, 18};  // margins alone, the text not yet there
    Move(350, 120);
    const FrameId tip = FrameGetTipWindow();
    ASSERT_NE(tip, 0u);
    FrameLayoutPass();
    FrameVec2 position, size;
    FrameGetGeometry(tip, &position, &size, nullptr, nullptr);
    EXPECT_EQ(size, (FrameVec2{14, 18}));
    EXPECT_EQ(position, (FrameVec2{286, 82}));
    g_tipSize = {120, 30};
    FrameContentSizeChanged(tip);
    FrameLayoutPass();
    EXPECT_EQ(FrameGetTipWindow(), tip);
    FrameGetGeometry(tip, &position, &size, nullptr, nullptr);
    EXPECT_EQ(size, (FrameVec2{120, 30}));
    EXPECT_EQ(position, (FrameVec2{180, 70}));
    // A frame that is not the tip window changes nothing of it.
    g_tipSize = {60, 60};
    FrameContentSizeChanged(owner);
    FrameLayoutPass();
    FrameGetGeometry(tip, &position, &size, nullptr, nullptr);
    EXPECT_EQ(size, (FrameVec2{120, 30}));
    g_tipSize = before;
}

// A tip that reports its content's size while it is being made (before its
// text exists) is measured once made, not in the middle of its making.
TEST_F(FrameTipTest, ATipsSizeReportWhileItIsMadeWaitsForItsMaking) {
    FrameId owner = Box(300, 100, 200, 50);
    FrameSetTip(owner, 0, TipProc, nullptr, 0);
    g_sizeChangedInCreate = true;
    Move(350, 120);
    g_sizeChangedInCreate = false;
    const FrameId tip = FrameGetTipWindow();
    ASSERT_NE(tip, 0u);
    FrameLayoutPass();
    FrameVec2 size;
    FrameGetGeometry(tip, nullptr, &size, nullptr, nullptr);
    EXPECT_EQ(size, g_tipSize);
}
