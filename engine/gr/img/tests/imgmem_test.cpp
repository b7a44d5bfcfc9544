/*
 * Tests the single heap block that holds an image's mip levels: a table of level pointers, then an
 * optional palette, then the pixels. Slot 0 points to the largest level, the slots after the last
 * level are null, and one ExeHeapFree releases everything. A cube puts six face pointers in front
 * of six such layouts. The tests pin exact offsets for fresh blocks, follow marked pixels through
 * changes of level count, then damage blocks one pointer at a time to see the validators refuse
 * them. Size limits are checked twice, as a false result from ImgMemCheckSize and as a fatal exit
 * from the allocators.
 */
#include "engine/gr/img/imgmem.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/os/win32/core/exeheap.h"

namespace {

// Offsets are written in pointer sizes so that the expected layouts hold for 32-bit and 64-bit
// builds alike.
const size_t P = sizeof(void*);

size_t Offset(const void* block, const void* p) {
    return (size_t)((const uint8_t*)p - (const uint8_t*)block);
}

// Each level filled with its own byte, so moves and copies show.
void FillLevels(void** block, EGrFormat format, Coord2u dims, unsigned levels, unsigned first) {
    // The first argument is the number the top level will have in a larger chain, so the bytes
    // match the later numbering: levels 0 to 2 filled with first = 9 hold 0x49 to 0x4b, which is
    // 0x40 + level for levels 9 to 11.
    for (unsigned level = 0; level < levels; ++level)
        memset(block[level], (int)(0x40 + first + level), ImgCalcFormatLevelSize(format, dims, level));
}

bool LevelHolds(const void* level, size_t bytes, uint8_t value) {
    for (size_t i = 0; i < bytes; ++i) {
        if (((const uint8_t*)level)[i] != value)
            return false;
    }
    return true;
}

}  // namespace

// Storing the smallest level first is what lets the largest one be dropped from the end of the
// block without moving the others, as RemoveTopLevelInPlace relies on.
TEST(ImgMem, LayoutSmallestLevelFirst) {
    // ARGB 8888 4 x 4: 3 levels of 4, 16 and 64 bytes after a 12-slot table.
    void** block = ImgMemAlloc(GR_FORMAT_ARGB8888, Coord2u(4, 4), 0, nullptr);
    EXPECT_EQ(Offset(block, block[2]), 12 * P);
    EXPECT_EQ(Offset(block, block[1]), 12 * P + 4);
    EXPECT_EQ(Offset(block, block[0]), 12 * P + 20);
    for (unsigned slot = 3; slot < 12; ++slot)
        EXPECT_EQ(block[slot], nullptr) << slot;
    EXPECT_EQ(ExeHeapSize(block), 12 * P + 84);
    EXPECT_TRUE(ImgMemValidate(block, GR_FORMAT_ARGB8888, Coord2u(4, 4), 0, false));
    ExeHeapFree(block);
}

TEST(ImgMem, LevelsAreFourByteAligned) {
    // RGB 888 3 x 3: levels 2 and 1 take 3 bytes but 4 of the block each.
    void** block = ImgMemAlloc(GR_FORMAT_RGB888, Coord2u(3, 3), 0, nullptr);
    EXPECT_EQ(Offset(block, block[2]), 12 * P);
    EXPECT_EQ(Offset(block, block[1]), 12 * P + 4);
    EXPECT_EQ(Offset(block, block[0]), 12 * P + 8);
    EXPECT_EQ(block[3], nullptr);
    // Level 0 has 3 * 3 * 3 = 27 bytes and is rounded up to 28, so the last level is padded too.
    EXPECT_EQ(ExeHeapSize(block), 12 * P + 8 + 28);
    ExeHeapFree(block);
}

TEST(ImgMem, SlotCountAndRequestedLevels) {
    const struct {
        unsigned side, requested, levels, slots;
    } cases[] = {
        {256, 0, 9, 14},  // full chain: levels + 5
        {256, 2, 2, 12},  // at least 12
        {256, 20, 9, 14}, // more than the full chain is cut to it
        {1, 0, 1, 12},
    };
    for (const auto& c : cases) {
        void** block = ImgMemAlloc(GR_FORMAT_A8, Coord2u(c.side, c.side), c.requested, nullptr);
        unsigned levels = 0;
        // The walk ends because the table keeps at least one null slot after the last level.
        while (block[levels])
            ++levels;
        EXPECT_EQ(levels, c.levels) << c.side << " asked " << c.requested;
        // A 8 has no palette, so the smallest level follows the table directly and its offset
        // reveals the slot count: the larger of levels + 5 and 12.
        EXPECT_EQ(Offset(block, block[levels - 1]), c.slots * P) << c.side << " asked " << c.requested;
        ExeHeapFree(block);
    }
}

TEST(ImgMem, PaletteOnlyForPalettedFormats) {
    unsigned* palette = nullptr;
    void** block = ImgMemAlloc(GR_FORMAT_P8, Coord2u(4, 4), 0, &palette);
    EXPECT_EQ(Offset(block, palette), 12 * P);
    EXPECT_EQ(Offset(block, block[2]), 12 * P + IMG_PALETTE_BYTES);
    // The levels hold 1, 4 and 16 bytes; the single pixel of level 2 is rounded up to 4.
    EXPECT_EQ(ExeHeapSize(block), 12 * P + IMG_PALETTE_BYTES + 4 + 4 + 16);
    EXPECT_TRUE(ImgMemValidate(block, GR_FORMAT_P8, Coord2u(4, 4), 0, true));
    // Without the palette flag the smallest level is expected right after the table, so a block
    // with a palette does not fit.
    EXPECT_FALSE(ImgMemValidate(block, GR_FORMAT_P8, Coord2u(4, 4), 0, false));
    ExeHeapFree(block);

    // No palette out: none laid out, even for P 8.
    block = ImgMemAlloc(GR_FORMAT_P8, Coord2u(4, 4), 0, nullptr);
    EXPECT_EQ(Offset(block, block[2]), 12 * P);
    EXPECT_TRUE(ImgMemValidate(block, GR_FORMAT_P8, Coord2u(4, 4), 0, false));
    ExeHeapFree(block);

    // Any non-null value will do: the null expected afterwards then proves that the allocator
    // wrote to the pointer.
    palette = (unsigned*)&palette;
    block = ImgMemAlloc(GR_FORMAT_ARGB8888, Coord2u(4, 4), 0, &palette);
    EXPECT_EQ(palette, nullptr);
    EXPECT_EQ(Offset(block, block[2]), 12 * P);
    // The palette flag means nothing to a format without one.
    EXPECT_TRUE(ImgMemValidate(block, GR_FORMAT_ARGB8888, Coord2u(4, 4), 0, true));
    ExeHeapFree(block);
}

TEST(ImgMem, CubeFaces) {
    // A 12-slot table plus 4 + 16 + 64 bytes of levels, the same as a separate ARGB 8888 4 x 4
    // block.
    const size_t faceBytes = 12 * P + 84;
    void*** cube = ImgMemAllocCube(GR_FORMAT_ARGB8888, Coord2u(4, 4), 0);
    EXPECT_EQ(ExeHeapSize(cube), 6 * P + 6 * faceBytes);
    for (unsigned face = 0; face < 6; ++face) {
        void** table = cube[face];
        EXPECT_EQ(Offset(cube, table), 6 * P + face * faceBytes);
        EXPECT_EQ(Offset(table, table[2]), 12 * P);
        EXPECT_EQ(Offset(table, table[1]), 12 * P + 4);
        EXPECT_EQ(Offset(table, table[0]), 12 * P + 20);
        EXPECT_EQ(table[3], nullptr);
    }
    EXPECT_TRUE(ImgMemValidateCube(cube, GR_FORMAT_ARGB8888, Coord2u(4, 4), 0));
    // The requested count has to equal the block's own: 2 levels are refused here although the
    // block holds 3.
    EXPECT_FALSE(ImgMemValidateCube(cube, GR_FORMAT_ARGB8888, Coord2u(4, 4), 2));
    EXPECT_FALSE(ImgMemValidateCube(cube, GR_FORMAT_ARGB8888, Coord2u(8, 8), 0));
    EXPECT_FALSE(ImgMemValidateCube(nullptr, GR_FORMAT_ARGB8888, Coord2u(4, 4), 0));

    void** face3 = cube[3];
    // Face 3 now repeats face 2, a valid table in the wrong place. Each damage is undone before
    // the next, so every refusal has one cause, and the last check shows the cube is whole again.
    cube[3] = cube[2];
    EXPECT_FALSE(ImgMemValidateCube(cube, GR_FORMAT_ARGB8888, Coord2u(4, 4), 0));
    cube[3] = face3;
    face3[7] = face3;  // a stray slot after the last level
    EXPECT_FALSE(ImgMemValidateCube(cube, GR_FORMAT_ARGB8888, Coord2u(4, 4), 0));
    face3[7] = nullptr;
    // A foreign face 0 pointer is refused without being followed.
    void** face0 = cube[0];
    cube[0] = (void**)(uintptr_t)0x10;
    EXPECT_FALSE(ImgMemValidateCube(cube, GR_FORMAT_ARGB8888, Coord2u(4, 4), 0));
    cube[0] = face0;
    EXPECT_TRUE(ImgMemValidateCube(cube, GR_FORMAT_ARGB8888, Coord2u(4, 4), 0));
    ExeHeapFree(cube);
}

TEST(ImgMem, RemoveTopLevelInPlace) {
    const EGrFormat format = GR_FORMAT_A8;
    void** block = ImgMemAlloc(format, Coord2u(256, 256), 0, nullptr);
    FillLevels(block, format, Coord2u(256, 256), 9, 0);
    void* old[9];
    // The pointers are copied first because the table is rewritten in place by the next call.
    memcpy(old, block, sizeof(old));

    // Dropping the top level moves each pointer down one slot and leaves the pixels where they
    // were, so new level 0 still holds 0x41, the mark of old level 1.
    void** same = ImgMemSetLevelCount(block, format, Coord2u(128, 128), 8);
    ASSERT_EQ(same, block);
    for (unsigned level = 0; level < 8; ++level) {
        EXPECT_EQ(same[level], old[level + 1]) << level;
        EXPECT_TRUE(LevelHolds(same[level], ImgCalcFormatLevelSize(format, Coord2u(128, 128), level),
                               (uint8_t)(0x41 + level)));
    }
    EXPECT_EQ(same[8], nullptr);
    // The dropped level had 65536 bytes, far beyond the 4096 spare bytes the validator tolerates,
    // so the heap block must have shrunk as well. The table keeps its 14 slots where a fresh
    // 8-level block would have 13, and that is accepted.
    EXPECT_TRUE(ImgMemValidate(same, format, Coord2u(128, 128), 0, false));

    // Adding it back keeps the kept levels' data, in place or copied.
    void** grown = ImgMemSetLevelCount(same, format, Coord2u(256, 256), 0);
    // Starts at 1 because level 0 is new and its content is not promised. The block may have
    // moved, so only the returned pointer is used and freed from here on.
    for (unsigned level = 1; level < 9; ++level)
        EXPECT_TRUE(LevelHolds(grown[level], ImgCalcFormatLevelSize(format, Coord2u(256, 256), level),
                               (uint8_t)(0x40 + level)));
    EXPECT_TRUE(ImgMemValidate(grown, format, Coord2u(256, 256), 0, false));
    // Same count: nothing to do.
    EXPECT_EQ(ImgMemSetLevelCount(grown, format, Coord2u(256, 256), 9), grown);
    ExeHeapFree(grown);
}

TEST(ImgMem, LevelCountBeyondTableMakesNewBlock) {
    const EGrFormat format = GR_FORMAT_A8;
    void** block = ImgMemAlloc(format, Coord2u(4, 4), 0, nullptr);  // 3 levels, 12 slots
    FillLevels(block, format, Coord2u(4, 4), 3, 9);

    // Twelve levels plus the closing null need 13 slots, one more than the old table has, so
    // growing in place is impossible. The new table has 12 + 5 = 17 slots.
    void** bigger = ImgMemSetLevelCount(block, format, Coord2u(2048, 2048), 12);
    ASSERT_NE(bigger, block);
    EXPECT_EQ(Offset(bigger, bigger[11]), 17 * P);
    EXPECT_TRUE(ImgMemValidate(bigger, format, Coord2u(2048, 2048), 12, false));
    for (unsigned level = 9; level < 12; ++level)
        EXPECT_TRUE(LevelHolds(bigger[level], ImgCalcFormatLevelSize(format, Coord2u(2048, 2048), level),
                               (uint8_t)(0x40 + level)));

    // Removing top levels from it (the copy path is the same for both directions).
    void** smaller = ImgMemSetLevelCount(bigger, format, Coord2u(8, 8), 0);
    EXPECT_TRUE(ImgMemValidate(smaller, format, Coord2u(8, 8), 0, false));
    // The 8 x 8 chain's level 1 is the original 4 x 4 top, still marked 0x49. Level 0 was level 8
    // of the larger chain, which was never filled, so it is not compared.
    for (unsigned level = 1; level < 4; ++level)
        EXPECT_TRUE(LevelHolds(smaller[level], ImgCalcFormatLevelSize(format, Coord2u(8, 8), level),
                               (uint8_t)(0x48 + level)));
    ExeHeapFree(smaller);
}

TEST(ImgMem, ValidateSlackAndStraySlots) {
    const EGrFormat format = GR_FORMAT_ARGB8888;
    const Coord2u dims(4, 4);
    const size_t exact = 12 * P + 84;
    for (size_t extra : {(size_t)0, (size_t)4096, (size_t)4097}) {
        void** block = (void**)ExeHeapAlloc(exact + extra, 0, __FILE__, __LINE__);
        // Builds the 3-level, 12-slot layout by hand in a block of chosen size; the levels start
        // at 12 * P, right after the table.
        ImgMemSetLevelPointers(block, 32, Coord2u(1, 1), dims, 3, 12, 12 * P);
        // Up to 4096 unused bytes at the end are accepted, and one more is refused.
        EXPECT_EQ(ImgMemValidate(block, format, dims, 0, false), extra <= 4096) << extra;
        ExeHeapFree(block);
    }

    void** block = ImgMemAlloc(format, dims, 0, nullptr);
    block[11] = block[0];
    EXPECT_FALSE(ImgMemValidate(block, format, dims, 0, false));
    block[11] = nullptr;
    void* level1 = block[1];
    // The moved pointer is still aligned and inside the block, so only a check of the exact
    // position can catch it.
    block[1] = (uint8_t*)level1 + 4;
    EXPECT_FALSE(ImgMemValidate(block, format, dims, 0, false));
    block[1] = level1;
    // A smallest-level pointer from elsewhere is refused, not followed.
    void* level2 = block[2];
    // The strays are a low address, a place inside the table itself, and a place 1 MB on, past the
    // end of this small block.
    for (uintptr_t stray : {(uintptr_t)0x10, (uintptr_t)block + 2 * P, (uintptr_t)block + (1u << 20)}) {
        block[2] = (void*)stray;
        EXPECT_FALSE(ImgMemValidate(block, format, dims, 0, false));
    }
    block[2] = level2;
    EXPECT_TRUE(ImgMemValidate(block, format, dims, 0, false));
    EXPECT_FALSE(ImgMemValidate(block, format, dims, 2, false));
    // A 4 x 2 chain also has 3 levels, but they take 4, 8 and 32 bytes, so the positions differ
    // although the count agrees.
    EXPECT_FALSE(ImgMemValidate(block, format, Coord2u(4, 2), 0, false));
    EXPECT_FALSE(ImgMemValidate(block, GR_FORMAT_RGB565, dims, 0, false));
    EXPECT_FALSE(ImgMemValidate(nullptr, format, dims, 0, false));
    ExeHeapFree(block);

    // Two pointers are too small a block for even the smallest table of 12 slots, so it has to be
    // refused by its size before further slots are read.
    void** tiny = (void**)ExeHeapAlloc(2 * P, 0, __FILE__, __LINE__);
    tiny[0] = tiny[1] = nullptr;
    EXPECT_FALSE(ImgMemValidate(tiny, format, Coord2u(1, 1), 0, false));
    ExeHeapFree(tiny);
}

// The last argument asks about a cube. At 16384 x 16384 one face passes at about 1.3 GB, but six
// do not. 65536 x 65536 x 4 bytes is 2^34, which would wrap to 0 in 32 bits and look tiny, so the
// sum must not overflow.
TEST(ImgMem, CheckSize) {
    EXPECT_TRUE(ImgMemCheckSize(GR_FORMAT_ARGB8888, Coord2u(4, 4), 0, false));
    EXPECT_TRUE(ImgMemCheckSize(GR_FORMAT_ARGB8888, Coord2u(16384, 16384), 0, false));  // 1.3 GB
    EXPECT_FALSE(ImgMemCheckSize(GR_FORMAT_ARGB8888, Coord2u(16384, 16384), 0, true));
    EXPECT_TRUE(ImgMemCheckSize(GR_FORMAT_ARGB8888, Coord2u(16384, 16384), 1, false));
    EXPECT_FALSE(ImgMemCheckSize(GR_FORMAT_ARGB8888, Coord2u(65536, 65536), 1, false));
    EXPECT_FALSE(ImgMemCheckSize(GR_FORMAT_DXT1, Coord2u(0xFFFFFFFFu, 0xFFFFFFFFu), 0, false));
    EXPECT_FALSE(ImgMemCheckSize(GR_FORMAT_A8, Coord2u(0xFFFFFFFFu, 1), 0, false));
    EXPECT_TRUE(ImgMemCheckSize(GR_FORMAT_A8, Coord2u(0x10000000u, 1), 0, false));
    EXPECT_FALSE(ImgMemCheckSize(GR_FORMATS, Coord2u(4, 4), 0, false));
    EXPECT_FALSE(ImgMemCheckSize(GR_FORMAT_A8, Coord2u(0, 4), 0, false));
    EXPECT_FALSE(ImgMemCheckSize(GR_FORMAT_A8, Coord2u(4, 0), 0, false));
    EXPECT_TRUE(ImgMemCheckSize(GR_FORMAT_P8, Coord2u(4, 4), 0, false));
    // Refused for its format, not its size: a cube has no place for a palette, and ImgMemAllocCube
    // treats P 8 as a fatal error.
    EXPECT_FALSE(ImgMemCheckSize(GR_FORMAT_P8, Coord2u(4, 4), 0, true));
}

TEST(ImgMemDeath, Misuse) {
    EXPECT_EXIT(ImgMemAllocRaw(8, Coord2u(3, 1), Coord2u(4, 4), 0, nullptr), testing::ExitedWithCode(1),
                "MathIsPow2\\(blockSize.x\\)");
    EXPECT_EXIT(ImgMemAlloc(GR_FORMATS, Coord2u(4, 4), 0, nullptr), testing::ExitedWithCode(1),
                "format < GR_FORMATS");
    EXPECT_EXIT(ImgMemAllocCube(GR_FORMAT_P8, Coord2u(4, 4), 0), testing::ExitedWithCode(1),
                "IMG_FMT_PALETTED");
    // The same request for which ImgMemCheckSize returns false; callers with untested sizes should
    // ask it first, because the allocator ends the process.
    EXPECT_EXIT(ImgMemAlloc(GR_FORMAT_ARGB8888, Coord2u(65536, 65536), 1, nullptr),
                testing::ExitedWithCode(1),
                "bytes < MAX_ALLOC");
    ImgMemLayout layout;
    // Three levels in three slots would leave no null to end the table, so at least one slot more
    // than the level count is required.
    EXPECT_EXIT(ImgMemCalcLayout(&layout, 32, Coord2u(1, 1), Coord2u(4, 4), 3, 3, false),
                testing::ExitedWithCode(1), "levelSlots > levels");
}
