/*
 * Expands plain DXT3 tile images into the stored form and loads either form into a texture entry.
 * TexLoadEntry reads the file and passes its bytes to TexReadEntry, which looks for the trailer.
 * With one, ReadStored decodes the bytes directly; without one, TrnBloatTextureFile first builds
 * the stored form in memory and ReadStored decodes that, so both routes end in the same reader.
 * The expanded bytes go back to the file last, and a failed write does not undo the load.
 */
#include "engine/map/terrain/trntexfile.h"

#include <cstdio>
#include <cstring>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "engine/gr/grimage.h"
#include "engine/gr/img/imgbltnode.h"
#include "engine/gr/img/imgprec.h"
#include "engine/map/terrain/trndxt.h"
#include "engine/map/terrain/trntexwork.h"

namespace ITerrain {

// Indexed by corner mask: the piece copied first, then the one blended over it. Mask 6, {0x8001,
// 1}, is the rotated quadrant 1 with the plain quadrant 1 on top.
const int TRN_CORNER_PIECES[16][2] = {
    {0x8000, 0}, {0x8003, -1}, {1, -1},      {0x8000, -1}, {0x8001, -1}, {2, -1},      {0x8001, 1},  {2, 1},
    {3, -1},     {0x8003, 3},  {0x8002, -1}, {0x8000, 3},  {0, -1},      {0, 0x8003},  {0, 1},       {0x8002, 2},
};

}  // namespace ITerrain

using namespace ITerrain;

namespace {

const uint8_t RIFF_TYPE_TILE_TEXTURE = 7;
const uint32_t CHUNK_LORES = 1;
const uint32_t CHUNK_COLOUR = 2;
const unsigned CELL_TEXELS = 32;
const unsigned CELLS_PER_ROW = 4;
const Coord2u HIRES_DIMS = {HTILE_TEXEL_CX, HTILE_TEXEL_CX};
const Coord2u LORES_DIMS = {LTILE_TEXEL_CX, LTILE_TEXEL_CX};
const Coord2u QUARTER_DIMS = {HTILE_TEXEL_CX / 4, HTILE_TEXEL_CX / 4};  // level 2 of the image
const unsigned QUARTER_LEVELS = HTILE_LEVELS - 2;

// An image of the library that frees itself.
struct Image {
    Image() = default;
    Image(EGrFormat format, Coord2u dims, unsigned levels) : bits(GrImageAlloc(format, dims, levels, nullptr)) {}
    ~Image() {
        if (bits)
            GrImageFree(bits);
    }
    // A copy would free the same levels twice.
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    // Hands the levels to the caller, who must free them; the destructor then finds nothing to
    // free.
    void** Release() {
        void** b = bits;
        bits = nullptr;
        return b;
    }
    void** bits = nullptr;
};

// Decodes an image file; false unless it is DXT3 of the given size.
bool Decode(const void* data, unsigned size, Coord2u want, Image* image, unsigned* levels) {
    EGrFormat format;
    Coord2u dims;
    if (!GrImageLoadFromMemory(size, data, &image->bits, nullptr, &format, &dims, levels))
        return false;
    // An image of the wrong kind stays in the caller's Image, whose destructor frees it, so
    // callers need no cleanup on failure.
    return format == GR_FORMAT_DXT3 && dims.x == want.x && dims.y == want.y;
}

// A DXT3 block turned by 180 degrees: texel t becomes texel 15 - t.
void RotateBlock(const uint8_t* in, uint8_t* out) {
    // Alpha is 16 nibbles, low nibble first. Reversing the bytes and swapping the nibbles reverses
    // the texels: 0x21 in byte 7 becomes 0x12 in byte 0.
    for (unsigned i = 0; i < 8; ++i)
        out[i] = (uint8_t)(in[7 - i] >> 4 | in[7 - i] << 4);
    // The two end colours have no position in the block, so only the indices after them move.
    memcpy(out + 8, in + 8, 4);
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned b = in[15 - i];
        // Reverses the four 2-bit indices of a row, 0xE4 becoming 0x1B, while 15 - i reverses the
        // rows.
        out[12 + i] = (uint8_t)((b & 3) << 6 | (b >> 2 & 3) << 4 | (b >> 4 & 3) << 2 | b >> 6);
    }
}

// Level 2 of the image with each 32 x 32 quadrant turned by 180 degrees in place.
void RotateQuadrants(const void* quarter, Image* rotated) {
    const unsigned blocks = QUARTER_DIMS.x / 4;
    const unsigned half = blocks / 2;
    const uint8_t* in = (const uint8_t*)quarter;
    uint8_t* out = (uint8_t*)rotated->bits[0];
    for (unsigned by = 0; by < blocks; ++by) {
        for (unsigned bx = 0; bx < blocks; ++bx) {
            // Mirrors the block within its own quadrant. With 16 blocks across and half = 8,
            // column 0 goes to 7 and column 9 to 14. RotateBlock then turns the texels inside.
            const unsigned tx = half * (bx / half) + half - 1 - bx % half;
            const unsigned ty = half * (by / half) + half - 1 - by % half;
            RotateBlock(in + (by * blocks + bx) * TRN_DXT3_BYTES, out + (ty * blocks + tx) * TRN_DXT3_BYTES);
        }
    }
    GrImageBuildMips(rotated->bits, nullptr, GR_FORMAT_DXT3, QUARTER_DIMS, 1, 0, 0.0f);
}

// Copies one quadrant, at all low-resolution levels, into the cell at cellPos. Piece 0x8003 is
// quadrant 3, texels 32 to 64 both ways, of the rotated copy. PIECE_NONE must be filtered out
// before the call: -1 has every bit set and would pass for that same piece.
void BlitPiece(void* const cells[], Coord2u cellPos, const Image& rotated, void* const quarter[], int piece,
               unsigned flags) {
    const unsigned q = (unsigned)piece & 3;
    const unsigned x0 = CELL_TEXELS * (q & 1), y0 = CELL_TEXELS * (q >> 1 & 1);
    const ImgBltRect rect = {x0, y0, x0 + CELL_TEXELS, y0 + CELL_TEXELS};
    GrImageBlt(cells, nullptr, GR_FORMAT_DXT3, cellPos, LORES_DIMS, (piece & PIECE_ROTATED) ? rotated.bits : quarter,
               nullptr, GR_FORMAT_DXT3, rect, QUARTER_DIMS, LTILE_LEVELS, flags);
}

// The low-resolution image: each cell m the shape of corner mask m, laid out
// cell by cell and saved as "dds".
bool WriteLoRes(void* const hires[], TArray<uint8_t>* chunk) {
    // Skipping two level pointers makes the 64 x 64 level the first, so hires must already have
    // its smaller levels built.
    void* const* quarter = hires + 2;
    Image rotated(GR_FORMAT_DXT3, QUARTER_DIMS, QUARTER_LEVELS);
    RotateQuadrants(quarter[0], &rotated);
    Image cells(GR_FORMAT_DXT3, LORES_DIMS, LTILE_LEVELS);
    for (unsigned m = 0; m < LTILE_CELLS; ++m) {
        const Coord2u pos = {CELL_TEXELS * (m % CELLS_PER_ROW), CELL_TEXELS * (m / CELLS_PER_ROW)};
        // The first piece overwrites the fresh cell and the second is blended over it, so their
        // order matters.
        BlitPiece(cells.bits, pos, rotated, quarter, TRN_CORNER_PIECES[m][0], 0);
        if (TRN_CORNER_PIECES[m][1] != PIECE_NONE)
            BlitPiece(cells.bits, pos, rotated, quarter, TRN_CORNER_PIECES[m][1], GR_BLT_BLEND);
    }
    Image laid(GR_FORMAT_DXT3, LORES_DIMS, LTILE_LEVELS);
    for (unsigned level = 0; level < LTILE_LEVELS; ++level) {
        // Blocks along a cell's side: 8, 4, 2, 1 over the four levels. A fifth level would make a
        // cell smaller than a block, which could not be moved separately.
        const unsigned s = 8 >> level;
        const unsigned rowBlocks = CELLS_PER_ROW * s;
        const uint8_t* in = (const uint8_t*)cells.bits[level];
        uint8_t* out = (uint8_t*)laid.bits[level];
        // The output runs on block by block while the input is addressed by position. At level 0,
        // cell 5 starts at input block 8 * 32 + 8 = 264 and lands at output block 5 * 64 = 320.
        for (unsigned m = 0; m < LTILE_CELLS; ++m)
            for (unsigned r = 0; r < s; ++r)
                for (unsigned c = 0; c < s; ++c, out += TRN_DXT3_BYTES)
                    memcpy(out, in + ((s * (m / CELLS_PER_ROW) + r) * rowBlocks + s * (m % CELLS_PER_ROW) + c) *
                                         TRN_DXT3_BYTES,
                           TRN_DXT3_BYTES);
    }
    CImgFileData file;
    if (!GrImageSave(&file, L"lores.dds", laid.bits, nullptr, GR_FORMAT_DXT3, LORES_DIMS, LTILE_LEVELS))
        return false;
    chunk->Append(file.Ptr(), file.Count());
    return true;
}

// The colour of the 1 x 1 level's first texel, through 8 bits per channel.
uint16_t AverageColour(const uint8_t* block) {
    const unsigned c[2] = {LeGet16(block + 8), LeGet16(block + 10)};
    unsigned channel[2][3];
    for (unsigned i = 0; i < 2; ++i) {
        channel[i][0] = ImgPrecTo8(c[i] >> 11, 5);
        channel[i][1] = ImgPrecTo8(c[i] >> 5 & 63, 6);
        channel[i][2] = ImgPrecTo8(c[i] & 31, 5);
    }
    const unsigned index = block[12] & 3;
    unsigned rgb[3];
    for (unsigned k = 0; k < 3; ++k) {
        const unsigned a = channel[0][k], b = channel[1][k];
        // DXT3 colour blocks always have four colours, whatever the order of the end colours, so
        // c[0] and c[1] are not compared. Channels 255 and 0 give 170 for index 2 and 85 for index
        // 3.
        const unsigned palette[4] = {a, b, (2 * a + b + 1) / 3, (a + 2 * b + 1) / 3};
        rgb[k] = palette[index];
    }
    return (uint16_t)(ImgPrecFrom8(rgb[0], 5) << 11 | ImgPrecFrom8(rgb[1], 6) << 5 | ImgPrecFrom8(rgb[2], 5));
}

// The offset of the container when the data ends with a trailer whose offset
// lies inside it; 0 (never a valid offset: the image comes first) otherwise.
unsigned StoredOffset(const uint8_t* data, unsigned size) {
    if (size < TRN_TEXFILE_TRAILER_BYTES)
        return 0;
    const uint8_t* trailer = data + size - TRN_TEXFILE_TRAILER_BYTES;
    if (LeGet32(trailer + 8) != TRN_TEXFILE_MAGIC || LeGet32(trailer + 4) != 0)
        return 0;
    const unsigned offset = LeGet32(trailer);
    // The size check above keeps this subtraction from wrapping.
    return offset <= size - TRN_TEXFILE_TRAILER_BYTES ? offset : 0;
}

// The entry's images and colour from a stored file; false, with a log line
// and the entry unchanged, when any part is unusable.
bool ReadStored(TileTexture* entry, const uint8_t* data, unsigned size, unsigned offset) {
    const HRiff riff = RiffOpen(RIFF_OPEN_NOCOPY, size - TRN_TEXFILE_TRAILER_BYTES - offset, data + offset);
    if (!riff)
        return false;
    unsigned loBytes = 0, colourBytes = 0;
    const void* lo = RiffGetChunk(riff, CHUNK_LORES, &loBytes);
    const void* colour = RiffGetChunk(riff, CHUNK_COLOUR, &colourBytes);
    Image loRes, hiRes;
    unsigned loLevels = 0, hiLevels = 0;
    bool ok = lo && colour && colourBytes == 2;
    // Missing low-resolution levels are refused, whereas missing levels of the large image are
    // built below.
    if (ok && (!Decode(lo, loBytes, LORES_DIMS, &loRes, &loLevels) || loLevels < LTILE_LEVELS)) {
        LogPrintf(LOG_ERROR, "Terrain texture: the low-resolution image is not DXT3 %u x %u with %u levels",
                  LTILE_TEXEL_CX, LTILE_TEXEL_CX, LTILE_LEVELS);
        ok = false;
    }
    // The image fills the bytes before the container, so the offset is also its size.
    ok = ok && Decode(data, offset, HIRES_DIMS, &hiRes, &hiLevels);
    if (ok) {
        GrImageBuildMips(hiRes.bits, nullptr, GR_FORMAT_DXT3, HIRES_DIMS, hiLevels, 0, 0.0f);
        entry->averageColour = (uint16_t)LeGet16((const uint8_t*)colour);
        // The old images go only once both new ones are decoded, which is what leaves the entry
        // unchanged on failure.
        GrImageFree(entry->loRes);
        GrImageFree(entry->hiRes);
        entry->loRes = loRes.Release();
        entry->hiRes = hiRes.Release();
    }
    // Reached on success and failure alike: a chunk that was obtained is released before the
    // container closes.
    if (lo)
        RiffReleaseChunk(riff, CHUNK_LORES);
    if (colour)
        RiffReleaseChunk(riff, CHUNK_COLOUR);
    RiffClose(riff);
    return ok;
}

}  // namespace

bool TrnBloatTextureFile(const void* data, unsigned size, TArray<uint8_t>* out) {
    out->Clear();
    Image image;
    unsigned levels = 0;
    if (!Decode(data, size, HIRES_DIMS, &image, &levels))
        return false;
    // A plain file may lack levels, but WriteLoRes reads from level 2 and AverageColour reads the
    // last one.
    GrImageBuildMips(image.bits, nullptr, GR_FORMAT_DXT3, HIRES_DIMS, levels, 0, 0.0f);
    CImgFileData file;
    if (!GrImageSave(&file, L"tile.attx", image.bits, nullptr, GR_FORMAT_DXT3, HIRES_DIMS, HTILE_LEVELS))
        return false;
    out->Append(file.Ptr(), file.Count());
    // out was emptied first, so its length after the image is where the container will start.
    const unsigned offset = out->Count();

    const HRiff riff = RiffCreate(RIFF_TYPE_TILE_TEXTURE);
    // A failure is held in ok so that the chunk is still ended and the container closed before
    // returning.
    bool ok = WriteLoRes(image.bits, RiffBeginChunk(riff, CHUNK_LORES));
    RiffEndChunk(riff, CHUNK_LORES);
    uint8_t colour[2];
    LePut16(colour, AverageColour((const uint8_t*)image.bits[HTILE_LEVELS - 1]));
    RiffBeginChunk(riff, CHUNK_COLOUR)->Append(colour, 2);
    RiffEndChunk(riff, CHUNK_COLOUR);
    RiffSerialize(riff, out);
    RiffClose(riff);
    if (!ok) {
        out->Clear();
        return false;
    }
    uint8_t trailer[TRN_TEXFILE_TRAILER_BYTES];
    // The layout StoredOffset checks: offset, zero, magic. The two must change together.
    LePut32(trailer, offset);
    LePut32(trailer + 4, 0);
    LePut32(trailer + 8, TRN_TEXFILE_MAGIC);
    out->Append(trailer, TRN_TEXFILE_TRAILER_BYTES);
    return true;
}

namespace ITerrain {

void TexFileLabel(const TileTexture* entry, char* out, unsigned chars) {
    unsigned stream;
    // An id of 0 means an ordinary path, logged as it is. Id 0x1234 prints as 0x001234, the width
    // counting the prefix.
    if (const unsigned id = ExtractArchiveFileId(entry->name.Ptr(), &stream))
        snprintf(out, chars, "%#08x", id);
    else
        snprintf(out, chars, "%ls", entry->name.Ptr());
}

bool TexReadEntry(TileTexture* entry, const uint8_t* data, unsigned size, TArray<uint8_t>* stored) {
    stored->Clear();
    // Data with a valid trailer is never expanded again, even when ReadStored then refuses it.
    if (const unsigned offset = StoredOffset(data, size))
        return ReadStored(entry, data, size, offset);
    char name[TRN_TEXFILE_LABEL_CHARS];
    TexFileLabel(entry, name, sizeof name);
    LogPrintf(LOG_WARNING, "Bloating terrain texture: '%s'", name);
    // Read from the stored form in hand: a write-back that did not take
    // effect must not send the file round the bloat again.
    return TrnBloatTextureFile(data, size, stored) &&
           ReadStored(entry, stored->Ptr(), stored->Count(), StoredOffset(stored->Ptr(), stored->Count()));
}

bool TexLoadEntry(TileTexture* entry, HFile file) {
    if (!file)
        return false;
    unsigned size = 0;
    const uint8_t* data = (const uint8_t*)FileRead(file, &size);
    TArray<uint8_t> stored;
    const bool loaded = TexReadEntry(entry, data, size, &stored);
    // The expanded form has its own storage, so the file's data can go before the write.
    FileFreeData(file, data);
    // stored is empty when the file already had its trailer, and nothing is written then.
    if (stored.Count() && !FileWrite(file, stored.Ptr(), stored.Count())) {
        char name[TRN_TEXFILE_LABEL_CHARS];
        TexFileLabel(entry, name, sizeof name);
        LogPrintf(LOG_WARNING, "Terrain texture '%s': the stored form could not be written back", name);
    }
    return loaded;
}

}  // namespace ITerrain
