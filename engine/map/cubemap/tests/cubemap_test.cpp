// Cube maps: the generator's probes with their DDS cubes, the nearest-probe
// rule and the map's general cube map, bad images and damaged chunks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/tests/logcapture.h"
#include "engine/gr/grtexsvc.h"
#include "engine/gr/grtexturei.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/cubemap/cubemapint.h"
#include "engine/map/services/tests/mspartsgen.h"

namespace {

using Bytes = std::vector<uint8_t>;

int DdiId(HGrTextureCube cube) {
    return IGrTextureFromHandle(GrTextureCubeAsTexture(cube))->GetId();
}

// The texel the back-end would get of a face's level.
uint32_t Texel(HGrTextureCube cube, unsigned face, unsigned level) {
    uint32_t texel[64] = {};
    DdiTextureCubeBlt(DdiId(cube), face, texel, GR_FORMAT_ARGB8888, 32, level);
    return texel[0];
}

MapCubeMaps* LoadGenerated() {
    const Bytes& chunk = mspartsgen::File("cubes.cube");
    EXPECT_FALSE(chunk.empty());
    return MapCubeMapsLoad((unsigned)chunk.size(), chunk.data(), nullptr);
}

// The probes' cubes hold the generator's face colours; the plain texture
// and the cube of 6 x 6 faces are no cube textures: white, logged.
TEST(MapCubeMaps, ProbesFromGeneratedCubes) {
    CLogCapture log;
    MapCubeMaps* part = LoadGenerated();
    ASSERT_TRUE(part);
    ASSERT_EQ(MapCubeMapsGetCount(part), 4u);
    EXPECT_EQ(log.Count(L"Failed to load cubeMap sample cube texture data."), 2u);
    const uint32_t coloured[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    const float origin[3] = {0, 0, 0}, east[3] = {600, 0, 0}, west[3] = {-900, 0, 0}, north[3] = {0, 900, 0};
    const HGrTextureCube first = MapCubeMapsGetNearest(part, origin);
    Coord2u dims;
    unsigned levels;
    uint32_t flags;
    DdiTextureGetLevels(DdiId(first), &dims, &levels, &flags);
    EXPECT_EQ(dims.x, 8u);
    EXPECT_EQ(levels, 4u);
    for (unsigned face = 0; face < 6; ++face) {
        EXPECT_EQ(Texel(first, face, 0), coloured[face]) << face;
        EXPECT_EQ(Texel(first, face, 3), coloured[face]) << face;
    }
    const HGrTextureCube grey = MapCubeMapsGetNearest(part, east);
    EXPECT_NE(grey, first);
    for (unsigned face = 0; face < 6; ++face)
        EXPECT_EQ(Texel(grey, face, 1), 0xFF000000u | (0x10u * (face + 1)) * 0x010101u) << face;
    for (const float* p : {west, north})
        EXPECT_EQ(Texel(MapCubeMapsGetNearest(part, p), 2, 0), 0xFFFFFFFFu);
    MapCubeMapsDestroy(part);
}

// Equally near two probes, the first stored wins; the nearest is the part's
// own texture (no new reference).
TEST(MapCubeMaps, NearestProbe) {
    CLogCapture log;
    MapCubeMaps* part = LoadGenerated();
    ASSERT_TRUE(part);
    const float tie[3] = {500, 0, 0}, past[3] = {501, 0, 0}, below[3] = {0, 0, 999};
    const float origin[3] = {0, 0, 0}, east[3] = {1000, 0, 0};
    EXPECT_EQ(MapCubeMapsGetNearest(part, tie), MapCubeMapsGetNearest(part, origin));
    EXPECT_EQ(MapCubeMapsGetNearest(part, past), MapCubeMapsGetNearest(part, east));
    EXPECT_EQ(MapCubeMapsGetNearest(part, below), MapCubeMapsGetNearest(part, origin));
    MapCubeMapsDestroy(part);
}

// Kind 1 only, and only when the first probe is flagged: a new handle.
TEST(MapCubeMaps, GeneralCubeMap) {
    CLogCapture log;
    MapCubeMaps* part = LoadGenerated();
    ASSERT_TRUE(part);
    EXPECT_FALSE(MapCubeMapsGetTexture(part, 0));
    EXPECT_FALSE(MapCubeMapsGetTexture(part, 2));
    const HGrTextureCube general = MapCubeMapsGetTexture(part, 1);
    ASSERT_TRUE(general);
    const float origin[3] = {0, 0, 0};
    EXPECT_NE(general, MapCubeMapsGetNearest(part, origin));
    EXPECT_EQ(DdiId(general), DdiId(MapCubeMapsGetNearest(part, origin)));
    MapCubeMapsDestroy(part);
    EXPECT_EQ(Texel(general, 0, 0), 0xFFFF0000u);  // the handle keeps the texture
    HandleClose(HandleToRec(general));
    EXPECT_FALSE(MapCubeMapsGetTexture(nullptr, 1));
}

// Without probes every query gets the same grey cube, made once; no general one.
TEST(MapCubeMaps, NoProbes) {
    MapCubeMaps* part = MapCubeMapsCreateDefault();
    const float a[3] = {0, 0, 0}, b[3] = {1e6f, -5, 3};
    const HGrTextureCube grey = MapCubeMapsGetNearest(part, a);
    ASSERT_TRUE(grey);
    EXPECT_EQ(MapCubeMapsGetNearest(part, b), grey);
    EXPECT_EQ(Texel(grey, 5, 0), 0xFF808080u);
    EXPECT_FALSE(MapCubeMapsGetTexture(part, 1));
    MapCubeMapsDestroy(part);
}

// A chunk of the most probes its count can hold, every image empty: the
// first 1024 are kept (white, logged), the rest read past to the end.
TEST(MapCubeMaps, CrowdedChunkKeepsTheFirst) {
    const unsigned count = 0xFFFF, kept = 1024;
    Bytes chunk = {'C', 'U', 'B', 'E', 2, 0, 0, 0, 0, 0xFF, 0xFF};
    for (unsigned i = 0; i < count; ++i) {
        const Bytes probe(20, 0);  // an image of 0 bytes at the origin, no flags
        chunk.insert(chunk.end(), probe.begin(), probe.end());
    }
    chunk.push_back(0xFF);
    CLogCapture log;
    MapCubeMaps* part = MapCubeMapsLoad((unsigned)chunk.size(), chunk.data(), nullptr);
    ASSERT_TRUE(part);
    EXPECT_EQ(MapCubeMapsGetCount(part), kept);
    EXPECT_TRUE(log.Saw(L"Cube maps: the chunk holds 65535 records; only the first 1024 are kept"));
    EXPECT_EQ(log.Count(L"Failed to load cubeMap sample cube texture data."), kept);
    const float origin[3] = {0, 0, 0};
    EXPECT_EQ(Texel(MapCubeMapsGetNearest(part, origin), 0, 0), 0xFFFFFFFFu);
    MapCubeMapsDestroy(part);
}

TEST(MapCubeMaps, DamagedChunksFail) {
    const Bytes& whole = mspartsgen::File("cubes.cube");
    ASSERT_FALSE(whole.empty());
    for (size_t bytes = 0; bytes < whole.size(); ++bytes) {
        imgtest::CGuarded guarded(bytes);
        memcpy(guarded.Ptr(), whole.data(), bytes);
        EXPECT_FALSE(MapCubeMapsLoad((unsigned)bytes, guarded.Ptr(), nullptr)) << bytes;
    }
    struct Damage {
        size_t at;
        uint8_t value;
    };
    // Version 1, another tag, a count past the probes, an image length past the data.
    for (const Damage& d : {Damage{4, 1}, Damage{8, 7}, Damage{9, 0xFF}, Damage{14, 0xFF}}) {
        Bytes hostile = whole;
        hostile[d.at] = d.value;
        imgtest::CGuarded guarded(hostile.size());
        memcpy(guarded.Ptr(), hostile.data(), hostile.size());
        CLogCapture log;
        EXPECT_FALSE(MapCubeMapsLoad((unsigned)hostile.size(), guarded.Ptr(), nullptr)) << d.at;
    }
    EXPECT_FALSE(MapCubeMapsLoad(0, nullptr, nullptr));
}

}  // namespace
