// The character view: creation from its data and class, the health bar's
// geometry and when it is rebuilt and drawn, colours, names and labels,
// filters and picks, weapons and stances, team colours and glows, alerts,
// the interface's functions and the servers' values it refuses.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/gr/grmodel.h"
#include "engine/text/text.h"
#include "qm/agentview/avchardata.h"
#include "qm/agentview/avmap.h"
#include "qm/agentview/avsound.h"
#include "qm/agentview/tests/avchartest.h"
#include "qm/item/cli/itemcli.h"
#include "qm/agentview/tests/avtables.h"
#include "qm/char/cli/charcliappear.h"
#include "qm/const/constglow.h"
#include "qm/const/consttable.h"

namespace {

using namespace avtest;

const uint32_t TEAM_NONE = AGENT_TEAM_NONE;
const unsigned MISSION_TEAMS = 30;  // a mission whose characters show team colours
const unsigned GLOW = 5;
const uint32_t GLOW_COLOR = 0x00302010;  // red, green and blue from the low byte up

class AvCharView : public AvCharTest {
protected:
    void TearDown() override {
        AvCharTest::TearDown();
        ConstTablesReset();
        MissionCliSetPlayerId(0);
    }
    // The map the views are on, as the agent views record it when they start.
    void Map(unsigned kind, unsigned mission = MISSION_NONE) {
        MissionCliSetMap(kind);
        MissionCliSetMission(mission);
        AvMapInit();
    }
    void TeamColourMission() {
        ASSERT_TRUE(LoadTables(MISSION_TEAMS, AV_MISSION_TEAM_COLORS, GLOW, GLOW_COLOR));
        Map(MISSION_MAP_GAME, MISSION_TEAMS);
    }
    // The frame's visual pass; whether the view's bar was among the models.
    bool BarDrawn(const AvChar* view) {
        TArray<HGrModel> models;
        unsigned before = 0, added = 0;
        AvUpdateVisuals(0.02f, &models, &before, &added);
        bool drawn = false;
        for (HGrModel m : models) {
            drawn = drawn || IGrModelFromHandle(m) == IGrModelFromHandle(view->m_barModel);
            HandleClose(HandleToRec(m));
        }
        return drawn;
    }
};

TEST_F(AvCharView, ADeadCharacterLiesWithoutABar) {
    ASSERT_TRUE(CharDataSetStatus(2, CHAR_STATUS_DEAD));
    for (AgentId id : {1u, 2u})
        ASSERT_TRUE(CharDataSetRow(id, AV_CHAR_STAT_HEALTH, {0, 0, 1, 0.5f, 100}));
    AvChar* living = MakeChar(1, 0, 300);
    AvChar* dead = MakeChar(2, 200, 300);
    EXPECT_EQ(dead->m_animation, (unsigned)AV_ROW_DEAD);
    EXPECT_TRUE(dead->m_flags & AV_FLAG_ALIGN_GROUND);
    EXPECT_TRUE(dead->IsDead());
    EXPECT_EQ(living->m_animation, (unsigned)AV_ROW_IDLE);
    EXPECT_FALSE(living->m_flags & AV_FLAG_ALIGN_GROUND);
    ManagerSetFocusPoint({0, -200, 0});
    EXPECT_TRUE(BarDrawn(living));  // wounded
    EXPECT_FALSE(BarDrawn(dead));
}

TEST_F(AvCharView, CreationTakesTheClassLevelAndTheOwnCharacter) {
    AvChar* a = MakeChar(1, 0, 0);
    EXPECT_EQ(a->Data()->level, CLASS_LEVEL);  // its record's level was unknown
    EXPECT_EQ(AvCharGetInfoByte(1), CLASS_LEVEL);
    ASSERT_TRUE(CharDataSetLevel(2, 30));
    EXPECT_EQ(MakeChar(2, 0, 0)->Data()->level, 30u);
    EXPECT_FALSE(a->m_viewFlags & AV_CHAR_OWN);  // no player: not the player's own, whatever the player's id
    MissionCliSetPlayerId(7);
    EXPECT_TRUE(MakeChar(3, 0, 0, CLASS_PLAIN, 7)->m_viewFlags & AV_CHAR_OWN);
    EXPECT_FALSE(MakeChar(4, 0, 0, CLASS_PLAIN, 8)->m_viewFlags & AV_CHAR_OWN);
    EXPECT_EQ(a->m_radius, RADIUS);  // the generated body of its composite
    EXPECT_EQ(a->m_height, HEIGHT);
    g_heard.clear();
    AvCharRemove(99);  // no view: still heard
    EXPECT_EQ(HeardIds(), std::vector<unsigned>{AV_MSG_CHAR_REMOVED});
}

// Quads: the left end, the fill, the fill's right end and the empty rest, in
// the plane x = 0 from y = -13.5 to 13.5; u = (t 252 + 2) / 256, v = (row 32 +
// 2) / 128 at the top (z = 1.5) and 0.21875 further at the bottom.
TEST(AvCharBar, Geometry) {
    struct Vertex {
        unsigned index;
        float y, z, u1, v1, u2, v2;
    };
    struct Case {
        float health;
        unsigned style;
        std::vector<Vertex> vertices;
    } cases[] = {
        {1, 0, {{0, -13.5f, 1.5f, 2 / 256.f, 66 / 128.f, 2 / 256.f, 2 / 128.f},
                {1, 27 / 63.f - 13.5f, 1.5f, 6 / 256.f, 66 / 128.f, 6 / 256.f, 2 / 128.f},
                {2, -13.5f, -1.5f, 2 / 256.f, 94 / 128.f, 2 / 256.f, 30 / 128.f},
                {4, 27 / 63.f - 13.5f, 1.5f, 6 / 256.f, 66 / 128.f, 6 / 256.f, 2 / 128.f},
                {5, 27 * 62 / 63.f - 13.5f, 1.5f, 250 / 256.f, 66 / 128.f, 250 / 256.f, 2 / 128.f},
                {9, 13.5f, 1.5f, 254 / 256.f, 66 / 128.f, 254 / 256.f, 2 / 128.f},
                {12, 13.5f, 1.5f, 254 / 256.f, 98 / 128.f, 254 / 256.f, 2 / 128.f},
                {15, 13.5f, -1.5f, 254 / 256.f, 126 / 128.f, 254 / 256.f, 30 / 128.f}}},
        {0.5f, 1, {{5, 27 * (0.5f - 1 / 63.f) - 13.5f, 1.5f, (0.5f - 1 / 63.f) * 252 / 256 + 2 / 256.f + 0, 66 / 128.f,
                    (0.5f - 1 / 63.f) * 252 / 256 + 2 / 256.f, 34 / 128.f},
                   {8, 27 * (0.5f - 1 / 63.f) - 13.5f, 1.5f, 250 / 256.f, 66 / 128.f, 128 / 256.f - 4 / 256.f, 34 / 128.f},
                   {9, 0, 1.5f, 254 / 256.f, 66 / 128.f, 128 / 256.f, 34 / 128.f},
                   {12, 0, 1.5f, 128 / 256.f, 98 / 128.f, 128 / 256.f, 34 / 128.f},
                   {13, 13.5f, 1.5f, 254 / 256.f, 98 / 128.f, 254 / 256.f, 34 / 128.f},
                   {14, 0, -1.5f, 128 / 256.f, 126 / 128.f, 128 / 256.f, 62 / 128.f}}},
        // Below 2/63 the ends share what there is: w = health / 2.
        {0.02f, 0, {{1, 27 * 0.01f - 13.5f, 1.5f, 2 / 256.f + 0.01f * 252 / 256, 66 / 128.f,
                     2 / 256.f + 0.01f * 252 / 256, 2 / 128.f},
                    {5, 27 * 0.01f - 13.5f, 1.5f, 2 / 256.f + 0.01f * 252 / 256, 66 / 128.f,
                     2 / 256.f + 0.01f * 252 / 256, 2 / 128.f},
                    {8, 27 * 0.01f - 13.5f, 1.5f, 0.99f * 252 / 256 + 2 / 256.f, 66 / 128.f,
                     2 / 256.f + 0.01f * 252 / 256, 2 / 128.f},
                    {12, 27 * 0.02f - 13.5f, 1.5f, 0.02f * 252 / 256 + 2 / 256.f, 98 / 128.f,
                     0.02f * 252 / 256 + 2 / 256.f, 2 / 128.f}}},
    };
    for (const Case& c : cases) {
        AvBarVertex out[AV_BAR_VERTICES];
        AvCharBuildBar(c.health, c.style, out);
        for (const AvBarVertex& v : out)
            EXPECT_EQ(v.x, 0);
        for (const Vertex& e : c.vertices) {
            const AvBarVertex& v = out[e.index];
            const std::string at = std::to_string(c.health) + " #" + std::to_string(e.index);
            EXPECT_NEAR(v.y, e.y, 1e-4f) << at;
            EXPECT_EQ(v.z, e.z) << at;
            EXPECT_NEAR(v.u1, e.u1, 1e-6f) << at;
            EXPECT_NEAR(v.v1, e.v1, 1e-6f) << at;
            EXPECT_NEAR(v.u2, e.u2, 1e-6f) << at;
            EXPECT_NEAR(v.v2, e.v2, 1e-6f) << at;
        }
    }
}

// A wounded character's bar follows moves of 0.005 or more, and a fall to 0.
TEST_F(AvCharView, TheBarIsRebuiltOnlyForAVisibleChange) {
    AvChar* a = MakeChar(1, 0, 0);
    struct Step {
        float health, bar;
    } steps[] = {{0.5f, 0.5f}, {0.496f, 0.5f}, {0.494f, 0.494f}, {0.4905f, 0.494f}, {0.002f, 0.002f}, {0, 0}};
    for (const Step& s : steps) {
        a->m_dataVisible.rows[AV_CHAR_STAT_HEALTH].fractionB = s.health;
        AvUpdate(0.05f);
        EXPECT_EQ(a->m_barHealth, s.bar) << s.health;
    }
}

// The bar is drawn for targets and the wounded between 100 and 3000 units of
// the focus point, never for the player's own character nor in outposts.
TEST_F(AvCharView, WhenTheBarIsDrawn) {
    MissionCliSetPlayerId(3);
    AvChar* a = MakeChar(1, 0, 300);
    AvChar* own = MakeChar(2, 100, 300, CLASS_PLAIN, 3);
    ManagerSetFocusPoint({0, -200, a->m_position.z});
    EXPECT_FALSE(BarDrawn(a));  // whole and no target
    AvSelectSetTarget(1);
    EXPECT_TRUE(BarDrawn(a));
    EXPECT_EQ(a->m_barStyle, 1u);
    ManagerSetFocusPoint({0, 260, a->m_position.z});
    EXPECT_FALSE(BarDrawn(a));  // too near the focus
    ManagerSetFocusPoint({0, -200, a->m_position.z});
    AvSelectSetTarget(2);
    EXPECT_FALSE(BarDrawn(own));
    Map(MISSION_MAP_OUTPOST);
    AvSelectSetTarget(1);
    EXPECT_FALSE(BarDrawn(a));
}

TEST_F(AvCharView, Colours) {
    AvChar* hostile = MakeChar(1, 0, 0);
    AvChar* neutral = MakeChar(2, 0, 0, CLASS_PLAIN, 0, TEAM_NONE);
    AvChar* animal = MakeChar(3, 0, 0, CLASS_PLAIN, 0, CHAR_TEAM_ANIMALS);
    EXPECT_EQ(hostile->m_relation, CHAR_RELATION_HOSTILE);
    EXPECT_EQ(neutral->m_relation, CHAR_RELATION_NEUTRAL);
    EXPECT_EQ(animal->m_relation, CHAR_RELATION_ANIMAL);
    EXPECT_EQ(hostile->GetColor(false), 0xffff0000u);
    EXPECT_EQ(neutral->GetColor(false), 0xffa0ff00u);
    EXPECT_EQ(animal->GetColor(true), 0xff00ff00u);
    hostile->m_viewFlags |= AV_CHAR_DEAD;
    EXPECT_EQ(hostile->GetColor(false), 0xffa0a0a0u);
    hostile->m_viewFlags &= ~AV_CHAR_DEAD;

    // Players in outposts: the own character, newcomers, the others.
    Map(MISSION_MAP_OUTPOST);
    MissionCliSetPlayerId(5);
    AvChar* own = MakeChar(4, 0, 0, CLASS_PLAIN, 5);
    AvChar* newcomer = MakeChar(5, 0, 0, CLASS_PLAIN, 6);
    AvChar* veteran = MakeChar(6, 0, 0, CLASS_PLAIN, 7);
    CharCliPlayerRecord record = {};
    record.words[CHAR_PLAYER_WORD_RANK] = 2;
    CharCliPlayerSetRecord(7, record);
    EXPECT_EQ(own->GetColor(false), 0xff40ff40u);
    EXPECT_EQ(newcomer->GetColor(false), 0xff9bbeffu);
    EXPECT_EQ(veteran->GetColor(false), 0xff6060ffu);
    EXPECT_EQ(hostile->GetColor(false), 0xffff0000u);

    // Team colours on a game map of a mission that shows them.
    TeamColourMission();
    ASSERT_TRUE(CharDataSetTeamColor(2, 2));
    EXPECT_EQ(neutral->GetColor(false), 0xffff0000u);
    EXPECT_EQ(neutral->GetColor(true), 0xffff7f7fu);  // halfway to white
    neutral->m_viewFlags |= AV_CHAR_DEAD;
    EXPECT_EQ(neutral->GetColor(false), 0xffbf0000u);  // three quarters
    EXPECT_EQ(hostile->GetColor(false), 0xffff0000u);   // no team colour, one team
    MissionCliSetTeamCount(2);
    EXPECT_EQ(hostile->GetColor(false), 0xffa0a0a0u);
    AvSelectStyle style;
    hostile->GetSelectStyle(true, &style);
    EXPECT_EQ(style.color, 0xc0a0a0a0u);
    EXPECT_EQ(style.art, 0u);  // dashed for the hostile team
    neutral->GetSelectStyle(false, &style);
    EXPECT_EQ(style.color, 0x60bf0000u);
    EXPECT_EQ(style.art, 1u);
}

TEST_F(AvCharView, NamesWithGuildTags) {
    const wchar_t* name = TextEncodeLiteral(L"Dara");
    CharCliAgentRecord record = {};
    record.name = name;
    for (AgentId id : {1u, 2u, 3u, 4u, 5u})
        ASSERT_TRUE(CharCliAgentSet(id, record));
    ASSERT_TRUE(GuildCliSetGuild(10, {L"OWN", 0, 30, GUILD_ALLIANCE_MEMBER, {}}));
    ASSERT_TRUE(GuildCliSetGuild(11, {L"ALY", 0x1, 30, GUILD_ALLIANCE_MEMBER, {}}));
    ASSERT_TRUE(GuildCliSetGuild(12, {L"OTH", 0x1, 30, GUILD_ALLIANCE_INVITED, {}}));
    GuildCliSetPlayerGuildId(10);
    for (auto [id, guild] : {std::pair{1u, 10u}, {2u, 11u}, {3u, 12u}, {4u, 0u}})
        ASSERT_TRUE(CharDataSetGuild(id, guild));
    auto tagged = [&](unsigned text, const wchar_t tag[]) {
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, name}, {TEXT_PARAM_STR1, 0, tag}, {}};
        return std::wstring(TextEncodeParams(text, params));
    };
    Map(MISSION_MAP_OUTPOST);
    AvChar* own = MakeChar(1, 0, 0, CLASS_PLAIN, 11);
    AvChar* allied = MakeChar(2, 0, 0, CLASS_PLAIN, 12);
    AvChar* other = MakeChar(3, 0, 0, CLASS_PLAIN, 13);
    AvChar* untagged = MakeChar(4, 0, 0, CLASS_PLAIN, 14);
    AvChar* monster = MakeChar(5, 0, 0);
    EXPECT_EQ(std::wstring(own->GetName()), tagged(2068, L"OWN"));
    EXPECT_EQ(std::wstring(allied->GetName()), tagged(32577, L"ALY"));
    EXPECT_EQ(std::wstring(other->GetName()), tagged(2067, L"OTH"));
    EXPECT_EQ(std::wstring(untagged->GetName()), std::wstring(name));
    EXPECT_EQ(std::wstring(monster->GetName()), std::wstring(name));
    Map(MISSION_MAP_GAME);
    EXPECT_EQ(std::wstring(own->GetName()), tagged(2067, L"OWN"));
    monster->m_viewFlags |= AV_CHAR_DEAD;
    const TextParam dead[] = {{TEXT_PARAM_SEGMENT1, 0, name}, {}};
    EXPECT_EQ(std::wstring(monster->GetName()), std::wstring(TextEncodeParams(2027, dead)));

    // The player's own character shows no tag once the controlled name is known.
    MissionCliSetPlayerId(11);
    AvCharRemove(1);
    own = MakeChar(1, 0, 0, CLASS_PLAIN, 11);
    EXPECT_EQ(std::wstring(own->GetName()), tagged(2067, L"OWN"));
    CharCliPlayerSetName(11, L"Dara");
    EXPECT_EQ(std::wstring(own->GetName()), std::wstring(name));

    AvLabel primary, secondary;
    allied->GetLabels(&primary, &secondary);
    EXPECT_EQ(std::wstring(primary.text), std::wstring(allied->GetName()));
    EXPECT_EQ(primary.color, 0xc0ff0000u);
    EXPECT_EQ(secondary.text, nullptr);  // not in an outpost
}

TEST_F(AvCharView, TheTitleTierLabelsPlayersInOutposts) {
    Map(MISSION_MAP_OUTPOST);
    CharCliTitleTierSetName(3, 0, 4000);
    CharCliTitleTierSetName(3, 1, 4001);
    CharCliPlayerRecord record = {};
    record.words[CHAR_PLAYER_WORD_TITLE_TIER] = 3;
    record.words[CHAR_PLAYER_WORD_RANK] = 5;
    CharCliPlayerSetRecord(21, record);
    CharCliAgentRecord agent = {};
    agent.hasAppearance = true;
    agent.appearance.appearance = CharCliAppearanceEncode(CHAR_APPEARANCE_SEX, 1);
    ASSERT_TRUE(CharCliAgentSet(1, agent));
    AvChar* a = MakeChar(1, 0, 0, CLASS_PLAIN, 21);
    AvLabel primary, secondary;
    a->GetLabels(&primary, &secondary);
    ASSERT_TRUE(secondary.text);
    EXPECT_EQ(std::wstring(secondary.text), std::wstring(TextEncodeId(4001)));
    EXPECT_EQ(primary.color, 0xc06060ffu);
    EXPECT_EQ(secondary.color, 0xc04848bfu);  // three quarters of the primary's channels
}

// Filters: the type and relation bits, the exceptions for players, heroes and
// marked characters, the masks of the dead and the living, and the weights.
TEST_F(AvCharView, Filters) {
    MissionCliSetPlayerId(1);
    AvChar* hostile = MakeChar(2, 0, 0);
    AvChar* neutral = MakeChar(3, 0, 0, CLASS_PLAIN, 0, TEAM_NONE);
    AvChar* player = MakeChar(4, 0, 0, CLASS_PLAIN, 40);
    AvChar* hero = MakeChar(5, 0, 0, CLASS_HERO);
    AvChar* deadTarget = MakeChar(6, 0, 0, CLASS_DEAD_TARGET);
    AvChar* deadPlain = MakeChar(7, 0, 0);
    AvChar* never = MakeChar(8, 0, 0, CLASS_UNTARGETABLE);
    deadTarget->m_viewFlags |= AV_CHAR_DEAD;
    deadPlain->m_viewFlags |= AV_CHAR_DEAD;
    struct Case {
        AvChar* view;
        uint32_t filter;
        bool pass;
        float weight;
    } cases[] = {
        {hostile, 0x8, true, 0},
        {hostile, 0x1, false, 0},           // not its relation
        {hostile, 0x8 | 0x100000, false, 0},  // the living hostile mask
        {neutral, 0x80, true, 0},
        {neutral, 0x80 | 0x8000000, true, 1},
        {player, 0x100, true, 0},           // players whatever their relation
        {player, 0x1, false, 0},
        {hero, 0x20, true, 0},              // heroes whatever their relation
        {deadTarget, 0x8, true, 0},
        {deadTarget, 0x8 | 0x2000, false, 0},  // the dead hostile mask
        {deadTarget, 0x8 | 0x4000000, true, 1},
        {deadPlain, 0x8, false, 0},         // its class is no target when dead
        {never, 0xdb, false, 0},
    };
    for (const Case& c : cases) {
        float weight = -1;
        EXPECT_EQ(c.view->TestFilter(c.filter, &weight), c.pass) << c.view->m_agentId << " " << std::hex << c.filter;
        EXPECT_EQ(weight, c.weight) << c.view->m_agentId << " " << std::hex << c.filter;
    }
    deadTarget->m_dataVisible.status |= CHAR_STATUS_VISID;
    EXPECT_FALSE(deadTarget->TestFilter(0x8 | 0x20000, nullptr));
    AvSetFocusAgent(2);
    EXPECT_FALSE(hostile->TestFilter(0x8 | 0x2000000, nullptr));
    EXPECT_TRUE(hostile->TestFilter(0x8, nullptr));
}

// The pick cylinder: from 0.2 to 0.8 of the height of the living, the lowest
// fifth of the dead.
TEST_F(AvCharView, PickCylinders) {
    AvChar* a = MakeChar(1, 0, 0);
    const float z = a->m_position.z, h = a->m_height;
    auto hit = [&](float height) {
        float distance = 1000;
        return a->IntersectRay({-500, 0, z - height * h}, {1, 0, 0}, &distance);
    };
    EXPECT_TRUE(hit(0.5f));
    EXPECT_TRUE(hit(0.75f));
    EXPECT_FALSE(hit(0.1f));
    EXPECT_FALSE(hit(0.9f));
    a->m_viewFlags |= AV_CHAR_DEAD;
    EXPECT_TRUE(hit(0.1f));
    EXPECT_FALSE(hit(0.5f));
}

TEST(AvCharWeapons, StancesAndSoundClasses) {
    struct Case {
        unsigned main, off;
        uint32_t mod598, mod587;
        unsigned stance, sound;
    } cases[] = {
        {2, 46, 0, 0, 2, 2},    {5, 46, 0, 0, 4, 1},   {6, 46, 0, 0, 6, 0},    {6, 46, 1, 0, 3, 0},
        {15, 46, 0, 0, 3, 3},   {22, 46, 0, 4, 7, 4},  {26, 46, 0, 5, 8, 5},   {27, 46, 0, 0, 2, 7},
        {28, 46, 0, 0, 5, 0},   {42, 46, 0, 0, 5, 0},  {32, 46, 0, 0, 9, 4},   {35, 46, 0, 0, 10, 5},
        {36, 46, 0, 0, 11, 6},  {46, 46, 0, 0, 0, 0},  {7, 46, 0, 0, 0, 0},
        // An off-hand item makes the stance 1 but beside a wand or a focus.
        {32, 24, 0, 0, 1, 4},   {46, 24, 0, 0, 1, 0},  {22, 24, 0, 0, 7, 0},   {36, 24, 0, 0, 11, 6},
    };
    for (const Case& c : cases) {
        const AvCharStance s = AvCharStanceFor(c.main, c.off, c.mod598, c.mod587);
        EXPECT_EQ(s.stance, c.stance) << c.main << "/" << c.off;
        EXPECT_EQ(s.soundClass, c.sound) << c.main << "/" << c.off;
    }
}

// The stance and sound class of a staff, a wand and a sceptre follow their
// modifiers from the item client; a sound class the views have none of is
// refused.
TEST_F(AvCharView, WeaponsTakeTheirModifiersFromTheItemClient) {
    AvChar* a = MakeChar(1, 0, 0);
    const ItemId STAFF = 40, WAND = 41, SCEPTRE = 42;
    ItemCliSetItem(STAFF, {0x30001, AV_WEAPON_STAFF, 0, {}, 0, 0});
    ItemCliSetItem(WAND, {0x30001, AV_WEAPON_WAND, 0, {}, 0, 0});
    ItemCliSetItem(SCEPTRE, {0x30001, AV_WEAPON_SCEPTRE, 0, {}, 0, 0});
    const ItemCliModifier staff[] = {{598, 1}}, wand[] = {{587, 4}}, sceptre[] = {{587, 7}};
    ASSERT_TRUE(ItemCliSetModifiers(STAFF, staff, 1));
    ASSERT_TRUE(ItemCliSetModifiers(WAND, wand, 1));
    ASSERT_TRUE(ItemCliSetModifiers(SCEPTRE, sceptre, 1));
    struct Case {
        ItemId item;
        unsigned stance, sound;
    } cases[] = {{STAFF, 3, 0}, {WAND, 7, 4}, {SCEPTRE, 8, 7}};
    for (const Case& c : cases) {
        a->EquipItem(0, c.item);
        EXPECT_EQ(a->m_stance, c.stance) << c.item;
        EXPECT_EQ(a->m_weaponSound, c.sound) << c.item;
    }
    const ItemCliModifier none[] = {{587, AV_SOUND_HIT_KINDS}};
    ASSERT_TRUE(ItemCliSetModifiers(WAND, none, 1));
    mdltest::CLogLines::Get().Take();
    a->EquipItem(0, WAND);
    EXPECT_EQ(a->m_weaponSound, 0u);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused weapon sound class"), 1u);
    ItemCliClear();
}

TEST_F(AvCharView, EquipmentTheItemClientDoesNotKnowIsIgnored) {
    AvChar* a = MakeChar(1, 0, 0);
    mdltest::CLogLines::Get().Take();
    a->EquipItem(2, 555);
    a->EquipItem(99, 0);
    const std::vector<std::wstring> lines = mdltest::CLogLines::Get().Take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(L"(AgentId=1) equipped unreported item #555"), std::wstring::npos);
    EXPECT_NE(lines[1].find(L"refused equipment slot 99"), std::wstring::npos);
    uint32_t id = 9, color = 9, second = 9;
    EXPECT_FALSE(CompositeGetSlotItem(a->m_composite, 2, &id, &color, &second));
    a->EquipItem(3, 0);  // an empty slot needs no item
    EXPECT_EQ(a->m_stance, 0u);
}

// The composite's equipment from the character client: each slot's item model
// and second id (43 when the word has none), its dye; a word without an item
// model is refused.
TEST_F(AvCharView, TheCompositeWearsTheReportedEquipment) {
    CharCliAgentRecord record = {};
    record.hasAppearance = true;
    record.equipModel[0] = 0x0003'0802;  // the short form of type 1, index 2
    record.equipModel[1] = 0x0000'1007;  // of type 2, index 7
    record.equipModel[3] = 0x0005'0000;  // no item model
    record.equipColor[0] = 4;
    ASSERT_TRUE(CharCliAgentSet(1, record));
    mdltest::CLogLines::Get().Take();
    AvChar* a = MakeChar(1, 0, 0, CLASS_PLAIN, 30);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused equipment word 0x50000 of slot 3"), 1u);
    std::vector<std::array<uint32_t, 3>> worn;
    for (unsigned slot = 0; slot < COMPOSITE_SLOTS; ++slot) {
        uint32_t id, color, second;
        if (CompositeGetSlotItem(a->m_composite, slot, &id, &color, &second))
            worn.push_back({id, color, second});
    }
    const uint32_t first = 1 << COMPOSITE_TYPE_SHIFT | 2, second = 2 << COMPOSITE_TYPE_SHIFT | 7;
    EXPECT_EQ(worn, (std::vector<std::array<uint32_t, 3>>{{first, 4, 3}, {second, 0, 43}}));
}

// Scales outside (0.05, 20) and attack timings of 0 come from the servers:
// they are refused for 1 with a log line instead of ending the program.
TEST_F(AvCharView, BadScalesAndAttackSpeedsAreRefused) {
    struct Case {
        float scale, kept;
    } cases[] = {{0.05f, 1}, {0.0500001f, 0.0500001f}, {19.99f, 19.99f}, {20, 1}, {-2, 1}, {NAN, 1}, {1.1f, 1.1f}};
    mdltest::CLogLines::Get().Take();
    for (const Case& c : cases)
        EXPECT_EQ(AvCharCheckScale(1, c.scale), c.kept) << c.scale;
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused composite scale"), 4u);

    AvChar* a = MakeChar(1, 0, 0);
    a->SetAttackSpeed(1.5f, 0.8f);
    EXPECT_EQ(a->m_attackInterval, 1.5f);
    EXPECT_EQ(a->m_attackModifier, 0.8f);
    AvCharSetAttackSpeed(1, 0, NAN);
    EXPECT_EQ(a->m_attackInterval, 1);
    EXPECT_EQ(a->m_attackModifier, 1);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused attack"), 2u);
}

// Agent ids and calls from the servers for agents without a view.
TEST_F(AvCharView, HostileCallsAreDropped) {
    MakeChar(1, 0, 0);
    mdltest::CLogLines::Get().Take();
    g_heard.clear();
    for (AgentId bad : {0u, AGENT_ID_LIMIT, 0xffffffffu, 1u})
        AvCharCreate(bad, CLASS_PLAIN);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused a character view"), 4u);
    EXPECT_TRUE(g_heard.empty());
    AvCharSetAttackSpeed(9, 1, 1);
    AvCharSetMode(9, 3);
    AvCharResetMode(9);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"without a character view"), 3u);
    AvCharFadeTo(9, 10, 100);
    AvCharSeqPlay(9, 1, true);
    AvCharRebuildParts(9, true);
    HModel model = nullptr;
    HCompositePlayer composite = nullptr;
    AvCharCreateDoll(9, &model, &composite);
    EXPECT_FALSE(model || composite);
    CharCliAgentRecord record = {};
    const wchar_t notCoded[] = {0x0001, 0x0002, 0};
    record.name = notCoded;
    EXPECT_FALSE(CharCliAgentSet(2, record));
    EXPECT_FALSE(CharCliAgentSet(AGENT_ID_LIMIT, {}));
}

TEST_F(AvCharView, ModesAndFades) {
    AvChar* a = MakeChar(1, 0, 0);
    AvCharSetMode(1, CLASS_HERO);
    EXPECT_EQ(a->m_mode, CLASS_HERO);
    EXPECT_TRUE(a->m_modeComposite);
    AvCharResetMode(1);
    EXPECT_EQ(a->m_mode, 0u);
    EXPECT_FALSE(a->m_modeComposite);
    EXPECT_EQ(a->m_radius, RADIUS);  // its own body again

    AvCharFadeTo(1, 0, 1000);
    for (unsigned i = 0; i < 4; ++i)
        AvUpdate(0.125f);
    EXPECT_EQ(a->m_alpha, 128);  // halfway, the nearest integer
    EXPECT_TRUE(a->m_flags & AV_FLAG_TRANSLUCENT);
    for (unsigned i = 0; i < 6; ++i)
        AvUpdate(0.1f);
    EXPECT_EQ(a->m_alpha, 0);
    AvCharFadeTo(1, 255, 0);
    EXPECT_EQ(a->m_alpha, 255);
    EXPECT_FALSE(a->m_flags & AV_FLAG_TRANSLUCENT);
}

// Characters count for alerts on game maps unless they are of the player's
// party; in combat they raise the manager's count.
TEST_F(AvCharView, AlertMembership) {
    Map(MISSION_MAP_GAME);
    const uint32_t players[] = {50};
    const uint32_t heroes[] = {3};
    ASSERT_TRUE(PartyCliSetOwnParty({1, 1, 0, players, heroes, nullptr}));
    AvChar* member = MakeChar(1, 0, 0, CLASS_PLAIN, 50);
    AvChar* stranger = MakeChar(2, 0, 0, CLASS_PLAIN, 51);
    AvChar* hero = MakeChar(3, 0, 0, CLASS_HERO);
    AvChar* monster = MakeChar(4, 0, 0);
    EXPECT_FALSE(member->m_viewFlags & AV_CHAR_ALERTS);
    EXPECT_TRUE(stranger->m_viewFlags & AV_CHAR_ALERTS);
    EXPECT_FALSE(hero->m_viewFlags & AV_CHAR_ALERTS);
    EXPECT_TRUE(monster->m_viewFlags & AV_CHAR_ALERTS);
    EXPECT_FALSE(ManagerAlertAny());
    monster->EnterCombat();
    EXPECT_TRUE(ManagerAlertAny());
    // It joins the own list: its membership follows, and the count with it.
    CharCliAgentRecord record = {};
    record.ownList = true;
    ASSERT_TRUE(CharCliAgentSet(4, record));
    AvCharRefreshMarker(4);
    EXPECT_FALSE(ManagerAlertAny());
    // Four seconds without a blow end the combat.
    stranger->EnterCombat();
    EXPECT_TRUE(ManagerAlertAny());
    for (unsigned i = 0; i < 41; ++i)
        AvUpdate(0.1f);
    EXPECT_FALSE(stranger->m_viewFlags & AV_CHAR_COMBAT);
    EXPECT_FALSE(ManagerAlertAny());
}

// Team colours show once the view has been animated: a player's guild cape
// with the colour on its composite, another character's glow.
TEST_F(AvCharView, TeamColours) {
    TeamColourMission();
    GuildCliCape cape = {{1, 2, 3, 4, 5, 6, 7}};
    ASSERT_TRUE(GuildCliSetGuild(10, {L"TAG", 0, GUILD_STATUS_CAPE, 0, cape}));
    for (AgentId id : {1u, 2u})
        ASSERT_TRUE(CharDataSetTeamColor(id, 3));
    ASSERT_TRUE(CharDataSetGuild(1, 10));
    AvChar* player = MakeChar(1, 0, 300, CLASS_PLAIN, 60);
    AvChar* monster = MakeChar(2, 100, 300);
    GuildCliCape got = {};
    EXPECT_EQ(CompositeGetTeamColor(player->m_composite, &got), 0u);
    TArray<HGrModel> models;
    AvUpdateVisuals(0.02f, &models, nullptr, nullptr);
    for (HGrModel m : models)
        HandleClose(HandleToRec(m));
    EXPECT_EQ(CompositeGetTeamColor(player->m_composite, &got), 3u);
    EXPECT_EQ(got.words[6], 7u);
    EXPECT_TRUE(monster->m_viewFlags & AV_CHAR_GLOW_SET);
    // The team glow reaches the model in the team's colour (3, yellow).
    float rect[4] = {};
    ASSERT_TRUE(ModelGetTextureRect(monster->m_model, AV_GLOW_TEXTURE_SLOT, rect));
    EXPECT_EQ(rect[0], 1);
    EXPECT_EQ(rect[1], 1);
    EXPECT_EQ(rect[2], 0);
    EXPECT_EQ(rect[3], 1);
    // The emblem off: no colour shown but under the mission's flag, which
    // shows it all the same.
    monster->SetEmblemFlag(false);
    EXPECT_TRUE(monster->m_viewFlags & AV_CHAR_TEAM_OFF);
    EXPECT_TRUE(monster->m_viewFlags & AV_CHAR_GLOW_SET);
    ASSERT_TRUE(CharDataSetTeamColor(2, 0));
    monster->ApplyTeamColors();
    EXPECT_FALSE(monster->m_viewFlags & AV_CHAR_GLOW_SET);
}

TEST_F(AvCharView, GlowsOfTheTables) {
    ASSERT_TRUE(LoadTables(MISSION_TEAMS, 0, GLOW, GLOW_COLOR));
    ConstGlow glow;
    ASSERT_TRUE(ConstGlowGet(GLOW, &glow));
    EXPECT_EQ(glow.red, 0x10);
    EXPECT_EQ(glow.green, 0x20);
    EXPECT_EQ(glow.blue, 0x30);
    EXPECT_FALSE(ConstGlowGet(6, &glow));
    EXPECT_FALSE(ConstGlowGet(CONST_GLOWS, &glow));
    AvChar* a = MakeChar(1, 0, 0);
    a->SetGlow(GLOW);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_GLOW_ON);
    float rect[4] = {};
    ASSERT_TRUE(ModelGetTextureRect(a->m_model, AV_GLOW_TEXTURE_SLOT, rect));
    EXPECT_FLOAT_EQ(rect[0], 0x10 / 255.0f);
    EXPECT_FLOAT_EQ(rect[1], 0x20 / 255.0f);
    EXPECT_FLOAT_EQ(rect[2], 0x30 / 255.0f);
    EXPECT_EQ(rect[3], 1);
    mdltest::CLogLines::Get().Take();
    MakeChar(2, 0, 0)->SetGlow(1000);
    EXPECT_EQ(mdltest::CLogLines::Get().Count(L"refused glow 1000"), 1u);
}

TEST_F(AvCharView, TheFocusCharacterMovesTheFocusPoint) {
    AvChar* a = MakeChar(1, 250, 40);
    AvSetFocusAgent(1);
    EXPECT_TRUE(a->m_viewFlags & AV_CHAR_FOCUS);
    AvUpdate(0.05f);
    EXPECT_EQ(ManagerGetFocusPoint().x, 250);
    EXPECT_EQ(ManagerGetFocusPoint().y, 40);
    AvSetFocusAgent(0);
    EXPECT_FALSE(a->m_viewFlags & AV_CHAR_FOCUS);
}

}  // namespace
