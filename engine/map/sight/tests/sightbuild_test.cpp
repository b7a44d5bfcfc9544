// The tree build: the generator's placements and collision files expanded by
// the client, read back and asked the same random lines as the judge; the
// sections' known sizes; the stripped chunk's checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <random>

#include "base/rtl/endian.h"
#include "base/rtl/rtlmath.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/sight/sightint.h"
#include "engine/map/sight/tests/sighttest.h"

namespace {

using sighttest::Generate;
using sighttest::Generated;
using sighttest::MAP_RECT;

struct Sections {
    std::vector<uint8_t> part[3];
};

Sections Split(const TArray<uint8_t>& chunk) {
    Sections out;
    const uint8_t* cursor = chunk.Ptr() + 8;
    const uint8_t* end = chunk.Ptr() + chunk.Count();
    for (unsigned tag = 0; tag < 3; ++tag) {
        unsigned length = 0;
        EXPECT_TRUE(MsChunkRead(MAP_STAGE_BLOAT, &cursor, end, tag, &length));
        out.part[tag].assign(cursor, cursor + length);
        // MsChunkRead leaves the cursor at the start of the content, so the content must be
        // stepped over before the next tag can be read.
        cursor += length;
    }
    return out;
}

// Runs the client's expansion over the generator's stripped chunk. The inputs hold bare pointers
// to their file names, so the strings must live until this returns.
bool Bloat(const Generated& g, const std::vector<SightPlacementInput>& inputs, TArray<uint8_t>* out) {
    return SightBloat(MAP_RECT, (unsigned)g.strip.size(), g.strip.data(), inputs.data(), (unsigned)inputs.size(),
                      out);
}

TEST(SightBuild, BuiltDataAnswersAsEverySolidTested) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    TArray<uint8_t> chunk;
    ASSERT_TRUE(Bloat(g, g.Inputs(), &chunk));
    Sight* sight = SightImport(MAP_RECT, MAP_RECT, chunk.Count(), chunk.Ptr());
    ASSERT_TRUE(sight);
    // Every usable placement once, none of the unusable models'.
    EXPECT_EQ(sight->data->placements.Count(), g.placements.size());
    // The judge reads this map while the query reads the options stored in sight, so each change
    // must go to both.
    std::map<uint32_t, unsigned> options;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> across(-300, 6444), height(-160, 20);
    unsigned blocked = 0, compared = 0;
    for (unsigned i = 0; i < 3000; ++i) {
        // The first half runs before any option is set. From here an even id gets option 1 and an
        // odd one option 2 (id 6 gives 1, id 7 gives 2), which brings in solids flagged for one
        // option.
        if (i == 1500) {
            for (const sighttest::Placement& p : g.placements) {
                if (p.id != SIGHT_NO_ID)
                    SightSetOption(sight, p.id, options[p.id] = 1 + p.id % 2);
            }
        }
        // Braced initialisers are evaluated left to right, so the fixed seed deals out the
        // coordinates in the same order on each run.
        const float s[3] = {across(rng), across(rng), height(rng)}, e[3] = {across(rng), across(rng), height(rng)};
        const float radius = i % 2 ? 12.0f : 0.0f;
        // The judge gives a range, low to high, for the fraction. Where the outcome is too close
        // to call it is unsure, and the line is left out.
        const sighttest::Answer judged = sighttest::JudgeWithin(g, s, e, 0x1C, radius, options);
        if (judged.unsure)
            continue;
        // No starting value is needed: with a tree present the query sets it to 1 before the walk.
        float fraction;
        ++compared;
        const unsigned answer = SightQueryLine(sight, s, e, 0x1C, &fraction, radius);
        ASSERT_EQ(answer, judged.blocked ? 1u : 0u) << "line " << i;
        blocked += answer;
        if (answer) {
            EXPECT_GE(fraction, judged.low) << "line " << i;
            EXPECT_LE(fraction, judged.high) << "line " << i;
        }
    }
    // Agreement on lines that all miss would prove little, so more than a tenth of the compared
    // lines must have been blocked.
    EXPECT_GT(blocked, compared / 10);
    SightDestroy(sight);
}

// A model stored once per spelling of its name would push the section past 588 bytes. The box's
// 112 are 4 for the count, 4 for one slot, 8 for flags and plane count and 6 planes of 16.
TEST(SightBuild, EachModelIsWrittenOnceWhateverItsNamesLetters) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    TArray<uint8_t> chunk;
    ASSERT_TRUE(Bloat(g, g.Inputs(), &chunk));
    const Sections sections = Split(chunk);
    // box 112, hex 144, gate 220, huge 112: a count, a slot per solid, and per
    // solid its flags, its plane count and 16 bytes a plane.
    EXPECT_EQ(sections.part[SIGHT_SECTION_MODELS].size(), 588u);
    // 56 bytes each: the model offset, twelve floats and the sight id, or 4 + 48 + 4.
    EXPECT_EQ(sections.part[SIGHT_SECTION_PLACEMENTS].size(), g.placements.size() * SIGHT_PLACEMENT_BYTES);
}

TEST(SightBuild, NoUsableSolidsGiveOneEmptyRoot) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    std::vector<SightPlacementInput> inputs;
    for (const SightPlacementInput& input : g.Inputs()) {
        const std::wstring name = input.modelFileName;
        if (name.find(L"flat.col") != std::wstring::npos || name.find(L"bare.col") != std::wstring::npos)
            inputs.push_back(input);
    }
    ASSERT_FALSE(inputs.empty());
    // Pass 0 gives no placements and pass 1 only ones whose models have no usable solid; both must
    // come out alike.
    for (unsigned withInputs = 0; withInputs < 2; ++withInputs) {
        TArray<uint8_t> chunk;
        const std::vector<SightPlacementInput> none;
        ASSERT_TRUE(Bloat(g, withInputs ? inputs : none, &chunk));
        const Sections sections = Split(chunk);
        // One node with no placement indices after it: back child, front child, split and count,
        // four bytes each. A child offset of 0 means no child, since offset 0 is the root.
        ASSERT_EQ(sections.part[SIGHT_SECTION_NODES].size(), 16u);
        EXPECT_EQ(LeGet32(&sections.part[0][0]), 0u);
        EXPECT_EQ(LeGet32(&sections.part[0][4]), 0u);
        EXPECT_EQ(LeGet32(&sections.part[0][8]), MathFloatBits(3072.0f));  // the split: the map's middle in x
        EXPECT_EQ(LeGet32(&sections.part[0][12]), 0u);
        EXPECT_TRUE(sections.part[SIGHT_SECTION_PLACEMENTS].empty());
        EXPECT_TRUE(sections.part[SIGHT_SECTION_MODELS].empty());
    }
}

// Solids without width at one spot: no split ever leaves one of them a
// quarter of its node, and the tree must stop deepening somewhere.
TEST(SightBuild, PlacementsAtOneSpotStopSplitting) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    const std::vector<SightPlacementInput> all = g.Inputs();
    // The backslash pins the match to the whole file name, so a longer name that merely ends in
    // box.col is not taken.
    const auto box = std::find_if(all.begin(), all.end(), [](const SightPlacementInput& input) {
        return std::wstring(input.modelFileName).find(L"\\box.col") != std::wstring::npos;
    });
    ASSERT_NE(box, all.end());
    const std::string sheet = g.folder.Win("sheet.col");
    // Must outlive the build, because all fifty inputs point into this one string.
    const std::wstring name(sheet.begin(), sheet.end());
    std::vector<SightPlacementInput> inputs(50, *box);
    for (SightPlacementInput& input : inputs) {
        input.modelFileName = name.c_str();
        const SightPlacementInput upright = {nullptr, {3000.5f, 2000.25f, 0}, {0, 1, 0}, {0, 0, -1}, 1, SIGHT_NO_ID};
        for (unsigned i = 0; i < 3; ++i) {
            input.position[i] = upright.position[i];
            input.forward[i] = upright.forward[i];
            input.up[i] = upright.up[i];
        }
        input.scale = 1;
    }
    TArray<uint8_t> chunk;
    ASSERT_TRUE(Bloat(g, inputs, &chunk));
    Sight* sight = SightImport(MAP_RECT, MAP_RECT, chunk.Count(), chunk.Ptr());
    ASSERT_TRUE(sight);
    EXPECT_EQ(sight->data->placements.Count(), inputs.size());
    SightDestroy(sight);
}

// A solid's corners cost the fourth power of its planes: a model with a
// solid of more than 64 is refused with a log line.
TEST(SightBuild, ASolidOfTooManyPlanesIsRefused) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    // Filled completely before any c_str() is taken: a growing vector moves its strings, and the
    // buffer of a short one moves with it.
    std::vector<std::wstring> names;
    for (const char* file : {"round.col", "rounder.col"}) {
        const std::string path = g.folder.Win(file);
        names.emplace_back(path.begin(), path.end());
    }
    std::vector<SightPlacementInput> inputs;
    for (const std::wstring& name : names)
        inputs.push_back({name.c_str(), {3000, 2000, 0}, {0, 1, 0}, {0, 0, -1}, 1, SIGHT_NO_ID});
    LogQueue* log = LogQueueCreate(0);
    TArray<uint8_t> chunk;
    // A refused model costs only its own placements; the build still succeeds and keeps the one of
    // round.col.
    ASSERT_TRUE(Bloat(g, inputs, &chunk));
    bool logged = false;
    int severity;
    while (const wchar_t* line = LogQueueGet(log, &severity))
        logged |= wcsstr(line, L"rounder.col' has a solid of 65 planes") != nullptr;
    LogQueueDestroy(log);
    EXPECT_TRUE(logged);
    Sight* sight = SightImport(MAP_RECT, MAP_RECT, chunk.Count(), chunk.Ptr());
    ASSERT_TRUE(sight);
    EXPECT_EQ(sight->data->placements.Count(), 1u);
    SightDestroy(sight);
}

TEST(SightBuild, DamagedStrippedChunksAreRefused) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t cut = 0; cut < g.strip.size(); ++cut)
        damaged.emplace_back(g.strip.begin(), g.strip.begin() + cut);
    damaged.push_back(g.strip);
    damaged.back()[0] ^= 1;  // magic
    damaged.push_back(g.strip);
    damaged.back()[4] = 3;  // version
    damaged.push_back(g.strip);
    damaged.back()[8] = 0;  // no end tag
    LogQueue* log = LogQueueCreate(0);
    // The chunk passed with these is intact, so the rectangle alone has to cause the refusal: a
    // negative extent, a NaN and an infinity.
    const float badRects[][4] = {{0, 0, -1, 10}, {0, NAN, 10, 10}, {0, 0, INFINITY, 10}};
    for (const float* rect : badRects) {
        TArray<uint8_t> out;
        EXPECT_FALSE(SightBloat(rect, (unsigned)g.strip.size(), g.strip.data(), nullptr, 0, &out));
        int severity;
        EXPECT_TRUE(LogQueueGet(log, &severity));
    }
    for (const std::vector<uint8_t>& data : damaged) {
        TArray<uint8_t> out;
        EXPECT_FALSE(SightBloat(MAP_RECT, (unsigned)data.size(), data.empty() ? nullptr : data.data(), nullptr, 0,
                                &out));
        int severity;
        EXPECT_TRUE(LogQueueGet(log, &severity));
        // Empties the queue so that a line left over from this chunk cannot stand in for one the
        // next chunk fails to log.
        while (LogQueueGet(log, &severity)) {
        }
    }
    LogQueueDestroy(log);
}

}  // namespace

#include "engine/map/props/propsint.h"

namespace {

TEST(SightBuild, PropsWithANegativeFlagByteAreLeftOut) {
    Props* props = PropsCreate(sighttest::MAP_RECT, 3);
    PropsPlacement placement{};
    placement.scale = 2;
    placement.forward[1] = 1;
    placement.up[2] = -1;
    // The last flag is set yet not negative, so its prop must stay; a test for any nonzero flag
    // would drop it.
    const uint8_t flags[] = {0, PROPS_FLAG_NO_SIGHT, PROPS_FLAG_ALWAYS_VISIBLE};
    for (unsigned i = 0; i < 3; ++i) {
        placement.position[0] = 100.0f * i;
        placement.flags = flags[i];
        PropsCreateProp(props, i, L"box.col", placement);
    }
    TArray<SightPlacementInput> placements;
    SightGatherProps(props, &placements);
    ASSERT_EQ(placements.Count(), 2u);
    // The gap left by prop 1 is closed and the order kept: index 1 now holds prop 2, at x = 200.
    EXPECT_EQ(placements[1].position[0], 200.0f);
    EXPECT_EQ(placements[0].scale, 2.0f);
    EXPECT_EQ(placements[0].sightId, SIGHT_NO_ID);
    PropsDestroy(props);
}

}  // namespace
