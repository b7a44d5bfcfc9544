// The loader: generated maps load part by part with their progress, absent
// and damaged parts are reported by name, a stored map bloats into the
// generator's loaded map, and damaged files are refused without a crash.
#include <gtest/gtest.h>

#include <random>

#include "base/rtl/tests/logcapture.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/locations/locapi.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapint.h"
#include "engine/map/mapwaterint.h"
#include "engine/map/path/path.h"
#include "engine/map/tests/maptest.h"
#include "engine/map/terrain/terrain.h"
#include "engine/model/model.h"
#include "engine/map/maptest.h"

namespace {

using maptest::Bytes;
using maptest::Container;

// A chunk id is stage, kind and part joined by OR: BLOATED | DEPS | MAP_PART_TERRAIN is 0x20000000
// | 0x01000000 | 2 = 0x21000002. The tests build ids from these constants by hand, and ChunkIds
// ties them to what MapChunkId returns.
const uint32_t BLOATED = 2u << 28;
const uint32_t STRIPPED = 1u << 28;
const uint32_t DEPS = 0x01000000;

// Without a progress from the caller a local one is passed instead, which lives only for the call.
// A map that comes back belongs to the test, which must hand it to MapDataDestroy. The name
// matters to the result, because the guid is unscrambled with it and the log lines quote it.
Map* Load(const Bytes& data, MsProgress* progress = nullptr, const wchar_t name[] = maptest::GENERATED_NAME) {
    maptest::Progress own;
    return MapDataLoad(MAP_TYPE_CLIENT, name, (unsigned)data.size(), data.data(), progress ? progress : &own.progress);
}

// Bloats for the client with neither a name mapper nor its context, so tests that need a mapper
// call MapDataBloat themselves.
bool Bloat(const Bytes& data, TArray<uint8_t>* out, const wchar_t name[] = maptest::GENERATED_NAME) {
    maptest::Progress progress;
    return MapDataBloat(name, (unsigned)data.size(), data.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                        &progress.progress, out, nullptr, nullptr);
}

TEST(MapData, ChunkIds) {
    EXPECT_EQ(MapChunkId(MAP_PART_TERRAIN, MAP_STAGE_BLOAT), 0x20000002u);
    EXPECT_EQ(MapChunkId(MAP_PART_TERRAIN, MAP_STAGE_BLOAT) | MAP_CHUNK_DEPENDENCIES, 0x21000002u);
    EXPECT_EQ(MapChunkId(MAP_PART_TERRAIN, MAP_STAGE_STRIP), 0x10000002u);
}

// Each of the 19 parts ends at its share: 1/19, 2/19, ... 1.
TEST(MapData, LoadsGeneratedMapWithProgress) {
    const maptest::Generated& g = maptest::Generate();
    // Stops here when the generator gave no map, so that the failure is not mistaken for one of
    // the loader.
    ASSERT_FALSE(g.bloat.empty());
    maptest::Progress progress;
    Map* map = Load(g.bloat, &progress.progress);
    ASSERT_TRUE(map);
    maptest::ExpectPartProgress(progress.values);
    // The rectangle runs from -3072 to 3072, 6144 units or two chunks of 3072. At 32 tiles to a
    // chunk that makes the 64 tiles expected of the terrain below, 96 units each.
    EXPECT_EQ(map->params.x0, -3072.0f);
    EXPECT_EQ(map->params.y1, 3072.0f);
    EXPECT_EQ(map->params.flags, 0x03000020u);
    EXPECT_EQ(TrnGetDims(map->terrain).x, 64u);
    ASSERT_TRUE(map->locations);
    EXPECT_EQ(map->locations->lists[0].Count(), 2u);
    EXPECT_TRUE(map->path && map->pathEngine && map->props && map->environment && map->sound);
    EXPECT_FALSE(map->visData);  // created empty: the map has no visibility heights
    MapDataDestroy(map);
}

// The guid comes back under the file's own name only.
TEST(MapData, GuidUnscrambledUnderTheFileName) {
    const maptest::Generated& g = maptest::Generate();
    Map* map = Load(g.bloat);
    ASSERT_TRUE(map);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(map->params.guid[i], maptest::GUID[i]) << i;
    MapDataDestroy(map);
    map = Load(g.bloat, nullptr, L"AB");  // the hash folds case
    ASSERT_TRUE(map);
    EXPECT_EQ(map->params.guid[0], maptest::GUID[0]);
    MapDataDestroy(map);
    // A foreign name does not fail the load: only the guid comes out different, while the
    // rectangle next to it in the same part reads as before.
    map = Load(g.bloat, nullptr, L"ac");
    ASSERT_TRUE(map);
    EXPECT_NE(map->params.guid[0], maptest::GUID[0]);
    EXPECT_EQ(map->params.x1, 3072.0f);
    MapDataDestroy(map);
}

// One absent chunk and its outcome. The log text doubles as the expected result: with a text the
// load must fail, with null it must succeed.
struct MissingCase {
    const char* what;
    uint32_t removed;
    const wchar_t* logged;  // null: loads
};

// A part without its chunks is made empty when it can be; one that cannot is
// reported missing by name, stage and kind.
TEST(MapData, AbsentParts) {
    const maptest::Generated& g = maptest::Generate();
    const MissingCase cases[] = {
        {"header", BLOATED | MAP_PART_HEADER, L"Map 'ab' missing chunk 'Header Bloated Data'"},
        {"parameters", BLOATED | MAP_PART_PARAMS, L"Map 'ab' missing chunk 'Map Parameters Bloated Data'"},
        {"locations", BLOATED | MAP_PART_LOCATIONS, nullptr},
        {"mission", BLOATED | MAP_PART_MISSION, nullptr},
    };
    for (const MissingCase& c : cases) {
        // Parsed afresh for each case, so that exactly one chunk is absent at a time and removals
        // do not add up.
        Container map = Container::Parse(g.bloat);
        map.Remove(c.removed);
        CLogCapture log;
        Map* loaded = Load(map.Write());
        // One comparison covers both outcomes: a map must come back exactly when no log text is
        // given.
        EXPECT_EQ(loaded != nullptr, c.logged == nullptr) << c.what;
        if (c.logged) {
            EXPECT_TRUE(log.Saw(c.logged)) << c.what;
        }
        if (loaded)
            MapDataDestroy(loaded);
    }
}

// A chunk of length 0 is absent; a part with only its Dependencies chunk is
// loaded with no data and its names.
TEST(MapData, EmptyChunksAndDependenciesAlone) {
    const maptest::Generated& g = maptest::Generate();
    Container map = Container::Parse(g.bloat);
    // The chunk stays in the container with no bytes, and must give the same line as the removed
    // header in AbsentParts.
    map.Set(BLOATED | MAP_PART_HEADER, {});
    CLogCapture log;
    EXPECT_FALSE(Load(map.Write()));
    EXPECT_TRUE(log.Saw(L"missing chunk 'Header Bloated Data'"));

    // The water's noise names alone: a water without chunk data (the high reflect quality).
    map = Container::Parse(g.bloat);
    std::vector<std::wstring> noise;
    for (unsigned i = 0; i < MAP_WATER_NOISE_LAYERS; ++i)
        noise.push_back(L"water" + std::to_wstring(i) + L".tga");
    map.Set(BLOATED | DEPS | MAP_PART_WATER, maptest::Dependencies(noise));
    Map* loaded = Load(map.Write());
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->water);
    EXPECT_EQ(loaded->water->reflectQuality, 1u);
    // Building the string from the pointer stops at the first terminator, so this compares the
    // first layer's name only.
    EXPECT_EQ(std::wstring(loaded->water->noiseNames.Ptr()), L"water0.tga");
    MapDataDestroy(loaded);

    // Locations need their data: names alone fail the part.
    map = Container::Parse(g.bloat);
    // With neither chunk the locations are made empty and the map loads, as AbsentParts shows.
    // Here the data goes but a names chunk stays, so the part is present without data, and the
    // failure is reported as corrupt, not as missing.
    map.Remove(BLOATED | MAP_PART_LOCATIONS);
    map.Set(BLOATED | DEPS | MAP_PART_LOCATIONS, maptest::Dependencies({}));
    EXPECT_FALSE(Load(map.Write()));
    EXPECT_TRUE(log.Saw(L"corrupt chunk 'Locations Bloated Data'"));
}

// One chunk replaced by bad bytes, and the text the log must then hold. Some texts are a whole
// line and others only its end, since a part of a line is enough for a match.
struct CorruptCase {
    const char* what;
    uint32_t id;
    Bytes data;
    const wchar_t* logged;
};

// Builds a parameters chunk of 41 bytes: a leading word, one byte, the rectangle, the flags and
// four guid words. The rectangle is unchecked here, which lets the cases pass in inverted, empty
// or infinite ones.
Bytes Params(float x0, float y0, float x1, float y1, uint32_t flags) {
    Bytes out;
    maptest::Put32(&out, 0x5943EEEF);
    out.push_back(2);
    for (float f : {x0, y0, x1, y1}) {
        // The float's bits go into the chunk unchanged, so an infinity arrives at the loader as an
        // infinity.
        uint32_t bits;
        memcpy(&bits, &f, 4);
        maptest::Put32(&out, bits);
    }
    maptest::Put32(&out, flags);
    for (unsigned i = 0; i < 4; ++i)
        maptest::Put32(&out, 0);
    return out;
}

TEST(MapData, CorruptParts) {
    const maptest::Generated& g = maptest::Generate();
    // The last four bytes are the version, low byte first, hence the "found 4" in the log. The
    // signature case below does the opposite: it keeps version 3 and spoils the first four bytes,
    // so each case breaks one field.
    const Bytes header4 = {0x24, 0x11, 0x87, 0x39, 4, 0, 0, 0};
    // The rectangles are measured in chunks of 3072. From -3072 to 3000 is 6072, just short of two
    // chunks. The two wide ones span 2 x 65 = 130 and 2 x 64 = 128 chunks in x while y stays one
    // chunk high, so the width alone is at fault.
    const CorruptCase cases[] = {
        {"header version", BLOATED | MAP_PART_HEADER, header4, L"Map incorrect header version (found 4, expected 3)"},
        {"header signature", BLOATED | MAP_PART_HEADER, {1, 2, 3, 4, 3, 0, 0, 0},
         L"Map 'ab' corrupt chunk 'Header Bloated Data'"},
        {"rectangle not whole chunks", BLOATED | MAP_PART_PARAMS, Params(-3072, -3072, 3000, 3072, 0x3000000),
         L"corrupt chunk 'Map Parameters Bloated Data'"},
        {"rectangle inverted", BLOATED | MAP_PART_PARAMS, Params(3072, -3072, -3072, 3072, 0x3000000),
         L"corrupt chunk 'Map Parameters Bloated Data'"},
        {"rectangle empty", BLOATED | MAP_PART_PARAMS, Params(0, 0, 0, 3072, 0x3000000),
         L"corrupt chunk 'Map Parameters Bloated Data'"},
        {"rectangle not finite", BLOATED | MAP_PART_PARAMS, Params(-INFINITY, -3072, 3072, 3072, 0x3000000),
         L"corrupt chunk 'Map Parameters Bloated Data'"},
        {"rectangle wider than a terrain", BLOATED | MAP_PART_PARAMS, Params(-3072 * 65, 0, 3072 * 65, 3072, 0),
         L"corrupt chunk 'Map Parameters Bloated Data'"},
        {"rectangle wider than the parts' partitions", BLOATED | MAP_PART_PARAMS, Params(-3072 * 64, 0, 3072 * 64, 3072, 0),
         L"corrupt chunk 'Map Parameters Bloated Data'"},
        {"dependencies", BLOATED | DEPS | MAP_PART_TERRAIN, {1, 2},
         L"Map 'ab' corrupt chunk 'Terrain Bloated Dependencies'"},
        {"terrain", BLOATED | MAP_PART_TERRAIN, {1, 2, 3, 4, 5, 6, 7, 8, 9}, L"corrupt chunk 'Terrain Bloated Data'"},
    };
    for (const CorruptCase& c : cases) {
        Container map = Container::Parse(g.bloat);
        // All other chunks stay as generated, so the refusal can only come from this one.
        map.Set(c.id, c.data);
        CLogCapture log;
        EXPECT_FALSE(Load(map.Write())) << c.what;
        EXPECT_TRUE(log.Saw(c.logged)) << c.what;
    }
}

TEST(MapData, NotAMapContainer) {
    const maptest::Generated& g = maptest::Generate();
    Container map = Container::Parse(g.bloat);
    // The chunks are good and only the container's type changes. Loading and bloating must both
    // refuse it, and the bloat must leave its output empty.
    for (unsigned type : {2u, 5u}) {
        map.type = type;
        CLogCapture log;
        EXPECT_FALSE(Load(map.Write())) << type;
        EXPECT_TRUE(log.Saw(L"Map 'ab' is not a valid riff type")) << type;
        TArray<uint8_t> out;
        EXPECT_FALSE(Bloat(map.Write(), &out)) << type;
        EXPECT_EQ(out.Count(), 0u);
    }
    // Type 1 is accepted as well, with the same bloated chunks inside; the bloat itself writes
    // type 3, as the next test checks.
    map.type = 1;
    Map* loaded = Load(map.Write());
    EXPECT_TRUE(loaded);
    if (loaded)
        MapDataDestroy(loaded);
}

// The stored map bloats into the generator's loaded map, chunk for chunk;
// the path part, which only the client's build makes, imports.
TEST(MapData, StrippedMapBloatsIntoTheBloatedMap) {
    const maptest::Generated& g = maptest::Generate();
    ASSERT_FALSE(g.strip.empty());
    TArray<uint8_t> out;
    maptest::Progress progress;
    ASSERT_TRUE(MapDataBloat(maptest::GENERATED_NAME, (unsigned)g.strip.size(), g.strip.data(), MAP_TYPE_CLIENT,
                             MAP_STAGE_BLOAT, &progress.progress, &out, nullptr, nullptr));
    maptest::ExpectPartProgress(progress.values);
    const Container ours = Container::Parse(Bytes(out.Ptr(), out.Term()));
    const Container expected = Container::Parse(g.bloat);
    EXPECT_EQ(ours.type, 3u);
    // Walks the generator's chunks, so a chunk that only our bloat has goes unnoticed here. The
    // count after the loop closes that gap: one more than expected, which is the path.
    for (const auto& [id, data] : expected.chunks) {
        const Bytes* chunk = ours.Find(id);
        ASSERT_TRUE(chunk) << std::hex << id;
        // Terrain is not held to byte equality; ExpectTerrainAsGenerated decides what counts as
        // the same.
        if (id != (BLOATED | MAP_PART_TERRAIN)) {
            EXPECT_TRUE(*chunk == data) << std::hex << id;
            continue;
        }
        maptest::ExpectTerrainAsGenerated(*chunk, data);
    }
    const Bytes* path = ours.Find(BLOATED | MAP_PART_PATH);
    ASSERT_TRUE(path);
    EXPECT_EQ(ours.chunks.size(), expected.chunks.size() + 1);
    // The import is given the plain guid, the one the loader yields under the file's own name. At
    // least one plane shows that the path holds something and does not merely parse.
    Path* imported =
        PathImport((const uint8_t*)maptest::GUID, (unsigned)path->size(), path->data(), &progress.progress);
    ASSERT_TRUE(imported);
    EXPECT_GE(PathGetPlaneCount(imported), 1u);
    PathDestroy(imported);

    // Our own output has to load too, path included, which the generator's map does not exercise.
    Map* map = Load(Bytes(out.Ptr(), out.Term()));
    ASSERT_TRUE(map);
    MapDataDestroy(map);
}

// The parts after the parameters get the guid the loaded map will have.
MapParams s_bloatParams;
TEST(MapData, BloatReadsTheGuidUnderTheFileName) {
    const maptest::Generated& g = maptest::Generate();
    // The lambda captures nothing, so the parameters leave the bloat through a file-level
    // variable, copied while the hook runs.
    MapSetBloatStateHook([](const MapBloatState& state) { s_bloatParams = state.params; });
    TArray<uint8_t> out;
    const bool bloated = Bloat(g.strip, &out);
    // The hook is taken out before the assertion: a failed ASSERT returns from the test at once
    // and would leave the hook set for the tests that follow.
    MapSetBloatStateHook(nullptr);
    ASSERT_TRUE(bloated);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(s_bloatParams.guid[i], maptest::GUID[i]) << i;
}

// Names pass through the mapper; an old signature is read and the rewritten
// chunk carries the current one.
TEST(MapData, BloatRewritesDependencies) {
    const maptest::Generated& g = maptest::Generate();
    Container map = Container::Parse(g.strip);
    // The last argument gives the chunk another signature than the helper's default, which the
    // comparison at the end relies on.
    map.Set(STRIPPED | DEPS | MAP_PART_TERRAIN, maptest::Dependencies({L"one.atx", L"two.atx"}, 0x76981124));
    TArray<uint8_t> out;
    maptest::Progress progress;
    const Bytes data = map.Write();
    ASSERT_TRUE(MapDataBloat(
        maptest::GENERATED_NAME, (unsigned)data.size(), data.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
        &progress.progress, &out,
        [](const wchar_t name[], unsigned chars, wchar_t dst[], void*) -> const wchar_t* {
            // Takes both ways a mapper may answer: it returns the name it was given, or writes a
            // new one into dst, at most chars long, and returns that. So "two.atx" stays and
            // "one.atx" becomes "mapped-one.atx".
            if (name[0] == L't')
                return name;
            swprintf(dst, chars, L"mapped-%ls", name);
            return dst;
        },
        nullptr));
    const Container ours = Container::Parse(Bytes(out.Ptr(), out.Term()));
    const Bytes* deps = ours.Find(BLOATED | DEPS | MAP_PART_TERRAIN);
    ASSERT_TRUE(deps);
    // Equality of the whole chunk checks the names, their order and the signature together.
    EXPECT_TRUE(*deps == maptest::Dependencies({L"mapped-one.atx", L"two.atx"}));
}

TEST(MapData, BloatReportsTheSourceStage) {
    const maptest::Generated& g = maptest::Generate();
    Container map = Container::Parse(g.strip);
    // The bloat reads the stripped stage and writes the bloated one. The log must name the stage
    // that was read, since that is where the chunk is absent.
    map.Remove(STRIPPED | MAP_PART_HEADER);
    CLogCapture log;
    TArray<uint8_t> out;
    EXPECT_FALSE(Bloat(map.Write(), &out));
    EXPECT_EQ(out.Count(), 0u);
    EXPECT_TRUE(log.Saw(L"Map 'ab' missing chunk 'Header Stripped Data'"));
    // Starts again from the full map, so that the header is back and the bloat gets as far as the
    // locations.
    map = Container::Parse(g.strip);
    map.Set(STRIPPED | MAP_PART_LOCATIONS, {0xF8, 0x23, 0x09, 0x09, 0, 0, 0, 0, 2});
    EXPECT_FALSE(Bloat(map.Write(), &out));
    EXPECT_TRUE(log.Saw(L"Map 'ab' corrupt chunk 'Locations Stripped Data'"));
}

// Cuts of both forms, from buffers that end at a no-access page: never a
// read past the end, and each cut leaves a line in the log (the container's
// own for a chunk cut short, after which the parts that follow are made
// empty, or the loader's).
TEST(MapData, TruncatedFiles) {
    const maptest::Generated& g = maptest::Generate();
    const Bytes bloat = maptest::LeafNames(g.bloat), strip = maptest::LeafNames(g.strip);
    for (const Bytes* source : {&bloat, &strip}) {
        // The step varies from 29 to 45 bytes, so the cuts fall at uneven places: 1, 31, 74, 109
        // and so on. The full size is left out, as that would be no cut.
        for (size_t bytes = 1; bytes < source->size(); bytes += 29 + bytes % 17) {
            // The buffer is exactly as long as the cut, so that a read even one byte too far
            // faults at once.
            imgtest::CGuarded guarded(bytes);
            memcpy(guarded.Ptr(), source->data(), bytes);
            maptest::Progress progress;
            // A new capture for each cut, so that a line logged for an earlier one cannot count
            // for this one.
            CLogCapture log;
            if (source == &bloat) {
                // Either result is allowed, since a cut map may load with its later parts empty;
                // one that does load is destroyed, which must work as well.
                if (Map* map = MapDataLoad(MAP_TYPE_CLIENT, L"cut", (unsigned)bytes, guarded.Ptr(), &progress.progress))
                    MapDataDestroy(map);
            } else {
                TArray<uint8_t> out;
                MapDataBloat(L"cut", (unsigned)bytes, guarded.Ptr(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                             &progress.progress, &out, nullptr, nullptr);
            }
            EXPECT_TRUE(log.Saw(L"")) << bytes;
        }
    }
}

// Bytes changed anywhere: counts, lengths, ids and values among them.
TEST(MapData, ChangedBytes) {
    const maptest::Generated& g = maptest::Generate();
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
    std::mt19937 random(66);
    CLogCapture log;
    const Bytes bloat = maptest::LeafNames(g.bloat), strip = maptest::LeafNames(g.strip);
    for (const Bytes* source : {&bloat, &strip}) {
        // No result is expected of a round, as a changed byte may be harmless or fatal to the
        // load. What is tested is that reading, and destroying what was loaded, gets through
        // without a crash.
        for (unsigned round = 0; round < 150; ++round) {
            Bytes data = *source;
            // Changes one to four bytes: a draw of 7 gives 1 + 7 % 4 = 4. They go into this
            // round's own copy, so damage does not build up from round to round.
            for (unsigned n = 1 + random() % 4; n--;)
                data[random() % data.size()] = (uint8_t)random();
            imgtest::CGuarded guarded(data.size());
            memcpy(guarded.Ptr(), data.data(), data.size());
            if (source == &bloat) {
                maptest::Progress progress;
                if (Map* map = MapDataLoad(MAP_TYPE_CLIENT, L"changed", (unsigned)data.size(), guarded.Ptr(),
                                           &progress.progress))
                    MapDataDestroy(map);
            } else {
                TArray<uint8_t> out;
                maptest::Progress progress;
                MapDataBloat(L"changed", (unsigned)data.size(), guarded.Ptr(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                             &progress.progress, &out, nullptr, nullptr);
            }
        }
    }
}

TEST(MapData, CreateDefault) {
    // Three chunks by two, unequal so that swapped axes would show.
    const float size[2] = {9216, 6144};
    maptest::Progress progress;
    // Switched off first, so that finding it on afterwards proves that creating the map did it.
    ModelSetOverbright(false);
    Map* map = MapDataCreateDefault(MAP_TYPE_CLIENT, size, &progress.progress);
    ASSERT_TRUE(map);
    EXPECT_TRUE(ModelGetOverbright());  // the default map is of level 3
    EXPECT_EQ(progress.values.size(), 19u);
    // Three chunks cannot lie evenly about the origin: one lies below 0 in x and two above, -3072
    // to 6144. The two in y split evenly, -3072 to 3072.
    EXPECT_EQ(map->params.x0, -3072.0f);
    EXPECT_EQ(map->params.y0, -3072.0f);
    EXPECT_EQ(map->params.x1, 6144.0f);
    EXPECT_EQ(map->params.y1, 3072.0f);
    // 9216 units at 96 to a tile.
    EXPECT_EQ(TrnGetDims(map->terrain).x, 96u);
    EXPECT_FALSE(map->visData);
    // Each list of starts gets exactly one entry, so a new map has a start of each kind.
    for (const TArray<MapMissionStart>& starts : map->mission.starts) {
        ASSERT_EQ(starts.Count(), 1u);
        EXPECT_EQ(starts[0].x, 0.0f);
        EXPECT_EQ(starts[0].value, 0u);
    }
    MapDataDestroy(map);
}

}  // namespace
