// The base class on the generated terrain: facing and turning at the given
// rates, ground placement against the generator's heights, orientation on a
// slope, the distance fade, the label protocol and its broadcasts, the ray
// tests and floating text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "qm/agentview/tests/avtest.h"

namespace {

using namespace avtest;

const float PI = std::numbers::pi_v<float>;

class AvView : public AvTest {
protected:
    CTestView* View(AgentId id, float x = 500, float y = 700) { return AddView(id, x, y); }
    void Face(AgentId id, float x, float y, float angle) { MakeAgent(id, x, y, std::cos(angle), std::sin(angle)); }
    // A view of an agent that faces the angle.
    CTestView* FacingView(AgentId id, float angle) {
        Face(id, 500, 700, angle);
        CTestView* view = new CTestView(id);
        EXPECT_TRUE(ManagerAdd(view));
        return view;
    }
};

TEST_F(AvView, FacesTheAgentsDirectionOrOneAlongX) {
    MakeAgent(1, 0, 0, 0, 0);
    CTestView* none = new CTestView(1);
    ASSERT_TRUE(ManagerAdd(none));
    EXPECT_EQ(none->m_dir[0], 1);
    EXPECT_EQ(none->m_dir[1], 0);
    EXPECT_EQ(none->m_heading, 0);
    MakeAgent(2, 0, 0, 0, 1);
    CTestView* north = new CTestView(2);
    ASSERT_TRUE(ManagerAdd(north));
    EXPECT_FLOAT_EQ(north->m_heading, PI / 2);
    EXPECT_EQ(north->m_forward.y, 1);
    EXPECT_EQ(north->m_up.z, -1);
    EXPECT_EQ(north->m_flags & AV_FLAG_SUSPENDED, 0u);
    AvLockPop();
    MakeAgent(3, 0, 0);
    CTestView* later = new CTestView(3);
    EXPECT_NE(later->m_flags & AV_FLAG_SUSPENDED, 0u);  // made while suspended
    ASSERT_TRUE(ManagerAdd(later));
    AvLockPush();
}

// From heading 0 toward a new facing, one step of the given seconds: the
// rate is 6.3661976 per second times the angle left, at least 5.
TEST_F(AvView, TurnsAtTheRateOfTheAngleLeft) {
    struct Case {
        const char* what;
        float target, seconds, heading;
        uint32_t turnFlag;
    } cases[] = {
        {"a quarter turn at 10 per second", PI / 2, 0.1f, 1.0f, AV_FLAG_TURN_POS},
        {"back the other way", -PI / 2, 0.1f, -1.0f, AV_FLAG_TURN_NEG},
        {"slowly at the least rate", 0.3f, 0.02f, 0.1f, AV_FLAG_TURN_POS},
        {"not past the target", 0.3f, 1.0f, 0.3f, AV_FLAG_TURN_POS},
        {"across the wrap the short way", PI - 0.1f, 0.01f, -0.05f, AV_FLAG_TURN_NEG},
        {"half a degree snaps", 0.5f * PI / 180, 0.001f, 0.5f * PI / 180, AV_FLAG_TURN_POS},
    };
    AgentId id = 10;
    for (const Case& c : cases) {
        ++id;
        const bool wraps = c.target > 3;
        // Just past -pi: the target lies 0.15 away across the wrap.
        CTestView* view = FacingView(id, wraps ? -PI + 0.05f : 0);
        if (wraps) {
            ASSERT_NEAR(view->m_heading, -PI + 0.05f, 1e-6);
        }
        Face(id, 500, 700, c.target);
        EXPECT_TRUE(view->TurnStep(c.seconds)) << c.what;
        const float expected = wraps ? -PI + 0.05f + c.heading : c.heading;
        EXPECT_NEAR(view->m_heading, expected, 1e-5) << c.what;
        EXPECT_NEAR(view->m_dir[0], std::cos(expected), 1e-5) << c.what;
        EXPECT_NEAR(view->m_dir[1], std::sin(expected), 1e-5) << c.what;
        EXPECT_EQ(view->m_flags & (AV_FLAG_TURN_POS | AV_FLAG_TURN_NEG), c.turnFlag) << c.what;
    }
    // Once there, the next frame clears both turn flags.
    CTestView* snapped = (CTestView*)ManagerFindAgent(id);
    EXPECT_FALSE(snapped->TurnStep(0.001f));
    EXPECT_EQ(snapped->m_flags & (AV_FLAG_TURN_POS | AV_FLAG_TURN_NEG), 0u);
}

// One unit above the generated terrain, computed from the generator's
// heights; the velocity is the mean of the old and the agent's.
TEST_F(AvView, StandsOneUnitAboveTheGround) {
    const maptest::Generated& g = maptest::Generate();
    CTestView* view = View(1, 500, 700);
    AgentState s = {};
    s.id = 1;
    s.point = {612, 733, 0, 0};
    s.velocity[0] = 100;
    s.direction[0] = 1;
    s.def = QM_AGENTDEF_CHAR;
    ASSERT_TRUE(AgentSync(s));
    view->Update(0.02f);
    EXPECT_EQ(view->m_position.x, 612);
    EXPECT_NEAR(view->m_position.z, maptest::Highest(g, 612, 733) - 1, 0.01);
    EXPECT_FLOAT_EQ(view->m_velocity.x, 50);
    s.point.x = 700;
    ASSERT_TRUE(AgentSync(s));
    view->Update(0.02f);
    EXPECT_FLOAT_EQ(view->m_velocity.x, 75);
    EXPECT_NEAR(view->m_position.z, maptest::Highest(g, 700, 733) - 1, 0.01);
    // Standing still: the velocity stops, and then the ground is not asked again.
    view->Update(0.02f);
    EXPECT_EQ(view->m_velocity.x, 0);
    view->m_groundZ = 12345;
    view->Update(0.02f);
    EXPECT_EQ(view->QueryGround({700, 733, 0, 0}, nullptr), 12345);
    EXPECT_EQ(view->m_flags & AV_FLAG_NO_GROUND, 0u);
}

TEST_F(AvView, AModelGivesTheRadiusAndHeight) {
    CTestView* view = View(1, 612, 733);
    view->SetModel(Model());
    EXPECT_FLOAT_EQ(view->m_radius, RADIUS);
    EXPECT_FLOAT_EQ(view->m_height, HEIGHT);
    // The ground under a quarter of the radius.
    EXPECT_NEAR(view->m_position.z, maptest::Highest(maptest::Generate(), 612, 733, RADIUS / 4) - 1, 0.01);
    view->SetScale(2, true);
    EXPECT_FLOAT_EQ(view->m_radius, 2 * RADIUS);
    EXPECT_FLOAT_EQ(view->m_height, 2 * HEIGHT);
    EXPECT_FLOAT_EQ(ModelGetScale(view->m_model), 2);
    view->SetScale(0, false);  // counts as 1
    EXPECT_FLOAT_EQ(view->m_radius, RADIUS);
    // Scales the model system cannot take are refused.
    for (float bad : {-1.0f, 10000.0f, std::numeric_limits<float>::infinity(), std::nanf("")}) {
        view->SetScale(bad, true);
        EXPECT_FLOAT_EQ(view->m_scale, 1) << bad;
    }
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"AgentView: refused scale"), 4u);
    // Not animated yet: the action point is the centre.
    const Coord3f centre = view->GetActionPoint(HEAD_KEY);
    EXPECT_EQ(centre.x, 612);
    EXPECT_FLOAT_EQ(centre.z, view->m_position.z - HEIGHT / 2);
}

// The orientation from the facing and a ground normal: upright, pitching
// along the slope (the model file's flag) and aligned with the ground.
TEST_F(AvView, OrientationOnASlope) {
    const Coord3f n = {0.6f, 0, -0.8f};
    CTestView* upright = View(1);
    upright->SetModel(Model());
    upright->ComputeOrientation(n);
    EXPECT_EQ(upright->m_up.z, -1);
    EXPECT_EQ(upright->m_forward.x, 1);

    CTestView* pitching = View(2);
    pitching->SetModel(Model("agent-pitch.mdl"));
    pitching->ComputeOrientation(n);  // heading 0: the normal's x part tilts up; the nose goes down the slope
    EXPECT_NEAR(pitching->m_up.x, 0.6f, 1e-6);
    EXPECT_NEAR(pitching->m_up.z, -0.8f, 1e-6);
    EXPECT_NEAR(pitching->m_forward.x, 0.8f, 1e-6);
    EXPECT_NEAR(pitching->m_forward.z, 0.6f, 1e-6);

    CTestView* aligned = FacingView(3, PI / 2);
    aligned->SetModel(Model());
    aligned->SetAlignToGround(true);
    aligned->ComputeOrientation(n);
    EXPECT_NEAR(aligned->m_up.x, 0.6f, 1e-6);
    EXPECT_NEAR(aligned->m_forward.y, 1, 1e-6);
    EXPECT_NEAR(aligned->m_forward.x, 0, 1e-6);
}

// The ground's normal on the hill's flank, from the generator's heights:
// the triangle under the point.
TEST_F(AvView, AlignedToTheGroundsNormal) {
    const maptest::Generated& g = maptest::Generate();
    const float x = 700, y = 1000;
    CTestView* view = View(1, x, y);
    view->SetAlignToGround(true);
    // Heights 1 apart along x and y give the plane's slopes.
    const float e = 0.5f;
    const float hx = (maptest::Height(g, x + e, y) - maptest::Height(g, x - e, y)) / (2 * e);
    const float hy = (maptest::Height(g, x, y + e) - maptest::Height(g, x, y - e)) / (2 * e);
    const float length = std::sqrt(hx * hx + hy * hy + 1);
    EXPECT_NEAR(view->m_up.x, hx / length, 0.01);
    EXPECT_NEAR(view->m_up.y, hy / length, 0.01);
    EXPECT_NEAR(view->m_up.z, -1 / length, 0.01);
    EXPECT_LT(view->m_up.z, -0.5f);
}

// 4800 units from the eye a level of 255 becomes 204; from 5000 on, 0.
TEST_F(AvView, FadesWithTheDistanceFromTheEye) {
    CTestView* view = View(1);
    view->SetModel(Model());
    struct Case {
        float distance;
        unsigned alpha;
        bool cinematic, translucent;
        unsigned opacity;
    } cases[] = {
        {4000, 255, false, false, 255}, {4750, 255, false, false, 255}, {4800, 255, false, false, 204},
        {4999, 255, false, false, 1},   {5000, 255, false, false, 0},   {6000, 255, false, false, 0},
        {4800, 100, false, false, 80},  {4800, 100, true, false, 204},  {4800, 100, true, true, 80},
        {100, 100, false, false, 100},
    };
    for (const Case& c : cases) {
        const Coord3f p = view->m_position;
        AvSetCamera({p.x + c.distance, p.y, p.z}, p);
        view->SetAlpha(c.alpha);
        view->SetTranslucent(c.translucent);
        if (c.cinematic)
            ManagerSetState(AV_STATE_CINEMATIC);
        view->ApplyDistanceFade();
        ManagerClearState(AV_STATE_CINEMATIC);
        EXPECT_EQ(view->m_opacity, c.opacity) << c.distance << " " << c.alpha;
    }
}

// The label protocol: each change of the flags tells the UI what it means
// for the label, once.
TEST_F(AvView, LabelsFollowTheFlags) {
    CTestView* view = View(7);
    view->SetFlag(AV_FLAG_NEAR, true);  // not shown without filter B
    EXPECT_TRUE(g_heard.empty());
    view->SetFlag(AV_FLAG_FILTER_B, true);  // an ambient label
    ASSERT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_LABEL_SHOWN});
    AvLabelMsg m = g_heard[0].label;
    EXPECT_EQ(m.agent, 7u);
    EXPECT_EQ(m.full, 0u);
    EXPECT_EQ(m.full2, 0u);
    EXPECT_EQ(m.text, LABEL_TEXT);
    EXPECT_EQ(m.priority, -6);
    EXPECT_EQ(m.color, AMBIENT_COLOR);
    EXPECT_EQ(m.extra, 11u);
    EXPECT_EQ(m.target, 0u);
    EXPECT_EQ(m.secondaryText, nullptr);

    g_heard.clear();
    view->SetFlag(AV_FLAG_HOVER, true);  // one update, full, in the label's own colour
    ASSERT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_LABEL_UPDATED});
    m = g_heard[0].label;
    EXPECT_EQ(m.priority, -6);
    EXPECT_EQ(m.full, 1u);
    EXPECT_EQ(m.color, LABEL_COLOR);
    view->SetFlag(AV_FLAG_HOVER, true);  // no change, no word
    EXPECT_EQ(g_heard.size(), 1u);

    g_heard.clear();
    view->SetTargetHighlight(true);  // the target's priority and its second line
    ASSERT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_LABEL_UPDATED});
    m = g_heard[0].label;
    EXPECT_EQ(m.priority, -4);
    EXPECT_EQ(m.target, AV_LABEL_TARGET);
    EXPECT_EQ(m.secondaryText, SECOND_TEXT);
    EXPECT_EQ(m.secondaryColor, SECOND_COLOR);
    EXPECT_EQ(m.secondaryExtra, 22u);
    view->SetManualTarget(true);
    EXPECT_EQ(g_heard.size(), 1u);  // the target's priority wins: nothing changes for the label

    g_heard.clear();
    view->SetFlag(view->m_flags, false);  // every flag cleared: hidden once
    EXPECT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_LABEL_HIDDEN});
    EXPECT_EQ(g_heard[0].value, 7u);
    view->RefreshLabels(0, 0, true);  // nothing shown: forced, still nothing to hide
    g_heard.clear();

    // Suspended views show no label; a view that goes with its label shown hides it.
    view->SetFlag(AV_FLAG_HOVER, true);
    view->SetFlag(AV_FLAG_SUSPENDED, true);
    EXPECT_EQ(HeardIds(), (std::vector<unsigned>{AV_MSG_LABEL_SHOWN, AV_MSG_LABEL_HIDDEN}));
    view->SetFlag(AV_FLAG_SUSPENDED, false);
    g_heard.clear();
    view->RefreshLabels(view->m_flags, view->m_flags, true);
    EXPECT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_LABEL_UPDATED});
    g_heard.clear();
    ManagerRemove(view);
    EXPECT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_LABEL_HIDDEN});
}

TEST_F(AvView, ALabelWithoutTextIsNotSent) {
    MakeAgent(1, 0, 0);
    struct Blank : CTestView {
        Blank() : CTestView(1) {}
        void GetLabels(AvLabel* primary, AvLabel* secondary) override { AgentView::GetLabels(primary, secondary); }
    };
    Blank* view = new Blank;
    ASSERT_TRUE(ManagerAdd(view));
    view->SetFlag(AV_FLAG_HOVER, true);
    EXPECT_TRUE(g_heard.empty());
}

// A body of radius 30 and height 80 on the ground, rays along x at half its height.
TEST_F(AvView, RayAndHoverTests) {
    CTestView* view = View(1, 500, 700);
    view->SetModel(Model());
    const Coord3f p = view->m_position;
    struct Case {
        float offset;  // beside the centre
        bool ray, hover;
    } cases[] = {{0, true, true}, {29, true, true}, {31, false, true}, {54, false, true}, {56, false, false}};
    for (const Case& c : cases) {
        const Coord3f origin = {p.x - 1000, p.y + c.offset, p.z - 40};
        float d = 5000;
        EXPECT_EQ(view->IntersectRay(origin, {1, 0, 0}, &d), c.ray) << c.offset;
        if (c.ray && c.offset == 0) {
            EXPECT_NEAR(d, 970, 0.01);
        }
        EXPECT_EQ(view->HoverTest(origin, {1, 0, 0}, 5000, 0.025f), c.hover) << c.offset;  // 25 of slack at 1000
    }
    // Too far along the ray, above the head, and faded out.
    EXPECT_FALSE(view->HoverTest({p.x - 1000, p.y, p.z - 40}, {1, 0, 0}, 900, 0.025f));
    EXPECT_FALSE(view->HoverTest({p.x - 1000, p.y, p.z - 140}, {1, 0, 0}, 5000, 0.025f));
    // Straight down: hovered within the radius and the slack of its reach,
    // as long as the view lies ahead.
    EXPECT_TRUE(view->HoverTest({p.x + 29, p.y, p.z - 1000}, {0, 0, 1}, 5000, 0.025f));
    EXPECT_TRUE(view->HoverTest({p.x + 52, p.y, p.z - 1000}, {0, 0, 1}, 5000, 0.025f));  // 23 of slack at 920
    EXPECT_FALSE(view->HoverTest({p.x + 54, p.y, p.z - 1000}, {0, 0, 1}, 5000, 0.025f));
    EXPECT_FALSE(view->HoverTest({p.x, p.y, p.z - 1000}, {0, 0, 1}, 900, 0.025f));
    EXPECT_FALSE(view->HoverTest({p.x, p.y, p.z + 10}, {0, 0, 1}, 5000, 0.025f));
    EXPECT_TRUE(view->HoverTest({p.x, p.y, p.z - 40}, {0, 0, -1}, 5000, 0.025f));  // from inside
    EXPECT_FALSE(view->HoverTest(p, {0, 0, 0}, 5000, 0.025f));
    view->m_opacity = 0;
    float d = 5000;
    EXPECT_FALSE(view->IntersectRay({p.x - 1000, p.y, p.z - 40}, {1, 0, 0}, &d));
    EXPECT_FALSE(view->HoverTest({p.x - 1000, p.y, p.z - 40}, {1, 0, 0}, 5000, 0.025f));
}

// Floating text only while the views are active, within 5000 of the eye
// and not faded out.
TEST_F(AvView, FloatingTextWithinReach) {
    CTestView* view = View(3);
    const Coord3f p = view->m_position;
    AvSetCamera({p.x, p.y - 4000, p.z}, p);
    view->PostFloatingValue(-42, 9, 1);
    ASSERT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_FLOATING_VALUE});
    const AvFloatingValue& f = g_heard[0].floating;
    EXPECT_EQ(f.agent, 3u);
    EXPECT_EQ(f.flag, 1u);
    EXPECT_EQ(f.amount, -42);
    EXPECT_EQ(f.source, 9u);
    EXPECT_EQ(f.text, nullptr);
    g_heard.clear();
    view->PostFloatingMessage(LABEL_TEXT, 0xFF00FF00, 4, 6);
    ASSERT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_FLOATING_MESSAGE});
    EXPECT_EQ(g_heard[0].floating.flag, 6u);
    EXPECT_EQ(g_heard[0].floating.kind, 4u);
    EXPECT_EQ(g_heard[0].floating.color, 0xFF00FF00u);
    g_heard.clear();

    AvLockPop();
    view->PostFloatingText(1, LABEL_TEXT, 0, 0, 0);
    AvLockPush();
    view->SetAlpha(1);
    view->PostFloatingValue(1, 0, 0);
    view->SetAlpha(255);
    AvSetCamera({p.x, p.y - 5001, p.z}, p);
    view->PostFloatingValue(1, 0, 0);
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EXIT(view->PostFloatingText(1, nullptr, 0, 0, 0), testing::ExitedWithCode(1), "text");
}

}  // namespace
