// Damaged zone chunks from buffers that end where a no-access page begins:
// every cut of the stored and the bloated chunk, counts past their sections,
// ids, indices, offsets and rectangles that name nothing there, and values
// no zone can hold are all refused with a log line, never read past the data
// or stopped on.
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/services/tests/msdamage.h"
#include "engine/map/zones/tests/zntest.h"

namespace {

using zntest::Generate;
using zntest::MAP;

// Feeds shortened or altered copies of a good generated chunk to the loader and the bloat step,
// and expects a refusal each time. Both guarded helpers copy exactly the given number of bytes
// into a guarded buffer, so a read past the end faults instead of passing unnoticed. The cut tests
// also run the whole chunk, which must be accepted; without that, a loader refusing everything
// would pass. The damage tests change one place at a time and count the log lines, so they empty
// the log before each attempt.
Zones* LoadGuarded(const std::vector<uint8_t>& data, size_t bytes, const wchar_t* names) {
    imgtest::CGuarded guarded(bytes);
    memcpy(guarded.Ptr(), data.data(), bytes);
    return ZnLoad(MAP, 0, (unsigned)bytes, guarded.Ptr(), names);
}

// Besides passing on the result, this checks for every caller that a refused chunk leaves no
// partial output behind.
bool BloatGuarded(const std::vector<uint8_t>& data, size_t bytes) {
    imgtest::CGuarded guarded(bytes);
    memcpy(guarded.Ptr(), data.data(), bytes);
    TArray<uint8_t> out;
    const bool ok = ZnBloat(MAP, 0, (unsigned)bytes, guarded.Ptr(), &out);
    EXPECT_TRUE(ok || !out.Count());
    return ok;
}

TEST(ZoneHostile, EveryCutOfTheBloatedChunkIsRefused) {
    const zntest::Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    unsigned accepted = 0;
    // Starts at 0 bytes, the empty chunk, and stops one short of the full size. A cut that loads
    // is counted and destroyed, so the loop goes on and one check at the end reports the total.
    for (size_t bytes = 0; bytes < g.bloat.size(); ++bytes) {
        if (Zones* zones = LoadGuarded(g.bloat, bytes, g.fileList.data())) {
            ++accepted;
            ZnDestroy(zones);
        }
    }
    EXPECT_EQ(accepted, 0u);
    Zones* zones = LoadGuarded(g.bloat, g.bloat.size(), g.fileList.data());
    ASSERT_TRUE(zones);
    ZnDestroy(zones);
    // Drops the lines of all the refused cuts, so that a later test counts only its own.
    zntest::Logged();
}

TEST(ZoneHostile, EveryCutOfTheStoredChunkIsRefused) {
    const zntest::Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    unsigned accepted = 0;
    for (size_t bytes = 0; bytes < g.stored.size(); ++bytes)
        accepted += BloatGuarded(g.stored, bytes);
    EXPECT_EQ(accepted, 0u);
    EXPECT_TRUE(BloatGuarded(g.stored, g.stored.size()));
    zntest::Logged();
}

using mstest::Damage;
using mstest::Put32;

// Writes the bit pattern of the float, since the chunk fields are patched as 32-bit words.
void PutF(std::vector<uint8_t>* d, size_t at, float v) {
    Put32(d, at, MathFloatBits(v));
}

// Definition 1 (5 layers, 7 models) begins the definitions; zone A (6
// vertices) begins the zones.
const size_t L = 5;
// Offsets count from the start of a section's content, where a 4-byte count comes first. The layer
// fields lie in arrays, one after another, not layer by layer: with L = 5, LAYERS is 16, SPACING
// 36, SCALE 96, PATTERN 116 (a byte per layer) and COUNTS 121.
const size_t DEF = 4, LAYERS = DEF + 12;
const size_t SPACING = LAYERS + 4 * L, SCALE = LAYERS + 16 * L, PATTERN = LAYERS + 20 * L, COUNTS = PATTERN + L;
// Thirteen bytes of zone A precede its vertices, with the height at +5 and the vertex count at +9.
// Six vertices of 8 bytes put MASK at 17 + 48 = 65: the mask offset, then the rectangle as x0, y0,
// x1, y1.
const size_t ZONE = 4, VERTICES = ZONE + 13, MASK = VERTICES + 6 * 8;

// Each entry spoils one thing in a fresh copy; s maps a section's tag to the start of its content.
// The tag itself lies 5 bytes earlier, which is how the last entry turns the end tag 255 into 254.
// As float bits, 0x7FC00000 is a NaN and 0xFF800000 is minus infinity.
const Damage DAMAGES[] = {
    {"a definition count past its section", [](auto* d, const auto& s) { Put32(d, s[1], 0xFFFFFFFF); }},
    {"a layer count past its section", [](auto* d, const auto& s) { Put32(d, s[1] + DEF + 4, 0x7FFFFFFF); }},
    {"a model count that is not the layers'", [](auto* d, const auto& s) { Put32(d, s[1] + DEF + 8, 8); }},
    {"a definition id taken twice", [](auto* d, const auto& s) { Put32(d, s[1] + DEF, 2); }},
    {"a definition id past the table", [](auto* d, const auto& s) { Put32(d, s[1] + DEF, 70000); }},
    {"a scale variation above a half", [](auto* d, const auto& s) { PutF(d, s[1] + SCALE, 0.6f); }},
    {"a negative scale variation", [](auto* d, const auto& s) { PutF(d, s[1] + SCALE, -0.1f); }},
    {"a scale variation not a number", [](auto* d, const auto& s) { Put32(d, s[1] + SCALE, 0x7FC00000); }},
    {"a spacing not a number", [](auto* d, const auto& s) { Put32(d, s[1] + SPACING, 0x7FC00000); }},
    {"a pattern past the patterns", [](auto* d, const auto& s) { (*d)[s[1] + PATTERN] = 5; }},
    {"a layer of 300 models", [](auto* d, const auto& s) { Put32(d, s[1] + COUNTS, 300); }},
    {"a texture count past its section", [](auto* d, const auto& s) { (*d)[s[2]] = 200; }},
    {"a texture of a model past the list", [](auto* d, const auto& s) { Put32(d, s[2] + 1, 17); }},
    {"a zone count past its section", [](auto* d, const auto& s) { Put32(d, s[3], 0x7FFFFFFF); }},
    {"a zone of a definition not there", [](auto* d, const auto& s) { Put32(d, s[3] + ZONE, 9); }},
    {"a zone of 2 vertices", [](auto* d, const auto& s) { Put32(d, s[3] + ZONE + 9, 2); }},
    {"a vertex count past its section", [](auto* d, const auto& s) { Put32(d, s[3] + ZONE + 9, 0x10000000); }},
    {"a vertex not a number", [](auto* d, const auto& s) { Put32(d, s[3] + VERTICES, 0xFF800000); }},
    {"a height not a number", [](auto* d, const auto& s) { Put32(d, s[3] + ZONE + 5, 0x7FC00000); }},
    {"a mask past the mask bytes", [](auto* d, const auto& s) { Put32(d, s[3] + MASK, 0xFFFFFF00); }},
    {"a mask rectangle turned over", [](auto* d, const auto& s) {
         // Sets x1 to x0 - 4. The width stays a multiple of 4, so only the order of the edges is
         // wrong.
         Put32(d, s[3] + MASK + 12, LeGet32(&(*d)[s[3] + MASK + 4]) - 4);
     }},
    {"a mask row not whole bytes", [](auto* d, const auto& s) {
         // A cell's mask value is 0 to 3, two bits, so four cells fill a byte and a row one cell
         // wider ends inside one.
         Put32(d, s[3] + MASK + 12, LeGet32(&(*d)[s[3] + MASK + 12]) + 1);
     }},
    {"a mask rectangle past the mask bytes", [](auto* d, const auto& s) { Put32(d, s[3] + MASK + 16, 0x7FFFFFFF); }},
    {"no end", [](auto* d, const auto& s) { (*d)[s[255] - 5] = 254; }},
};

TEST(ZoneHostile, DamagedFieldsAreRefused) {
    const zntest::Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    // Found once in the undamaged chunk, so the offsets hold for every copy.
    const std::vector<size_t> sections = mstest::Sections(g.bloat, 8);
    for (const Damage& damage : DAMAGES) {
        std::vector<uint8_t> data = g.bloat;
        damage.apply(&data, sections);
        zntest::Logged();
        Zones* zones = LoadGuarded(data, data.size(), g.fileList.data());
        EXPECT_FALSE(zones) << damage.what;
        if (zones)
            ZnDestroy(zones);
        EXPECT_EQ(zntest::CountLogged(zntest::Logged(), L"Zones: damaged chunk"), 1u) << damage.what;
    }
}

TEST(ZoneHostile, ModelNamesPastTheFileList) {
    const zntest::Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    // The list ends after the third name.
    std::vector<wchar_t> names(g.fileList.begin(), g.fileList.end());
    // The names stand one after another, each with its terminator, and an empty name ends the
    // list. After three steps, at is the start of the fourth name, and a zero there ends the list
    // early though the old text still follows.
    size_t at = 0;
    for (unsigned n = 0; n < 3; ++n)
        at += wcslen(&names[at]) + 1;
    names[at] = 0;
    zntest::Logged();
    EXPECT_FALSE(LoadGuarded(g.bloat, g.bloat.size(), names.data()));
    EXPECT_EQ(zntest::CountLogged(zntest::Logged(), L"model names past the file-name list"), 1u);
    const wchar_t empty[1] = {0};
    EXPECT_FALSE(LoadGuarded(g.bloat, g.bloat.size(), empty));
    zntest::Logged();
}

TEST(ZoneHostile, DamagedStoredZonesAreRefused) {
    const zntest::Generated& g = Generate();
    ASSERT_TRUE(g.ok);
    // The stored zones follow the texture list's section: find zone A's vertex count.
    const std::vector<uint8_t>& s = g.stored;
    size_t texture = 0;
    // Looks for the tag 2, a length of 1 + 4 * 5 + 3 = 24 and a count byte of 5. The loop bound
    // keeps the furthest read, s[p + 5], inside the data, and as p starts at 5, a texture of 0
    // means not found.
    for (size_t p = 5; p + 5 < s.size(); ++p) {
        if (s[p] == 2 && LeGet32(&s[p + 1]) == 1 + 4 * 5 + 3 && s[p + 5] == 5) {
            texture = p;
            break;
        }
    }
    ASSERT_TRUE(texture);
    // Skips the 5 bytes of tag and length and then the content, landing on the next section's tag,
    // which has to be 3.
    const size_t zones = texture + 5 + LeGet32(&s[texture + 1]);
    ASSERT_EQ(s[zones], 3);
    const size_t count = zones + 1 + 4 + 4 + 1 + 2;
    // 0 and 2 are too few for an outline. The others are huge: at 8 bytes a vertex, 0x20000000 of
    // them take 2^32 bytes, which is 0 in 32 bits.
    for (uint32_t bad : {0u, 2u, 0x20000000u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> data = s;
        Put32(&data, count, bad);
        zntest::Logged();
        EXPECT_FALSE(BloatGuarded(data, data.size())) << bad;
        EXPECT_EQ(zntest::CountLogged(zntest::Logged(), L"Zones: damaged stored chunk"), 1u) << bad;
    }
}

}  // namespace
