// The card carousel: its arc, the cards' places on it and the scroll's
// range as known answers, the card body's mesh, and the control's choices
// by click, double click and key with the notifications its owner hears.
#include "qm/ui/tests/uitest.h"
// After uitest.h, which brings the Windows headers in without their FrameRect.
#include <cmath>

#include "engine/frame/frmint.h"
#include "engine/gr/grtexture.h"
#include "qm/ui/uicardint.h"
#include "qm/ui/uicardselect.h"

namespace {

const UiCardSelectParams PARAMS = {0.4f, 0.4f, 0, 1, 1, 5};

void ExpectNear(Coord3f got, Coord3f want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST(UiCardSelect, TheViewFitsTheFrameAndTheArcBulgesBetweenItsEnds) {
    UiCardView view;
    // 800 x 256: wide enough for the default view, 2 across at 75 degrees.
    UiCardSelectLayoutCurve(PARAMS, 800, 256, &view);
    EXPECT_FLOAT_EQ(view.viewWidth, 2);
    EXPECT_NEAR(view.fov, 1.3089969f, 1e-6f);
    // Four points on a half ellipse: the ends at depth 0, the middle back at 1.2 (e = 1 + 0.2).
    ASSERT_EQ(view.points.Count(), 4u);
    const Coord3f points[4] = {{-1.2f, 0, 0}, {-0.6f, 0, 1.0392305f}, {0.6f, 0, 1.0392305f}, {1.2f, 0, 0}};
    for (unsigned k = 0; k < 4; ++k)
        ExpectNear(view.points[k], points[k], "point");
    // 1000 x 200: a wider view, whose angle spans it at depth 0.
    UiCardSelectLayoutCurve(PARAMS, 1000, 200, &view);
    EXPECT_FLOAT_EQ(view.viewWidth, 2.4f);
    EXPECT_NEAR(view.fov, 1.4883691f, 1e-5f);
    ExpectNear(view.points[0], {-1.4f, 0, 0}, "end");
}

TEST(UiCardSelect, TheArcPassesItsPointsSmoothly) {
    UiCardView view;
    UiCardSelectLayoutCurve(PARAMS, 800, 256, &view);
    struct Case {
        float t;
        Coord3f position, tangent;
    } cases[] = {
        // At a point the segment shrinks to it: the tangent is half the step from the one before.
        {0, {-1.2f, 0, 0}, {0, 0, 0}},
        {1.0f / 3, {-0.6f, 0, 1.0392305f}, {0.3f, 0, 0.5196152f}},
        // Halfway between the middle two: (-P0 + 9 P1 + 9 P2 - P3) / 16.
        {0.5f, {0, 0, 1.1691343f}, {1.35f, 0, 0}},
        {1, {1.2f, 0, 0}, {0.3f, 0, -0.5196152f}},
    };
    for (const Case& c : cases) {
        Coord3f position, tangent;
        UiCardSelectCurve(view.points, c.t, &position, &tangent);
        ExpectNear(position, c.position, "position");
        ExpectNear(tangent, c.tangent, "tangent");
    }
}

TEST(UiCardSelect, CardsStandEvenlyAboutTheMiddleAndScrollWithinTheirRange) {
    // Five visible, three cards: a quarter apart about the middle, and no scroll.
    EXPECT_FLOAT_EQ(UiCardSelectCardPos(3, 5, 0, 0), 0.25f);
    EXPECT_FLOAT_EQ(UiCardSelectCardPos(3, 5, 1, 0), 0.5f);
    EXPECT_FLOAT_EQ(UiCardSelectCardPos(3, 5, 2, 0), 0.75f);
    EXPECT_FLOAT_EQ(UiCardSelectScrollLimit(3, 5), 0);
    EXPECT_FLOAT_EQ(UiCardSelectCardPos(3, 5, 2, 0.1f), 0.85f);
    // Four visible, ten cards: m = (4.5 - 2 + 2) / 3.
    EXPECT_FLOAT_EQ(UiCardSelectScrollLimit(10, 4), 1.5f);
    EXPECT_FLOAT_EQ(UiCardSelectCardPos(10, 4, 3, 0), 0);
    EXPECT_FLOAT_EQ(UiCardSelectCardPos(10, 4, 6, 0), 1);
    // A single card stands in the middle; one card fewer than fits holds still too.
    EXPECT_FLOAT_EQ(UiCardSelectCardPos(1, 8, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(UiCardSelectScrollLimit(6, 8), 0);
    EXPECT_FLOAT_EQ(UiCardSelectScrollLimit(7, 8), 1.0f / 7);  // (3 - 4 + 2) / 7
}

TEST(UiCardSelect, TheBodysCornersMoveInFourGroupsWithinTheCard) {
    TArray<UiCardBodyVertex> vertices;
    TArray<uint16_t> indices;
    UiCardBodyMesh(&vertices, &indices);
    ASSERT_GT(vertices.Count(), 0u);
    EXPECT_EQ(indices.Count() % 3, 0u);
    for (uint16_t index : indices)
        ASSERT_LT(index, vertices.Count());
    const float x0[4] = {-0.1946f, 0.0913f, -0.1946f, 0.0912f}, x1[4] = {-0.0913f, 0.1946f, -0.0913f, 0.1946f};
    const float y0[4] = {0.0912f, 0.0912f, -0.1933f, -0.1933f}, y1[4] = {0.1942f, 0.1942f, -0.0913f, -0.0913f};
    unsigned perGroup[4] = {};
    for (const UiCardBodyVertex& v : vertices) {
        ASSERT_LT(v.group, 4u);
        ++perGroup[v.group];
        EXPECT_TRUE(v.x >= x0[v.group] - 1e-6f && v.x <= x1[v.group] + 1e-6f) << v.group << " " << v.x;
        EXPECT_TRUE(v.y >= y0[v.group] - 1e-6f && v.y <= y1[v.group] + 1e-6f) << v.group << " " << v.y;
        EXPECT_TRUE(v.z >= -0.0192f - 1e-6f && v.z <= 0.0160f + 1e-6f) << v.z;
        EXPECT_TRUE(v.u >= 0.0005f - 1e-6f && v.u <= 0.9995f + 1e-6f && v.v >= 0.0005f - 1e-6f && v.v <= 0.9995f + 1e-6f);
    }
    for (unsigned g = 0; g < 4; ++g)
        EXPECT_GT(perGroup[g], 0u) << g;
    // The glow: 200 (1 - r)^2, r the distance from the centre in half sides.
    EXPECT_EQ(UiCardGlowValue(16, 16), 200);
    EXPECT_EQ(UiCardGlowValue(24, 16), 50);   // r = 0.5
    EXPECT_EQ(UiCardGlowValue(16, 8), 50);
    EXPECT_EQ(UiCardGlowValue(0, 16), 0);     // r = 1
    EXPECT_EQ(UiCardGlowValue(0, 0), 0);
    EXPECT_EQ(UiCardGlowValue(20, 16), 112);  // r = 0.25: 200 x 0.5625
}

// --- the control

struct Heard {
    unsigned code;
    uint32_t flag;
    int32_t index;
};
std::vector<Heard> g_heard;

int OwnerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId == UI_CARD_NOTIFY_REFUSED)
            g_heard.push_back({n.notifyId, 0, (int32_t)n.notifyParam});
        else if (n.notifyId == UI_CARD_NOTIFY_HOVER || n.notifyId == UI_CARD_NOTIFY_CHOSEN) {
            const UiCardNotice& notice = *(const UiCardNotice*)n.notifyParam;
            g_heard.push_back({n.notifyId, notice.flag, notice.index});
        }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

class UiCardSelectControl : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_heard.clear();
        m_owner = FrameCreate(0, 0, 0, OwnerProc, 0);
        m_cards = FrameCreate(m_owner, 0, 0, UiCardSelectProc, (uintptr_t)&PARAMS);
        const FrameMsgLayout layout = {800, 256, {0, 0, 800, 256}};
        Deliver(FRAME_MSG_LAYOUT, (void*)&layout);
        const HGrTexture texture = GrTextureCreateSolid(0xFF808080);
        const int op = GR_TEXOP_LOAD;
        m_material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 0);
        HandleClose(HandleToRec(texture));
    }
    void TearDown() override {
        FrameDestroy(m_owner);
        GrMaterialClose(m_material);
        UiTest::TearDown();
    }
    // A frame message as the frame system delivers it.
    void Deliver(unsigned msgId, void* p1) { CMsgSend(FrameFromId(m_cards), msgId, p1, nullptr); }
    void Add(unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            const UiCardAdd add = {1, m_material, 0, 0, 1, 1};
            FrameSendMsg(m_cards, UI_CARD_MSG_ADD, (void*)&add, nullptr);
        }
    }
    // Renders until the cards stand up.
    void Render(unsigned frames = 60) {
        const float dt = 0.05f;
        for (unsigned i = 0; i < frames; ++i)
            Deliver(FRAME_MSG_RENDER, (void*)&dt);
    }
    void Click(float x, float y, bool twice = false) {
        FrameMsgMouse m = {1, twice ? 1u : 0u, x, y, 1, 1, 0};
        Deliver(FRAME_MSG_MOUSE_DOWN, &m);
    }
    void Key(unsigned key) {
        FrameMsgKey k = {key, 0, 0};
        Deliver(FRAME_MSG_KEY_DOWN, &k);
    }
    int Selected() {
        int32_t index = -2;
        FrameSendMsg(m_cards, UI_CARD_MSG_GET_SELECTED, nullptr, &index);
        return index;
    }
    std::vector<int> Chosen() {
        std::vector<int> out;
        for (const Heard& h : g_heard)
            if (h.code == UI_CARD_NOTIFY_CHOSEN)
                out.push_back(h.flag ? 100 + h.index : h.index);
        return out;
    }

    FrameId m_owner = 0, m_cards = 0;
    HGrMaterial m_material = nullptr;
};

TEST_F(UiCardSelectControl, AClickChoosesTheCardUnderTheMouseAndADoubleClickActivatesIt) {
    Add(3);
    Render();
    EXPECT_EQ(Selected(), -1);
    // The middle card stands straight ahead; nothing stands at the far left or above.
    Click(0, 0);
    EXPECT_EQ(Chosen(), std::vector<int>{1});
    EXPECT_EQ(Selected(), 1);
    g_heard.clear();
    Click(-0.98f, 0.9f);
    EXPECT_TRUE(g_heard.empty());
    Click(0, 0, true);
    EXPECT_EQ(Chosen(), std::vector<int>{101});
    // An unselectable card only tells the owner it was clicked.
    g_heard.clear();
    FrameSendMsg(m_cards, UI_CARD_MSG_DISABLE, (void*)0, nullptr);
    FrameSendMsg(m_cards, UI_CARD_MSG_DISABLE, (void*)1, nullptr);
    Click(0, 0);
    ASSERT_EQ(g_heard.size(), 2u);
    // Disabling the selected card chose the next selectable one after it.
    EXPECT_EQ(g_heard[0].code, (unsigned)UI_CARD_NOTIFY_CHOSEN);
    EXPECT_EQ(g_heard[0].index, 2);
    EXPECT_EQ(g_heard[1].code, (unsigned)UI_CARD_NOTIFY_REFUSED);
    EXPECT_EQ(g_heard[1].index, 1);
    EXPECT_EQ(Selected(), 2);
}

TEST_F(UiCardSelectControl, TheArrowsWalkTheSelectableCardsRoundAndSkipTheOthers) {
    Add(4);
    Key(30);  // none selected: the search starts at the first card
    Key(30);
    Key(31);
    Key(31);
    Key(31);  // round to the first again
    Key(28);  // and back
    Key(29);
    EXPECT_EQ(Chosen(), (std::vector<int>{0, 1, 2, 3, 0, 3, 2}));
    g_heard.clear();
    FrameSendMsg(m_cards, UI_CARD_MSG_DISABLE, (void*)3, nullptr);
    Key(30);
    Key(30);
    EXPECT_EQ(Chosen(), (std::vector<int>{0, 1}));
    // Without a selectable card the keys do nothing.
    for (uintptr_t i = 0; i < 4; ++i)
        FrameSendMsg(m_cards, UI_CARD_MSG_DISABLE, (void*)i, nullptr);
    g_heard.clear();
    const int before = Selected();
    Key(30);
    Key(29);
    EXPECT_EQ(Selected(), before);
    EXPECT_TRUE(Chosen().empty());
}

TEST_F(UiCardSelectControl, SelectingByMessageIsQuietButTheSelectedCardIsHovered) {
    Add(3);
    Render();
    g_heard.clear();
    FrameSendMsg(m_cards, UI_CARD_MSG_SELECT, (void*)2, nullptr);
    EXPECT_EQ(Selected(), 2);
    EXPECT_TRUE(g_heard.empty());
    Render(1);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].code, (unsigned)UI_CARD_NOTIFY_HOVER);
    EXPECT_EQ(g_heard[0].flag, 0u);  // not under the mouse
    EXPECT_EQ(g_heard[0].index, 2);
    FrameSendMsg(m_cards, UI_CARD_MSG_SELECT, (void*)(intptr_t)-1, nullptr);
    EXPECT_EQ(Selected(), -1);
}

TEST_F(UiCardSelectControl, OnlyCardsOnTheArcAreShown) {
    FrameDestroy(m_cards);
    static const UiCardSelectParams four = {0.4f, 0.4f, 0, 1, 1, 4};
    m_cards = FrameCreate(m_owner, 0, 0, UiCardSelectProc, (uintptr_t)&four);
    Add(10);
    std::vector<unsigned> shown;
    for (uintptr_t i = 0; i < 10; ++i) {
        uint32_t flag = 2;
        FrameSendMsg(m_cards, UI_CARD_MSG_IS_SHOWN, (void*)i, &flag);
        if (flag)
            shown.push_back((unsigned)i);
    }
    EXPECT_EQ(shown, (std::vector<unsigned>{3, 4, 5, 6}));
    FrameSendMsg(m_cards, UI_CARD_MSG_CLEAR, nullptr, nullptr);
    EXPECT_EQ(Selected(), -1);
}

}  // namespace
