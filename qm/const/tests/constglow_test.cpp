// The characters' glows, the music states, the team colours' adjustments and
// the guild emblems from the tables' file, and the team colours the views show.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "qm/const/constcolor.h"
#include "qm/const/constglow.h"
#include "qm/const/constguild.h"
#include "qm/const/constmusic.h"
#include "qm/const/constteamcolor.h"
#include "qm/const/tests/consttest.h"

namespace {

class ConstGlows : public testing::Test {
protected:
    void SetUp() override { ConstTablesReset(); }
    void TearDown() override { ConstTablesReset(); }
};

}  // namespace

TEST_F(ConstGlows, GlowsTheFileNames) {
    ConstGlow glow = {1, 2, 3, 4, 5};
    EXPECT_FALSE(ConstGlowGet(0, &glow));
    EXPECT_EQ(glow.red, 0);
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_GLOWS, Rows({{3, 77, 0x00a0b0c0}, {CONST_GLOWS - 1, 0, 1}})}})));
    ASSERT_TRUE(ConstGlowGet(3, &glow));
    EXPECT_EQ(glow.word, 77u);
    EXPECT_EQ(glow.red, 0xc0);
    EXPECT_EQ(glow.green, 0xb0);
    EXPECT_EQ(glow.blue, 0xa0);
    EXPECT_TRUE(ConstGlowGet(CONST_GLOWS - 1, &glow));
    EXPECT_FALSE(ConstGlowGet(4, &glow));
    EXPECT_FALSE(ConstGlowGet(CONST_GLOWS, &glow));
    // A damaged chunk leaves the table as it was.
    for (const Bytes& damaged : {Rows({{CONST_GLOWS, 0, 1}}), Rows({{2, 0, 0x01000000}})})
        EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_GLOWS, damaged}})));
    EXPECT_TRUE(ConstGlowGet(3, &glow));
}

TEST(ConstTeamColors, ColoursAndTextColours) {
    struct Case {
        unsigned id;
        uint32_t color, text;
    } cases[] = {
        {1, 0xff0000ff, 0xff7f7fff}, {2, 0xffff0000, 0xffff7f7f}, {3, 0xffffff00, 0xffffff7f},
        {4, 0xff00ffff, 0xff7fffff}, {5, 0xffff00ff, 0xffff7fff}, {6, 0xff00ff00, 0xff7fff7f},
        {7, 0xff606060, 0xffafafaf}, {8, 0xff606060, 0xffafafaf}, {0, 0xff0000ff, 0xff7f7fff},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConstColorTeamGetColor(c.id), c.color) << c.id;
        EXPECT_EQ(ConstColorTeamGetTextColor(c.id), c.text) << c.id;
    }
}

// The team colours' adjustments of textures: the identity until the file
// names them, rows for ids 1..7 (0 takes the first, larger ids the last); a
// chunk with another id or a value that is no finite number is damaged.
TEST_F(ConstGlows, TeamColourAdjustmentsTheFileNames) {
    const auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    for (unsigned id = 0; id <= 8; ++id) {
        const ConstColorTeam& t = ConstColorTeamGet(id);
        EXPECT_EQ(t.contrast, 1) << id;
        EXPECT_EQ(t.value, 1) << id;
    }
    const Bytes red = Rows({{2, bits(0.1f), bits(1.2f), bits(0.5f), bits(0.8f), bits(0.9f)},
                            {7, bits(-0.2f), bits(1), bits(0), bits(0), bits(0.6f)}});
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_TEAM_COLORS, red}})));
    const ConstColorTeam& two = ConstColorTeamGet(2);
    EXPECT_EQ(two.brightness, 0.1f);
    EXPECT_EQ(two.contrast, 1.2f);
    EXPECT_EQ(two.hue, 0.5f);
    EXPECT_EQ(two.saturation, 0.8f);
    EXPECT_EQ(two.value, 0.9f);
    EXPECT_EQ(ConstColorTeamGet(1).contrast, 1);  // not named: the identity
    EXPECT_EQ(ConstColorTeamGet(0).contrast, 1);
    EXPECT_EQ(ConstColorTeamGet(7).value, 0.6f);
    EXPECT_EQ(ConstColorTeamGet(100).value, 0.6f);
    const float inf = std::numeric_limits<float>::infinity();
    for (const Bytes& damaged : {Rows({{0, 0, 0, 0, 0, 0}}), Rows({{8, 0, 0, 0, 0, 0}}),
                                 Rows({{3, bits(inf), bits(1), 0, bits(1), bits(1)}}),
                                 Rows({{3, 0, bits(std::numeric_limits<float>::quiet_NaN()), 0, bits(1), bits(1)}})})
        EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_TEAM_COLORS, damaged}})));
    EXPECT_EQ(ConstColorTeamGet(2).contrast, 1.2f);
    ConstTablesReset();
    EXPECT_EQ(ConstColorTeamGet(2).contrast, 1);
}

// The guild emblems' art: none until the file names it; past the emblems,
// the first; a row that names no file an archive can hold is damaged.
TEST_F(ConstGlows, GuildEmblemsTheFileNames) {
    EXPECT_EQ(ConstGuildGetEmblem(3).fileId, 0u);
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_GUILD_EMBLEMS, Rows({{0, 0x6000}, {3, 0x6003}})}})));
    EXPECT_EQ(ConstGuildGetEmblem(3).fileId, 0x6003u);
    EXPECT_EQ(ConstGuildGetEmblem(CONST_GUILD_EMBLEMS - 1).fileId, 0u);
    EXPECT_EQ(ConstGuildGetEmblem(CONST_GUILD_EMBLEMS).fileId, 0x6000u);
    EXPECT_EQ(ConstGuildGetEmblem(0xFFFFFFFF).fileId, 0x6000u);
    for (const Bytes& damaged : {Rows({{CONST_GUILD_EMBLEMS, 1}}), Rows({{2, 0xFFFFFFFF}})})
        EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_GUILD_EMBLEMS, damaged}})));
    EXPECT_EQ(ConstGuildGetEmblem(3).fileId, 0x6003u);
}

// The music states: keys from the file for rows 0 to 21 in zone 4, row 22
// zone 0 without one.
TEST_F(ConstGlows, MusicStatesTheFileKeys) {
    EXPECT_EQ(ConstMusicStateGet(5).zone, CONST_MUSIC_ZONE_KEYED);
    EXPECT_EQ(ConstMusicStateGet(5).value, 0u);
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_MUSIC, Rows({{0, 0x1111}, {21, 0x2121}})}})));
    EXPECT_EQ(ConstMusicStateGet(0).value, 0x1111u);
    EXPECT_EQ(ConstMusicStateGet(21).value, 0x2121u);
    EXPECT_EQ(ConstMusicStateGet(21).zone, CONST_MUSIC_ZONE_KEYED);
    EXPECT_EQ(ConstMusicStateGet(22).zone, CONST_MUSIC_ZONE_NONE);
    EXPECT_EQ(ConstMusicStateGet(22).value, 0u);
    // Row 22 takes no key: the chunk is refused and the keys stay.
    EXPECT_FALSE(LoadGuarded(Container({{CONST_CHUNK_MUSIC, Rows({{22, 5}})}})));
    EXPECT_EQ(ConstMusicStateGet(0).value, 0x1111u);
}
