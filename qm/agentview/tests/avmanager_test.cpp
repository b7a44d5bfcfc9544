// The manager: the registry by agent id, refusals, finders, the update and
// visual pass with their references, picking, rectangle queries, focus,
// filters, suspension and the interface's rules for views that are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/map/mapvisint.h"
#include "engine/map/services/msvis.h"
#include "qm/agentview/tests/avtest.h"

namespace {

using namespace avtest;

class AvManager : public AvTest {};

int Refs(HModel model) {
    return HandleGetObject(HandleToRec(model), HANDLE_KEY_MODEL)->RefCount();
}


TEST_F(AvManager, TheRegistryShrinksPastEmptySlots) {
    CTestView* a = AddView(3, 0, 0);
    AddView(5, 0, 0);
    CTestView* c = AddView(9, 0, 0);
    EXPECT_EQ(ManagerGetRegistryCount(), 10u);
    ManagerRemove(c);
    EXPECT_EQ(ManagerGetRegistryCount(), 6u);
    ManagerRemove(ManagerFindAgent(5));
    EXPECT_EQ(ManagerGetRegistryCount(), 4u);
    ManagerRemove(a);
    EXPECT_EQ(ManagerGetRegistryCount(), 0u);
    EXPECT_EQ(ManagerFindAgent(3), nullptr);
    EXPECT_EQ(ManagerFindAgent(100000), nullptr);
}

// Agent ids come from the servers: a view the registry cannot hold is refused.
TEST_F(AvManager, ViewsOfBadAgentIdsAreRefused) {
    AddView(4, 0, 0);
    for (AgentId id : {0u, 4u, AGENT_ID_LIMIT, 0xFFFFFFFFu}) {
        CTestView* view = new CTestView(id);
        EXPECT_FALSE(ManagerAdd(view)) << id;
        delete view;
    }
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"AgentView: refused a view of agent"), 4u);
    EXPECT_EQ(ManagerGetRegistryCount(), 5u);
}

TEST_F(AvManager, FindersByType) {
    AddView(1, 0, 0, AV_TYPE_CHAR);
    AddView(2, 0, 0, AV_TYPE_GADGET);
    AddView(3, 0, 0, AV_TYPE_ITEM);
    AddView(4, 0, 0, 0x1);  // a character category bit alone is not a character view
    EXPECT_TRUE(ManagerFindChar(1));
    EXPECT_FALSE(ManagerFindChar(2));
    EXPECT_TRUE(ManagerFindGadget(2));
    EXPECT_TRUE(ManagerFindItem(3));
    EXPECT_FALSE(ManagerFindChar(4));
    EXPECT_TRUE(ManagerFindAgent(4));
    EXPECT_EQ(AvGetType(2), AV_TYPE_GADGET);
    EXPECT_EQ(AvGetType(7), 0u);
    TArray<AgentId> chars;
    AvForEachAgent(0x1, &chars);  // by category bit: the character and the lone bit, in id order
    ASSERT_EQ(chars.Count(), 2u);
    EXPECT_EQ(chars[0], 1u);
    EXPECT_EQ(chars[1], 4u);
    EXPECT_TRUE(AvTestFilter(3, AV_TYPE_ITEM));
    EXPECT_FALSE(AvTestFilter(3, AV_TYPE_CHAR));
    EXPECT_FALSE(AvTestFilter(8, AV_TYPE_CHAR));
    EXPECT_TRUE(AvValidate(1));
    AgentRemove(1);
    EXPECT_FALSE(AvValidate(1));  // a view, but no agent any more
}

TEST_F(AvManager, SuspensionCountsInPairs) {
    CTestView* view = AddView(1, 0, 0);
    AvLockPop();
    AvLockPop();
    EXPECT_FALSE(ManagerIsActive());
    EXPECT_TRUE(view->m_flags & AV_FLAG_SUSPENDED);
    AvLockPush();
    EXPECT_FALSE(ManagerIsActive());
    EXPECT_TRUE(view->m_flags & AV_FLAG_SUSPENDED);
    AvLockPush();
    EXPECT_TRUE(ManagerIsActive());
    EXPECT_FALSE(view->m_flags & AV_FLAG_SUSPENDED);
    // A cinematic suspends them too, and sets the shadows to 1 while it runs.
    AvPrefSet(AV_PREF_SHADOW, 4);
    AvCinematicBegin();
    EXPECT_TRUE(AvIsCinematic());
    EXPECT_FALSE(ManagerIsActive());
    EXPECT_EQ(AvPrefGet(AV_PREF_SHADOW), 1u);
    AvCinematicEnd();
    EXPECT_FALSE(AvIsCinematic());
    EXPECT_TRUE(ManagerIsActive());
    EXPECT_EQ(AvPrefGet(AV_PREF_SHADOW), 4u);
    EXPECT_EXIT(AvPrefGet(1), testing::ExitedWithCode(1), "No valid case for switch variable 'pref'");
}

TEST_F(AvManager, FiltersMarkTheViewsThatPass) {
    CTestView* c = AddView(1, 0, 0, AV_TYPE_CHAR);
    CTestView* g = AddView(2, 0, 0, AV_TYPE_GADGET);
    AvSetHighlightFilterA(AV_TYPE_GADGET);
    EXPECT_FALSE(c->m_flags & AV_FLAG_FILTER_A);
    EXPECT_TRUE(g->m_flags & AV_FLAG_FILTER_A);
    g->m_flags &= ~AV_FLAG_FILTER_A;
    AvSetHighlightFilterA(AV_TYPE_GADGET);  // the same mask does nothing
    EXPECT_FALSE(g->m_flags & AV_FLAG_FILTER_A);
    AvSetHighlightFilterB(AV_TYPE_CHAR | AV_TYPE_GADGET);
    EXPECT_TRUE(c->m_flags & AV_FLAG_FILTER_B);
    CTestView* later = AddView(3, 0, 0, AV_TYPE_CHAR);  // a new view gets the marks at once
    EXPECT_TRUE(later->m_flags & AV_FLAG_FILTER_B);
    AvSetHighlightFilterB(0);
    for (CTestView* v : {c, g, later})
        EXPECT_FALSE(v->m_flags & AV_FLAG_FILTER_B);
}

// The update turns and places every view and moves it in the partition;
// models a view lets go of are closed at the start of the next update.
TEST_F(AvManager, UpdateMovesViewsAndClosesReleasedModelsLate) {
    CTestView* view = AddView(1, 0, 0);
    HModel model = Model();
    view->SetModel(model);
    EXPECT_EQ(Refs(model), 2);  // the view's and the test's
    view->ReleaseModel();
    EXPECT_EQ(Refs(model), 2);
    ManagerUpdate(0.02f);
    EXPECT_EQ(Refs(model), 1);

    MakeAgent(1, 2000, -1500);
    AvUpdate(0.02f);
    EXPECT_EQ(view->m_position.x, 2000);
    TArray<AgentId> found;
    const float there[4] = {1900, -1600, 2100, -1400}, here[4] = {-100, -100, 100, 100};
    AvFindInRect(there, AV_TYPE_CHAR, &found);
    ASSERT_EQ(found.Count(), 1u);
    found.Trunc(0);
    AvFindInRect(here, AV_TYPE_CHAR, &found);
    EXPECT_EQ(found.Count(), 0u);
}

// The walks take the views that live, in agent-id order, whatever the ids:
// one at the highest id the world accepts costs no more than one at id 1.
TEST_F(AvManager, EveryWalkTakesTheLiveViewsInAgentIdOrder) {
    static std::vector<AgentId> s_updated;
    class CRecordingView : public CTestView {
    public:
        using CTestView::CTestView;
        void Update(float seconds) override {
            s_updated.push_back(m_agentId);
            CTestView::Update(seconds);
        }
    };
    const AgentId TOP = AGENT_ID_LIMIT - 1;
    const std::vector<AgentId> ids = {TOP, 700, 2};
    for (const AgentId id : ids) {
        MakeAgent(id, (float)(id % 1000), 0);
        ASSERT_TRUE(ManagerAdd(new CRecordingView(id, id == 700 ? AV_TYPE_GADGET : AV_TYPE_CHAR)));
    }
    EXPECT_EQ(ManagerGetRegistryCount(), AGENT_ID_LIMIT);
    const std::vector<AgentId> ordered = {2, 700, TOP};
    s_updated.clear();
    AvUpdate(0.02f);
    EXPECT_EQ(s_updated, ordered);
    const auto collected = [](uint32_t filter) {
        TArray<AgentId> found;
        ManagerCollect(filter, &found);
        return std::vector<AgentId>(found.begin(), found.end());
    };
    EXPECT_EQ(collected(AV_TYPE_CHAR | AV_TYPE_GADGET), ordered);
    EXPECT_EQ(collected(AV_TYPE_CHAR), (std::vector<AgentId>{2, TOP}));
    TArray<AgentId> typed;
    ManagerCollectType(AV_TYPE_GADGET, &typed);
    ManagerCollectType(0, &typed);
    EXPECT_EQ(std::vector<AgentId>(typed.begin(), typed.end()), (std::vector<AgentId>{700, 2, 700, TOP}));

    ManagerSetFilterA(AV_TYPE_CHAR);
    ManagerSuspend();
    for (const AgentId id : ids) {
        EXPECT_EQ((ManagerFindAgent(id)->m_flags & AV_FLAG_FILTER_A) != 0, id != 700) << id;
        EXPECT_TRUE(ManagerFindAgent(id)->m_flags & AV_FLAG_SUSPENDED) << id;
    }
    ManagerResume();
    EXPECT_FALSE(ManagerFindAgent(TOP)->m_flags & AV_FLAG_SUSPENDED);

    // Removed from the middle and the top, the others walk on in order.
    ManagerRemove(ManagerFindAgent(700));
    ManagerRemove(ManagerFindAgent(TOP));
    EXPECT_EQ(ManagerGetRegistryCount(), 3u);
    CTestView* later = AddView(40, 0, 0);
    MakeAgent(40, 55, 0);
    s_updated.clear();
    AvUpdate(0.02f);
    EXPECT_EQ(s_updated, std::vector<AgentId>{2});
    EXPECT_EQ(later->m_position.x, 55);
    EXPECT_EQ(collected(AV_TYPE_CHAR), (std::vector<AgentId>{2, 40}));
}

// AvUpdate of 0 seconds changes nothing, not even the agent clock; 12.5 ms
// advance it by 13.
TEST_F(AvManager, UpdateOfNoTimeChangesNothing) {
    CTestView* view = AddView(1, 0, 0);
    MakeAgent(1, 100, 0);
    const unsigned t = AgentGetTime();
    AvUpdate(0);
    EXPECT_EQ(AgentGetTime(), t);
    EXPECT_EQ(view->m_position.x, 0);
    AvUpdate(0.0125f);
    EXPECT_EQ(AgentGetTime(), t + 13);
    EXPECT_EQ(view->m_position.x, 100);
}

// The visual pass animates every view, tells each whether the partition found
// it near the eye, and hands the caller a reference to each model.
TEST_F(AvManager, VisualPassHandsOutReferences) {
    CTestView* nearView = AddView(1, 0, 0);
    CTestView* farView = AddView(2, 2900, 2900, AV_TYPE_GADGET);
    nearView->SetModel(Model());
    farView->SetModel(Model());
    // The far view is some 8200 away: faded out, though the partition's reach
    // of 5000 (7 cells) spans this small map.
    AvSetCamera({-2900, -2900, -500}, {0, 0, 0});
    TArray<HGrModel> models;
    unsigned before = 9, added = 9;
    AvUpdateVisuals(0.02f, &models, &before, &added);
    EXPECT_EQ(before, 0u);
    EXPECT_EQ(added, 1u);  // the far one is faded out and draws nothing
    ASSERT_EQ(models.Count(), 1u);
    EXPECT_FALSE(nearView->m_outOfView);
    EXPECT_FALSE(farView->m_outOfView);
    EXPECT_EQ(farView->m_opacity, 0);
    EXPECT_EQ(nearView->m_renderFirst, 0u);
    EXPECT_EQ(nearView->m_renderCount, 1u);
    EXPECT_EQ(farView->m_renderCount, 0u);
    // The frame's reference and the caller's beside the model's own.
    const CHandleObject* drawn = HandleGetObject(HandleToRec(models[0]), HANDLE_KEY_GRMODEL);
    const int own = drawn->RefCount() - 2;
    HandleClose(HandleToRec(models[0]));
    models.Trunc(0);
    EXPECT_EQ(drawn->RefCount(), own + 1);
    // The next pass lets go of the last frame's models and takes them anew.
    AvUpdateVisuals(0.02f, &models, &before, &added);
    ASSERT_EQ(models.Count(), 1u);
    EXPECT_EQ(HandleGetObject(HandleToRec(models[0]), HANDLE_KEY_GRMODEL), drawn);
    EXPECT_EQ(drawn->RefCount(), own + 2);
    HandleClose(HandleToRec(models[0]));
    EXPECT_EQ(drawn->RefCount(), own + 1);

    // A rectangle query after the pass advances the stamp: only what it
    // visited still counts as in view.
    const float rect[4] = {2800, 2800, 3000, 3000};
    TArray<AgentId> found;
    AvFindInRect(rect, AV_TYPE_GADGET, &found);
    EXPECT_EQ(found.Count(), 1u);
    EXPECT_FALSE(ManagerIsInView(nearView));
    EXPECT_TRUE(ManagerIsInView(farView));
}

// The visual pass takes the map's sets of the direct and the reflected view
// over its window round the camera: a view counts as in view when its cell
// of 8 x 8 tiles (768 units) is seen either way. The window here begins 32
// tiles (4 cells) beyond the map's western and northern edges.
TEST_F(AvManager, VisualPassTakesTheMapsVisibility) {
    float rect[4];
    MapGetRect(rect);
    ASSERT_GE(rect[2] - rect[0], 3 * 768);
    ASSERT_GE(rect[3] - rect[1], 3 * 768);
    const float cell = 768, west = rect[0] + 100, north = rect[3] - 100;
    CTestView* direct = AddView(1, west, north);                // cell 0, 0
    CTestView* reflected = AddView(2, west + 2 * cell, north);  // cell 2, 0
    CTestView* unseen = AddView(3, west, north - 2 * cell);     // cell 0, 2
    for (CTestView* v : {direct, reflected, unseen})
        v->SetModel(Model());
    MapVisState& vis = MapVisGetState();
    const int kept[2] = {vis.origin[0], vis.origin[1]};
    vis.origin[0] = vis.origin[1] = -32;
    // A row of the level holds 100 cells in 4 words; map cell (c, r) is bit c + 4 of row r + 4.
    for (unsigned type : {0u, 1u})
        memset(vis.level[type][2].Ptr(), 0, vis.level[type][2].Bytes());
    vis.level[0][2][4 * 4] = 1u << 4;
    vis.level[1][2][4 * 4] = 1u << 6;
    AvSetCamera({west + cell, north - cell, -500}, {west + cell, north - cell + 10, 0});
    auto pass = [] {
        TArray<HGrModel> models;
        unsigned before = 0, added = 0;
        AvUpdateVisuals(0.02f, &models, &before, &added);
        for (HGrModel m : models)
            HandleClose(HandleToRec(m));
    };
    pass();
    EXPECT_FALSE(direct->m_outOfView);
    EXPECT_FALSE(reflected->m_outOfView);
    EXPECT_TRUE(unseen->m_outOfView);
    EXPECT_TRUE(ManagerIsInView(direct));
    EXPECT_TRUE(ManagerIsInView(reflected));
    EXPECT_FALSE(ManagerIsInView(unseen));

    // Every cell seen, as before the map's first update.
    vis.origin[0] = kept[0];
    vis.origin[1] = kept[1];
    MapVisSetAllVisible();
    pass();
    for (CTestView* v : {direct, reflected, unseen})
        EXPECT_FALSE(v->m_outOfView) << v->m_agentId;
}

// The reflected view's set lies on its own window, as the visibility
// publishes it: here two cells further west than the direct view's, so
// that the bit of map cell (c, r) of level 2 is c + 6 of row r + 4 (c + 4
// in the direct set).
namespace reflected {
uint32_t s_words[MS_VIS_TYPES][4 * 100];
bool Source(unsigned type, unsigned level, MsVisLevel* out) {
    if (level != AV_VISIBILITY_LEVEL)
        return false;
    *out = {s_words[type], 100, 100, 4, type ? -6 : -4, -4};
    return true;
}
}  // namespace reflected

TEST_F(AvManager, TheReflectedSetLiesOnItsOwnWindow) {
    float rect[4];
    MapGetRect(rect);
    const float cell = 768, west = rect[0] + 100, north = rect[3] - 100;
    CTestView* direct = AddView(1, west, north);                // cell 0, 0
    CTestView* reflected = AddView(2, west + 2 * cell, north);  // cell 2, 0
    CTestView* unseen = AddView(3, west + 4 * cell, north);     // cell 4, 0
    memset(reflected::s_words, 0, sizeof(reflected::s_words));
    reflected::s_words[0][4 * 4] = 1u << 4;
    reflected::s_words[1][4 * 4] = 1u << 8;
    const FMsVisSource map = MsVisSetSource(reflected::Source);
    AvSetCamera({west + 2 * cell, north - cell, -500}, {west + 2 * cell, north - cell + 10, 0});
    TArray<HGrModel> models;
    AvUpdateVisuals(0.02f, &models, nullptr, nullptr);
    for (HGrModel m : models)
        HandleClose(HandleToRec(m));
    MsVisSetSource(map);
    EXPECT_TRUE(ManagerIsInView(direct));
    EXPECT_TRUE(ManagerIsInView(reflected));
    EXPECT_FALSE(ManagerIsInView(unseen));
}

// Picking through the current camera: views nearer than 90 % of the distance
// to the focus view (500 without one) are passed over.
class AvPicking : public AvManager {
protected:
    void SetUp() override {
        AvManager::SetUp();
        GrTransformTestReset();
        m_eye = {0, -2000, -1500};
        const Coord3f target = {0, 0, -1500};
        GrTransformLookAt(GR_TRANSFORM_VIEW, m_eye, target, {0, 0, -1});
        GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.0f, 100000, 4.0f / 3, 0);
        AvSetCamera(m_eye, target);
    }
    void TearDown() override {
        GrTransformTestReset();
        AvManager::TearDown();
    }
    // A view on the line of sight, lifted so that the ray meets it half-way up.
    CTestView* OnTheLine(AgentId id, float y) {
        CTestView* view = AddView(id, 0, y);
        view->m_radius = RADIUS;
        view->m_height = 4000;
        view->m_position.z = 0;
        return view;
    }
    void Frame() {
        TArray<HGrModel> models;
        ManagerRenderPass(0.02f, &models);
        for (HGrModel m : models)
            HandleClose(HandleToRec(m));
    }
    Coord3f m_eye;
};

TEST_F(AvPicking, TheNearestViewBeyondTheNearLimit) {
    const float centre[2] = {0, 0};
    OnTheLine(1, -1700);  // some 170 from the ray's origin: inside the 500 limit
    OnTheLine(2, -1000);
    OnTheLine(3, 2000);
    AddView(4, 3000, -1000);  // off the line, 3473 from the origin
    Frame();
    EXPECT_EQ(AvPick(AV_TYPE_CHAR, centre), 2u);
    EXPECT_EQ(AvPick(AV_TYPE_GADGET, centre), 0u);
    // With that focus view the limit is 3126: only the farthest is picked.
    AvSetFocusAgent(4);
    EXPECT_EQ(AvGetFocusAgent(), 4u);
    EXPECT_EQ(AvPick(AV_TYPE_CHAR, centre), 3u);
    // Views hovered are marked, and keep the mark while the ray stays on them.
    EXPECT_TRUE(ManagerFindAgent(2)->m_flags & AV_FLAG_HOVER);
    const float aside[2] = {0.9f, 0.9f};
    EXPECT_EQ(AvPick(AV_TYPE_CHAR, aside), 0u);
    EXPECT_FALSE(ManagerFindAgent(2)->m_flags & AV_FLAG_HOVER);
    // Suspended views are neither hovered nor kept hovered.
    AvPick(AV_TYPE_CHAR, centre);
    AvLockPop();
    AvPick(AV_TYPE_CHAR, centre);
    EXPECT_FALSE(ManagerFindAgent(2)->m_flags & AV_FLAG_HOVER);
    AvLockPush();
}

// The weight of a view's filter puts it 200 units farther away per unit.
TEST_F(AvPicking, WeightsPushViewsBack) {
    const float centre[2] = {0, 0};
    OnTheLine(1, -1000)->m_weight = 6;  // 1000 + 1200 behind the second
    OnTheLine(2, -500);
    Frame();
    EXPECT_EQ(AvPick(AV_TYPE_CHAR, centre), 2u);
}

// The camera straight down and the cursor at the centre: a ray with no
// horizontal part hovers and picks the view under it, through its top.
TEST_F(AvPicking, ARayStraightDownPicksTheViewUnderIt) {
    const Coord3f eye = {0, 0, -3000}, target = {0, 0, 0};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, {0, 1, 0});
    AvSetCamera(eye, target);
    CTestView* under = AddView(1, 10, 0);
    CTestView* aside = AddView(2, 200, 0);
    for (CTestView* view : {under, aside}) {
        view->m_radius = RADIUS;
        view->m_height = HEIGHT;
        view->m_position.z = MapQueryAltitudeSimple({view->m_position.x, view->m_position.y, 0}, 0);
    }
    Frame();
    const float centre[2] = {0, 0};
    const Coord3f origin = GrTransformUnproject(0, 0, false), beyond = GrTransformUnproject(0, 0, true);
    ASSERT_EQ(beyond.x - origin.x, 0);
    ASSERT_EQ(beyond.y - origin.y, 0);
    EXPECT_EQ(AvPick(AV_TYPE_CHAR, centre), 1u);
    EXPECT_TRUE(under->m_flags & AV_FLAG_HOVER);
    EXPECT_FALSE(aside->m_flags & AV_FLAG_HOVER);
    float distance = AV_PICK_REACH;
    ASSERT_TRUE(under->IntersectRay(origin, {0, 0, 1}, &distance));
    EXPECT_NEAR(distance, under->m_position.z - HEIGHT - origin.z, 0.5f);  // at its top
    // Kept while the ray stays on it.
    EXPECT_EQ(AvPick(AV_TYPE_CHAR, centre), 1u);
    EXPECT_TRUE(under->m_flags & AV_FLAG_HOVER);
}

// Focus: the state bit says whether the focus is the player's own agent;
// a marker puts the focus point on the ground at the marker.
TEST_F(AvManager, FocusOnAgentsAndMarkers) {
    AddView(5, 0, 0);
    AddView(6, 0, 0);
    MissionCliSetPlayerId(2);
    CharCliPlayerSetAgent(2, 5);
    AvSetFocusAgent(5);
    EXPECT_FALSE(ManagerIsViewingOther());
    ASSERT_FALSE(g_heard.empty());
    EXPECT_EQ(g_heard.back().msg, AV_MSG_FOCUS_AGENT);
    EXPECT_EQ(g_heard.back().value, 5u);
    AvSetFocusAgent(6);
    EXPECT_TRUE(ManagerIsViewingOther());
    AvSetFocusAgent(5);
    MissionCliSetObserver(true);
    EXPECT_TRUE(ManagerIsViewingOther());
    MissionCliSetObserver(false);
    AvSetFocusAgent(77);  // no view: the focus agent reads as none
    EXPECT_EQ(AvGetFocusAgent(), 0u);

    CharCliMarker marker = {};
    marker.markerId = 12;
    marker.x = 700;
    marker.y = 1000;
    ASSERT_TRUE(CharCliMarkerSet(marker));
    g_heard.clear();
    AvSetFocusMarker(12);
    EXPECT_EQ(AvGetFocusValue(), 12u);
    EXPECT_EQ(AvGetFocusAgent(), 0u);
    EXPECT_TRUE(ManagerIsViewingOther());
    const Coord3f focus = ManagerGetFocusPoint();
    EXPECT_EQ(focus.x, 700);
    EXPECT_NEAR(focus.z, maptest::Highest(maptest::Generate(), 700, 1000), 0.01);
    ASSERT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_FOCUS_MARKER});
    EXPECT_EXIT(AvSetFocusMarker(13), testing::ExitedWithCode(1), "result");
}

TEST_F(AvManager, MissingViewsAndAlerts) {
    AvCharRemove(40);  // no view: the UI hears of it all the same
    ASSERT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_CHAR_REMOVED});
    EXPECT_EQ(g_heard[0].value, 40u);
    AddView(41, 0, 0);
    g_heard.clear();
    AvCharRemove(41);
    EXPECT_EQ(ManagerFindAgent(41), nullptr);
    EXPECT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_CHAR_REMOVED});
    Coord3f p;
    EXPECT_EXIT(AvGetPosition(&p, 41), testing::ExitedWithCode(1), "ptr");

    EXPECT_FALSE(ManagerAlertAny());
    ManagerAlertAdd();
    EXPECT_TRUE(ManagerAlertAny());
    ManagerAlertRelease();
    EXPECT_FALSE(ManagerAlertAny());
    EXPECT_EXIT(ManagerAlertRelease(), testing::ExitedWithCode(1), "s_refCountAlert");

    AvSaveLog(L"AvError.log");
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"AgentView log saved to disk"), 1u);
}

// The views' world ends with the agents and the views; the manager can
// start again on the next map.
TEST_F(AvManager, DestroyRemovesEveryView) {
    CTestView* view = AddView(1, 0, 0);
    HModel model = Model();
    view->SetModel(model);
    AddView(2, 0, 0, AV_TYPE_GADGET);
    EXPECT_EQ(AvGetViewCount(), 2u);
    EXPECT_EQ(AgentGetCount(), 2u);
    AvDestroy();
    EXPECT_FALSE(AgentIsValid(1));
    EXPECT_EQ(ManagerGetRegistryCount(), 0u);
    // Nothing of the map's views is left: the count the program logs as it leaves a map.
    EXPECT_EQ(AvGetViewCount(), 0u);
    EXPECT_EQ(AgentGetCount(), 0u);
    EXPECT_EQ(Refs(model), 1);
    AvInit();
}

}  // namespace
