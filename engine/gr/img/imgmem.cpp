/*
 * Lays out a chain of image levels in one heap block: a table of level pointers ended by null
 * slots, an optional palette, then the level data from smallest to largest. A cube is a table of
 * face pointers followed by equally sized images of that form. ImgMemCalcLayout does the size
 * arithmetic and WalkLevelPointers sets or checks the pointers, so allocation, resizing and
 * validation share one layout. Sizes from outside should pass ImgMemCheckSize first, because the
 * allocators assert on a block that is too large. Palette, faces and levels belong to the block
 * and are released with it.
 */
#include "engine/gr/img/imgmem.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/rtlmath.h"

const size_t SLOT_BYTES = sizeof(void*);
const size_t FACE_TABLE_BYTES = IMG_CUBE_FACES * SLOT_BYTES;

// Sizes from callers may be anything: sums saturate instead of wrapping, and
// a saturated size never fits a block.
static uint64_t AddSat(uint64_t a, uint64_t b) {
    uint64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

static uint64_t MulSat(uint64_t a, uint64_t b) {
    uint64_t product;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

// 0 asks for the full chain; more than the full chain is cut to it.
static unsigned ResolveLevelCount(Coord2u dims, unsigned requested) {
    const unsigned full = ImgCalcLevelCount(dims);
    // With a full chain of 9 levels, requests of 0 and 12 both give 9, and 4 gives 4.
    return requested && requested < full ? requested : full;
}

static unsigned LevelSlotsFor(unsigned levels) {
    // Spare slots let ImgMemSetLevelCountRaw add levels later without moving the data, and at
    // least one must remain null to end the table.
    const unsigned slots = levels + IMG_SPARE_LEVEL_SLOTS;
    return slots < IMG_MIN_LEVEL_SLOTS ? IMG_MIN_LEVEL_SLOTS : slots;
}

static uint64_t AlignedLevelSize(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned level) {
    // Rounds up to a multiple of 4, so 5 bytes take 8. A saturated size loses only its two low
    // bits and is still far too large for a block.
    return AddSat(ImgCalcLevelSize64(bitCount, blockSize, dims, level), 3) & ~(uint64_t)3;
}

static uint64_t ImageBytes(const ImgMemLayout& layout) {
    // The first sum cannot wrap: a slot count is 32 bits wide and the palette size is a small
    // constant.
    return AddSat(layout.tableBytes + layout.paletteBytes, layout.dataBytes);
}

static uint64_t CubeBytes(const ImgMemLayout& layout) {
    return AddSat(MulSat(ImageBytes(layout), IMG_CUBE_FACES), FACE_TABLE_BYTES);
}

// Our own callers check outside sizes first (ImgMemCheckSize).
static size_t CheckedBlockBytes(uint64_t bytes) {
    // Checked while still 64 bits wide, so the narrowing below cannot cut off high bits.
    ASSERT(bytes < MAX_ALLOC);
    return (size_t)bytes;
}

static void CheckBlockSize(Coord2u blockSize) {
    ASSERT(MathIsPow2(blockSize.x));
    ASSERT(MathIsPow2(blockSize.y));
}

void ImgMemCalcLayout(ImgMemLayout* layout, unsigned bitCount, Coord2u blockSize, Coord2u dims,
                      unsigned levels, unsigned levelSlots, bool palette) {
    // Strictly more slots than levels, so that a null slot always follows the last level.
    ASSERT(levelSlots > levels);
    layout->tableBytes = (uint64_t)levelSlots * SLOT_BYTES;
    layout->paletteBytes = palette ? IMG_PALETTE_BYTES : 0;
    uint64_t dataBytes = 0;
    for (unsigned level = 0; level < levels; ++level)
        dataBytes = AddSat(dataBytes, AlignedLevelSize(bitCount, blockSize, dims, level));
    layout->dataBytes = dataBytes;
}

// Writes the level pointers, or (write false) tells whether they are already
// exactly so. Only ever called once the whole layout is known to lie inside
// the block, so the offsets cannot wrap.
static bool WalkLevelPointers(void** table, unsigned bitCount, Coord2u blockSize, Coord2u dims,
                              unsigned levels, unsigned levelSlots, size_t offset, bool write) {
    const uintptr_t base = (uintptr_t)table;
    // Goes from the smallest level to the largest. With 8-byte pointers, 4 slots and levels of 64,
    // 16 and 4 bytes, level 2 lies at offset 32, level 1 at 36 and level 0 at 52.
    for (unsigned level = levels; level--;) {
        if (write)
            table[level] = (uint8_t*)table + offset;
        else if ((uintptr_t)table[level] != base + offset)
            return false;
        offset += (size_t)AlignedLevelSize(bitCount, blockSize, dims, level);
    }
    // CountLevels stops at the first of these nulls, and a stray pointer here makes the check
    // fail.
    for (unsigned slot = levels; slot < levelSlots; ++slot) {
        if (write)
            table[slot] = nullptr;
        else if (table[slot])
            return false;
    }
    return true;
}

void ImgMemSetLevelPointers(void** block, unsigned bitCount, Coord2u blockSize, Coord2u dims,
                            unsigned levels, unsigned levelSlots, size_t firstOffset) {
    // firstOffset counts from the table itself, not from the start of the heap block, which
    // matters for the faces of a cube.
    ASSERT(block);
    ASSERT(levelSlots > levels);
    WalkLevelPointers(block, bitCount, blockSize, dims, levels, levelSlots, firstOffset, true);
}

bool ImgMemCheckSize(EGrFormat format, Coord2u dims, unsigned levels, bool cube) {
    if (format >= GR_FORMATS || !dims.x || !dims.y)
        return false;
    const bool paletted = (ImgFmtClassify(format) & IMG_FMT_PALETTED) != 0;
    // The cube layout has no place for a palette.
    if (cube && paletted)
        return false;
    levels = ResolveLevelCount(dims, levels);
    ImgMemLayout layout;
    // A paletted format is measured with its palette, even though ImgMemAlloc leaves that out when
    // the caller passes no palette pointer.
    ImgMemCalcLayout(&layout, ImgFmtGetBitCount(format), ImgCalcBlockSize(format), dims, levels,
                     LevelSlotsFor(levels), paletted);
    // The same strict limit as in CheckedBlockBytes, so a size accepted here passes the
    // allocators' assertion.
    return (cube ? CubeBytes(layout) : ImageBytes(layout)) < MAX_ALLOC;
}

void** ImgMemAllocRaw(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned levels,
                      unsigned** palette, const char file[], int line) {
    CheckBlockSize(blockSize);
    levels = ResolveLevelCount(dims, levels);
    ASSERT(levels);
    const unsigned levelSlots = LevelSlotsFor(levels);
    ImgMemLayout layout;
    // A non-null palette pointer is what reserves the palette space.
    ImgMemCalcLayout(&layout, bitCount, blockSize, dims, levels, levelSlots, palette != nullptr);
    const size_t bytes = CheckedBlockBytes(ImageBytes(layout));
    void** block = (void**)ExeHeapAlloc(bytes, 0, file, line);
    const size_t tableBytes = (size_t)layout.tableBytes;
    ImgMemSetLevelPointers(block, bitCount, blockSize, dims, levels, levelSlots,
                           tableBytes + (size_t)layout.paletteBytes);
    if (palette)
        *palette = (unsigned*)((uint8_t*)block + tableBytes);
    return block;
}

void** ImgMemAlloc(EGrFormat format, Coord2u dims, unsigned levels, unsigned** palette,
                   const char file[], int line) {
    ASSERT(format < GR_FORMATS);
    // For a format without a palette the caller's pointer is nulled and no space is reserved.
    if (palette && !(ImgFmtClassify(format) & IMG_FMT_PALETTED)) {
        *palette = nullptr;
        palette = nullptr;
    }
    return ImgMemAllocRaw(ImgFmtGetBitCount(format), ImgCalcBlockSize(format), dims, levels, palette,
                          file, line);
}

void*** ImgMemAllocCubeRaw(unsigned bitCount, Coord2u blockSize, Coord2u dims, unsigned levels,
                           const char file[], int line) {
    CheckBlockSize(blockSize);
    levels = ResolveLevelCount(dims, levels);
    ASSERT(levels);
    const unsigned levelSlots = LevelSlotsFor(levels);
    ImgMemLayout layout;
    ImgMemCalcLayout(&layout, bitCount, blockSize, dims, levels, levelSlots, false);
    const uint64_t paletteBytes = layout.paletteBytes;
    ASSERT(!paletteBytes);
    const size_t bytes = CheckedBlockBytes(CubeBytes(layout));
    // Each face has its own level table and data, so face n starts n * faceBytes after the face
    // table.
    const size_t faceBytes = (size_t)ImageBytes(layout);
    void*** cube = (void***)ExeHeapAlloc(bytes, 0, file, line);
    for (unsigned face = 0; face < IMG_CUBE_FACES; ++face) {
        void** table = (void**)((uint8_t*)cube + FACE_TABLE_BYTES + face * faceBytes);
        cube[face] = table;
        // Offsets are relative to the face's own table, so every face gets the same ones.
        ImgMemSetLevelPointers(table, bitCount, blockSize, dims, levels, levelSlots,
                               (size_t)layout.tableBytes);
    }
    return cube;
}

static void CheckUnpalettedFormat(EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    // The callers compute their layouts without a palette, so a paletted block would have its
    // palette mistaken for table slots or level data.
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
}

void*** ImgMemAllocCube(EGrFormat format, Coord2u dims, unsigned levels, const char file[], int line) {
    CheckUnpalettedFormat(format);
    return ImgMemAllocCubeRaw(ImgFmtGetBitCount(format), ImgCalcBlockSize(format), dims, levels, file,
                              line);
}

static unsigned CountLevels(void* const* block) {
    unsigned levels = 0;
    // Relies on the null slot every table keeps after its last level.
    while (block[levels])
        ++levels;
    return levels;
}

void** ImgMemSetLevelCountRaw(void** block, unsigned bitCount, Coord2u blockSize, Coord2u dims,
                              unsigned levels, const char file[], int line) {
    CheckBlockSize(blockSize);
    ASSERT(block);
    // dims describes level 0 of the new chain, not of the old one: going from 5 levels to 3 means
    // passing the size of old level 2.
    levels = ResolveLevelCount(dims, levels);
    ASSERT(levels);
    const unsigned prevLevels = CountLevels(block);
    ASSERT(prevLevels);
    // An equal count returns the block untouched; dims is not compared with the old size.
    if (levels == prevLevels)
        return block;

    // The smallest level lies right after the table (these blocks carry no palette).
    const unsigned levelSlots = (unsigned)(((uint8_t*)block[prevLevels - 1] - (uint8_t*)block) / SLOT_BYTES);
    ASSERT(levelSlots > prevLevels);
    // Equality is not enough, because one slot must stay null.
    if (levelSlots > levels) {
        ImgMemLayout layout;
        ImgMemCalcLayout(&layout, bitCount, blockSize, dims, levels, levelSlots, false);
        const size_t bytes = CheckedBlockBytes(ImageBytes(layout));
        // Keeping the slot count keeps the smallest level at its address, so levels are added or
        // dropped at the large end of the block and no data moves. When the heap cannot resize in
        // place, the old block is still used by the copy below.
        if (ExeHeapRealloc(block, bytes, EXE_ALLOC_INPLACE, file, line)) {
            ImgMemSetLevelPointers(block, bitCount, blockSize, dims, levels, levelSlots,
                                   (size_t)layout.tableBytes);
            return block;
        }
    }

    // Levels line up at the small end: old level j is new level j + levels - prevLevels.
    void** copy = ImgMemAllocRaw(bitCount, blockSize, dims, levels, nullptr, file, line);
    const unsigned kept = levels < prevLevels ? levels : prevLevels;
    // One of the two starts is 0. From 3 levels to 5, old level 0 becomes new level 2 and new
    // levels 0 and 1 are not filled here; from 5 to 3, old levels 0 and 1 are dropped.
    const unsigned newFirst = levels - kept;
    const unsigned oldFirst = prevLevels - kept;
    for (unsigned i = 0; i < kept; ++i)
        memcpy(copy[newFirst + i], block[oldFirst + i],
               ImgCalcLevelSize(bitCount, blockSize, dims, newFirst + i));
    // The old pointer is dead from here on, so callers must carry on with the returned one.
    ExeHeapFree(block);
    return copy;
}

void** ImgMemSetLevelCount(void** block, EGrFormat format, Coord2u dims, unsigned levels, const char file[],
                           int line) {
    CheckUnpalettedFormat(format);
    return ImgMemSetLevelCountRaw(block, ImgFmtGetBitCount(format), ImgCalcBlockSize(format), dims, levels,
                                  file, line);
}

// The slot count a table claims: from its level table start to the first byte
// of its smallest level, less what lies between. 0 when the claim cannot be
// true of a block of blockBytes (a foreign pointer, or no room for a null slot).
static unsigned ClaimedLevelSlots(const void* table, const void* smallest, uint64_t between, unsigned levels,
                                  size_t blockBytes) {
    // Wraps when smallest lies too low; the test below rejects that case before the value is used.
    const uint64_t distance = (uint64_t)((uintptr_t)smallest - (uintptr_t)table - between);
    if ((uintptr_t)smallest < (uintptr_t)table + between || distance > blockBytes)
        return 0;
    // A distance that is no multiple of the slot size is rounded down. With 8-byte slots 100
    // becomes 12, which puts the smallest level at 96, and the pointer check then fails.
    const uint64_t slots = distance / SLOT_BYTES;
    return slots > levels ? (unsigned)slots : 0;
}

// Whether size lies within [expected, expected + slack].
static bool SizeMatches(size_t size, uint64_t expected) {
    // The first comparison keeps the subtraction from wrapping.
    return size >= expected && size - expected <= IMG_MEM_MAX_SLACK;
}

bool ImgMemValidate(void* const* block, EGrFormat format, Coord2u dims, unsigned levels, bool palette) {
    ASSERT(format < GR_FORMATS);
    const unsigned bitCount = ImgFmtGetBitCount(format);
    const Coord2u blockSize = ImgCalcBlockSize(format);
    CheckBlockSize(blockSize);
    if (!block)
        return false;
    levels = ResolveLevelCount(dims, levels);
    ASSERT(levels);

    const size_t blockBytes = ExeHeapSize(block);
    // The table must hold all levels and a null slot, with room left for data, before block[levels
    // - 1] may be read. For 9 levels of 8-byte pointers that means more than 80 bytes.
    if (blockBytes <= (levels + 1) * SLOT_BYTES)
        return false;
    // With palette false, a paletted format is expected to have no palette space in its block.
    const bool paletted = palette && (ImgFmtClassify(format) & IMG_FMT_PALETTED);
    const uint64_t paletteBytes = paletted ? IMG_PALETTE_BYTES : 0;
    // The slot count is not stored anywhere, so it is worked out from where the smallest level
    // lies.
    const unsigned levelSlots = ClaimedLevelSlots(block, block[levels - 1], paletteBytes, levels, blockBytes);
    if (!levelSlots)
        return false;
    ImgMemLayout layout;
    ImgMemCalcLayout(&layout, bitCount, blockSize, dims, levels, levelSlots, paletted);
    // Has to come before the pointer walk: it proves that the layout fits the block, so the
    // offsets there cannot wrap.
    if (!SizeMatches(blockBytes, ImageBytes(layout)))
        return false;
    // The const_cast is harmless, as a walk with write false only reads.
    return WalkLevelPointers(const_cast<void**>(block), bitCount, blockSize, dims, levels, levelSlots,
                             (size_t)(layout.tableBytes + paletteBytes), false);
}

bool ImgMemValidateCubeRaw(void** const* cube, unsigned bitCount, Coord2u blockSize, Coord2u dims,
                           unsigned levels) {
    CheckBlockSize(blockSize);
    if (!cube)
        return false;
    levels = ResolveLevelCount(dims, levels);
    ASSERT(levels);

    const size_t blockBytes = ExeHeapSize(cube);
    // Room for the face pointers, face 0's levels and its null slot, and something beyond them.
    if (blockBytes <= (levels + IMG_CUBE_FACES + 1) * SLOT_BYTES)
        return false;
    // Face 0's table is read only once it is known to lie in the block.
    const uintptr_t faces = (uintptr_t)cube + FACE_TABLE_BYTES;
    if ((uintptr_t)cube[0] != faces)
        return false;
    // Face 0 stands for all faces here; the others are held to the same slot count below. The
    // limit leaves out the face table, which lies before face 0.
    const unsigned levelSlots = ClaimedLevelSlots(cube[0], cube[0][levels - 1], 0, levels,
                                                  blockBytes - FACE_TABLE_BYTES);
    if (!levelSlots)
        return false;
    ImgMemLayout layout;
    ImgMemCalcLayout(&layout, bitCount, blockSize, dims, levels, levelSlots, false);
    if (!SizeMatches(blockBytes, CubeBytes(layout)))
        return false;
    const size_t faceBytes = (size_t)ImageBytes(layout);
    // Every face pointer is compared before any table of faces 1 to 5 is read, so the second loop
    // follows only addresses inside the block.
    for (unsigned face = 0; face < IMG_CUBE_FACES; ++face) {
        if ((uintptr_t)cube[face] != faces + face * faceBytes)
            return false;
    }
    for (unsigned face = 0; face < IMG_CUBE_FACES; ++face) {
        if (!WalkLevelPointers(cube[face], bitCount, blockSize, dims, levels, levelSlots,
                               (size_t)layout.tableBytes, false))
            return false;
    }
    return true;
}

bool ImgMemValidateCube(void** const* cube, EGrFormat format, Coord2u dims, unsigned levels) {
    CheckUnpalettedFormat(format);
    return ImgMemValidateCubeRaw(cube, ImgFmtGetBitCount(format), ImgCalcBlockSize(format), dims, levels);
}
