// Damaged terrain data from buffers that end where a no-access page begins:
// every cut and many random changes must end in a refusal or a result, never
// in a read past the data, an assertion or an endless loop.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/terrain/tests/trngen.h"
#include "engine/map/terrain/tests/trntest.h"
#include "engine/map/terrain/trnheight.h"

namespace {

using trntest::Generated;

bool BloatGuarded(const Generated& g, const std::vector<uint8_t>& data, size_t bytes) {
    imgtest::CGuarded guarded(bytes);
    memcpy(guarded.Ptr(), data.data(), bytes);
    TArray<uint8_t> out;
    trntest::Progress progress;
    return TrnBloat(trntest::MapRect(g.dimsX, g.dimsY), (unsigned)bytes, bytes ? guarded.Ptr() : nullptr,
                    &progress.progress, &out);
}

bool ImportGuarded(const Generated& g, const std::vector<uint8_t>& data, size_t bytes) {
    imgtest::CGuarded guarded(bytes);
    memcpy(guarded.Ptr(), data.data(), bytes);
    trntest::Progress progress;
    Terrain* terrain = TrnImport(trntest::MapRect(g.dimsX, g.dimsY), 0, (unsigned)bytes, guarded.Ptr(), L"",
                                 &progress.progress);
    if (terrain)
        TrnDestroy(terrain);
    return terrain != nullptr;
}

// Every cut of the data is refused: the end section is required.
TEST(TrnHostile, TruncatedData) {
    for (const char* name : {"smooth", "flat"}) {
        const Generated& g = trntest::Generate(name);
        ASSERT_FALSE(g.strip.empty());
        unsigned accepted = 0;
        for (size_t bytes = 0; bytes < g.strip.size(); ++bytes)
            accepted += BloatGuarded(g, g.strip, bytes);
        EXPECT_EQ(accepted, 0u) << name;
        EXPECT_TRUE(BloatGuarded(g, g.strip, g.strip.size())) << name;
        accepted = 0;
        for (size_t bytes = 1; bytes < g.bloat.size(); bytes += 1 + bytes % 3)
            accepted += ImportGuarded(g, g.bloat, bytes);
        EXPECT_EQ(accepted, 0u) << name;
        EXPECT_TRUE(ImportGuarded(g, g.bloat, g.bloat.size())) << name;
    }
}

// Random bytes changed anywhere, counts and lengths among them.
TEST(TrnHostile, ChangedBytes) {
    const Generated& g = trntest::Generate("smooth");
    ASSERT_FALSE(g.strip.empty());
    std::mt19937 random(73);
    for (unsigned round = 0; round < 1500; ++round) {
        for (const std::vector<uint8_t>* source : {&g.strip, &g.bloat}) {
            std::vector<uint8_t> data = *source;
            const unsigned changes = 1 + random() % 4;
            for (unsigned i = 0; i < changes; ++i) {
                // Half of the changes fall on the first 64 bytes: headers, counts and the first code.
                const size_t at = random() % 2 ? random() % 64 : random() % data.size();
                data[at] = (uint8_t)(random() % 3 ? random() : random() % 2 ? 0xFF : 0);
            }
            if (source == &g.strip)
                BloatGuarded(g, data, data.size());
            else
                ImportGuarded(g, data, data.size());
        }
    }
}

// Height codes of random bits decode or fail within their data.
TEST(TrnHostile, RandomHeightCodes) {
    std::mt19937 random(11);
    for (unsigned round = 0; round < 300; ++round) {
        const size_t bytes = random() % 3000;
        imgtest::CGuarded guarded(bytes);
        for (size_t i = 0; i < bytes; ++i)
            guarded.Ptr()[i] = (uint8_t)random();
        // A plausible description now and then, so that blocks get decoded.
        if (bytes > 16 && round % 2) {
            const uint8_t start[] = {0, 0, 0xF0, 0, 0x0F, 3, 0x01, 0x20, 0, 0, 0};
            memcpy(guarded.Ptr(), start, sizeof(start));
        }
        TArray<uint8_t> out;
        const uint8_t* cursor = guarded.Ptr();
        TrnDecodeHeights(64, 32, &cursor, guarded.Ptr() + bytes, &out);
        EXPECT_LE(cursor, guarded.Ptr() + bytes);
        EXPECT_EQ(out.Count() % 4096, 0u);
    }
}

}  // namespace
