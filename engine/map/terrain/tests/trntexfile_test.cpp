/*
 * Checks how a plain DXT3 tile image becomes its stored form, the image followed by a chunk
 * container and a 12-byte trailer, and how both forms are read back. Generated images of known
 * levels go through TrnBloatTextureFile; Split takes the result apart and Decoded unpacks its
 * images for block by block comparison. The reading cases feed whole or damaged bytes to
 * TexReadEntry, and the last tests drive the same path from a terrain's list of names. Levels are
 * compared as compressed blocks, so a match means equal bytes, not merely similar pixels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/endian.h"
#include "base/rtl/tests/logcapture.h"
#include "base/services/riff.h"
#include "engine/gr/grimage.h"
#include "engine/gr/img/imgatex.h"
#include "engine/gr/img/imgbltnode.h"
#include "engine/gr/img/tests/imgtest_guard.h"
#include "engine/map/terrain/tests/trngen.h"
#include "engine/map/terrain/trntexfile.h"
#include "engine/map/terrain/trnint.h"
#include "engine/map/terrain/trntexture.h"
#include "engine/map/terrain/trntexwork.h"
#include "tools/hostrun/hostfolder.h"

namespace {

using namespace ITerrain;
using Bytes = std::vector<uint8_t>;

// The content generator's plain tile file of random levels for a seed, and its levels.
const Bytes& RandomFile(unsigned seed) {
    // Both lookups use at(), so a seed the generator did not make a file for throws instead of
    // giving an empty image.
    return trntest::Tiles().files.at("random-" + std::to_string(seed) + ".dds");
}

std::vector<Bytes> RandomLevels(unsigned seed) {
    return trntest::DdsLevels(RandomFile(seed));
}

// The alpha of texel t in a DXT3 block: the first 8 bytes hold 4 bits a texel, low half first.
// Texel 5 is the high half of byte 2: 5 / 2 = 2, shifted by 4.
unsigned Nibble(const uint8_t* block, unsigned t) {
    return block[t / 2] >> (4 * (t % 2)) & 15;
}

// The colour index of texel t: the last 4 bytes of the block hold one row each, 2 bits a texel
// from the low end. Texel 6 is in byte 12 + 1 = 13, shifted by 4.
unsigned Index(const uint8_t* block, unsigned t) {
    return block[12 + t / 4] >> (2 * (t % 4)) & 3;
}

// A block turned by 180 degrees, texel by texel.
Bytes Rotated(const uint8_t* block) {
    // Zeroed because the loop ORs each texel's bits into place.
    Bytes out(16, 0);
    for (unsigned t = 0; t < 16; ++t) {
        // Texels run in rows of four, so 15 - t mirrors both axes: texel 1, at (1, 0), takes texel
        // 14, at (2, 3).
        out[t / 2] |= (uint8_t)(Nibble(block, 15 - t) << (4 * (t % 2)));
        out[12 + t / 4] |= (uint8_t)(Index(block, 15 - t) << (2 * (t % 4)));
    }
    // The two end colours stay in their order, as the indices refer to them by position.
    memcpy(&out[8], block + 8, 4);
    return out;
}

// A stored file taken apart: the image fills the bytes before offset, the container those from
// offset up to the trailer.
struct Stored {
    unsigned offset = 0;
    Bytes lores;   // chunk 1
    Bytes colour;  // chunk 2
};

Stored Split(const Bytes& file) {
    Stored s;
    const uint8_t* trailer = &file[file.size() - 12];
    // EXPECT, not ASSERT, in the helpers that return a value: ASSERT needs a function returning
    // void. A bad trailer is therefore reported and the reading goes on.
    EXPECT_EQ(LeGet32(trailer + 4), 0u);
    EXPECT_EQ(LeGet32(trailer + 8), 0x41545458u);
    s.offset = LeGet32(trailer);
    // The container's length is what remains between the offset and the trailer: a 1000-byte file
    // with offset 700 has 1000 - 12 - 700 = 288 bytes of it.
    const HRiff riff = RiffOpen(0, (unsigned)(file.size() - 12 - s.offset), &file[s.offset]);
    EXPECT_TRUE(riff);
    if (!riff)
        return s;
    for (uint32_t id : {1u, 2u}) {
        unsigned bytes = 0;
        // The bytes are copied out before the chunk is released and the container closed, so the
        // result does not depend on either.
        const uint8_t* data = (const uint8_t*)RiffGetChunk(riff, id, &bytes);
        (id == 1 ? s.lores : s.colour).assign(data, data + bytes);
        if (data)
            RiffReleaseChunk(riff, id);
    }
    RiffClose(riff);
    return s;
}

// Decodes an image and owns its levels until destroyed, so pointers from Level last no longer than
// the object. A size of 0 takes the whole file; another size limits the decoder to that many
// leading bytes.
struct Decoded {
    explicit Decoded(const Bytes& file, unsigned size = 0) {
        ok = GrImageLoadFromMemory(size ? size : (unsigned)file.size(), file.data(), &bits, nullptr, &format, &dims,
                                   &levels);
    }
    ~Decoded() {
        // A failed load may leave no levels to free.
        if (bits)
            GrImageFree(bits);
    }
    const uint8_t* Level(unsigned i) const { return (const uint8_t*)bits[i]; }
    unsigned ok;
    void** bits = nullptr;
    EGrFormat format = GR_FORMATS;
    Coord2u dims = {0, 0};
    unsigned levels = 0;
};

TEST(TrnTexFile, BloatKnownParts) {
    const std::vector<Bytes> levels = RandomLevels(142);
    // Nine levels run from 256 x 256 down to 1 x 1, halving each time.
    ASSERT_EQ(levels.size(), 9u);
    const Bytes& plain = RandomFile(142);
    TArray<uint8_t> out;
    out.Add(0x55);  // emptied first
    ASSERT_TRUE(TrnBloatTextureFile(plain.data(), (unsigned)plain.size(), &out));
    const Bytes file(out.Ptr(), out.Ptr() + out.Count());
    const Stored stored = Split(file);

    // The image, every level as it came; level 0 as the "attx" form keeps
    // it, its quarters' border blocks mirrored from their inner neighbours.
    std::vector<Bytes> kept = levels;
    ImgAtexRestoreBorders(kept[0].data());
    // Makes sure the border step changes this image; otherwise the comparison below could not tell
    // the kept form from the plain one.
    EXPECT_NE(kept[0], levels[0]);
    // Limited to the bytes before the container, which shows that the front part is a complete
    // image by itself.
    const Decoded image(file, stored.offset);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.format, GR_FORMAT_DXT3);
    EXPECT_EQ(image.levels, 9u);
    for (unsigned i = 0; i < 9; ++i)
        EXPECT_EQ(Bytes(image.Level(i), image.Level(i) + kept[i].size()), kept[i]) << "level " << i;

    // The colour: the 1 x 1 level's first texel, index 2 of red and blue:
    // (2 x 255 + 0 + 1) / 3 = 170 red, (0 + 255 + 1) / 3 = 85 blue, packed
    // as (170 - 5 + 4) / 8 = 21 and (85 - 2 + 4) / 8 = 10, as the generator
    // works it out too.
    ASSERT_EQ(stored.colour.size(), 2u);
    EXPECT_EQ(LeGet16(stored.colour.data()), 21u << 11 | 10u);
    EXPECT_EQ(LeGet16(stored.colour.data()), trntest::Tiles().colours.at("random-142.dds"));

    // The low-resolution image: DXT3 128 x 128 with 4 levels, cell by cell.
    const Decoded lores(stored.lores);
    ASSERT_TRUE(lores.ok);
    EXPECT_EQ(lores.format, GR_FORMAT_DXT3);
    EXPECT_EQ(lores.dims.x, 128u);
    EXPECT_EQ(lores.levels, 4u);
    // Level 2 of the tile is the source of the cells' largest level: each 32 x 32 quarter of it is
    // 8 x 8 blocks, the size of one cell.
    const Bytes& quarter = levels[2];  // 64 x 64: 16 x 16 blocks
    for (unsigned m = 0; m < 16; ++m) {
        // Cells of a single piece can be compared with source blocks directly; those of two pieces
        // hold blended blocks and are judged in the next test.
        const int piece = TRN_CORNER_PIECES[m][0];
        if (TRN_CORNER_PIECES[m][1] != PIECE_NONE)
            continue;
        // The low two bits name the quarter: bit 0 its column, bit 1 its row.
        const unsigned q = (unsigned)piece & 3;
        for (unsigned r = 0; r < 8; ++r) {
            for (unsigned c = 0; c < 8; ++c) {
                // A cell's 64 blocks lie together, one cell after another, not in rows across the
                // whole image. Cell 2, row 1, column 3 is block 2 x 64 + 8 + 3 = 139.
                const uint8_t* got = lores.Level(0) + (m * 64 + r * 8 + c) * 16;
                if (piece & PIECE_ROTATED) {
                    // A turned piece is read from the opposite corner, and each block is turned as
                    // well. For quarter 1 the first block comes from column 8 + 7 = 15, row 7.
                    const unsigned bx = 8 * (q & 1) + 7 - c, by = 8 * (q >> 1) + 7 - r;
                    EXPECT_EQ(Bytes(got, got + 16), Rotated(&quarter[(by * 16 + bx) * 16])) << "cell " << m;
                } else {
                    const unsigned bx = 8 * (q & 1) + c, by = 8 * (q >> 1) + r;
                    EXPECT_EQ(memcmp(got, &quarter[(by * 16 + bx) * 16], 16), 0) << "cell " << m;
                }
            }
        }
        // Unturned pieces keep the image's own smaller levels.
        if (piece & PIECE_ROTATED)
            continue;
        for (unsigned k = 1; k < 4; ++k) {
            // Both sizes halve with the level: at k = 3 a cell is one block, and its source, the 8
            // x 8 level 5, has two blocks a row.
            const unsigned s = 8 >> k, rowBlocks = 16 >> k;
            const Bytes& source = levels[2 + k];
            for (unsigned r = 0; r < s; ++r)
                for (unsigned c = 0; c < s; ++c) {
                    const uint8_t* got = lores.Level(k) + (m * s * s + r * s + c) * 16;
                    const unsigned bx = s * (q & 1) + c, by = s * (q >> 1) + r;
                    EXPECT_EQ(memcmp(got, &source[(by * rowBlocks + bx) * 16], 16), 0)
                        << "cell " << m << " level " << k;
                }
        }
    }
}

TEST(TrnTexFile, TwoPieceCellsBlendTheSecondOverTheFirst) {
    // Judged by the image library's own blending blit of the same two pieces.
    const std::vector<Bytes> levels = RandomLevels(7);
    const Bytes& plain = RandomFile(7);
    TArray<uint8_t> out;
    ASSERT_TRUE(TrnBloatTextureFile(plain.data(), (unsigned)plain.size(), &out));
    const Stored stored = Split(Bytes(out.Ptr(), out.Ptr() + out.Count()));
    const Decoded lores(stored.lores);
    ASSERT_TRUE(lores.ok);
    const Bytes& quarter = levels[2];
    for (unsigned m : {7u, 14u}) {  // two unturned pieces each
        void** cell = GrImageAlloc(GR_FORMAT_DXT3, {32, 32}, 1, nullptr);
        void* source[1] = {(void*)quarter.data()};
        // The first piece is copied unblended and fills the new cell; the second is then blended
        // over it. The other order would give another picture.
        for (unsigned i = 0; i < 2; ++i) {
            // No mask is needed here: these pieces carry no turn, so the value is the quarter
            // itself. Quarter 2 gives the rectangle 0, 32 to 32, 64.
            const unsigned q = (unsigned)TRN_CORNER_PIECES[m][i];
            const ImgBltRect rect = {32 * (q & 1), 32 * (q >> 1), 32 * (q & 1) + 32, 32 * (q >> 1) + 32};
            GrImageBlt(cell, nullptr, GR_FORMAT_DXT3, {0, 0}, {32, 32}, source, nullptr, GR_FORMAT_DXT3, rect,
                       {64, 64}, 1, i ? GR_BLT_BLEND : 0);
        }
        EXPECT_EQ(memcmp(lores.Level(0) + m * 64 * 16, cell[0], 64 * 16), 0) << "cell " << m;
        GrImageFree(cell);
    }
}

TEST(TrnTexFile, BloatRefusesWhatIsNotATileImage) {
    const trntest::TileFiles& tiles = trntest::Tiles();
    const Bytes& whole = RandomFile(3);
    // The truncated case holds less than its first level, which takes 64 x 64 blocks of 16 bytes,
    // 65536 in all.
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"not an image", Bytes(5000, 0x42)},
        {"64 x 64", tiles.files.at("small.dds")},
        {"DXT5", tiles.files.at("dxt5.dds")},
        {"truncated", Bytes(whole.begin(), whole.begin() + 3000)},
    };
    for (const auto& c : cases) {
        // The buffer has exactly the case's size, so the length passed on covers all of it.
        imgtest::CGuarded guarded(c.data.size());
        if (!c.data.empty())
            memcpy(guarded.Ptr(), c.data.data(), c.data.size());
        TArray<uint8_t> out;
        // A leftover byte, so that the count of 0 shows a refusal empties the output too.
        out.Add(1);
        EXPECT_FALSE(TrnBloatTextureFile(guarded.Ptr(), (unsigned)c.data.size(), &out)) << c.what;
        EXPECT_EQ(out.Count(), 0u) << c.what;
    }
}

// The stored form of a plain file, for the reading cases.
Bytes StoredFile(unsigned seed) {
    const Bytes& plain = RandomFile(seed);
    TArray<uint8_t> out;
    EXPECT_TRUE(TrnBloatTextureFile(plain.data(), (unsigned)plain.size(), &out));
    return Bytes(out.Ptr(), out.Ptr() + out.Count());
}

// Reads the data from a buffer of exactly its size. Empty data skips the copy, since a vector
// without elements may have a null pointer.
bool Read(TileTexture* entry, const Bytes& data, TArray<uint8_t>* stored) {
    imgtest::CGuarded guarded(data.size());
    if (!data.empty())
        memcpy(guarded.Ptr(), data.data(), data.size());
    return TexReadEntry(entry, guarded.Ptr(), (unsigned)data.size(), stored);
}

TEST(TrnTexFile, ReadingStoredAndPlainFiles) {
    const std::vector<Bytes> levels = RandomLevels(11);
    const Bytes& plain = RandomFile(11);
    const Bytes stored = StoredFile(11);

    // A plain file is expanded once: its stored form comes back for writing.
    CLogCapture log;
    TileTexture entry;
    // Nine characters: the eight of the name and its terminator.
    entry.name.Append(L"tile.dds", 9);
    TArray<uint8_t> rewrite;
    ASSERT_TRUE(Read(&entry, plain, &rewrite));
    EXPECT_EQ(Bytes(rewrite.Ptr(), rewrite.Ptr() + rewrite.Count()), stored);
    EXPECT_EQ(log.Count(L"Bloating terrain texture: 'tile.dds'"), 1u);
    EXPECT_EQ(entry.averageColour, 21u << 11 | 10u);
    // A smaller level is compared because it is kept as it came, unlike level 0 with its changed
    // borders.
    EXPECT_EQ(memcmp(entry.hiRes[4], levels[4].data(), levels[4].size()), 0);

    // The stored form is read as it is: nothing to write, no bloat logged.
    TileTexture again;
    again.name.Append(L"tile.dds", 9);
    ASSERT_TRUE(Read(&again, stored, &rewrite));
    // The array still held the first read's bytes, so this shows that it is emptied when there is
    // nothing to write.
    EXPECT_EQ(rewrite.Count(), 0u);
    // The log spans both reads: still one means that the second added none.
    EXPECT_EQ(log.Count(L"Bloating terrain texture"), 1u);
    // DXT3 takes one byte a texel, so 128 x 128 is all of level 0, and 16 x 16 all of level 3.
    EXPECT_EQ(memcmp(again.loRes[0], entry.loRes[0], 128 * 128), 0);
    EXPECT_EQ(memcmp(again.loRes[3], entry.loRes[3], 16 * 16), 0);
}

TEST(TrnTexFile, DamagedStoredFilesLeaveSolidWhite) {
    const Bytes stored = StoredFile(5);
    const Stored parts = Split(stored);
    const unsigned size = (unsigned)stored.size();
    // A copy of the stored file with one 32-bit value replaced; the cases aim it at the trailer's
    // offset.
    auto patch = [&](unsigned at, uint32_t value) {
        Bytes d = stored;
        LePut32(&d[at], value);
        return d;
    };
    // A container whose chunk 2 has 3 bytes, or whose chunk 1 is a 64 x 64 image.
    auto rebuilt = [&](const Bytes& lores, const Bytes& colour) {
        Bytes d(stored.begin(), stored.begin() + parts.offset);
        const HRiff riff = RiffCreate(7);
        TArray<uint8_t>* chunk = RiffBeginChunk(riff, 1);
        chunk->Append(lores.data(), (unsigned)lores.size());
        RiffEndChunk(riff, 1);
        chunk = RiffBeginChunk(riff, 2);
        chunk->Append(colour.data(), (unsigned)colour.size());
        RiffEndChunk(riff, 2);
        TArray<uint8_t> container;
        RiffSerialize(riff, &container);
        RiffClose(riff);
        d.insert(d.end(), container.Ptr(), container.Ptr() + container.Count());
        // Starts as zeros, which leaves the middle word at the 0 that Split expects.
        Bytes trailer(12);
        LePut32(&trailer[0], parts.offset);
        LePut32(&trailer[8], 0x41545458);
        d.insert(d.end(), trailer.begin(), trailer.end());
        return d;
    };
    const struct {
        const char* what;
        Bytes data;
        bool bloats;  // read as a plain file: its trailer is gone or its offset not inside it
    } cases[] = {
        {"offset past the end", patch(size - 12, size), true},
        {"offset at the trailer", patch(size - 12, size - 12), false},
        {"offset far out", patch(size - 12, 0xFFFFFFF0), true},
        {"offset into the image", patch(size - 12, 100), false},
        {"container cut", Bytes(stored.begin(), stored.begin() + parts.offset + 20), true},
        {"colour of 3 bytes", rebuilt(parts.lores, {1, 2, 3}), false},
        {"no colour", rebuilt(parts.lores, {}), false},
        {"low resolution too small", rebuilt(trntest::Tiles().files.at("small.dds"), {1, 2}), false},
        {"low resolution not an image", rebuilt(Bytes(300, 7), {1, 2}), false},
        {"image cut", [&] {
             Bytes d = stored;
             // Takes 200 bytes out of the image and lowers the offset by as much, so trailer and
             // container still agree and the image alone is damaged.
             d.erase(d.begin() + 200, d.begin() + 400);
             LePut32(&d[d.size() - 12], parts.offset - 200);
             return d;
         }(), false},
    };
    for (const auto& c : cases) {
        CLogCapture log;
        TileTexture entry;
        entry.name.Append(L"t", 2);
        TArray<uint8_t> rewrite;
        const bool loaded = Read(&entry, c.data, &rewrite);
        EXPECT_EQ(log.Saw(L"Bloating terrain texture"), c.bloats) << c.what;
        // What the image library makes of the whole damaged file is left open; what is fixed is
        // that success and a form to write back come together.
        if (c.bloats) {
            // Expanded again from the image in front, when the image library
            // still reads it: then a whole stored form is there to write back.
            EXPECT_EQ(loaded, rewrite.Count() != 0) << c.what;
            if (loaded) {
                EXPECT_EQ(LeGet32(rewrite.Ptr() + rewrite.Count() - 4), 0x41545458u) << c.what;
            }
            continue;
        }
        EXPECT_FALSE(loaded) << c.what;
        EXPECT_EQ(rewrite.Count(), 0u) << c.what;
        // Still solid white.
        const uint8_t* block = (const uint8_t*)entry.loRes[0];
        // Full alpha in the first eight texels, then colour 0 white and colour 1 zero: the look of
        // an entry that no data has replaced.
        EXPECT_EQ(LeGet32(block), 0xFFFFFFFFu) << c.what;
        EXPECT_EQ(LeGet32(block + 8), 0xFFFFu) << c.what;
        EXPECT_EQ(entry.averageColour, 0xFFFF) << c.what;
    }
}

// A terrain's texture list from files on disk: a plain file is written back
// in its stored form once and read as it is afterwards; a name given twice
// (in another case) is one entry; a missing file is solid white.
TEST(TrnTexFile, TextureListFromFiles) {
    HostFolder dir("trn-texlist");
    const Bytes& plain = RandomFile(21);
    ASSERT_TRUE(dir.Write("grass.dds", plain.data(), plain.size()));
    auto wide = [](const std::string& s) { return std::wstring(s.begin(), s.end()); };
    // The names stand one after another, each closed by its own zero, and the count passed along
    // tells how many there are.
    std::wstring names = wide(dir.Win("grass.dds")) + L'\0' + wide(dir.Win("GRASS.DDS")) + L'\0' +
                         wide(dir.Win("missing.dds")) + L'\0';

    Terrain* terrain = TrnCreateDefault({0, 0, 3072, 3072}, 0);
    ASSERT_TRUE(terrain);
    // The default terrain's empty list: one solid white entry, no colours.
    unsigned count = 99;
    TrnGetTextureColors(terrain, &count);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(terrain->textures.work.entries.Count(), 1u);
    EXPECT_STREQ(terrain->textures.work.entries[0]->name.Ptr(), L"SolidWhite");

    CLogCapture log;
    TrnSetTextureFiles(terrain, 3, names.c_str());
    // One expansion for two listed names, as they share an entry.
    EXPECT_EQ(log.Count(L"Bloating terrain texture"), 1u);
    EXPECT_EQ(log.Count(L"missing.dds' failed to load.Solid texture substituted."), 1u);
    const Bytes written = dir.Read("grass.dds");
    EXPECT_EQ(written, StoredFile(21));
    const TexWork& work = terrain->textures.work;
    ASSERT_EQ(work.entries.Count(), 3u);
    EXPECT_EQ(work.entries[0], work.entries[1]);
    const uint16_t* colours = TrnGetTextureColors(terrain, &count);
    // Colours are counted per listed name, so the shared entry appears twice and the missing file
    // has its white.
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(colours[0], 21u << 11 | 10u);
    EXPECT_EQ(colours[1], colours[0]);
    EXPECT_EQ(colours[2], 0xFFFF);

    // A count of 1 takes just the first name of the same string. Its file now has the stored form,
    // so the log's total stays at 1 and the file is unchanged.
    TrnSetTextureFiles(terrain, 1, names.c_str());
    EXPECT_EQ(log.Count(L"Bloating terrain texture"), 1u);
    EXPECT_EQ(dir.Read("grass.dds"), written);
    EXPECT_EQ(TrnGetTextureColors(terrain, &count)[0], 21u << 11 | 10u);
    TrnDestroy(terrain);
}

// A dependency list longer than the terrain's 63 textures keeps the first 63.
TEST(TrnTexFile, HostileTextureCount) {
    Terrain* terrain = TrnCreateDefault({0, 0, 3072, 3072}, 0);
    ASSERT_TRUE(terrain);
    std::wstring names;
    for (unsigned i = 0; i < 70; ++i)
        names += L"absent" + std::to_wstring(i) + L".dds" + L'\0';
    CLogCapture log;
    TrnSetTextureFiles(terrain, 70, names.c_str());
    EXPECT_TRUE(log.Saw(L"Terrain: 70 textures, the first 63 kept"));
    unsigned count = 0;
    TrnGetTextureColors(terrain, &count);
    EXPECT_EQ(count, 63u);
    // Eight tiles across: 7 x 7 = 49 would be too few for 63 textures, while 8 x 8 = 64 holds
    // them.
    EXPECT_EQ(terrain->textures.work.atlas.tileDims[0], 8u);
    TrnDestroy(terrain);
}

}  // namespace
