// The expansion of the generator's stripped props chunk, judged against the
// bloated chunk the generator makes of it with its own placement and
// outline rules; then the rules one by one where they show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/gr/img/tests/imgtest_guard.h"

#include "engine/map/props/propsint.h"
#include "engine/map/props/tests/propstest.h"

namespace {

using propstest::Chunk;
using propstest::F32;
using propstest::Generate;
using propstest::Generated;

Chunk Bloat(const Generated& g, const std::vector<uint8_t>& strip, std::vector<std::string>* log = nullptr) {
    LogQueue* queue = LogQueueCreate(0);
    TArray<uint8_t> out;
    EXPECT_TRUE(PropsBloat((unsigned)strip.size(), strip.data(), g.Names(), nullptr, &out));
    if (log) *log = propstest::LogLines(queue);
    LogQueueDestroy(queue);
    Chunk chunk;
    EXPECT_TRUE(propstest::ReadChunk(out.Ptr(), out.Count(), &chunk));
    return chunk;
}

// Integers exactly, floats within a few units in their last place (the
// generator turns angles in double precision).
void ExpectSame(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& theirs, const std::vector<bool>& isFloat,
                unsigned recordBytes, size_t start, const char* what) {
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    for (size_t at = 0; at < ours.size(); ++at) {
        const bool floatField = at >= start && at + 4 <= ours.size() && isFloat[(at - start) % recordBytes];
        if (floatField) {
            const float a = F32(ours, at), b = F32(theirs, at);
            EXPECT_NEAR(a, b, 1e-5f * (1 + std::fabs(b))) << what << " at " << at;
            at += 3;
        } else {
            EXPECT_EQ(ours[at], theirs[at]) << what << " at " << at;
        }
    }
}

TEST(PropsBloat, AsTheGeneratorExpandsIt) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    std::vector<std::string> log;
    const Chunk ours = Bloat(g, g.strip, &log);
    Chunk theirs;
    ASSERT_TRUE(propstest::ReadChunk(g.bloat.data(), g.bloat.size(), &theirs));
    EXPECT_EQ(ours.version, 17u);
    // Collision records: x, y, z floats, then plane, flags, portal and plane beyond.
    std::vector<bool> collision(24, false);
    collision[0] = collision[4] = collision[8] = true;
    ExpectSame(ours.section[1], theirs.section[1], collision, 24, 4, "collision points");
    EXPECT_EQ(ours.section[2], theirs.section[2]) << "pathable list";
    EXPECT_EQ(ours.section[3], theirs.section[3]) << "portal points";
    EXPECT_EQ(ours.section[4], theirs.section[4]) << "ids";
    EXPECT_EQ(ours.section[6], theirs.section[6]) << "textures";
    // Placements: the records differ in length by their outlines; every field
    // after the name index is a float but the flag and count bytes.
    const std::vector<uint8_t>& a = ours.section[0];
    const std::vector<uint8_t>& b = theirs.section[0];
    ASSERT_EQ(a.size(), b.size());
    ASSERT_EQ(LeGet16(&a[0]), 8u);
    size_t at = 2;
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(LeGet16(&a[at]), LeGet16(&b[at])) << "prop " << i;
        for (unsigned f = 0; f < 10; ++f)
            EXPECT_NEAR(F32(a, at + 2 + 4 * f), F32(b, at + 2 + 4 * f), 1e-5f * (1 + std::fabs(F32(b, at + 2 + 4 * f))))
                << "prop " << i << " field " << f;
        EXPECT_EQ(a[at + 46], b[at + 46]) << "prop " << i;
        const unsigned points = a[at + 47];
        EXPECT_EQ(points, b[at + 47]);
        for (unsigned k = 0; k < 2 * points; ++k) EXPECT_EQ(F32(a, at + 48 + 4 * k), F32(b, at + 48 + 4 * k));
        at += 48 + 8 * points;
    }
    // The missing model file is logged and the bloat goes on without it.
    bool logged = false;
    for (const std::string& line : log) logged |= line.find("missing.col") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(PropsBloat, PlacementRules) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    const Chunk ours = Bloat(g, g.strip);
    const std::vector<uint8_t>& s = ours.section[0];
    auto field = [&s](unsigned prop, unsigned offset) {
        size_t at = 2;
        for (unsigned i = 0; i < prop; ++i) at += 48 + 8 * s[at + 47];
        return F32(s, at + offset);
    };
    // Prop 0: angles 0, 0, 0 and scale code 128.
    const float forward[3] = {field(0, 26), field(0, 30), field(0, 34)},
                up[3] = {field(0, 14), field(0, 18), field(0, 22)};
    EXPECT_EQ(forward[0], 0);
    EXPECT_EQ(forward[1], 1);
    EXPECT_EQ(forward[2], 0);
    EXPECT_EQ(up[0], 0);
    EXPECT_EQ(up[1], 0);
    EXPECT_EQ(up[2], -1);
    EXPECT_EQ(field(0, 38), 1.00390625f);
    EXPECT_EQ(field(1, 38), 1.0f / 128);  // scale code 0
    // The radius: scale x the model's bound of kind 0, else its last bound;
    // the prop that keeps only its own outline keeps its radius too.
    EXPECT_EQ(field(0, 42), 1.00390625f * 120);
    EXPECT_NEAR(field(2, 42), (64 * 255.0f / 32768 + 1.0f / 128) * 80, 1e-4);
    EXPECT_EQ(field(3, 42), 1.00390625f * 120);
    EXPECT_EQ(field(5, 42), 0);  // no collision data
    // The outline: the prop's position plus the offsets.
    EXPECT_EQ(field(6, 48), 8990.0f);
    EXPECT_EQ(field(6, 52), 8990.0f);
    EXPECT_EQ(field(6, 64), 9000.0f);
    EXPECT_EQ(field(6, 68), 9012.0f);
}

TEST(PropsBloat, WithoutPropsOnlyTheCountIsWritten) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    const std::vector<uint8_t> strip = {0x92, 0x33, 0x58, 0x39, 18, 0, 0, 0, 4, 0, 0, 255};
    const Chunk chunk = Bloat(g, strip);
    EXPECT_EQ(chunk.version, 17u);
    EXPECT_EQ(chunk.section[0], std::vector<uint8_t>({0, 0}));
    EXPECT_EQ(chunk.section[1], std::vector<uint8_t>({0, 0, 0, 0}));
    EXPECT_EQ(chunk.section[2], std::vector<uint8_t>({0, 0, 0, 0}));
    EXPECT_FALSE(chunk.present[6]);
}

TEST(PropsBloat, DamagedStrippedChunksAreRefused) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    LogQueue* log = LogQueueCreate(0);
    for (size_t cut = 1; cut < g.strip.size(); ++cut) {
        imgtest::CGuarded guarded(cut);
        memcpy(guarded.Ptr(), g.strip.data(), cut);
        TArray<uint8_t> out;
        EXPECT_FALSE(PropsBloat((unsigned)cut, guarded.Ptr(), g.Names(), nullptr, &out)) << cut;
        EXPECT_EQ(out.Count(), 0u) << cut;
    }
    EXPECT_FALSE(propstest::LogLines(log).empty());
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {{"version", 4, 16}, {"magic", 0, 0x93}, {"name index", 8, 6}};
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = g.strip;
        damaged[c.at] = c.value;
        TArray<uint8_t> out;
        EXPECT_FALSE(PropsBloat((unsigned)damaged.size(), damaged.data(), g.Names(), nullptr, &out)) << c.what;
        EXPECT_FALSE(propstest::LogLines(log).empty()) << c.what;
    }
    // A texture section whose first byte is not 0.
    std::vector<uint8_t> damaged = g.strip;
    const size_t textures = damaged.size() - 1 - 2 * 4 - 2 - 1 - 1;
    ASSERT_EQ(damaged[textures], 6);
    damaged[textures + 1] = 1;
    TArray<uint8_t> out;
    EXPECT_FALSE(PropsBloat((unsigned)damaged.size(), damaged.data(), g.Names(), nullptr, &out));
    LogQueueDestroy(log);
}

// What the bloat writes, its import takes: placements at no number and id or
// texture records of no prop fail the bloat with a log line, where they were
// written for the import to refuse.
TEST(PropsBloat, WhatItWritesTheImportTakes) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    // The stripped sections: placements from byte 8, 20 bytes and the outline's 4 a point each.
    const std::vector<uint8_t>& strip = g.strip;
    size_t ids = 8;
    for (unsigned i = 0; i < LeGet16(&strip[6]); ++i)
        ids += 20 + 4 * strip[ids + 19];
    ASSERT_EQ(strip[ids], 4);
    ASSERT_GT(LeGet16(&strip[ids + 1]), 0u);
    const size_t textures = ids + 3 + 4 * LeGet16(&strip[ids + 1]);
    ASSERT_EQ(strip[textures], 6);
    const unsigned props = LeGet16(&strip[6]);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        unsigned bytes;
    } cases[] = {
        {"a prop's x that is no number", 10, 0x7FC00000, 4},
        {"a prop's height of +inf", 18, 0x7F800000, 4},
        {"an id of no prop", ids + 5, props, 2},
        {"a texture of no prop", textures + 4, props, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = strip;
        if (c.bytes == 4)
            LePut32(&damaged[c.at], c.value);
        else
            LePut16(&damaged[c.at], c.value);
        LogQueue* log = LogQueueCreate(0);
        TArray<uint8_t> out;
        const bool bloated = PropsBloat((unsigned)damaged.size(), damaged.data(), g.Names(), nullptr, &out);
        EXPECT_FALSE(bloated) << c.what;
        EXPECT_FALSE(propstest::LogLines(log).empty()) << c.what;
        LogQueueDestroy(log);
        if (bloated) {
            Props* imported = PropsImport(out.Count(), out.Ptr(), propstest::SMALL_MAP, g.Names(), true);
            EXPECT_TRUE(imported) << c.what;
            if (imported)
                PropsDestroy(imported);
        }
    }
}

// A prop far out of the map whose outline cannot be rounded to whole units.
TEST(PropsBloat, AnOutlineOutOfRangeFailsTheBloat) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    std::vector<uint8_t> damaged = g.strip;
    LePut32(&damaged[10], MathFloatBits(3e9f));  // prop 0's x
    TArray<uint8_t> out;
    EXPECT_FALSE(PropsBloat((unsigned)damaged.size(), damaged.data(), g.Names(), nullptr, &out));
}

// Props whose model numbers its planes and portals up to 255 each: the
// numbers over the map would pass 16 bits at the 258th and wrap.
TEST(PropsBloat, PlaneAndPortalNumbersPastSixteenBitsFailTheBloat) {
    const Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    const std::string path = g.folder.Win("deck.col");
    const std::wstring deck(path.begin(), path.end());
    const wchar_t* names[] = {deck.c_str()};
    for (const unsigned count : {257u, 258u}) {
        std::vector<uint8_t> strip = {0x92, 0x33, 0x58, 0x39, 17, 0};
        strip.resize(strip.size() + 2);
        LePut16(&strip[6], count);
        for (unsigned i = 0; i < count; ++i) {
            uint8_t prop[20] = {};
            LePut32(prop + 2, MathFloatBits(100.0f + (float)i));
            LePut32(prop + 6, MathFloatBits(100.0f));
            prop[17] = 128;  // scale 1
            strip.insert(strip.end(), prop, prop + sizeof(prop));
        }
        strip.insert(strip.end(), {4, 0, 0, 255});
        LogQueue* log = LogQueueCreate(0);
        TArray<uint8_t> out;
        EXPECT_EQ(PropsBloat((unsigned)strip.size(), strip.data(), PropsNames{names, 1}, nullptr, &out), count == 257)
            << count;
        bool logged = false;
        for (const std::string& line : propstest::LogLines(log))
            logged |= line.find("past 65535") != std::string::npos;
        EXPECT_EQ(logged, count == 258) << count;
        if (count == 257) {  // the model's bound is negative: the radius is left to the model
            Chunk chunk;
            ASSERT_TRUE(propstest::ReadChunk(out.Ptr(), out.Count(), &chunk));
            EXPECT_EQ(F32(chunk.section[0], 2 + 42), 0.0f);
        }
        LogQueueDestroy(log);
    }
}

}  // namespace
