// Damaged props chunks from buffers that end where a no-access page begins:
// cuts, counts past their sections, ids and textures of props that do not
// exist, name indices past the list and values no model can take all end in
// a refusal with a log line, never in a read past the data or a stop.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/props/propsint.h"
#include "engine/map/props/tests/propstest.h"
#include "engine/map/services/tests/msdamage.h"

namespace {

using propstest::Generate;
using propstest::SMALL_MAP;

// Copies just the first bytes of data, so bytes must not exceed data.size(). The guarded buffer
// lives only for this call, and a Props that comes back belongs to the caller, who destroys it.
Props* ImportGuarded(const std::vector<uint8_t>& data, size_t bytes, bool keep = true) {
    imgtest::CGuarded guarded(bytes);
    memcpy(guarded.Ptr(), data.data(), bytes);
    return PropsImport((unsigned)bytes, guarded.Ptr(), SMALL_MAP, Generate().Names(), keep);
}

TEST(PropsHostile, EveryCutIsRefused) {
    const std::vector<uint8_t>& data = Generate().bloat;
    ASSERT_FALSE(data.empty());
    unsigned accepted = 0;
    // Each length is tried with both values of keep, because the collision sections are read
    // whether or not they are kept. Acceptances are counted and checked once after the loop.
    for (size_t bytes = 1; bytes < data.size(); ++bytes) {
        for (bool keep : {false, true}) {
            if (Props* props = ImportGuarded(data, bytes, keep)) {
                ++accepted;
                PropsDestroy(props);
            }
        }
    }
    EXPECT_EQ(accepted, 0u);
    // The uncut chunk goes through the same helper and must be accepted; otherwise the refusals
    // above could have some other cause than the cut.
    Props* props = ImportGuarded(data, data.size());
    ASSERT_TRUE(props);
    PropsDestroy(props);
}

using mstest::Damage;
using mstest::Put16;
using mstest::Put32;

// Each entry overwrites bytes in place, and s[n] is where the content of section n starts. Section
// 0 opens with a 16-bit count, so its first record is at s[0] + 2. Indices are the first invalid
// ones: name 6 of a list of 6, prop 8 of 8. The large counts are picked to wrap: 0x80000001
// entries of 2 bytes come to 2 in 32 bits, which would seem to fit. 0xBF800000 is -1.0f and
// 0x7FC00000 is a NaN.
const Damage DAMAGES[] = {
    {"a prop count past its section", [](auto* d, const auto& s) { Put16(d, s[0], 0xFFFF); }},
    {"a model name past the list", [](auto* d, const auto& s) { Put16(d, s[0] + 2, 6); }},
    {"an outline past its section", [](auto* d, const auto& s) { (*d)[s[0] + 2 + 47] = 200; }},
    {"a scale of 0", [](auto* d, const auto& s) { Put32(d, s[0] + 2 + 38, 0); }},
    {"a negative radius", [](auto* d, const auto& s) { Put32(d, s[0] + 2 + 42, 0xBF800000); }},
    {"a position not a number", [](auto* d, const auto& s) { Put32(d, s[0] + 2 + 2, 0x7FC00000); }},
    {"a collision count past its section", [](auto* d, const auto& s) { Put32(d, s[1], 0x0AAAAAAB); }},
    {"a pathable count past its section", [](auto* d, const auto& s) { Put32(d, s[2], 0x80000001); }},
    {"a portal count past its section", [](auto* d, const auto& s) { Put32(d, s[3], 0x20000001); }},
    {"an id count past its section", [](auto* d, const auto& s) { Put16(d, s[4], 4); }},
    {"an id of a prop that is not there", [](auto* d, const auto& s) { Put16(d, s[4] + 4, 8); }},
    {"a texture of a prop that is not there", [](auto* d, const auto& s) { Put16(d, s[6] + 3, 8); }},
    {"a texture section not starting with 0", [](auto* d, const auto& s) { (*d)[s[6]] = 1; }},
    {"a texture count past its section", [](auto* d, const auto& s) { Put16(d, s[6] + 1, 3); }},
    {"another version", [](auto* d, const auto&) { (*d)[4] = 19; }},
    {"no end section", [](auto* d, const auto&) { d->back() = 254; }},
};

TEST(PropsHostile, DamagedChunksAreRefusedWithALogLine) {
    const std::vector<uint8_t>& data = Generate().bloat;
    ASSERT_FALSE(data.empty());
    // The walk starts at 5, past the header whose last byte is the version. Offsets from the
    // undamaged chunk hold for every copy, since no entry inserts or removes bytes.
    const std::vector<size_t> sections = mstest::Sections(data, 5);
    LogQueue* log = LogQueueCreate(0);
    for (const Damage& damage : DAMAGES) {
        std::vector<uint8_t> damaged = data;
        damage.apply(&damaged, sections);
        Props* props = ImportGuarded(damaged, damaged.size());
        EXPECT_FALSE(props) << damage.what;
        if (props)
            PropsDestroy(props);
        const std::vector<std::string> lines = propstest::LogLines(log);
        // rfind with position 0 matches only at the start of the line, so this is a prefix test.
        // The check for empty must come first, as lines[0] needs a line.
        EXPECT_TRUE(!lines.empty() && lines[0].rfind("Props: damaged chunk", 0) == 0) << damage.what;
    }
    LogQueueDestroy(log);
}

TEST(PropsHostile, AMapTooLargeForThePartitionIsRefused) {
    const std::vector<uint8_t>& data = Generate().bloat;
    // The chunk itself is undamaged, so only the map's size can cause the refusal: with cells of
    // 1536, a side of 1e7 needs about 6511 of them.
    const float huge[4] = {0, 0, 1e7f, 1e7f};
    EXPECT_FALSE(PropsImport((unsigned)data.size(), data.data(), huge, Generate().Names(), false));
}

// A chunk of the version that is only read, and one without textures.
TEST(PropsHostile, VersionsAndTheOptionalSection) {
    const std::vector<uint8_t>& data = Generate().bloat;
    std::vector<uint8_t> newer = data;
    // Only the version byte changes. 18 is taken here, while 19 is refused in the table of
    // damages.
    newer[4] = 18;
    Props* props = ImportGuarded(newer, newer.size());
    ASSERT_TRUE(props);
    PropsDestroy(props);
    const std::vector<size_t> sections = mstest::Sections(data, 5);
    // sections[6] is the start of the texture section's content, and its tag and length take the 5
    // bytes before that. Cutting there drops the section whole, along with everything after it.
    std::vector<uint8_t> bare(data.begin(), data.begin() + (ptrdiff_t)sections[6] - 5);
    // The cut also removed the end section, so an empty one is put back: tag 255, length 0.
    bare.insert(bare.end(), {255, 0, 0, 0, 0});
    props = ImportGuarded(bare, bare.size());
    ASSERT_TRUE(props);
    EXPECT_TRUE(props->propArray[4]->textureName.empty());
    PropsDestroy(props);
}

}  // namespace
