// Agents on the generated terrain, drawn by the Direct3D 9 back-end under
// Wine as the game view drives them each frame (the map's update and
// render, then AvUpdate and AvUpdateVisuals), turned toward their facings
// and faded at the distances given; then picked through the graphics
// layer's unproject at the pixels where they were drawn; characters with
// their health bars; the generated fighter at rest, in an attack and dead;
// an item out of a gadget; a gadget in its party's colours with the
// team's cape; an archer's arrow on its arc; the ghosts of a rank and of
// an interrupt round a character. The pictures are kept beside this test.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "engine/frame/tests/screenshot.h"
#include "engine/gr/dx9/tests/dx9capture.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtexture.h"
#include "engine/gr/grxform.h"
#include "engine/gr/grxformtest.h"
#include "engine/map/mapint.h"
#include "engine/map/mapoverlayint.h"
#include "engine/map/terrain/trnint.h"
#include "qm/agentview/avcharevent.h"
#include "qm/agentview/avfootprintint.h"
#include "qm/agentview/avghost.h"
#include "qm/agentview/avproj.h"
#include "qm/agentview/avshadowint.h"
#include "qm/agentview/avutil.h"
#include "qm/agentview/avutiltest.h"
#include "qm/agentview/tests/avchartest.h"
#include "qm/agentview/tests/avtables.h"
#include "qm/const/consttable.h"
#include "qm/gadget/cli/gadgetcli.h"
#include "qm/item/cli/itemcli.h"
#include "qm/mission/cli/missioncli.h"
#include "testpaths.h"

namespace {

using namespace avtest;

const unsigned WIDTH = 256, HEIGHT = 192;
const uint32_t CLEAR = 0xFF203040;
const float PI = std::numbers::pi_v<float>;

void Screenshot(const char name[], const std::vector<uint32_t>& pixels) {
    if (!HostFolder::HaveTool("/usr/bin/convert"))
        return;
    HostFolder dir("avscreen");
    std::vector<uint8_t> rgba;
    for (uint32_t p : pixels)
        rgba.insert(rgba.end(), {(uint8_t)(p >> 16), (uint8_t)(p >> 8), (uint8_t)p, 255});
    ASSERT_TRUE(dir.Write("shot.rgba", rgba.data(), rgba.size()));
    EXPECT_TRUE(dir.Run("/usr/bin/convert -size " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) +
                        " -depth 8 rgba:" + dir.Unix("shot.rgba") + " -strip '" + std::string(AV_SCREEN_DIR) + "/" +
                        name + "'"));
}

// A view with a shadow, updated in its animation as a character view does it.
class CShadowView : public CTestView {
public:
    explicit CShadowView(AgentId agent) : CTestView(agent) {}
    ~CShadowView() override { HandleCloseSafe(HandleToRec(m_shadow)); }
    bool Animate(bool outOfView, float seconds, TArray<HGrModel>* models) override {
        if (!m_shadow && m_model)
            m_shadow = AvShadowCreate(m_model, m_position, m_agentId == AvGetFocusAgent());
        if (m_shadow)
            AvShadowUpdate(m_shadow, m_model, m_position, m_plane, seconds, 1, AvDistanceToEye(m_position), nullptr);
        return CTestView::Animate(outOfView, seconds, models);
    }
    HShadow m_shadow = nullptr;
};

class AvScreen : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Models().ok);
        m_dev = ScreenTestCreateDevice(WIDTH, HEIGHT);
        ASSERT_TRUE(m_dev);
        GrTransformTestReset();
        FrameCoreStart(WIDTH, HEIGHT);
        const uint32_t white = 0xFFFFFFFF;
        m_sun = GrLightCreateGlobal(GR_LIGHT_DIRECTIONAL, &white, 1);
        GrLightSetDirection(m_sun, {0.5f, 0.3f, 0.8f}, false);
        float rect[4];
        MapGetRect(rect);
        AgentSetWorldBounds(rect);
        AvInit();
    }
    void TearDown() override {
        AvDestroy();
        for (HModel m : m_models)
            HandleClose(HandleToRec(m));
        FrameCoreStop();
        GrLightClose(m_sun);
        GrDeviceFlush(m_dev);
        GrTransformTestReset();
        GrDeviceClose(m_dev);
    }
    // A view of the tests' kind, or the one given, registered for a new agent.
    CTestView* Agent(AgentId id, float x, float y, float facing, CTestView* given = nullptr,
                     const char file[] = "agent.mdl") {
        CTestView* view = given;
        if (view) {
            MakeAgent(id, x, y);
            EXPECT_TRUE(ManagerAdd(view));
        } else {
            view = AddView(id, x, y);
        }
        HModel model = ModelCreate(Models().Path(file).c_str(), {x, y, 0}, MODEL_CREATE_NO_AMBIENT_SOUNDS,
                                   nullptr);
        m_models.push_back(model);
        view->SetModel(model);
        MakeAgent(id, x, y, std::cos(facing), std::sin(facing));
        return view;
    }
    // One frame as the game view runs it; the picture when asked.
    std::vector<uint32_t> Frame(bool agents, float update = 0.1f, float visual = 0.02f) {
        const float up[3] = {0, 0, -1}, eye[3] = {m_eye.x, m_eye.y, m_eye.z}, target[3] = {m_target.x, m_target.y,
                                                                                           m_target.z};
        float viewDir[3];
        MapUpdate(0.02f, eye, target, up, viewDir);
        ModelSetViewPoint(m_eye, {viewDir[0], viewDir[1], viewDir[2]});
        AvSetCamera(m_eye, m_target);
        AvUpdate(update);
        TArray<HGrModel> models, agentModels;
        bool clear = true;
        uint32_t clearColor = 0;
        MapRender(0.02f, &models, nullptr, &clear, &clearColor);
        unsigned before = 0, added = 0;
        AvUpdateVisuals(visual, &agentModels, &before, &added);
        // The game view's camera for what it draws (the characters have theirs).
        if (agentModels.Count())
            GrModelSetCameraArray(agentModels.Count(), agentModels.Ptr());
        if (agents)
            for (HGrModel m : agentModels)
                models.Add(m);
        GrDeviceClear(m_dev, GR_CLEAR_TARGET | GR_CLEAR_DEPTH, &CLEAR);
        GrDeviceRender(m_dev, models.Count(), models.Ptr(), 0);
        std::vector<uint32_t> pixels = Dx9TestCapture(m_dev, WIDTH, HEIGHT);
        for (HGrModel m : agentModels)
            HandleClose(HandleToRec(m));
        return pixels;
    }
    void Settle() {
        Terrain* terrain = MapGet()->terrain;
        const float up[3] = {0, 0, -1}, eye[3] = {m_eye.x, m_eye.y, m_eye.z}, target[3] = {m_target.x, m_target.y,
                                                                                           m_target.z};
        float viewDir[3];
        for (unsigned frame = 0; frame < 5000; ++frame) {
            MapUpdate(0.02f, eye, target, up, viewDir);
            if (frame && !terrain->taskQueue.Count())
                break;
        }
        ASSERT_EQ(terrain->taskQueue.Count(), 0u);
        // The camera's transforms, once: the stacks multiply onto what they hold.
        GrTransformLookAt(GR_TRANSFORM_VIEW, m_eye, m_target, {0, 0, -1});
        GrTransformPerspectiveFov(GR_TRANSFORM_PROJECTION, 1.0f, 100000, (float)WIDTH / HEIGHT, 0);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
    }

    // A character's place at (x, y) seen from its side, 260 to the south,
    // the camera aimed a height above the ground; settled.
    void SideOn(float x, float y, float height) {
        const float ground = maptest::Highest(maptest::Generate(), x, y, RADIUS / 4);
        m_eye = {x, y - 260, ground - 50};
        m_target = {x, y, ground - height};
        Settle();
    }

    // The pixel a world point is drawn at, through the camera of Settle.
    static void PixelOf(Coord3f p, int* x, int* y) {
        GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &p);
        GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &p);
        *x = (int)((p.x / p.z + 1) / 2 * WIDTH);
        *y = (int)((1 - p.y / p.z) / 2 * HEIGHT);
    }
    // The colour a world point is drawn in.
    uint32_t Pixel(Coord3f p, const std::vector<uint32_t>& picture) {
        int x, y;
        PixelOf(p, &x, &y);
        EXPECT_TRUE(x >= 0 && x < (int)WIDTH && y >= 0 && y < (int)HEIGHT);
        if (!(x >= 0 && x < (int)WIDTH && y >= 0 && y < (int)HEIGHT))
            return 0;
        return picture[(unsigned)y * WIDTH + (unsigned)x];
    }

    // The ground under a projected shadow's rectangle, along its edges where
    // no silhouette reaches, shows as it does without the shadow: the
    // shadow's texture is clear round the caster.
    void GroundKeptRoundShadow(const AvChar* view, const std::vector<uint32_t>& picture, const char what[]) {
        ASSERT_TRUE(view->m_shadow) << what;
        const CShadow* sh = AvShadowFromHandle(view->m_shadow);
        ASSERT_GE(sh->m_textureIndex, 0) << what;
        MapOverlayHide(sh->m_overlay);
        const std::vector<uint32_t> without = Frame(true, 0, 0);
        MapOverlayShow(sh->m_overlay);
        const MapOverlay* o = MapOverlayFromHandle(sh->m_overlay);
        const float inset = 3, x0 = o->m_rect[0] + inset, y0 = o->m_rect[1] + inset, x1 = o->m_rect[2] - inset,
                    y1 = o->m_rect[3] - inset;
        const unsigned steps = 24;
        unsigned seen = 0;
        for (unsigned i = 0; i <= steps; ++i) {
            const float t = (float)i / steps;
            const float edge[4][2] = {{x0 + t * (x1 - x0), y0}, {x0 + t * (x1 - x0), y1}, {x0, y0 + t * (y1 - y0)},
                                      {x1, y0 + t * (y1 - y0)}};
            for (const auto& e : edge) {
                const float px = o->m_position.x + e[0], py = o->m_position.y + e[1];
                int x, y;
                PixelOf({px, py, AvFootprintGroundZ(px, py)}, &x, &y);
                if (x < 0 || x >= (int)WIDTH || y < 0 || y >= (int)HEIGHT)
                    continue;
                ++seen;
                const uint32_t a = picture[(unsigned)y * WIDTH + (unsigned)x], b = without[(unsigned)y * WIDTH + (unsigned)x];
                for (unsigned shift : {16u, 8u, 0u})
                    EXPECT_NEAR((int)(a >> shift & 0xFF), (int)(b >> shift & 0xFF), 8)
                        << what << " at " << e[0] << ", " << e[1] << std::hex << ": " << a << " " << b;
            }
        }
        EXPECT_GT(seen, 0u) << what;
    }

    HGrDevice m_dev = nullptr;
    HGrLight m_sun = nullptr;
    std::vector<HModel> m_models;
    Coord3f m_eye = {-700, -900, -1400}, m_target = {300, 400, -800};
};

TEST_F(AvScreen, AgentsOnTheTerrainArePickedWhereTheyAreDrawn) {
    Settle();
    ASSERT_FALSE(HasFailure());
    CTestView* a = Agent(1, 100, 100, PI / 2);
    CTestView* b = Agent(2, 500, 200, PI);
    CTestView* c = Agent(3, 250, 600, -PI / 2);
    // A fourth between 4750 and 5000 from the eye, faded.
    const Coord3f toTarget = m_target - m_eye;
    const float flat = std::hypot(toTarget.x, toTarget.y);
    const float fx = m_eye.x + toTarget.x / flat * 4700, fy = m_eye.y + toTarget.y / flat * 4700;
    CTestView* distant = Agent(4, fx, fy, 0);

    Frame(true);  // the turns begin: a quarter turn from 0 at 10 per second
    EXPECT_NEAR(a->m_heading, 1.0f, 1e-4);
    for (unsigned i = 0; i < 20; ++i)
        Frame(true);
    EXPECT_NEAR(a->m_heading, PI / 2, 1e-5);
    EXPECT_NEAR(std::fabs(b->m_heading), PI, 1e-5);
    EXPECT_NEAR(c->m_heading, -PI / 2, 1e-5);
    for (CTestView* v : {a, b, c})
        EXPECT_NEAR(v->m_position.z, maptest::Highest(maptest::Generate(), v->m_position.x, v->m_position.y,
                                                      RADIUS / 4) - 1, 0.01);
    const float farDistance = AvDistanceToEye(distant->m_position);
    const unsigned expected = 255 - (unsigned)std::lround((farDistance - 4750) * 255 / 250);
    ASSERT_GT(farDistance, 4750);
    ASSERT_LT(farDistance, 5000);
    EXPECT_EQ(distant->m_opacity, expected);

    const std::vector<uint32_t> ground = Frame(false);
    const std::vector<uint32_t> pixels = Frame(true);
    Screenshot("agents-screen.png", pixels);

    // Each pixel the agents changed picks an agent; every near agent is picked
    // somewhere, and the ground far from them picks none.
    std::map<AgentId, unsigned> picked;
    unsigned changed = 0;
    for (unsigned y = 0; y < HEIGHT; y += 2) {
        for (unsigned x = 0; x < WIDTH; x += 2) {
            if (pixels[y * WIDTH + x] == ground[y * WIDTH + x])
                continue;
            ++changed;
            const float point[2] = {((float)x + 0.5f) / WIDTH * 2 - 1, 1 - ((float)y + 0.5f) / HEIGHT * 2};
            ++picked[AvPick(AV_TYPE_CHAR, point)];
        }
    }
    EXPECT_GT(changed, 20u);
    for (AgentId id : {1u, 2u, 3u})
        EXPECT_GT(picked[id], 0u) << id;
    EXPECT_LT(picked[0], changed / 4);  // the edges of the boxes may fall outside the cylinders' pick
    const float corner[2] = {-0.95f, 0.95f};
    EXPECT_EQ(AvPick(AV_TYPE_CHAR, corner), 0u);
}

// Shadows and footprints on the terrain, drawn by the device under Wine: the
// focus agent's shadow (a post with a crossbar: a T stretched away from the
// sun) rendered from the sun into a real render target and laid on the ground
// as its overlay's texture, the others' blobs round their posts, and a trail of
// prints cut along the terrain's triangles. The ground darkens under every
// shadow and along the trail (agents-shadows.png).
TEST_F(AvScreen, ShadowsAndFootprintsOnTheTerrain) {
    m_eye = {300, 2390, -760};
    m_target = {300, 2110, -470};
    Settle();
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(AvShadowGroupsPossible()) << "the device has no render targets";
    const unsigned kept = AvShadowGetQuality();
    AvShadowSetQuality(2);  // one texture: the focus agent's
    CShadowView* views[] = {new CShadowView(1), new CShadowView(2), new CShadowView(3)};
    Agent(1, 300, 2100, PI / 2, views[0], "caster.mdl");
    Agent(2, 215, 2140, PI / 2, views[1], "caster.mdl");
    Agent(3, 385, 2075, PI / 2, views[2], "caster.mdl");
    AvSetFocusAgent(1);

    // A walk toward the focus agent, left and right feet in turn.
    for (unsigned step = 0; step < 8; ++step) {
        const float x = 292 + 1.2f * (float)step, y = 2250 - 15 * (float)step;
        const float facing[2] = {0.07f, -0.9975f};
        const float side = step % 2 ? 6.0f : -6.0f;
        const Coord3f foot = {x + side, y, AvFootprintGroundZ(x + side, y)};
        AvFootprintAdd({x + side, y, 0, 0}, foot, facing, 2, step % 2);
    }
    for (unsigned i = 0; i < 10; ++i)
        Frame(true);
    std::vector<HShadow> shadows;
    for (CShadowView* v : views)
        shadows.push_back(v->m_shadow);
    ASSERT_TRUE(shadows[0] && shadows[1] && shadows[2]);
    EXPECT_GE(AvShadowFromHandle(shadows[0])->m_textureIndex, 0);
    EXPECT_EQ(AvShadowFromHandle(shadows[0])->m_opacity, 1);
    EXPECT_EQ(AvShadowFromHandle(shadows[1])->m_textureIndex, -1);
    EXPECT_EQ(AvShadowFromHandle(shadows[2])->m_textureIndex, -1);
    const CShadow* focus = AvShadowFromHandle(shadows[0]);
    ASSERT_GE(focus->m_textureIndex, 0);
    EXPECT_EQ(AvShadowFromHandle(shadows[1])->m_textureIndex, -1);
    EXPECT_EQ(focus->m_opacity, 1);

    const std::vector<uint32_t> pixels = Frame(true);
    Screenshot("agents-shadows.png", pixels);
    auto luma = [](uint32_t p) { return (int)((p >> 16) & 0xFF) + (int)((p >> 8) & 0xFF) + (int)(p & 0xFF); };
    // Pixels of the first frame darker (or lighter) than the same in the second.
    auto darkerThan = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool lighter = false) {
        unsigned count = 0;
        for (size_t i = 0; i < a.size(); ++i)
            count += lighter ? luma(a[i]) > luma(b[i]) + 24 : luma(a[i]) + 24 < luma(b[i]);
        return count;
    };
    // The same frame without the focus agent's projected shadow: its
    // silhouette darkens the ground on its own, beyond the post's foot.
    MapOverlayHide(focus->m_overlay);
    const std::vector<uint32_t> noProjected = Frame(true);
    EXPECT_GT(darkerThan(pixels, noProjected), 60u);
    // Without every shadow's overlay and the prints.
    for (HShadow s : shadows)
        MapOverlayHide(AvShadowFromHandle(s)->m_overlay);
    AvFootprintDestroy();
    AvFootprintInit();
    const std::vector<uint32_t> plain = Frame(true);
    const unsigned darker = darkerThan(pixels, plain);
    EXPECT_GT(darker, 150u);
    EXPECT_LT(darkerThan(pixels, plain, true), darker / 10);
    AvShadowSetQuality(kept);
}

// Characters on the terrain: a wounded one and the manual target show their
// health bars over their heads, the target's highlighted and larger, with the
// pointer swinging above it; a whole one that is no target shows none.
TEST_F(AvScreen, HealthBarsOverWoundedAndTargetedCharacters) {
    // From above and before them, on the ground where they stand.
    const float ground = maptest::Highest(maptest::Generate(), 180, 120, RADIUS / 4);
    m_eye = {180, -280, ground - 260};
    m_target = {180, 120, ground - 60};
    Settle();
    ASSERT_FALSE(HasFailure());
    SetClasses();
    ASSERT_TRUE(CharDataSetRow(1, AV_CHAR_STAT_HEALTH, {0, 0, 1, 0.4f, 100}));
    AvChar* wounded = MakeChar(1, 100, 120);
    AvChar* target = MakeChar(2, 180, 120);
    AvChar* whole = MakeChar(3, 260, 120);
    ManagerSetFocusPoint(m_eye);
    const std::vector<uint32_t> plain = Frame(true);
    AvSelectSetTarget(2);
    for (unsigned i = 0; i < 3; ++i)
        Frame(true);
    const std::vector<uint32_t> pixels = Frame(true);
    Screenshot("chars-screen.png", pixels);

    // The pixel of a point above a character's head.
    auto above = [&](const AvChar* view, float up, const std::vector<uint32_t>& picture) {
        return Pixel({view->m_position.x, view->m_position.y, view->m_position.z - view->m_height - up}, picture);
    };
    auto red = [](uint32_t p) { return (p >> 16 & 0xff) > 200 && (p >> 8 & 0xff) < 60 && (p & 0xff) < 60; };
    // The target's bar and pointer in the character's colour, the white fill
    // tinted hostile red; none before it was the target, nor over the whole one.
    EXPECT_TRUE(red(above(target, 16, pixels))) << std::hex << above(target, 16, pixels);
    EXPECT_TRUE(red(above(target, 29, pixels))) << std::hex << above(target, 29, pixels);
    EXPECT_EQ(above(target, 16, plain), above(target, 2, plain));
    for (float up : {16.0f, 29.0f})
        EXPECT_EQ(above(whole, up, pixels), above(whole, up, plain)) << up;
    EXPECT_EQ(wounded->m_barHealth, 0.4f);
    EXPECT_EQ(target->m_barStyle, 1u);
}

// The generated fighter seen from its side: at rest, at the top of its
// swing in an attack (the arm raised before it), and dead (its body fallen);
// its projected shadow leaves the ground round the silhouette as it was.
TEST_F(AvScreen, AFighterAttacksAndDies) {
    const float x = 180, y = 120;
    SideOn(x, y, 45);
    ASSERT_FALSE(HasFailure());
    SetClasses();
    AvChar* fighter = MakeChar(1, x, y, CLASS_FIGHTER);
    fighter->SetAttackSpeed(1, 1);
    ManagerSetFocusPoint(m_eye);
    for (unsigned i = 0; i < 5; ++i)
        Frame(true, 0.05f, 0.05f);
    const std::vector<uint32_t> bare = Frame(false, 0, 0);
    const std::vector<uint32_t> rest = Frame(true, 0, 0);
    Screenshot("fighter-rest.png", rest);

    // The wind-up for 0.2 s, then the swing, whose top (the sequence's hit,
    // 0.3 s in) comes at 0.5 s.
    fighter->ActionAttack(0, 0);
    std::vector<uint32_t> swing;
    for (unsigned i = 0; i < 9; ++i)
        swing = Frame(true, 0.05f, 0.05f);
    EXPECT_EQ(fighter->m_animation, (unsigned)AV_ROW_ATTACK_FIRST);
    Screenshot("fighter-attack.png", swing);
    GroundKeptRoundShadow(fighter, swing, "attack");

    AvCharOnMsgF2(1, CHAR_STATUS_DEAD);
    std::vector<uint32_t> dead;
    for (unsigned i = 0; i < 30; ++i)
        dead = Frame(true, 0.05f, 0.05f);
    EXPECT_EQ(fighter->m_animation, (unsigned)AV_ROW_DYING);
    Screenshot("fighter-death.png", dead);
    GroundKeptRoundShadow(fighter, dead, "death");

    // Its head and the middle of its body stood where the dead one shows the
    // ground; the top of the swing shows the arm above the shoulder, where
    // the ground showed at rest.
    const float z = fighter->m_position.z, s = fighter->m_scale;
    for (float height : {78.0f, 40.0f}) {
        const Coord3f p = {x, y, z - height * s};
        EXPECT_NE(Pixel(p, rest), Pixel(p, bare)) << height;
        EXPECT_EQ(Pixel(p, dead), Pixel(p, bare)) << height;
    }
    int shoulderColumn, shoulderRow;
    PixelOf({x, y, z - 60 * s}, &shoulderColumn, &shoulderRow);
    ASSERT_GT(shoulderRow, 0);
    bool raised = false;
    for (unsigned i = 0; i < (unsigned)shoulderRow * WIDTH; ++i)
        raised = raised || (rest[i] == bare[i] && swing[i] != bare[i]);
    EXPECT_TRUE(raised);
}

// A gadget lets an item out: hidden until the gadget's state animation
// reaches its moment, then carried 40 units up by the drop effect, then
// lying on the ground with its marker (gadget-drop-carried.png,
// gadget-drop-landed.png).
TEST_F(AvScreen, AnItemOutOfAGadgetLandsWithTheDropEffect) {
    const float ground = maptest::Highest(maptest::Generate(), 200, 120, RADIUS / 4);
    m_eye = {200, -200, ground - 200};
    m_target = {200, 120, ground - 40};
    Settle();
    ASSERT_FALSE(HasFailure());
    const unsigned GADGET_FILE = 0x00FFFC50, ITEM_FILE = 0x00FFFC52;  // avart.py
    const unsigned ENTRY = 3;
    const ItemId ITEM = 40;
    ASSERT_TRUE(GadgetCliSetEntry(ENTRY, {GADGET_FILE, 7, 0x2, GADGET_SCALE_ONE}));
    ItemCliSetItem(ITEM, {ITEM_FILE, 1, 0, {}, 0, 0});
    MakeAgent(1, 130, 120);
    ASSERT_TRUE(GadgetCliSetGadget(1, ENTRY, nullptr));
    AvGadgetCreate(1, ENTRY);
    MakeAgent(2, 230, 120);
    AvItemSetDropSource(2, 1);
    AvItemCreate(2, ITEM);
    const AgentView* item = ManagerFindItem(2);
    ASSERT_TRUE(item);
    ManagerSetFocusPoint(m_eye);

    // Whether the pictures differ near the point a height above the item's
    // feet (within 3 pixels).
    auto differs = [&](float up, const std::vector<uint32_t>& picture, const std::vector<uint32_t>& other) {
        int cx, cy;
        PixelOf({item->m_position.x, item->m_position.y, item->m_position.z - up}, &cx, &cy);
        EXPECT_TRUE(cx >= 3 && cx < (int)WIDTH - 3 && cy >= 3 && cy < (int)HEIGHT - 3);
        unsigned count = 0;
        for (int y = cy - 3; y <= cy + 3; ++y)
            for (int x = cx - 3; x <= cx + 3; ++x)
                count += picture[(unsigned)y * WIDTH + (unsigned)x] != other[(unsigned)y * WIDTH + (unsigned)x];
        return count;
    };
    const float LIFTED = 40 + 4, LYING = 4;  // the item's middle, carried and on the ground
    const std::vector<uint32_t> bare = Frame(false);
    const std::vector<uint32_t> hidden = Frame(true);
    EXPECT_EQ(differs(LYING, hidden, bare), 0u);
    EXPECT_EQ(differs(LIFTED, hidden, bare), 0u);

    AvGadgetAnimate(1, 0);
    for (unsigned i = 0; i < 3; ++i)  // 0.3 seconds: the state animation's moment
        Frame(true);
    const std::vector<uint32_t> carried = Frame(true);
    Screenshot("gadget-drop-carried.png", carried);
    EXPECT_GT(differs(LIFTED, carried, bare), 0u);
    for (unsigned i = 0; i < 6; ++i)  // the drop effect's 0.6 seconds
        Frame(true);
    const std::vector<uint32_t> landed = Frame(true);
    Screenshot("gadget-drop-landed.png", landed);
    EXPECT_GT(differs(LYING, landed, bare), 0u);
    EXPECT_EQ(differs(LIFTED, landed, bare), 0u);
    GadgetCliClear();
    ItemCliClear();
}

TEST_F(AvScreen, AGadgetShowsItsTeamsCapeInItsPartysColour) {
    const float ground = maptest::Highest(maptest::Generate(), 200, 120, RADIUS / 4);
    m_eye = {20, 120, ground - 40};
    m_target = {200, 120, ground - 60};
    Settle();
    ASSERT_FALSE(HasFailure());
    const unsigned CAPE_GADGET_FILE = 0x00FFFC54, EMBLEM_FILE = 0x00FFFC56;  // avart.py
    const unsigned ENTRY = 6, TEAM_COLOR = 2, EMBLEM = 7;
    const uint32_t TEAM = 0x11;
    // The team's colour turns the cloth's blue a third of the way round, to red.
    ASSERT_TRUE(LoadTableRows(CONST_CHUNK_TEAM_COLORS, {{TEAM_COLOR, std::bit_cast<uint32_t>(0.0f),
                                                         std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(2.094f),
                                                         std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(1.0f)}}));
    ASSERT_TRUE(LoadTableRows(CONST_CHUNK_GUILD_EMBLEMS, {{EMBLEM, EMBLEM_FILE}}));
    ASSERT_TRUE(GadgetCliSetEntry(ENTRY, {CAPE_GADGET_FILE, 7, 0x2, GADGET_SCALE_ONE}));
    MakeAgent(1, 200, 120);
    ASSERT_TRUE(GadgetCliSetGadget(1, ENTRY, nullptr));
    AvGadgetCreate(1, ENTRY);
    ASSERT_TRUE(MissionCliSetTeamParty(1, TEAM, TEAM_COLOR));
    ManagerSetFocusPoint(m_eye);
    // Frames with the device frame's end: texture files and changes go on and
    // the models' clock runs (a model fades in once its textures are there).
    auto frames = [&](unsigned count) {
        std::vector<uint32_t> picture;
        for (unsigned i = 0; i < count; ++i) {
            picture = Frame(true);
            IGrTextureResetBudget();
            IGrTextureUpdate();
            ModelAdvanceTime(0.1f);
        }
        return picture;
    };
    auto red = [](uint32_t p) { return (p >> 16 & 0xFF) > 2 * (p >> 8 & 0xFF) && (p >> 16 & 0xFF) > 2 * (p & 0xFF); };
    auto blue = [](uint32_t p) { return (p & 0xFF) > 2 * (p >> 8 & 0xFF) && (p & 0xFF) > 2 * (p >> 16 & 0xFF); };
    auto white = [](uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) > 200; };
    // The banner's middle and a point near its corner (it spans 60 x 60
    // from 30 above the ground, across the gadget's facing).
    const Coord3f middle = {200, 120, ground - 60}, corner = {200, 97, ground - 83};
    const std::vector<uint32_t> plain = frames(10);
    EXPECT_TRUE(blue(Pixel(middle, plain))) << std::hex << Pixel(middle, plain);

    AvGadgetSetPartyTexture(1, TEAM);
    const std::vector<uint32_t> tinted = frames(10);
    EXPECT_TRUE(red(Pixel(middle, tinted))) << std::hex << Pixel(middle, tinted);
    EXPECT_TRUE(red(Pixel(corner, tinted))) << std::hex << Pixel(corner, tinted);

    MissionCliCape cape = {};
    cape.words[GUILD_CAPE_EMBLEM] = EMBLEM;
    ASSERT_TRUE(MissionCliSetTeamCape(1, &cape));
    AvGadgetSetPartyTexture(1, TEAM);
    const std::vector<uint32_t> caped = frames(10);
    Screenshot("gadget-cape.png", caped);
    EXPECT_TRUE(white(Pixel(middle, caped))) << std::hex << Pixel(middle, caped);
    EXPECT_EQ(Pixel(corner, caped), Pixel(corner, tinted));
    MissionCliClearTeamParties();
    ConstTablesReset();
    GadgetCliClear();
}

// An archer's release at a point: the projectile leaves the hand, is drawn
// high on its arc halfway through its flight, and is gone once it has landed.
TEST_F(AvScreen, AnArrowFliesOnItsArcToThePoint) {
    const float x = 100, y = 120, ground = maptest::Highest(maptest::Generate(), x + 150, y, RADIUS / 4);
    m_eye = {x + 150, y - 560, ground - 160};
    m_target = {x + 150, y, ground - 150};
    Settle();
    ASSERT_FALSE(HasFailure());
    SetClasses();
    const unsigned MISSILE_EFFECT = 12, ARROW_FILE = 0x00FFFC57, ITEM_FILE = 0x00FFFC52;  // avart.py
    const ItemId BOW = 60;
    ASSERT_TRUE(LoadTableRows(CONST_CHUNK_EFFECTS, {{MISSILE_EFFECT, ARROW_FILE, 0}}));
    ItemCliSetItem(BOW, {ITEM_FILE, AV_WEAPON_BOW, 0, {}, 0, 0});
    AvSetModelPreloadProc([](const wchar_t[]) { return true; });  // the archive's files are all in
    AvChar* archer = MakeChar(1, x, y, CLASS_FIGHTER);
    archer->SetAttackSpeed(1, 1);
    ManagerSetFocusPoint(m_eye);
    archer->ActionEquip(0, BOW);
    for (unsigned i = 0; i < 20; ++i)
        Frame(true, 0.05f, 0.05f);
    const std::vector<uint32_t> bare = Frame(false, 0, 0);
    ASSERT_EQ(archer->m_stance, 4u);

    const float FLIGHT = 1.0f;
    const AgentPoint to = {x + 300, y, 0, 0};
    ASSERT_TRUE(archer->ActionReleaseAt(to, FLIGHT, MISSILE_EFFECT, 7));
    archer->ActionAwaitArrival(7, 0);
    for (unsigned i = 0; i < 4 && !AvProjCount(); ++i)
        Frame(true, 0.05f, 0.05f);
    ASSERT_EQ(AvProjCount(), 1u);
    std::vector<uint32_t> flying;
    for (unsigned i = 0; i < 9; ++i)
        flying = Frame(true, 0.05f, 0.05f);
    AvProjFlight flight = {};
    ASSERT_TRUE(AvProjGetFlight(AvProjGetNewest(), &flight));
    Screenshot("arrow-flight.png", flying);
    // Halfway: above the line from the hand to the point, and drawn there.
    const Coord3f at = AvProjPosition(flight, flight.elapsed);
    const float t = flight.elapsed / flight.flightTime;
    EXPECT_GT(t, 0.3f);
    EXPECT_LT(t, 0.7f);
    EXPECT_LT(at.z, flight.start.z + t * (flight.end.z - flight.start.z) - 10);  // up is -z
    EXPECT_NE(Pixel(at, flying), Pixel(at, bare));
    for (unsigned i = 0; i < 12; ++i)
        Frame(true, 0.05f, 0.05f);
    EXPECT_EQ(AvProjCount(), 0u);
    EXPECT_EQ(Pixel(at, Frame(true, 0, 0)), Pixel(at, bare));
    AvSetModelPreloadProc(nullptr);
    ItemCliClear();
    ConstTablesReset();
}

// A rank's ghost and an interrupt's stand round the character (the test
// content's are larger than its body), beside it where the ground showed.
TEST_F(AvScreen, RankAndInterruptGhostsStandRoundTheCharacter) {
    const float x = 180, y = 120;
    SideOn(x, y, 40);
    ASSERT_FALSE(HasFailure());
    AvSetModelPreloadProc([](const wchar_t[]) { return true; });  // the archive's files are all in
    SetClasses();
    AvChar* fighter = MakeChar(1, x, y, CLASS_FIGHTER);
    ManagerSetFocusPoint(m_eye);
    for (unsigned i = 0; i < 10; ++i)
        Frame(true, 0.05f, 0.05f);
    const std::vector<uint32_t> rest = Frame(true, 0, 0);
    // Beside the body (30 wide) at half its height, inside the ghost (60 wide).
    const float z = fighter->m_position.z;
    const Coord3f beside[] = {{x - 24, y, z - 30}, {x + 24, y, z - 30}};
    const uint32_t SEQUENCE = 0x12345;  // the body has none: only the ghost shows
    fighter->ActionRankedSequence(SEQUENCE, 9);
    Frame(true, 0.01f, 0.01f);
    ASSERT_EQ(AvGhostCount(), 1u);
    const std::vector<uint32_t> ranked = Frame(true, 0, 0);
    Screenshot("rank-ghost.png", ranked);
    for (const Coord3f& p : beside)
        EXPECT_NE(Pixel(p, ranked), Pixel(p, rest));
    for (unsigned i = 0; i < 20; ++i)  // the ghost's half second
        Frame(true, 0.05f, 0.05f);
    EXPECT_EQ(AvGhostCount(), 0u);
    for (const Coord3f& p : beside)
        EXPECT_EQ(Pixel(p, Frame(true, 0, 0)), Pixel(p, rest));

    fighter->ActionInterruptCast();
    Frame(true, 0.01f, 0.01f);
    ASSERT_EQ(AvGhostCount(), 1u);
    const std::vector<uint32_t> interrupted = Frame(true, 0, 0);
    for (const Coord3f& p : beside)
        EXPECT_NE(Pixel(p, interrupted), Pixel(p, rest));
    AvSetModelPreloadProc(nullptr);
}

}  // namespace
