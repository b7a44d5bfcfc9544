// Damaged chunks, one part at a time: each chunk of the generated map in
// both forms is cut short or has fields overwritten with boundary values,
// and the map is loaded (the bloated form) or bloated (the stored form).
// The damaged chunk is moved to the end of the file, which ends at a
// no-access page, so a read past it stops the program. Every variant either
// loads or is refused with a log line.
#include <gtest/gtest.h>

#include <random>

#include "base/rtl/tests/logcapture.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/mapdata.h"
#include "engine/map/tests/maptest.h"

namespace {

using maptest::Bytes;
using maptest::Container;

const uint32_t BOUNDARY_VALUES[] = {0, 1, 0x7f, 0x80, 0xff, 0x7fffffff, 0xffffffff, 0x10000, 0x8000};
const unsigned CUTS_AT_START = 10, CUTS_RANDOM = 4, CHANGES = 30;
// Changes fall within the first bytes of a chunk, where the headers, counts
// and first records lie, twice as often as anywhere else.
const size_t FIELD_BYTES = 160;

// Loads or bloats the file from memory that ends at a no-access page; true
// when the map came through.
bool Feed(bool bloated, const Bytes& file) {
    imgtest::CGuarded guarded(file.size());
    memcpy(guarded.Ptr(), file.data(), file.size());
    maptest::Progress progress;
    if (bloated) {
        Map* map = MapDataLoad(MAP_TYPE_CLIENT, L"hostile", (unsigned)file.size(), guarded.Ptr(), &progress.progress);
        if (map)
            MapDataDestroy(map);
        return map != nullptr;
    }
    TArray<uint8_t> out;
    return MapDataBloat(L"hostile", (unsigned)file.size(), guarded.Ptr(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                        &progress.progress, &out, nullptr, nullptr);
}

// The chunk's variants: cuts at its first lengths and at random ones, and
// fields of 1, 2 or 4 bytes set to boundary values.
std::vector<Bytes> Variants(const Bytes& chunk, std::mt19937* random) {
    std::vector<Bytes> out;
    const size_t n = chunk.size();
    for (size_t bytes = 0; bytes < n && bytes < CUTS_AT_START; ++bytes)
        out.emplace_back(chunk.begin(), chunk.begin() + (ptrdiff_t)bytes);
    for (unsigned i = 0; i < CUTS_RANDOM && n > CUTS_AT_START; ++i)
        out.emplace_back(chunk.begin(), chunk.begin() + (ptrdiff_t)(CUTS_AT_START + (*random)() % (n - CUTS_AT_START)));
    for (unsigned i = 0; i < CHANGES && n; ++i) {
        const unsigned width = 1u << (*random)() % 3;
        if (n < width)
            continue;
        const size_t span = (*random)() % 3 ? std::min(n, FIELD_BYTES) : n;
        const size_t at = (*random)() % (span - width + 1);
        const uint32_t value = BOUNDARY_VALUES[(*random)() % (sizeof(BOUNDARY_VALUES) / sizeof(BOUNDARY_VALUES[0]))];
        Bytes changed = chunk;
        for (unsigned k = 0; k < width; ++k)
            changed[at + k] = (uint8_t)(value >> (8 * k));
        out.push_back(std::move(changed));
    }
    return out;
}

TEST(MapHostile, DamagedChunksOfEachPart) {
    const maptest::Generated& g = maptest::Generate();
    ASSERT_FALSE(g.bloat.empty());
    std::mt19937 random(2024);
    for (const bool bloated : {true, false}) {
        const Container source = Container::Parse(maptest::LeafNames(bloated ? g.bloat : g.strip));
        ASSERT_TRUE(Feed(bloated, source.Write()));
        for (size_t c = 0; c < source.chunks.size(); ++c) {
            Container map = source;
            const auto chunk = map.chunks[c];
            map.chunks.erase(map.chunks.begin() + (ptrdiff_t)c);
            map.chunks.push_back(chunk);
            for (const Bytes& variant : Variants(chunk.second, &random)) {
                map.chunks.back().second = variant;
                CLogCapture log;
                if (!Feed(bloated, map.Write())) {
                    EXPECT_TRUE(log.Saw(L"")) << std::hex << chunk.first << std::dec << " of " << variant.size();
                }
            }
        }
    }
}

// Every part with a Dependencies chunk and no data chunk: its load or bloat
// routine is called without data, and either makes do or fails the part.
TEST(MapHostile, NamesWithoutData) {
    const maptest::Generated& g = maptest::Generate();
    ASSERT_FALSE(g.bloat.empty());
    for (const bool bloated : {true, false}) {
        const Container source = Container::Parse(maptest::LeafNames(bloated ? g.bloat : g.strip));
        const EMapStage stage = bloated ? MAP_STAGE_BLOAT : MAP_STAGE_STRIP;
        for (unsigned part = 0; part < MAP_PARTS; ++part) {
            Container map = source;
            map.Remove(MapChunkId(part, stage));
            map.Set(MapChunkId(part, stage) | MAP_CHUNK_DEPENDENCIES, maptest::Dependencies({L"name.dds"}));
            CLogCapture log;
            if (!Feed(bloated, map.Write())) {
                EXPECT_TRUE(log.Saw(L"")) << part;
            }
        }
    }
}

}  // namespace
