// Gadget views on the generated gadget: creation from the table's entry, a
// projectile that leaves at once or at the launch animation's moment, the
// arrival the anonymous view's effects wait for, a gadget without a launch
// animation, what removal plays out, filters and labels, a team's cape on
// the party texture, team values without a party, and the servers' values
// the views refuse.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "qm/agentview/avgadget.h"
#include "qm/agentview/avgadgettest.h"
#include "qm/agentview/avproj.h"
#include "qm/agentview/tests/avextratest.h"
#include "engine/gr/grtexture.h"
#include "qm/const/consteffect.h"
#include "qm/const/consttable.h"
#include "qm/gadget/cli/gadgetcli.h"

namespace {

using namespace avtest;

const unsigned ENTRY = 3, ENTRY_PLAIN = 4, ENTRY_STILL = 5;  // launching, without a launch, not pickable
const unsigned MISSILE_EFFECT = 9;
const AgentId GADGET = 20;
const wchar_t GADGET_NAME[] = L"\x0105\x0000";
const float NaN = std::numeric_limits<float>::quiet_NaN();

class AvGadgets : public AvExtraTest {
protected:
    void SetUp() override {
        AvExtraTest::SetUp();
        ASSERT_TRUE(GadgetCliSetEntry(ENTRY, {GADGET_FILE, 7, 0x2, GADGET_SCALE_ONE}));
        ASSERT_TRUE(GadgetCliSetEntry(ENTRY_PLAIN, {GADGET_PLAIN_FILE, 8, 0x4, 150}));
        ASSERT_TRUE(GadgetCliSetEntry(ENTRY_STILL, {GADGET_FILE, 9, 0, GADGET_SCALE_ONE}));
        ASSERT_TRUE(LoadTableRows(CONST_CHUNK_EFFECTS, {{MISSILE_EFFECT, MISSILE_FILE, 0}}));
        m_gadget = Make(GADGET, ENTRY, 0, 0);
    }
    void TearDown() override {
        AvExtraTest::TearDown();
        GadgetCliClear();
    }
    AvGadget* Make(AgentId agent, unsigned entry, float x, float y) {
        MakeAgent(agent, x, y);
        EXPECT_TRUE(GadgetCliSetGadget(agent, entry, GADGET_NAME));
        AvGadgetCreate(agent, entry);
        AvGadget* view = AvGadgetFind(agent);
        EXPECT_TRUE(view);
        return view;
    }
    unsigned AnonymousActions() {
        AvChar* anonymous = AvCharGetAnonymous();
        return CountOf(anonymous->m_actionQueue) + CountOf(anonymous->m_actionSidelineQueue);
    }
    AvGadget* m_gadget = nullptr;
};

const AgentPoint TARGET = {400, 0, 0, 0};

TEST_F(AvGadgets, CreatedFromItsEntry) {
    wchar_t name[FILE_PSEUDO_PATH_CHARS] = L"";
    ModelGetFileName(m_gadget->m_model, FILE_PSEUDO_PATH_CHARS, name);
    EXPECT_EQ(std::wstring(name), PathOf(GADGET_FILE));
    EXPECT_EQ(ModelGetRenderFlags(m_gadget->m_model), 3u);
    EXPECT_EQ(m_gadget->m_scale, 1.0f);
    EXPECT_EQ(m_gadget->m_type, (uint32_t)AV_TYPE_GADGET);
    EXPECT_EQ(AvGadgetGetKind(GADGET), 7u);
    EXPECT_EQ(Make(21, ENTRY_PLAIN, 300, 0)->m_scale, 1.5f);  // the scale byte in percent

    // One view an agent; an index the table lacks has none.
    mdltest::CLogLines::Get().Take();
    AvGadgetCreate(GADGET, ENTRY_PLAIN);
    EXPECT_EQ(AvGadgetFind(GADGET), m_gadget);
    MakeAgent(22, 600, 0);
    AvGadgetCreate(22, 0xFFFF);
    AvGadgetCreate(22, 0xFFFFFFFF);
    EXPECT_EQ(AvGadgetFind(22), nullptr);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused a gadget view"), 3u);
}

// A projectile attached before the launch leaves at once; after it, at the
// launch animation's moment, from the launch point to the target's ground.
TEST_F(AvGadgets, ProjectilesLeaveAtOnceOrAtTheLaunchMoment) {
    AvGadgetTrigger(GADGET, TARGET, 1.0f, MISSILE_EFFECT, 1);
    EXPECT_EQ(AvProjCount(), 0u);
    Frame(0.01f);
    EXPECT_EQ(AvProjCount(), 1u);
    AvProjDestroyAll();

    AvGadgetLaunch(GADGET);
    AvGadgetTrigger(GADGET, TARGET, 1.0f, MISSILE_EFFECT, 2);
    Frames(GADGET_LAUNCH_MOMENT - 0.05f, 0.01f);
    EXPECT_EQ(AvProjCount(), 0u);
    Frames(0.1f, 0.01f);
    ASSERT_EQ(AvProjCount(), 1u);
    AvProjFlight flight = {};
    ASSERT_TRUE(AvProjGetFlight(AvProjGetNewest(), &flight));
    const Coord3f at = m_gadget->m_position;
    EXPECT_FLOAT_EQ(flight.start.x, at.x + GADGET_LAUNCH_POINT.x);
    EXPECT_FLOAT_EQ(flight.start.y, at.y + GADGET_LAUNCH_POINT.y);
    EXPECT_FLOAT_EQ(flight.start.z, at.z + GADGET_LAUNCH_POINT.z);
    EXPECT_FLOAT_EQ(flight.end.x, TARGET.x);
    EXPECT_FLOAT_EQ(flight.end.y, TARGET.y);
    EXPECT_FLOAT_EQ(flight.end.z, MapQueryAltitudeSimple({TARGET.x, TARGET.y, 0}, 0));
    EXPECT_FLOAT_EQ(flight.flightTime, 1.0f);
    // Only the first launch record of the trigger flies; a second waits
    // until the view goes.
    AvGadgetLaunch(GADGET);
    AvGadgetTrigger(GADGET, TARGET, 1.0f, MISSILE_EFFECT, 3);
    AvGadgetTrigger(GADGET, TARGET, 1.0f, MISSILE_EFFECT, 4);
    Frames(0.3f, 0.01f);
    EXPECT_EQ(AvProjCount(), 2u);
    EXPECT_EQ(AvGadgetHeldCount(), 1u);
}

// The arrival waits on the trigger the launch leaves for the flight's end;
// the anonymous view's action of the key goes with it.
TEST_F(AvGadgets, TheArrivalReleasesTheEffectsThatWaitForIt) {
    const unsigned before = AnonymousActions();
    AvGadgetLaunch(GADGET);
    AvGadgetTrigger(GADGET, TARGET, 0.5f, MISSILE_EFFECT, 5);
    Frames(GADGET_LAUNCH_MOMENT + 0.02f, 0.01f);  // it is in the air
    AvGadgetTriggerEx(GADGET, 5, 0);
    EXPECT_EQ(AnonymousActions(), before + 1);
    EXPECT_EQ(AvGadgetHeldCount(), 1u);
    Frames(0.4f, 0.01f);
    EXPECT_EQ(AnonymousActions(), before + 1);
    Frames(0.15f, 0.01f);
    EXPECT_EQ(AnonymousActions(), before);
    EXPECT_EQ(AvGadgetHeldCount(), 0u);

    // Without a flight to wait for, it arrives at once.
    AvGadgetTriggerEx(GADGET, 6, 0);
    EXPECT_EQ(AnonymousActions(), before + 1);
    Frame(0.01f);
    EXPECT_EQ(AnonymousActions(), before);
}

TEST_F(AvGadgets, AGadgetWithoutALaunchAnimation) {
    AvGadget* plain = Make(21, ENTRY_PLAIN, 300, 0);
    mdltest::CLogLines::Get().Take();
    AvGadgetLaunch(21);
    const std::vector<std::wstring> lines = mdltest::CLogLines::Get().Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(L"Gadget lacks launch animation"), std::wstring::npos);
    EXPECT_NE(lines[1].find(L"Gadget launch animation lacks execute trigger"), std::wstring::npos);
    // Its first sequence plays instead, and the projectile leaves at once.
    AvGadgetTrigger(21, TARGET, 1.0f, MISSILE_EFFECT, 1);
    Frame(0.01f);
    EXPECT_EQ(AvProjCount(), 1u);
    EXPECT_TRUE(plain);
}

// A view that goes plays out its launch (by the flush's rule of the type)
// and lets every held record go.
TEST_F(AvGadgets, RemovalPlaysOutWhatItHolds) {
    AvGadgetLaunch(GADGET);
    AvGadgetTrigger(GADGET, TARGET, 1.0f, MISSILE_EFFECT, 1);
    AvGadgetTrigger(GADGET, TARGET, 1.0f, MISSILE_EFFECT, 2);
    AvGadgetTriggerEx(GADGET, 7, 0);
    EXPECT_EQ(AvGadgetHeldCount(), 3u);
    const unsigned projectiles = AvProjCount();
    AvGadgetRemove(GADGET);
    EXPECT_EQ(AvGadgetFind(GADGET), nullptr);
    EXPECT_EQ(AvGadgetHeldCount(), 0u);
    EXPECT_EQ(AvProjCount(), projectiles + (AvCharTriggerFiresOnFlush(AV_TRIGGER_GADGET_LAUNCH) ? 1 : 0));
    Frames(2);
}

TEST_F(AvGadgets, FiltersAndLabels) {
    AvGadget* still = Make(21, ENTRY_STILL, 300, 0);
    AvGadget* plain = Make(22, ENTRY_PLAIN, 600, 0);
    struct Case {
        AvGadget* view;
        uint32_t filter;
        bool unselectable, passes;
    } cases[] = {
        {m_gadget, AV_TYPE_GADGET, false, true},       // kind flag 0x2
        {plain, AV_TYPE_GADGET | AV_TYPE_ITEM, false, true},  // kind flag 0x4
        {still, AV_TYPE_GADGET, false, false},         // neither
        {m_gadget, AV_TYPE_CHAR | AV_TYPE_ITEM, false, false},
        {m_gadget, AV_TYPE_GADGET, true, false},
        {plain, ~0u, true, false},
    };
    for (const Case& c : cases) {
        AvGadgetSetUnselectable(c.view->m_agentId, c.unselectable);
        float weight = 5;
        EXPECT_EQ(c.view->TestFilter(c.filter, &weight), c.passes) << c.view->m_agentId << " " << c.filter;
        EXPECT_EQ(weight, 0);
    }

    AvLabel primary = {}, secondary = {};
    secondary.text = L"x";
    m_gadget->GetLabels(&primary, &secondary);
    EXPECT_EQ(std::wstring(primary.text), GADGET_NAME);
    EXPECT_EQ(primary.color, 0xffffff00u);
    EXPECT_EQ(primary.ambientColor, 0xffffff00u);
    EXPECT_EQ(primary.extra, 192u);
    EXPECT_EQ(secondary.text, nullptr);
    AvSelectStyle style;
    m_gadget->GetSelectStyle(true, &style);
    EXPECT_EQ(style.color, 0xff00ff00u);
    m_gadget->GetSelectStyle(false, &style);
    EXPECT_EQ(style.color, 0x6000ff00u);
    EXPECT_EQ(style.art, 1u);
}

// Team values come from the servers: one without a team party is logged and
// ignored, as are the gadget functions for agents without a gadget view and
// launches that cannot fly.
// A team's cape on the party texture (slot 2): the banner's cloth in the
// party's colour with the cape's emblem over it; a party without a cape
// only tints it. The texels are read back through a saved image.
class AvGadgetCapes : public AvGadgets {
protected:
    struct Texel {
        uint8_t b, g, r, a;
        bool operator==(const Texel&) const = default;
    };
    // The slot texture's texels once its changes are made (32-bit, 32 x 32).
    std::vector<Texel> Texels(AvGadget* gadget) {
        HGrTexture texture = nullptr;
        ModelGetTexture(gadget->m_model, CAPE_SLOT, &texture, nullptr);
        EXPECT_TRUE(texture);
        if (!texture)
            return {};
        IGrTextureApplyPending(IGrTextureFromHandle(texture));  // as drawing it would
        EXPECT_TRUE(GrTextureSave(texture, Models().Path("cape.dds").c_str()));
        HandleClose(HandleToRec(texture));
        const std::vector<uint8_t> file = Models().folder.Read("cape.dds");
        const size_t header = 128, size = 32 * 32 * 4;
        EXPECT_GE(file.size(), header + size);
        std::vector<Texel> texels(32 * 32);
        if (file.size() >= header + size)
            memcpy(texels.data(), file.data() + header, size);
        return texels;
    }
    static const unsigned CAPE_SLOT = 2, TEAM_COLOR = 2, EMBLEM = 7;
    static const uint32_t TEAM = 0x11;
};

TEST_F(AvGadgetCapes, TheCapeOnThePartyTexture) {
    const unsigned ENTRY_CAPE = 6, CAPE_GADGET_FILE = 0x00FFFC54, EMBLEM_FILE = 0x00FFFC56;  // avart.py
    const Texel CLOTH = {200, 40, 20, 255}, WHITE = {255, 255, 255, 255};
    ASSERT_TRUE(LoadTableRows(CONST_CHUNK_TEAM_COLORS, {{TEAM_COLOR, std::bit_cast<uint32_t>(0.0f),
                                                         std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(2.094f),
                                                         std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(1.0f)}}));
    ASSERT_TRUE(LoadTableRows(CONST_CHUNK_GUILD_EMBLEMS, {{EMBLEM, EMBLEM_FILE}}));
    ASSERT_TRUE(GadgetCliSetEntry(ENTRY_CAPE, {CAPE_GADGET_FILE, 7, 0x2, GADGET_SCALE_ONE}));
    AvGadget* banner = Make(30, ENTRY_CAPE, 200, 0);
    ASSERT_TRUE(MissionCliSetTeamParty(1, TEAM, TEAM_COLOR));
    const unsigned CORNER = 1 * 32 + 1, MIDDLE = 16 * 32 + 16;
    ASSERT_EQ(Texels(banner)[CORNER], CLOTH);

    MissionCliCape cape = {};
    cape.words[GUILD_CAPE_EMBLEM] = EMBLEM;
    ASSERT_TRUE(MissionCliSetTeamCape(1, &cape));
    AvGadgetSetPartyTexture(30, TEAM);
    const std::vector<Texel> caped = Texels(banner);
    ASSERT_EQ(MissionCliSetTeamCape(1, nullptr), true);
    AvGadgetSetPartyTexture(30, TEAM);
    const std::vector<Texel> tinted = Texels(banner);
    ASSERT_FALSE(caped.empty() || tinted.empty());
    // Both in the party's colour, the cloth's blue turned; the emblem's white
    // in the middle of the cape alone.
    EXPECT_NEAR(tinted[CORNER].b, 40, 1);
    EXPECT_NEAR(tinted[CORNER].g, 20, 1);
    EXPECT_NEAR(tinted[CORNER].r, 200, 1);
    EXPECT_EQ(caped[CORNER], tinted[CORNER]);
    EXPECT_EQ(caped[MIDDLE], WHITE);
    EXPECT_EQ(tinted[MIDDLE], tinted[CORNER]);
    // A cape whose emblem has no art tints alone.
    cape.words[GUILD_CAPE_EMBLEM] = EMBLEM + 1;
    ASSERT_TRUE(MissionCliSetTeamCape(1, &cape));
    AvGadgetSetPartyTexture(30, TEAM);
    EXPECT_EQ(Texels(banner)[MIDDLE], tinted[CORNER]);
    MissionCliClearTeamParties();
}

TEST_F(AvGadgets, RefusedServerValues) {
    MissionCliSetTeamCount(2);
    ASSERT_TRUE(MissionCliSetTeamParty(1, 0x11, 3));
    mdltest::CLogLines::Get().Take();
    AvGadgetSetPartyTexture(GADGET, 0x11);
    AvGadgetSetPartyTexture(GADGET, 0x12);
    AvGadgetSetPartyTexture(GADGET, 0);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"has no team party"), 2u);

    const AgentId NO_VIEW = 30, OUT_OF_RANGE = 0xFFFFFFFF;
    for (AgentId agent : {NO_VIEW, OUT_OF_RANGE, (AgentId)0}) {
        AvGadgetRemove(agent);
        AvGadgetAnimate(agent, 0);
        AvGadgetAnimateState(agent, 0);
        AvGadgetTrigger(agent, TARGET, 1, MISSILE_EFFECT, 1);
        AvGadgetTriggerEx(agent, 1, 0);
        AvGadgetLaunch(agent);
        AvGadgetSetTexture(agent, 1);
        AvGadgetSetPartyTexture(agent, 0x11);
        AvGadgetSetUnselectable(agent, true);
        EXPECT_EQ(AvGadgetGetKind(agent), 0u);
    }
    EXPECT_TRUE(AvGadgetFind(GADGET));

    struct Launch {
        AgentPoint target;
        float seconds;
        uint32_t effect;
    } launches[] = {
        {TARGET, NaN, MISSILE_EFFECT},
        {TARGET, -1, MISSILE_EFFECT},
        {TARGET, std::numeric_limits<float>::infinity(), MISSILE_EFFECT},
        {{NaN, 0, 0, 0}, 1, MISSILE_EFFECT},
        {{0, -std::numeric_limits<float>::infinity(), 0, 0}, 1, MISSILE_EFFECT},
        {TARGET, 1, CONST_EFFECTS},
        {TARGET, 1, 0xFFFFFFFF},
    };
    mdltest::CLogLines::Get().Take();
    for (const Launch& l : launches)
        AvGadgetTrigger(GADGET, l.target, l.seconds, l.effect, 1);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused a launch"), std::size(launches));
    EXPECT_EQ(AvGadgetHeldCount(), 0u);
    // A target plane the map lacks, or an effect without a file, flies nothing.
    AvGadgetTrigger(GADGET, {400, 0, 0xFFFF, 0}, 1, MISSILE_EFFECT, 1);
    AvGadgetTrigger(GADGET, TARGET, 1, MISSILE_EFFECT + 1, 1);
    Frames(2);
    EXPECT_EQ(AvGadgetHeldCount(), 0u);
}

}  // namespace
