// Placed sounds played through the sound system on the recording device:
// the chunk's checks, the blend of the four strongest, the selected source
// and the default sounds, and cinematic muting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/map/sound/soundint.h"
#include "engine/sound/tests/sndtest.h"
#include "tools/hostrun/hostfolder.h"
#include "testpaths.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Chunks of the tests' own writing: version 2 in the stored stage.
void Put(Bytes* out, uint32_t v, unsigned bytes) {
    // Lowest byte first, the order LeGet16 and LeGet32 read.
    for (unsigned i = 0; i < bytes; ++i)
        out->push_back((uint8_t)(v >> (8 * i)));
}

const unsigned NONE = 0xFFFF;

// Initializers follow this order: outer comes before middle, as in the stored record, and the two
// name indices come last.
struct Source {
    int x, y;
    unsigned inner, outer, middle;
    unsigned blended = NONE, selected = NONE;
};

// Byte offsets the import checks rely on: magic 0, version 4, defaults tag 8, default names 9 and
// 11, sources tag 13, count 14, then 24 bytes per source from 16 and the end tag as the last byte.
// Another version changes only the number, not the record layout.
Bytes Chunk(const std::vector<Source>& sources, unsigned defaultBlended = NONE, unsigned defaultSelected = NONE,
            unsigned version = 2) {
    Bytes out;
    Put(&out, 0x6D736E64, 4);
    Put(&out, version, 4);
    Put(&out, 0, 1);
    Put(&out, defaultBlended, 2);
    Put(&out, defaultSelected, 2);
    Put(&out, 1, 1);
    Put(&out, (unsigned)sources.size(), 2);
    for (const Source& s : sources) {
        Put(&out, s.blended, 2);
        Put(&out, s.selected, 2);
        Put(&out, (uint32_t)s.x, 4);
        Put(&out, (uint32_t)s.y, 4);
        Put(&out, s.inner, 4);
        Put(&out, s.outer, 4);
        Put(&out, s.middle, 4);
    }
    Put(&out, 255, 1);
    return out;
}

// Names end with an empty one.
std::wstring Names(const std::vector<std::wstring>& names) {
    std::wstring list;
    for (const std::wstring& name : names)
        list += name + L'\0';
    return list + L'\0';
}

// The chunks name sounds by position here: wind 0, night 1, river 2, bells 3 and a to f 4 to 9.
// Ten names make 10 the first index out of range.
const std::wstring NAMES = Names({L"wind", L"night", L"river", L"bells", L"a", L"b", L"c", L"d", L"e", L"f"});

class MapSoundTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Start();
    }
    void TearDown() override {
        // The set goes before the sound system's own teardown, as its lists may still hold sound
        // handles. A test that destroys the set itself must null m_sound.
        if (m_sound)
            MapSoundDestroy(m_sound);
        SoundTest::TearDown();
    }

    void Load(const Bytes& chunk) {
        m_sound = MapSoundImport((unsigned)chunk.size(), chunk.data(), NAMES.c_str());
        ASSERT_TRUE(m_sound);
    }
    void At(float x, float y) {
        // The height is arbitrary, as MapSoundUpdate reads only x and y.
        const float listener[3] = {x, y, -50};
        MapSoundUpdate(m_sound, listener);
    }
    // "name volume" per item of a list, strongest first.
    static std::vector<std::pair<std::wstring, float>> Playing(const SoundMix& mix) {
        // The number is the item's weight as requested, before Update divides it by the sum;
        // Volume below gives what the sound was really set to.
        std::vector<std::pair<std::wstring, float>> out;
        for (const SoundMixItem& item : mix.Items()) {
            EXPECT_TRUE(item.sound);
            out.push_back({item.name, item.weight});
        }
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second > b.second; });
        return out;
    }
    float Volume(const SoundMix& mix, const wchar_t name[]) {
        for (const SoundMixItem& item : mix.Items()) {
            if (!wcscmp(item.name, name)) {
                const int mb = SoundOf(item.sound)->GetBaseVolume();
                // Turns hundredths of a decibel back into a linear factor: 0 gives 1 and -600
                // about 0.5. The stored value is a whole number, hence the tolerance of 0.01 where
                // volumes are compared.
                return std::pow(10.0f, (float)mb / 2000.0f);
            }
        }
        return -1;
    }

    MapSound* m_sound = nullptr;
};

TEST_F(MapSoundTest, EmptySetPlaysNothing) {
    // With no default names even a weight sum of 0 requests nothing.
    m_sound = MapSoundCreateDefault();
    At(0, 0);
    EXPECT_EQ(m_sound->blended.Items().Count(), 0u);
    EXPECT_EQ(m_sound->selected.Items().Count(), 0u);
    EXPECT_EQ(m_library.Count("PlaySound"), 0u);
}

TEST_F(MapSoundTest, DefaultBlendedGivesWayToSources) {
    // Listener 300 from a source of inner 100, outer 500: weight (500^2 - 300^2) / (500^2 - 100^2) = 2/3.
    Load(Chunk({{300, 0, 100, 500, 200, 2}}, 0));
    // Far outside the outer radius, so the default alone fills the whole weight.
    At(5000, 0);
    ASSERT_EQ(Playing(m_sound->blended).size(), 1u);
    EXPECT_EQ(Playing(m_sound->blended)[0].first, L"wind");
    EXPECT_FLOAT_EQ(m_sound->blended.Items()[0].weight, 1.0f);
    At(0, 0);
    const auto playing = Playing(m_sound->blended);
    ASSERT_EQ(playing.size(), 2u);
    EXPECT_EQ(playing[0].first, L"river");
    EXPECT_FLOAT_EQ(playing[0].second, 2.0f / 3.0f);
    EXPECT_EQ(playing[1].first, L"wind");
    EXPECT_FLOAT_EQ(playing[1].second, 1.0f / 3.0f);
    // The weights 2/3 and 1/3 add up to 1, so the divisor is 1 and the volume equals the weight.
    EXPECT_NEAR(Volume(m_sound->blended, L"river"), 2.0f / 3.0f, 0.01f);
}

TEST_F(MapSoundTest, SixSourcesKeepTheStrongestFour) {
    // Inner 100, outer 1100 and the listener at distance k x 100: weights fall with k.
    std::vector<Source> sources;
    // Distances run from 200 to 700, and name indices from 4 give the sounds a to f. The weights
    // fall from 0.975 for a to 0.6 for f, so e and f must drop out.
    for (unsigned k = 0; k < 6; ++k)
        sources.push_back({0, (int)(200 + 100 * k), 100, 1100, 600, 4 + k});
    Load(Chunk(sources));
    At(0, 0);
    auto weight = [](float d) { return (1100.0f * 1100 - d * d) / (1100.0f * 1100 - 100 * 100); };
    auto playing = Playing(m_sound->blended);
    ASSERT_EQ(playing.size(), 4u);
    float sum = 0;
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_EQ(playing[k].first, std::wstring(1, (wchar_t)(L'a' + k)));
        EXPECT_FLOAT_EQ(playing[k].second, weight(200.0f + 100 * k));
        sum += playing[k].second;
    }
    // The divisor counts the four kept sounds only: 0.975 / 3.583 = 0.272. Summing before the cut
    // would give 0.975 / 4.892 = 0.199, well outside the tolerance.
    EXPECT_NEAR(Volume(m_sound->blended, L"a"), weight(200) / sum, 0.01f);
}

// Stale items in the list must not cost the strongest current sounds their places.
TEST_F(MapSoundTest, StaleItemsLeaveTheStrongestFour) {
    std::vector<Source> sources;
    for (unsigned k = 0; k < 6; ++k)
        sources.push_back({0, (int)(200 + 100 * k), 100, 1100, 600, 4 + k});
    // These two are out of reach from the origin, and the first six are out of reach from here, so
    // the two updates below share no source.
    sources.push_back({20000, 0, 100, 1100, 600, 0});
    sources.push_back({20000, 300, 100, 1100, 600, 1});
    Load(Chunk(sources));
    At(20000, 100);  // the two far sources play
    ASSERT_EQ(Playing(m_sound->blended).size(), 2u);
    // Eight items are listed when Update starts: the two stale ones in front, then six current
    // ones. Both stale ones and the weakest two current ones have to go.
    At(0, 0);
    auto playing = Playing(m_sound->blended);
    ASSERT_EQ(playing.size(), 4u);
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_EQ(playing[k].first, std::wstring(1, (wchar_t)(L'a' + k)));
}

TEST_F(MapSoundTest, LowerClassWinsOverDistance) {
    // A: the listener 150 away, inside its middle radius 200. B: 90 away, but only inside its outer radius.
    Load(Chunk({{150, 0, 100, 400, 200, NONE, 2}, {0, 90, 10, 400, 50, NONE, 3}}, NONE, 1));
    // B is nearer, but its class 3 loses to A's class 2. A winner inside its middle radius also
    // keeps the default out, so the list holds one item.
    At(0, 0);
    auto playing = Playing(m_sound->selected);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].first, L"river");
    EXPECT_FLOAT_EQ(playing[0].second, (200.0f * 200 - 150 * 150) / (200.0f * 200 - 100 * 100));
}

TEST_F(MapSoundTest, DefaultSelectedRisesBeyondTheMiddleRadius) {
    Load(Chunk({{0, 0, 100, 400, 200, NONE, 2}}, NONE, 1));
    // The source is still the chosen candidate at 300, between its middle and outer radii, yet
    // only the default is heard, at 50000 / 120000 = 0.417.
    At(300, 0);
    auto playing = Playing(m_sound->selected);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].first, L"night");
    EXPECT_FLOAT_EQ(playing[0].second, (300.0f * 300 - 200 * 200) / (400.0f * 400 - 200 * 200));
    // Inside the inner radius the default is no longer requested, so the same update drops it and
    // starts the source's sound.
    At(50, 0);
    playing = Playing(m_sound->selected);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].first, L"river");
    EXPECT_FLOAT_EQ(playing[0].second, 1.0f);
    // No candidate is in range any more, which brings the default back by the other branch, at
    // full weight.
    At(5000, 0);
    playing = Playing(m_sound->selected);
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].first, L"night");
}

TEST_F(MapSoundTest, AnotherChoiceStopsTheLastInTheSameUpdate) {
    Load(Chunk({{0, 0, 100, 400, 200, NONE, 2}, {3000, 0, 100, 400, 200, NONE, 3}}));
    At(0, 0);
    const HSound river = m_sound->selected.Items()[0].sound;
    CSoundImp* riverSound = SoundOf(river);
    ASSERT_TRUE(riverSound);
    // The list is keyed by source index, so the first source's item goes stale and is removed
    // while the second one's is added. Two PlaySound calls in all show that each sound was started
    // just once.
    At(3000, 0);
    ASSERT_EQ(m_sound->selected.Items().Count(), 1u);
    EXPECT_STREQ(m_sound->selected.Items()[0].name, L"bells");
    EXPECT_EQ(m_library.Count("PlaySound"), 2u);
}

TEST_F(MapSoundTest, CinematicSilencesTheSelectedListOnly) {
    // One source with both a blended and a selected sound, so each list has something to play at
    // the same spot.
    Load(Chunk({{0, 0, 100, 400, 200, 0, 2}}));
    At(0, 0);
    ASSERT_EQ(m_sound->selected.Items().Count(), 1u);
    // Disabling empties the list at once, without waiting for the next update.
    MapSoundEnable(m_sound, false, true);
    EXPECT_EQ(m_sound->selected.Items().Count(), 0u);
    // Requests to a disabled list are ignored, so this update must not bring the item back.
    At(0, 0);
    EXPECT_EQ(m_sound->selected.Items().Count(), 0u);
    EXPECT_EQ(m_sound->blended.Items().Count(), 1u);
    // The item was removed, not paused, so the next update has to start the sound afresh and get a
    // new handle.
    MapSoundEnable(m_sound, true, true);
    At(0, 0);
    ASSERT_EQ(m_sound->selected.Items().Count(), 1u);
    EXPECT_TRUE(m_sound->selected.Items()[0].sound);
}

TEST_F(MapSoundTest, EqualInnerAndOuterRadiusGivesFullWeightOnTheEdge) {
    Load(Chunk({{0, 0, 100, 100, 100, 2}}));
    // Here d2, innerSq and outerSq are all 10000. The range check drops only what lies beyond the
    // outer radius, and the inner test comes before the division, which would be 0 / 0.
    At(100, 0);
    ASSERT_EQ(m_sound->blended.Items().Count(), 1u);
    EXPECT_FLOAT_EQ(m_sound->blended.Items()[0].weight, 1.0f);
}

TEST_F(MapSoundTest, NamesAreInternedAndReleased) {
    Load(Chunk({{0, 0, 100, 400, 200, 2, 2}, {0, 0, 100, 400, 200, 2}}, 2));
    // One reference from the default, two from the first source and one from the second. Asking in
    // capitals also shows that case is ignored.
    EXPECT_EQ(SoundNameRefs(L"RIVER"), 4u);
    MapSoundDestroy(m_sound);
    m_sound = nullptr;
    EXPECT_EQ(SoundNameRefs(L"river"), 0u);
}

struct ImportCase {
    const char* what;
    Bytes chunk;
    int sources;  // -1: refused
};

TEST(MapSoundImport, Checks) {
    const Bytes good = Chunk({{0, 0, 100, 400, 200, 0, 1}});
    // Both take the chunk by value, so good stays intact for the cases that follow.
    auto cut = [](Bytes b, size_t n) { return b.resize(n), b; };
    auto patch = [](Bytes b, size_t at, uint8_t v) { return b[at] = v, b; };
    // A source with bad radii is skipped and the import goes on, whereas a bad index, tag or
    // length refuses the whole chunk. The good chunk has 41 bytes. Patched to a count of 2, it has
    // 25 bytes left after the count, room for one record only; cut by two, it leaves 23 bytes for
    // a record of 24.
    const ImportCase cases[] = {
        {"good", good, 1},
        {"inner radius 0 skipped", Chunk({{0, 0, 0, 400, 200, 0}}), 0},
        {"middle above outer skipped", Chunk({{0, 0, 100, 400, 500, 0}}), 0},
        {"inner above middle skipped", Chunk({{0, 0, 300, 400, 200, 0}}), 0},
        {"no names", Chunk({{0, 0, 100, 400, 200}}), 1},
        {"name index at the count", Chunk({{0, 0, 100, 400, 200, 10}}), -1},
        {"default index at the count", Chunk({}, 10), -1},
        {"version 1", Chunk({}, NONE, NONE, 1), -1},
        {"magic", patch(good, 0, 0), -1},
        {"defaults tag", patch(good, 8, 1), -1},
        {"sources tag", patch(good, 13, 0), -1},
        {"end tag", patch(good, good.size() - 1, 0), -1},
        {"count past the end", patch(good, 14, 2), -1},
        {"short header", cut(good, 7), -1},
        {"short defaults", cut(good, 12), -1},
        {"short record", cut(good, good.size() - 2), -1},
        {"no end", cut(good, good.size() - 1), -1},
    };
    for (const ImportCase& c : cases) {
        MapSound* sound = MapSoundImport((unsigned)c.chunk.size(), c.chunk.data(), NAMES.c_str());
        EXPECT_EQ(sound ? (int)sound->sources.Count() : -1, c.sources) << c.what;
        if (sound)
            MapSoundDestroy(sound);
        // Refused chunks count here too: with the end tag missing, the source's name was already
        // interned when the import failed, and destroying the half-built set must release it.
        EXPECT_EQ(SoundNameRefs(L"wind"), 0u) << c.what;
        EXPECT_EQ(SoundNameRefs(L"river"), 0u) << c.what;
    }
}

TEST(MapSoundImport, RecordValuesConvert) {
    const Bytes chunk = Chunk({{-1000, 2147483647, 3, 5, 4, 0, NONE}});
    MapSound* sound = MapSoundImport((unsigned)chunk.size(), chunk.data(), NAMES.c_str());
    ASSERT_TRUE(sound);
    const MapSoundSource& s = sound->sources[0];
    EXPECT_EQ(s.x, -1000.0f);
    // A float cannot hold 2147483647 and rounds it to 2^31; the coordinate is signed, as the -1000
    // above shows.
    EXPECT_EQ(s.y, 2147483648.0f);
    EXPECT_EQ(s.innerSq, 9.0f);
    EXPECT_EQ(s.middleSq, 16.0f);
    EXPECT_EQ(s.outerSq, 25.0f);
    EXPECT_STREQ(s.blendedName, L"wind");
    EXPECT_EQ(s.selectedName, nullptr);
    MapSoundDestroy(sound);
}

// The generator's chunks: the upgrade of its version 1 must give its version 2 byte for byte.
TEST(MapSoundUpgrade, GeneratedChunks) {
    HostFolder host("sound-gen");
    ASSERT_TRUE(host.Run("python3 '" + std::string(QM_SOURCE_DIR) + "/tools/contentgen/soundgen' --out '" +
                         host.Unix("") + "'"));
    const Bytes v1 = host.Read("v1.raw"), v2 = host.Read("v2.raw"), stored = host.Read("stored.bin");
    ASSERT_FALSE(v1.empty());
    TArray<uint8_t> out;
    ASSERT_TRUE(MapSoundUpgrade((unsigned)v1.size(), v1.data(), &out));
    EXPECT_EQ(Bytes(out.begin(), out.end()), v2);
    // The upgrade appends to its output, so the buffer is emptied before it is used again.
    out.Clear();
    EXPECT_FALSE(MapSoundUpgrade((unsigned)v2.size(), v2.data(), &out));
    // Every proper prefix, the empty one included, must be refused: a cut chunk may not pass for a
    // whole one wherever the cut falls. Each try gets its own buffer, since a refusal can leave
    // part of the chunk behind.
    for (size_t n = 0; n < v1.size(); ++n) {
        TArray<uint8_t> part;
        EXPECT_FALSE(MapSoundUpgrade((unsigned)n, v1.data(), &part)) << n;
    }
    // The stored chunk holds indices only, so the order of this list decides which name each one
    // means.
    const std::wstring names = Names({L"sound/wind.wav", L"sound/night.mp3", L"sound/river.wav", L"sound/bells.wav"});
    MapSound* sound = MapSoundImport((unsigned)stored.size(), stored.data(), names.c_str());
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->sources.Count(), 2u);
    EXPECT_STREQ(sound->defaultBlended, L"sound/wind.wav");
    EXPECT_STREQ(sound->defaultSelected, L"sound/night.mp3");
    MapSoundDestroy(sound);
}

}  // namespace
