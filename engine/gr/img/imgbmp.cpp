// Windows bitmaps: 8, 16, 24 and 32 bits, bit-field masks, 8-bit run-length.
#include "engine/gr/img/imgbmp.h"

#include <cstring>

#include "engine/gr/img/imgfileio.h"

// Reads uncompressed, bit-field and 8-bit run-length Windows bitmaps into a packed image level,
// and writes such files from one. Recognising and loading share a single header parser, so the
// format and size handed out by the first are checked again by the second before pixels move.
// Files hold the bottom row first while levels hold the top row first, so both directions flip
// rows. Saving lays out an uncompressed file, optionally tries run-length coding in the same room,
// and fills in the size fields once the outcome is known.
static const unsigned BMP_FILE_HEADER = 14;
static const unsigned BMP_INFO_HEADER = 40;
static const unsigned BMP_MASK_BYTES = 12;
static const unsigned BMP_RGB = 0;
static const unsigned BMP_RLE8 = 1;
static const unsigned BMP_BITFIELDS = 3;

// Rows of the file are padded to whole 32-bit words.
static uint64_t BmpRowBytes(unsigned bitCount, unsigned width) {
    // Worked in 64 bits because the width comes straight from a file. Five pixels of 24 bits take
    // 15 bytes and give 16.
    return ((uint64_t)bitCount * width / 8 + 3) & ~(uint64_t)3;
}

// Filled by BmpParse field by field, so it holds a usable description only after that returned
// true. infoSize counts from byte 14, whereas offBits counts from the start of the file.
struct BmpInfo {
    EGrFormat format;
    Coord2u dims;
    unsigned bitCount;
    unsigned compression;
    uint32_t infoSize;
    uint32_t offBits;
};

// Where the palette (or, for a 40-byte bit-field header, the masks) begin.
static uint64_t BmpPaletteOffset(const BmpInfo& info) {
    uint64_t offset = (uint64_t)BMP_FILE_HEADER + info.infoSize;
    // A longer info header holds the masks within its own size, so nothing is added for it. A
    // 40-byte header with masks gives 14 + 40 + 12 = 66.
    if (info.infoSize == BMP_INFO_HEADER && info.compression == BMP_BITFIELDS)
        offset += BMP_MASK_BYTES;
    return offset;
}

static bool BmpParse(const CImgFileBytes& in, BmpInfo* info) {
    const unsigned bytes = in.Bytes();
    // The fixed fields read before the next size check end at byte 30: the bit count is the two
    // bytes at 28.
    if (bytes < 30)
        return false;
    info->infoSize = in.U32(14);
    if (info->infoSize < 16 || info->infoSize > bytes)
        return false;
    if (in.U8(0) != 'B' || in.U8(1) != 'M' || in.U32(2) != bytes || in.U32(6))
        return false;
    info->offBits = in.U32(10);
    if (info->offBits < (uint64_t)info->infoSize + BMP_FILE_HEADER || in.U16(26) != 1)
        return false;
    // Files of 1 or 4 bits per pixel are refused here, so the loader can count whole bytes per
    // pixel.
    info->bitCount = in.U16(28);
    if (info->bitCount != 8 && info->bitCount != 16 && info->bitCount != 24 && info->bitCount != 32)
        return false;
    info->compression = BMP_RGB;
    if (info->infoSize >= BMP_INFO_HEADER) {
        info->compression = in.U32(30);
        if (info->compression != BMP_RGB && info->compression != BMP_BITFIELDS &&
            !(info->compression == BMP_RLE8 && info->bitCount == 8))
            return false;
    }

    if (info->infoSize >= BMP_INFO_HEADER && info->compression == BMP_BITFIELDS && bytes > 65) {
        unsigned masks[IMG_CHANNELS];
        masks[IMG_CHANNEL_R] = in.U32(54);
        masks[IMG_CHANNEL_G] = in.U32(58);
        masks[IMG_CHANNEL_B] = in.U32(62);
        // The alpha mask is read only from a header long enough to contain it; otherwise the
        // pixels count as having no alpha.
        masks[IMG_CHANNEL_A] = info->infoSize >= 56 ? in.U32(66) : 0;
        // An 8-bit file that calls itself bit-field but has empty masks and a nonzero colour count
        // is taken as a paletted one.
        if (info->bitCount == 8 && in.U32(46) && !(masks[0] | masks[1] | masks[2] | masks[3])) {
            info->format = GR_FORMAT_P8;
        } else {
            info->format = ImgFmtFromMasks(masks, 0);
            // The format may be narrower than the file's pixels, since the loader then copies the
            // low bytes of each pixel, but never wider, as it would read into the next one.
            if (info->format == GR_FORMATS || ImgFmtGetBitCount(info->format) > info->bitCount)
                return false;
        }
    } else {
        // Without masks the layout follows from the bit count. A 32-bit file becomes RGB888 too,
        // and its fourth byte is dropped on loading.
        switch (info->bitCount) {
            case 8: info->format = GR_FORMAT_P8; break;
            case 16: info->format = GR_FORMAT_RGB555; break;
            default: info->format = GR_FORMAT_RGB888; break;
        }
    }

    if (info->format == GR_FORMAT_P8) {
        if (info->infoSize < BMP_INFO_HEADER)
            return false;
        uint64_t paletteStart = BmpPaletteOffset(*info);
        // The order of the two tests matters: the unsigned subtraction would wrap if the palette
        // began after the pixels. With a 40-byte header the palette starts at 54, so 256 colours
        // need offBits of at least 54 + 1024 = 1078.
        if (paletteStart > info->offBits || info->offBits - paletteStart < (uint64_t)in.U32(46) * 4)
            return false;
    }

    const uint32_t imageSize = in.U32(34);
    // The sum is taken in 64 bits so it cannot wrap. Passing this also makes the later bytes -
    // offBits valid.
    if (bytes < (uint64_t)info->offBits + imageSize)
        return false;
    info->dims = Coord2u(in.U32(18), in.U32(22));
    // Top-down files (negative height) are not read.
    if (!info->dims.x || !info->dims.y || (int32_t)info->dims.y < 0)
        return false;
    // Compressed data has no fixed length per row, so the size in the header is held against what
    // the remaining bytes could describe at best.
    if (info->compression == BMP_RLE8) {
        // A code of two bytes stands for at most 255 pixels. Codes that skip
        // (end of line, end of bitmap, move) could stand for any number, but
        // no encoder leaves most of an image to them.
        if ((uint64_t)info->dims.x * info->dims.y > ImgFileMostDescribed(bytes - info->offBits, 2, 255))
            return false;
    } else {
        const uint64_t pixelBytes = BmpRowBytes(info->bitCount, info->dims.x) * info->dims.y;
        // An image size of zero is accepted as not given; the check against the real file length
        // below applies either way.
        if (imageSize && imageSize < pixelBytes)
            return false;
        // Every row must be there: the loader copies whole rows.
        if (bytes - info->offBits < pixelBytes)
            return false;
    }
    return true;
}

bool ImgBmpIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels) {
    BmpInfo info;
    // The outputs are written only on success, so a caller's values stay as they were when the
    // data is refused. Run-length data is not decoded here.
    if (!BmpParse(CImgFileBytes(data, bytes), &info))
        return false;
    *format = info.format;
    *dims = info.dims;
    *levels = 1;
    return true;
}

bool ImgBmpLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette) {
    ASSERT(levels == 1);
    CImgFileBytes in(data, bytes);
    BmpInfo info;
    // Whatever the caller was told by the recogniser holds for the same data.
    if (!BmpParse(in, &info) || info.format != format || info.dims.x != dims.x || info.dims.y != dims.y)
        return false;

    if (palette) {
        const uint64_t start = BmpPaletteOffset(info);
        // The entry count comes from the gap before the pixels, not from the header's colour
        // count. A gap of 64 bytes yields 16 colours, and entries 16 to 255 become opaque black.
        // The file's fourth byte per entry is replaced by full alpha.
        uint64_t count = start < info.offBits ? (info.offBits - start) / 4 : 0;
        if (count > IMG_PALETTE_ENTRIES)
            count = IMG_PALETTE_ENTRIES;
        for (unsigned i = 0; i < IMG_PALETTE_ENTRIES; ++i)
            palette[i] = i < count ? 0xFF000000 | (in.U32(start + 4 * i) & 0xFFFFFF) : 0xFF000000;
    }

    uint8_t* level = (uint8_t*)bits[0];
    if (info.compression == BMP_RLE8) {
        ImgBmpDecodeRle8(level, dims, in.Ptr() + info.offBits, in.Ptr() + bytes);
        return true;
    }

    // These differ when the file's pixels are wider than the format, as with a 32-bit file read as
    // RGB888: 4 against 3.
    const unsigned sourceBpp = info.bitCount / 8;
    const unsigned destBpp = ImgFmtGetBitCount(format) / 8;
    const unsigned rowBytes = (unsigned)BmpRowBytes(info.bitCount, dims.x);
    const unsigned destRow = dims.x * destBpp;
    for (unsigned y = 0; y < dims.y; ++y) {
        const uint8_t* source = in.Ptr() + info.offBits + (uint64_t)y * rowBytes;
        // With four rows, file row 0 lands in level row 3. Level rows are packed, so the file's
        // row padding is not carried over.
        uint8_t* dest = level + (uint64_t)(dims.y - 1 - y) * destRow;
        if (sourceBpp == destBpp) {
            memcpy(dest, source, destRow);
            continue;
        }
        for (unsigned x = 0; x < dims.x; ++x, source += sourceBpp, dest += destBpp)
            memcpy(dest, source, destBpp);
    }
    return true;
}

// Run-length decoding. x == width means the row is full and waits for its
// end-of-line code; pixels decoded meanwhile are dropped.
void ImgBmpDecodeRle8(uint8_t* level, Coord2u dims, const uint8_t* source, const uint8_t* sourceEnd) {
    // The first position past the image. Fills must not go beyond it, or the reversed row number
    // would wrap below zero.
    const uint64_t total = (uint64_t)dims.x * dims.y;
    unsigned x = 0;
    unsigned y = 0;  // file row: level row dims.y - 1 - y
    // Past the end of the data this yields zeros, so a code cut in half still decodes without
    // reading on.
    auto next = [&]() -> unsigned { return source < sourceEnd ? *source++ : 0u; };
    auto fill = [&](uint64_t from, uint64_t to, uint8_t value) {
        // Linear positions in file row order; rows map to level rows in reverse.
        while (from < to) {
            // Each pass covers the part within one row. In a 4 by 3 image, positions 2 to 9
            // (exclusive) become two pixels of file row 0, four of row 1 and one of row 2.
            unsigned row = (unsigned)(from / dims.x);
            unsigned col = (unsigned)(from % dims.x);
            unsigned run = (unsigned)(to - from < dims.x - col ? to - from : dims.x - col);
            memset(level + (uint64_t)(dims.y - 1 - row) * dims.x + col, value, run);
            from += run;
        }
    };
    auto put = [&](unsigned value) {
        if (x < dims.x)
            level[(uint64_t)(dims.y - 1 - y) * dims.x + x++] = (uint8_t)value;
    };

    while (y < dims.y && source < sourceEnd) {
        const unsigned count = next();
        const unsigned code = next();
        if (count) {
            for (unsigned i = 0; i < count; ++i)
                put(code);
            continue;
        }
        // For a full row this is the start of the next one: width 4, y 1 and x 4 give 8.
        const uint64_t pos = (uint64_t)y * dims.x + x;
        if (code == 0) {  // end of line
            // Pixels left out at the end of a row or of the bitmap get index 255, while those
            // passed over by a move get index 0.
            if (x < dims.x)
                fill(pos, (uint64_t)(y + 1) * dims.x, 255);
            ++y;
            x = 0;
        } else if (code == 1) {  // end of bitmap
            fill(pos, total, 255);
            return;
        } else if (code == 2) {  // move
            const unsigned dx = next();
            const unsigned dy = next();
            // The move is linear, so a step past the right edge carries into the next row. At
            // width 10, x 8 and y 2, a move of 3 and 1 goes from 28 to 41, which is y 4, x 1. A
            // target cut to total gives y equal to the height and ends the loop.
            uint64_t to = pos + dx + (uint64_t)dy * dims.x;
            if (to > total)
                to = total;
            fill(pos, to, 0);
            y = (unsigned)(to / dims.x);
            x = (unsigned)(to % dims.x);
        } else {  // literal block, padded to an even length
            // Bytes are consumed even where put drops the pixel; otherwise the rest would be read
            // as codes out of step.
            for (unsigned i = 0; i < code; ++i)
                put(next());
            if (code & 1)
                next();
        }
    }
    // Data ended early: the rest reads as skipped by an end of bitmap.
    if (y < dims.y)
        fill((uint64_t)y * dims.x + x, total, 255);
}

// Bounded output of the run-length encoder.
struct BmpRleOut {
    uint8_t* cursor;
    const uint8_t* end;
    uint8_t* start;

    // Excess bytes are dropped and the cursor stops at end, so a completely full buffer may mean
    // the output was cut short.
    void Put(unsigned value) {
        if (cursor < end)
            *cursor++ = (uint8_t)value;
    }
};

static void BmpFlushLiterals(BmpRleOut* out, const uint8_t* literals, unsigned count) {
    // After a zero byte, the counts 0, 1 and 2 mean end of line, end of bitmap and move, so a
    // literal block needs at least three pixels. One or two go out as runs of length 1, and a
    // count of zero writes nothing.
    if (count >= 3) {
        out->Put(0);
        out->Put(count);
        for (unsigned i = 0; i < count; ++i)
            out->Put(literals[i]);
        if (count & 1)
            out->Put(0);
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        out->Put(1);
        out->Put(literals[i]);
    }
}

// Returns the bytes written. Callers must treat a result equal to the room given as not fitting.
unsigned ImgBmpEncodeRle8(uint8_t* output, const uint8_t* outputEnd, const uint8_t* level, Coord2u dims) {
    ASSERT(output <= outputEnd);
    BmpRleOut out = {output, outputEnd, output};
    // Starts at the last level row, which is the file's first; inside the body y is already
    // decremented.
    for (unsigned y = dims.y; y--;) {
        const uint8_t* row = level + (uint64_t)y * dims.x;
        // Pending literals are the bytes just before x.
        unsigned literalStart = 0;
        unsigned x = 0;
        while (x < dims.x) {
            unsigned run = 1;
            while (x + run < dims.x && run < 255 && row[x + run] == row[x])
                ++run;
            // Shorter repeats join the literals. The row 1 2 3 9 9 9 9 9 gives 0 3 1 2 3 0, then 5
            // 9, then the end code.
            if (run >= 4) {
                BmpFlushLiterals(&out, row + literalStart, x - literalStart);
                out.Put(run);
                out.Put(row[x]);
                x += run;
                literalStart = x;
                continue;
            }
            ++x;
            // Keeps the count within one byte, and being even, a full block needs no padding byte.
            if (x - literalStart == 254) {
                BmpFlushLiterals(&out, row + literalStart, 254);
                literalStart = x;
            }
        }
        BmpFlushLiterals(&out, row + literalStart, x - literalStart);
        out.Put(0);
        // The last row written, level row 0, ends with the end-of-bitmap code in place of an end
        // of line.
        out.Put(y ? 0 : 1);
    }
    return (unsigned)(out.cursor - out.start);
}

// Appends one file to fileData, keeping what is already there. A false return comes before
// anything is appended.
bool ImgBmpEncode(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                  unsigned levels, CImgFileData* fileData, bool rle) {
    if (levels != 1)
        return false;
    bool masks = false;
    switch (format) {
        case GR_FORMAT_XRGB8888:
        // These two need explicit masks, because the parser reads unmasked 16-bit pixels as RGB555
        // and 32-bit ones as RGB888.
        case GR_FORMAT_RGB565: masks = true; break;
        case GR_FORMAT_RGB888:
        case GR_FORMAT_RGB555: break;
        case GR_FORMAT_P8: ASSERT(palette); break;
        default: return false;
    }
    ASSERT(bits && fileData);
    const bool paletted = format == GR_FORMAT_P8;
    rle = rle && paletted;
    const unsigned bitCount = ImgFmtGetBitCount(format);
    const uint64_t rowBytes64 = BmpRowBytes(bitCount, dims.x);
    const unsigned headers = BMP_FILE_HEADER + BMP_INFO_HEADER + (masks ? BMP_MASK_BYTES : 0) +
                             (paletted ? IMG_PALETTE_BYTES : 0);
    // Plain pixels start on a 32-bit boundary: a paletted file has 14 + 40 + 1024 = 1078 bytes of
    // headers and starts its pixels at 1080.
    const unsigned plainOffset = (headers + 3) & ~3u;
    const uint64_t plainBytes = rowBytes64 * dims.y;
    if (plainOffset + plainBytes > MAX_ALLOC)
        return false;
    const unsigned rowBytes = (unsigned)rowBytes64;

    const unsigned base = fileData->Count();
    CImgFileWriter writer(fileData);
    // Reserved fields and row padding are not written below; they rely on the appended bytes being
    // zero. Room is taken for the plain file, the largest result.
    uint8_t* header = writer.AppendZero(plainOffset + (unsigned)plainBytes);
    header[0] = 'B';
    header[1] = 'M';
    LePut32(header + 14, BMP_INFO_HEADER);
    LePut32(header + 18, dims.x);
    LePut32(header + 22, dims.y);
    LePut16(header + 26, 1);
    LePut16(header + 28, bitCount);
    if (paletted) {
        LePut32(header + 46, IMG_PALETTE_ENTRIES);
        LePut32(header + 50, IMG_PALETTE_ENTRIES);
    }
    // Moves past each optional part as it is written, so it ends up at the first byte after the
    // palette.
    uint8_t* tail = header + BMP_FILE_HEADER + BMP_INFO_HEADER;
    if (masks) {
        unsigned m[IMG_CHANNELS];
        ImgFmtGetMasks(m, format);
        LePut32(tail, m[IMG_CHANNEL_R]);
        LePut32(tail + 4, m[IMG_CHANNEL_G]);
        LePut32(tail + 8, m[IMG_CHANNEL_B]);
        tail += BMP_MASK_BYTES;
    }
    if (paletted) {
        // Alpha is not kept in the file: the fourth byte is written as zero, and loading makes
        // every entry opaque.
        for (unsigned i = 0; i < IMG_PALETTE_ENTRIES; ++i)
            LePut32(tail + 4 * i, palette[i] & 0xFFFFFF);
        tail += IMG_PALETTE_BYTES;
    }

    const uint8_t* level = (const uint8_t*)bits[0];
    unsigned offset = plainOffset;
    unsigned compression = masks ? BMP_BITFIELDS : BMP_RGB;
    unsigned fileBytes = plainOffset + (unsigned)plainBytes;
    bool encoded = false;
    if (rle) {
        // Run-length data follows the palette directly.
        const unsigned rleOffset = (unsigned)(tail - header);
        ASSERT_TEXT(rleOffset == BMP_FILE_HEADER + BMP_INFO_HEADER + IMG_PALETTE_BYTES,
                    "offset == imageOffsetCompressed");
        uint8_t* start = header + rleOffset;
        const unsigned limit = (unsigned)plainBytes;
        const unsigned written = ImgBmpEncodeRle8(start, start + limit, level, dims);
        // Strictly less, since a result that fills the limit may have lost bytes; an equal size
        // would gain nothing anyway.
        if (written < limit) {
            offset = rleOffset;
            compression = BMP_RLE8;
            fileBytes = rleOffset + written;
            encoded = true;
        } else {
            // The failed attempt left bytes in the gap before the plain pixels and in the row
            // padding, which the row copies below do not overwrite.
            memset(start, 0, plainOffset + limit - rleOffset);
        }
    }
    if (!encoded) {
        const unsigned levelRow = dims.x * bitCount / 8;
        for (unsigned y = 0; y < dims.y; ++y)
            memcpy(header + plainOffset + (uint64_t)y * rowBytes, level + (uint64_t)(dims.y - 1 - y) * levelRow,
                   levelRow);
    }
    // These fields wait until here because they depend on which encoding was kept. The parser
    // compares the first with the whole file length.
    LePut32(header + 2, fileBytes);
    LePut32(header + 10, offset);
    LePut32(header + 30, compression);
    LePut32(header + 34, fileBytes - offset);
    // Gives back the room that run-length data did not use; for a plain file the size stays the
    // same.
    fileData->SetSize(base + fileBytes);
    return true;
}

bool ImgBmpSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData) {
    return ImgBmpEncode(bits, palette, format, dims, levels, fileData, false);
}

bool ImgBmpSaveRle(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                   unsigned levels, CImgFileData* fileData) {
    // The run-length request takes effect only for P8, and even then plain rows are written when
    // coding does not make the pixels smaller.
    return ImgBmpEncode(bits, palette, format, dims, levels, fileData, true);
}
