// Hostile files: truncated, mutated and lying headers. Every file is read
// from a buffer that ends at a no-access page and decoded into levels that
// each end at one, so a read past the data or a write past a level ends the
// test program at once.
#include <gtest/gtest.h>

#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/tests/imgfile_fixture.h"
#include "engine/gr/img/tests/imgtest_guard.h"

namespace {

using imgtest::CGuarded;
using imgtest::CGuardedLevels;

// Keeps decoding of mutants quick: headers may name any size.
const uint64_t MAX_TEST_PIXELS = 1 << 20;

// Recognises and, when recognised, loads data the way the front does, but
// into guarded levels. Returns whether it was recognised.
bool DecodeGuarded(const uint8_t* data, size_t bytes, bool* loaded = nullptr) {
    CGuarded file(bytes);
    if (bytes)
        memcpy(file.Ptr(), data, bytes);
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    const ImgFileReader* reader = ImgFileIdentify(bytes ? file.Ptr() : nullptr, (unsigned)bytes, &format, &dims,
                                                  &levels);
    if (!reader)
        return false;
    EXPECT_LT(format, GR_FORMATS);
    EXPECT_GE(levels, 1u);
    if (!ImgFileCheckSize(format, dims, false) || (uint64_t)dims.x * dims.y > MAX_TEST_PIXELS)
        return true;
    EXPECT_LE(levels, ImgCalcLevelCount(dims));
    CGuardedLevels bits(format, dims, levels < 32 ? levels : 32);
    unsigned palette[IMG_PALETTE_ENTRIES];
    const bool ok = reader->load(file.Ptr(), (unsigned)bytes, format, dims, levels, bits.Bits(),
                                 (ImgFmtClassify(format) & IMG_FMT_PALETTED) ? palette : nullptr);
    if (loaded)
        *loaded = ok;
    return true;
}

std::vector<std::vector<uint8_t>> AllFixtures() {
    std::vector<std::vector<uint8_t>> files;
    for (const ImgFileFixture& fx : IMG_FILE_FIXTURES)
        files.push_back(ImgFileFixtureRead(fx.name));
    files.push_back(ImgFileFixtureRead("file-cube.dds"));
    return files;
}

}  // namespace

TEST(ImgFileHostile, EveryFixtureLoadsInsideItsBounds) {
    for (const ImgFileFixture& fx : IMG_FILE_FIXTURES) {
        const std::vector<uint8_t> file = ImgFileFixtureRead(fx.name);
        bool loaded = false;
        EXPECT_TRUE(DecodeGuarded(file.data(), file.size(), &loaded)) << fx.name;
        EXPECT_TRUE(loaded) << fx.name;
    }
}

// Every prefix of every fixture: refused, or decoded without leaving the data.
TEST(ImgFileHostile, TruncatedFiles) {
    for (const std::vector<uint8_t>& file : AllFixtures()) {
        ASSERT_FALSE(file.empty());
        for (size_t bytes = 0; bytes < file.size(); ++bytes)
            DecodeGuarded(file.data(), bytes);
    }
}

// Bytes flipped, header fields set to extremes, the tail cut: a fixed seed
// and a fixed count, so a failure repeats.
TEST(ImgFileHostile, MutatedFilesFuzz) {
    uint32_t seed = 0x1234567;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    static const uint32_t EXTREMES[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    unsigned recognised = 0;
    for (const std::vector<uint8_t>& original : AllFixtures()) {
        for (unsigned round = 0; round < 400; ++round) {
            std::vector<uint8_t> file = original;
            const unsigned edits = 1 + next() % 4;
            for (unsigned e = 0; e < edits; ++e) {
                // Most of the structure is in the first 128 bytes.
                const size_t at = next() % 2 ? next() % std::min<size_t>(128, file.size()) : next() % file.size();
                switch (next() % 3) {
                    case 0: file[at] ^= (uint8_t)(1 + next() % 255); break;
                    case 1: {
                        const uint32_t v = EXTREMES[next() % (sizeof(EXTREMES) / sizeof(EXTREMES[0]))];
                        for (unsigned b = 0; b < 4 && at + b < file.size(); ++b)
                            file[at + b] = (uint8_t)(v >> (8 * b));
                        break;
                    }
                    default: file.resize(file.size() - next() % (file.size() / 4 + 1)); break;
                }
                if (file.empty())
                    break;
            }
            recognised += DecodeGuarded(file.data(), file.size());
        }
    }
    // The loop must have reached the loaders, not only the recognisers.
    EXPECT_GT(recognised, 1000u);
}

// Headers that promise more than the data holds are refused outright.
TEST(ImgFileHostile, LyingHeadersAreRefused) {
    EGrFormat format;
    Coord2u dims;
    unsigned levels;
    // A 24-bit BMP whose image size field is 0 but whose rows are missing.
    std::vector<uint8_t> bmp = ImgFileFixtureRead("file-bmp24.bmp");
    bmp[34] = bmp[35] = bmp[36] = bmp[37] = 0;
    bmp.resize(bmp.size() - 60);
    bmp[2] = (uint8_t)bmp.size();
    bmp[3] = (uint8_t)(bmp.size() >> 8);
    EXPECT_FALSE(ImgBmpIdentify(bmp.data(), (unsigned)bmp.size(), &format, &dims, &levels));
    // The file size field one byte off.
    bmp = ImgFileFixtureRead("file-bmp24.bmp");
    EXPECT_TRUE(ImgBmpIdentify(bmp.data(), (unsigned)bmp.size(), &format, &dims, &levels));
    bmp.push_back(0);
    EXPECT_FALSE(ImgBmpIdentify(bmp.data(), (unsigned)bmp.size(), &format, &dims, &levels));

    // A DDS cube map missing part of its last face.
    std::vector<uint8_t> cube = ImgFileFixtureRead("file-cube.dds");
    EImgDdsKind kind;
    EXPECT_TRUE(ImgDdsIdentify(cube.data(), (unsigned)cube.size(), &format, &dims, &levels, &kind));
    EXPECT_EQ(kind, IMG_DDS_CUBE);
    EXPECT_FALSE(ImgDdsIdentify(cube.data(), (unsigned)cube.size() - 1, &format, &dims, &levels, &kind));

    // An uncompressed TGA one byte short of its pixels.
    std::vector<uint8_t> tga = ImgFileFixtureRead("file-tga24.tga");
    EXPECT_TRUE(ImgTgaIdentify(tga.data(), (unsigned)tga.size(), &format, &dims, &levels));
    EXPECT_FALSE(ImgTgaIdentify(tga.data(), (unsigned)tga.size() - 1, &format, &dims, &levels));
}

// Damaged structure is refused, by the recogniser or by the load; nothing
// asserts.
TEST(ImgFileHostile, DamagedPsdIsRefused) {
    const std::vector<uint8_t> good = ImgFileFixtureRead("file-psdrle.psd");
    struct Damage {
        size_t offset;
        uint8_t value;
        bool recognised;
    };
    // Image resources length far past the end; compression 7; a row count
    // that does not match its row.
    const size_t resources = 26 + 4;
    const size_t layers = resources + 4 + (good[resources] << 24 | good[resources + 1] << 16 |
                                           good[resources + 2] << 8 | good[resources + 3]);
    const size_t compression = layers + 4 + (good[layers] << 24 | good[layers + 1] << 16 | good[layers + 2] << 8 |
                                             good[layers + 3]);
    ASSERT_LT(compression + 3, good.size());
    ASSERT_EQ(good[compression + 1], 1);  // run-length
    const Damage damages[] = {{resources, 0x7F, false}, {compression + 1, 7, false}, {compression + 3, 0xFF, true}};
    for (const Damage& d : damages) {
        std::vector<uint8_t> file = good;
        file[d.offset] = d.value;
        bool loaded = true;
        EXPECT_EQ(DecodeGuarded(file.data(), file.size(), &loaded), d.recognised) << d.offset;
        if (d.recognised) {
            EXPECT_FALSE(loaded) << d.offset;
        }
    }
}

void Put16(std::vector<uint8_t>* f, size_t at, unsigned v) {
    for (unsigned i = 0; i < 2; ++i)
        (*f)[at + i] = (uint8_t)(v >> (8 * i));
}
void Put32(std::vector<uint8_t>* f, size_t at, unsigned v) {
    for (unsigned i = 0; i < 4; ++i)
        (*f)[at + i] = (uint8_t)(v >> (8 * i));
}
void PutBe32(std::vector<uint8_t>* f, size_t at, unsigned v) {
    for (unsigned i = 0; i < 4; ++i)
        (*f)[at + i] = (uint8_t)(v >> (24 - 8 * i));
}

// Small files whose headers name large images: no reader takes a size its
// data cannot describe. Raw pixels must be there; run-length data stands
// for at most 255 pixels per 2 bytes (BMP), 128 per packet (TGA), 63 per
// 2 bytes (PCX), 128 per 2 bytes (PSD); ATEX levels code at most 48 blocks
// (768 pixels) per byte. So no recognised file stands for more than 1024
// pixels per byte.
TEST(ImgFileHostile, SmallFilesNameNoLargeImages) {
    struct Format {
        const char* fixture;
        size_t header;  // bytes up to the size fields
        void (*setDims)(std::vector<uint8_t>* file, unsigned x, unsigned y);
    };
    const Format formats[] = {
        {"file-bmp8rle.bmp", 54,
         [](std::vector<uint8_t>* f, unsigned x, unsigned y) { Put32(f, 18, x), Put32(f, 22, y); }},
        {"file-bmp24.bmp", 54,
         [](std::vector<uint8_t>* f, unsigned x, unsigned y) { Put32(f, 18, x), Put32(f, 22, y); }},
        {"file-tga32rle.tga", 18,
         [](std::vector<uint8_t>* f, unsigned x, unsigned y) { Put16(f, 12, x), Put16(f, 14, y); }},
        {"file-tga24.tga", 18,
         [](std::vector<uint8_t>* f, unsigned x, unsigned y) { Put16(f, 12, x), Put16(f, 14, y); }},
        {"file-pcx24.pcx", 128,
         [](std::vector<uint8_t>* f, unsigned x, unsigned y) {
             Put16(f, 4, 0), Put16(f, 6, 0), Put16(f, 8, x - 1), Put16(f, 10, y - 1), Put16(f, 66, x);
         }},
        {"file-psdrle.psd", 26,
         [](std::vector<uint8_t>* f, unsigned x, unsigned y) { PutBe32(f, 18, x), PutBe32(f, 14, y); }},
        {"file-psdrgb.psd", 26,
         [](std::vector<uint8_t>* f, unsigned x, unsigned y) { PutBe32(f, 18, x), PutBe32(f, 14, y); }},
        {"file-dxt1mip.dds", 128,
         [](std::vector<uint8_t>* f, unsigned x, unsigned y) { Put32(f, 16, x), Put32(f, 12, y); }},
    };
    const Coord2u sizes[] = {{8000, 5000}, {4096, 4096}, {65535, 1024}, {1024, 65535}, {2048, 1}, {300, 200}};
    unsigned files = 0;
    for (const Format& fm : formats) {
        const std::vector<uint8_t> fixture = ImgFileFixtureRead(fm.fixture);
        ASSERT_GT(fixture.size(), fm.header) << fm.fixture;
        for (const Coord2u& size : sizes) {
            for (size_t bytes : {(size_t)48, (size_t)96, (size_t)256, (size_t)1024, fixture.size()}) {
                bytes = bytes < fm.header ? fm.header : bytes > fixture.size() ? fixture.size() : bytes;
                std::vector<uint8_t> file(fixture.begin(), fixture.begin() + bytes);
                fm.setDims(&file, size.x, size.y);
                if (file[0] == 'B' && file[1] == 'M')  // a BMP's size field must be its size
                    Put32(&file, 2, (unsigned)file.size());
                ++files;
                EGrFormat format;
                Coord2u dims;
                unsigned levels;
                if (!ImgFileIdentify(file.data(), (unsigned)file.size(), &format, &dims, &levels))
                    continue;
                EXPECT_LE((uint64_t)dims.x * dims.y, 1024 * (uint64_t)file.size())
                    << fm.fixture << " " << size.x << "x" << size.y << " in " << file.size() << " bytes";
            }
        }
    }
    EXPECT_EQ(files, sizeof(formats) / sizeof(formats[0]) * sizeof(sizes) / sizeof(sizes[0]) * 5);
}

// A header may name an image the heap's limit allows but a 32-bit process
// cannot hold: files decode only up to IMG_FILE_MAX_IMAGE_BYTES.
TEST(ImgFileHostile, DecodedSizeIsCapped) {
    struct Case {
        EGrFormat format;
        Coord2u dims;
        bool cube;
        bool heap;   // ImgMemCheckSize
        bool file;   // ImgFileCheckSize
    };
    const Case cases[] = {
        {GR_FORMAT_ARGB8888, {4096, 4096}, false, true, true},     // 89 MB with its chain
        {GR_FORMAT_ARGB8888, {8192, 8192}, false, true, false},    // 358 MB
        {GR_FORMAT_ARGB8888, {16384, 16384}, false, true, false},  // 1.4 GB
        {GR_FORMAT_DXT1, {16384, 16384}, false, true, true},       // 179 MB
        {GR_FORMAT_P8, {16384, 16384}, false, true, false},        // 358 MB
        {GR_FORMAT_L8, {16384, 8192}, false, true, true},          // 179 MB
        {GR_FORMAT_ARGB8888, {2048, 2048}, true, true, true},      // 6 x 22 MB
        {GR_FORMAT_ARGB8888, {4096, 4096}, true, true, false},     // 6 x 89 MB
        {GR_FORMAT_A8, {0xFFFFFFFFu, 1}, false, false, false},
        {GR_FORMAT_A8, {0, 4}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + std::to_string(c.dims.x) + "x" + std::to_string(c.dims.y));
        EXPECT_EQ(ImgMemCheckSize(c.format, c.dims, 0, c.cube), c.heap);
        EXPECT_EQ(ImgFileCheckSize(c.format, c.dims, c.cube), c.file);
    }
}
