// Map parameters and mission data: rectangles, levels, guids and start lists.
#include <gtest/gtest.h>

#include "engine/map/mapparams.h"
#include "engine/map/tests/maptest.h"
#include "engine/model/model.h"

namespace {

using maptest::Bytes;

// Lays out a parameters chunk of 41 bytes: signature (4), version byte (1), the four rectangle
// floats (16), flags (4) and guid (16). The flags therefore start at offset 21 and the guid at 25.
// The guid words go in exactly as given, with no name hash applied.
Bytes ParamsChunk(const float rect[4], uint32_t flags, const uint32_t guid[4]) {
    Bytes out;
    maptest::Put32(&out, 0x5943EEEF);
    out.push_back(2);
    for (unsigned i = 0; i < 4; ++i) {
        uint32_t bits;
        // The float's bit pattern is copied, not its value converted, so the loader gets the exact
        // rectangle back.
        memcpy(&bits, &rect[i], 4);
        maptest::Put32(&out, bits);
    }
    maptest::Put32(&out, flags);
    for (unsigned i = 0; i < 4; ++i)
        maptest::Put32(&out, guid[i]);
    return out;
}

struct SizeCase {
    float width, height;
    float rect[4];
};

// The expected edges are multiples of 3072, and an odd count puts the extra step on the positive
// side. A width of 9216 is three steps: one below zero and two above, so -3072 to 6144. Five steps
// give -6144 to 9216, and a single one starts at 0.
TEST(MapParams, CreateDefault) {
    const SizeCase cases[] = {
        {6144, 6144, {-3072, -3072, 3072, 3072}},
        {9216, 6144, {-3072, -3072, 6144, 3072}},
        {3072, 3072, {0, 0, 3072, 3072}},
        {3072 * 5, 3072 * 2, {-6144, -3072, 9216, 3072}},
    };
    for (const SizeCase& c : cases) {
        MapParams params;
        const float size[2] = {c.width, c.height};
        MapParamsCreateDefault(&params, size);
        EXPECT_EQ(params.x0, c.rect[0]) << c.width;
        EXPECT_EQ(params.y0, c.rect[1]) << c.width;
        EXPECT_EQ(params.x1, c.rect[2]) << c.width;
        EXPECT_EQ(params.y1, c.rect[3]) << c.width;
        EXPECT_EQ(params.flags, 0x03000020u);
        // The OR is zero only when all four guid words are zero.
        EXPECT_EQ(params.guid[0] | params.guid[1] | params.guid[2] | params.guid[3], 0u);
    }
}

// Flags as stored in the chunk, and as they must read after loading.
struct LevelCase {
    uint32_t flags;
    uint32_t loaded;
};

// The level is the top byte of the flags. Level 0 loads as 1, level 2 stays as it is, and from
// level 3 up bit 0x20 is added: 0xFF000001 becomes 0xFF000021. The other low bits pass through, as
// 0x00000004 to 0x01000004 shows.
TEST(MapParams, Levels) {
    const float rect[4] = {-3072, -3072, 3072, 3072};
    const uint32_t guid[4] = {};
    const LevelCase cases[] = {
        {0x00000000, 0x01000000}, {0x00000004, 0x01000004}, {0x02000000, 0x02000000},
        {0x03000000, 0x03000020}, {0xFF000001, 0xFF000021},
    };
    // Reading parameters leaves the models' blending alone: a bloat reads
    // them too, while another map is shown.
    for (const bool bright : {true, false}) {
        ModelSetOverbright(bright);
        for (const LevelCase& c : cases) {
            const Bytes chunk = ParamsChunk(rect, c.flags, guid);
            MapParams params;
            ASSERT_TRUE(MapParamsLoad(&params, L"m", (unsigned)chunk.size(), chunk.data())) << c.flags;
            EXPECT_EQ(params.flags, c.loaded) << std::hex << c.flags;
            EXPECT_EQ(ModelGetOverbright(), bright) << std::hex << c.flags;
            const float size[2] = {3072, 3072};
            MapParamsCreateDefault(&params, size);
            EXPECT_EQ(ModelGetOverbright(), bright);
        }
    }
    ModelSetOverbright(false);
}

// Known answers: the generator scrambles the guid with its own hash of the
// name; a 16-byte chunk, short chunks and wrong headers are refused.
TEST(MapParams, GuidAndRefusals) {
    const maptest::Generated& g = maptest::Generate();
    const maptest::Container map = maptest::Container::Parse(g.bloat);
    const Bytes* chunk = map.Find((2u << 28) | 12);
    ASSERT_TRUE(chunk);
    MapParams params;
    ASSERT_TRUE(MapParamsLoad(&params, L"ab", (unsigned)chunk->size(), chunk->data()));
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(params.guid[i], maptest::GUID[i]);
    // Offset 25 is the first guid word, after 4 + 1 + 16 + 4 bytes. XORing the stored word with
    // the name's key must give the plain guid word, which checks the key apart from the loader.
    const uint32_t stored = maptest::Get32(chunk->data() + 25);
    EXPECT_EQ(stored ^ MapParamsGuidKey(L"ab"), maptest::GUID[0]);
    // The key ignores the case of the name but depends on the order of its letters.
    EXPECT_EQ(MapParamsGuidKey(L"ab"), MapParamsGuidKey(L"aB"));
    EXPECT_NE(MapParamsGuidKey(L"ab"), MapParamsGuidKey(L"ba"));

    // A buffer of its own, so that the 16 bytes are all there is to read.
    Bytes sixteen(chunk->begin(), chunk->begin() + 16);
    EXPECT_FALSE(MapParamsLoad(&params, L"ab", 16, sixteen.data()));
    // Every size from 0 to 40 is refused although the bytes behind the pointer are valid, so the
    // size alone decides.
    for (size_t bytes = 0; bytes < 41; ++bytes)
        EXPECT_FALSE(MapParamsLoad(&params, L"ab", (unsigned)bytes, chunk->data())) << bytes;
    Bytes version = *chunk;
    // Byte 4 is the version, right after the signature. Only it changes, from 2 to 3.
    version[4] = 3;
    EXPECT_FALSE(MapParamsLoad(&params, L"ab", (unsigned)version.size(), version.data()));
}

// Header and camera take 29 bytes. Each list follows as a two-byte count, low byte first, and 13
// bytes a record: x and y as integers, a signed angle byte and a 32-bit value. The count's high
// byte is always 0, so a list may hold at most 255 codes. The third list has records of two floats
// only and is written straight after the others, so a caller wanting it in third place must pass
// exactly two lists.
Bytes MissionChunk(const std::vector<std::vector<int>>& lists, bool third) {
    Bytes out;
    maptest::Put32(&out, 0x40010020);
    out.push_back(10);
    const float camera[6] = {1, 2, 3, 4, 5, 6};
    for (float f : camera) {
        uint32_t bits;
        memcpy(&bits, &f, 4);
        maptest::Put32(&out, bits);
    }
    for (const std::vector<int>& codes : lists) {
        out.push_back((uint8_t)codes.size());
        out.push_back(0);
        for (int code : codes) {
            maptest::Put32(&out, (uint32_t)-5);
            maptest::Put32(&out, 7);
            out.push_back((uint8_t)(int8_t)code);
            maptest::Put32(&out, 0xABCDEF01);
        }
    }
    if (third) {
        out.push_back(1);
        out.push_back(0);
        const float xy[2] = {2.5f, -8};
        for (float f : xy) {
            uint32_t bits;
            memcpy(&bits, &f, 4);
            maptest::Put32(&out, bits);
        }
    }
    return out;
}

TEST(MapMission, StartLists) {
    // Angle codes run from -127 to 127 for minus pi to pi, so 127 must load as 3.1415927.
    const Bytes chunk = MissionChunk({{127, -127, 0}, {64}}, true);
    MapMission mission;
    ASSERT_TRUE(MapMissionLoad(&mission, (unsigned)chunk.size(), chunk.data()));
    // The camera floats 1 to 6 are the eye's three followed by the target's three.
    EXPECT_EQ(mission.eye[2], 3.0f);
    EXPECT_EQ(mission.target[0], 4.0f);
    ASSERT_EQ(mission.starts[0].Count(), 3u);
    EXPECT_EQ(mission.starts[0][0].angle, 3.1415927f);
    EXPECT_EQ(mission.starts[0][1].angle, -3.1415927f);
    EXPECT_EQ(mission.starts[0][2].angle, 0.0f);
    EXPECT_EQ(mission.starts[0][0].x, -5.0f);
    EXPECT_EQ(mission.starts[0][0].y, 7.0f);
    EXPECT_EQ(mission.starts[0][0].value, 0xABCDEF01u);
    ASSERT_EQ(mission.starts[1].Count(), 1u);
    ASSERT_EQ(mission.starts[2].Count(), 1u);
    EXPECT_EQ(mission.starts[2][0].x, 2.5f);
    EXPECT_EQ(mission.starts[2][0].y, -8.0f);
    // Records of the third list store no angle, so it must come out as 0.
    EXPECT_EQ(mission.starts[2][0].angle, 0.0f);

    // A chunk may end right before a list, which it then lacks; one that ends
    // inside a count or its records is damaged.
    const Bytes two = MissionChunk({{1}, {2, 3}}, false);
    ASSERT_EQ(two.size(), 72u);
    for (size_t bytes = 29; bytes <= two.size(); ++bytes) {
        MapMission cut;
        // The only valid ends: 29 after the camera, 44 after the first list (29 + 2 + 13), 72
        // after the second (44 + 2 + 2 * 13).
        const bool whole = bytes == 29 || bytes == 44 || bytes == 72;
        EXPECT_EQ(MapMissionLoad(&cut, (unsigned)bytes, two.data()), whole) << bytes;
        if (whole) {
            EXPECT_EQ(cut.starts[0].Count(), bytes > 29 ? 1u : 0u);
            EXPECT_EQ(cut.starts[1].Count(), bytes > 44 ? 2u : 0u);
            EXPECT_EQ(cut.starts[2].Count(), 0u);
        }
    }
    Bytes third = chunk;
    third.pop_back();
    MapMission cutThird;
    EXPECT_FALSE(MapMissionLoad(&cutThird, (unsigned)third.size(), third.data()));

    // Header and camera are required.
    for (size_t bytes : {0, 4, 5, 28}) {
        MapMission refused;
        EXPECT_FALSE(MapMissionLoad(&refused, (unsigned)bytes, chunk.data())) << bytes;
    }
    MapMission camera;
    // 29 bytes are just enough: a mission with no lists loads.
    EXPECT_TRUE(MapMissionLoad(&camera, 29, chunk.data()));
}

TEST(MapMission, CreateDefault) {
    MapMission mission;
    MapMissionCreateDefault(&mission);
    for (const TArray<MapMissionStart>& starts : mission.starts) {
        ASSERT_EQ(starts.Count(), 1u);
        EXPECT_EQ(starts[0].x + starts[0].y + starts[0].angle, 0.0f);
    }
    EXPECT_EQ(mission.eye[2], -7000.0f);
    EXPECT_EQ(mission.target[1], 1.0f);
}

}  // namespace
