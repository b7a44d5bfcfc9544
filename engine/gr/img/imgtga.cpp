// Truevision TGA: colour-mapped, true-colour and greyscale images, plain or
// run-length, in either row order, with or without the version 2 footer.
#include "engine/gr/img/imgtga.h"

#include <cstring>

#include "engine/gr/img/imgfileio.h"
#include "engine/gr/img/imgpal.h"
#include "engine/gr/img/imgprec.h"

// The stored sizes are fixed: the header is read and written field by field at these byte
// positions, never as a struct.
static const unsigned TGA_HEADER = 18;
static const unsigned TGA_FOOTER = 26;
static const char TGA_SIGNATURE[] = "TRUEVISION-XFILE.";  // 18 bytes with its zero
static const unsigned TGA_TYPE_MAPPED = 1;
static const unsigned TGA_TYPE_TRUE_COLOR = 2;
static const unsigned TGA_TYPE_GREY = 3;
static const unsigned TGA_TYPE_RLE = 8;
static const unsigned TGA_DESC_RIGHT_TO_LEFT = 0x10;
static const unsigned TGA_DESC_TOP_DOWN = 0x20;
static const unsigned TGA_MAX_PACKET = 128;

// What TgaParse learns from a header. Offsets count from the start of the file data, type keeps
// its run-length flag, depth stays 15 where a pixel takes two bytes, and the map fields are 0
// without a colour map.
struct TgaInfo {
    EGrFormat format;
    Coord2u dims;
    unsigned type;
    unsigned depth;
    unsigned descriptor;
    unsigned mapFirst;
    unsigned mapLength;
    unsigned mapBits;
    uint64_t mapOffset;
    uint64_t pixelOffset;
    uint64_t pixelEnd;  // where the image data ends: a footer area or the footer
};

// Compares the last 18 bytes of the file, closing zero included, in either letter case. The file
// must be at least that long, or the subtraction wraps.
static bool TgaHasSignature(const CImgFileBytes& in) {
    const unsigned at = in.Bytes() - sizeof(TGA_SIGNATURE);
    for (unsigned i = 0; i < sizeof(TGA_SIGNATURE); ++i) {
        unsigned c = in.U8(at + i);
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (c != (uint8_t)TGA_SIGNATURE[i])
            return false;
    }
    return true;
}

// Checks the header against the file size and fills info, which may be left partly filled on
// failure. Identify and load both start here, so they judge a file alike. After success
// pixelOffset <= pixelEnd, and the pixels of a plain image lie wholly between the two.
static bool TgaParse(const CImgFileBytes& in, TgaInfo* info) {
    const unsigned bytes = in.Bytes();
    if (bytes < TGA_HEADER)
        return false;
    const unsigned type = in.U8(2);
    const unsigned depth = in.U8(16);
    const unsigned descriptor = in.U8(17);
    const unsigned attributeBits = descriptor & 15;
    const bool mapped = in.U8(1) & 1;
    info->type = type;
    info->depth = depth;
    info->descriptor = descriptor;
    switch (type & 7) {
        case TGA_TYPE_MAPPED:
            if (!mapped || depth != 8)
                return false;
            info->format = GR_FORMAT_P8;
            break;
        // Both types share the depth table, so an 8-bit true-colour image also becomes L8 or A8;
        // the check after the table holds greyscale to 8 bits.
        case TGA_TYPE_TRUE_COLOR:
        case TGA_TYPE_GREY:
            switch (depth) {
                case 8: info->format = attributeBits == 8 ? GR_FORMAT_A8 : GR_FORMAT_L8; break;
                case 15: info->format = GR_FORMAT_RGB555; break;
                case 16: info->format = attributeBits ? GR_FORMAT_ARGB1555 : GR_FORMAT_RGB555; break;
                case 24: info->format = GR_FORMAT_RGB888; break;
                case 32: info->format = GR_FORMAT_ARGB8888; break;
                default: return false;
            }
            if ((type & 7) == TGA_TYPE_GREY && depth != 8)
                return false;
            break;
        default: return false;
    }
    if (attributeBits > depth || attributeBits > 8 || ((depth == 15 || depth == 16 || depth == 24) && attributeBits > 1))
        return false;

    info->mapFirst = info->mapLength = info->mapBits = 0;
    uint64_t mapBytes = 0;
    // A true-colour or greyscale image may carry a map as well. It is checked and measured all the
    // same, since the pixels start after it.
    if (mapped) {
        info->mapFirst = in.U16(3);
        info->mapLength = in.U16(5);
        info->mapBits = in.U8(7);
        if (!info->mapLength || info->mapFirst + info->mapLength > IMG_PALETTE_ENTRIES)
            return false;
        if (info->mapBits != 15 && info->mapBits != 16 && info->mapBits != 24 && info->mapBits != 32)
            return false;
        mapBytes = (uint64_t)info->mapLength * ((info->mapBits + 7) / 8);
    }
    info->dims = Coord2u(in.U16(12), in.U16(14));
    info->mapOffset = TGA_HEADER + in.U8(0);
    info->pixelOffset = info->mapOffset + mapBytes;
    // The least length the file can have. The pixels of a plain image have a known size; for
    // run-length data only their start is known here.
    uint64_t minimum = info->pixelOffset;
    if (!(type & TGA_TYPE_RLE))
        minimum += (uint64_t)info->dims.x * info->dims.y * ((depth + 7) / 8);
    if (bytes < minimum)
        return false;

    info->pixelEnd = bytes;
    if (bytes > TGA_FOOTER && TgaHasSignature(in)) {
        if (bytes < minimum + TGA_FOOTER)
            return false;
        const uint64_t footer = bytes - TGA_FOOTER;
        info->pixelEnd = footer;
        // The footer opens with the offsets of two optional areas, 0 meaning absent. The image
        // data ends at whichever comes first: with the footer at 1000 and areas at 900 and 800,
        // pixelEnd becomes 800.
        for (unsigned area = 0; area < 2; ++area) {
            const uint32_t offset = in.U32(footer + 4 * area);
            if (!offset)
                continue;
            if (offset >= bytes || offset < minimum)
                return false;
            if (offset < info->pixelEnd)
                info->pixelEnd = offset;
        }
    }
    // A packet is a header byte and at least one pixel, and stands for at
    // most 128 pixels.
    if ((type & TGA_TYPE_RLE) &&
        (uint64_t)info->dims.x * info->dims.y >
            ImgFileMostDescribed(info->pixelEnd - info->pixelOffset, 1 + (depth + 7) / 8, TGA_MAX_PACKET))
        return false;
    return true;
}

bool ImgTgaIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels) {
    TgaInfo info;
    if (!TgaParse(CImgFileBytes(data, bytes), &info))
        return false;
    *format = info.format;
    *dims = info.dims;
    *levels = 1;
    return true;
}

void ImgTgaReadPalette(unsigned palette[], const uint8_t* map, unsigned first, unsigned count, unsigned entryBits) {
    ASSERT(first + count <= IMG_PALETTE_ENTRIES);
    // The map may cover only part of the palette, and pixel indices outside it still need a
    // defined colour.
    for (unsigned i = 0; i < IMG_PALETTE_ENTRIES; ++i)
        palette[i] = 0xFF000000;
    for (unsigned i = 0; i < count; ++i) {
        unsigned entry;
        switch (entryBits) {
            case 15:
            case 16: {
                const unsigned v = map[2 * i] | map[2 * i + 1] << 8;
                // A 15-bit entry is opaque, while at 16 bits the top bit decides: 0x7C00 becomes
                // 0xFFFF0000 at 15 bits and 0x00FF0000 at 16.
                const unsigned alpha = entryBits == 15 || (v & 0x8000) ? 0xFF000000 : 0;
                entry = alpha | ImgPrecTo8((v >> 10) & 31, 5) << 16 | ImgPrecTo8((v >> 5) & 31, 5) << 8 |
                        ImgPrecTo8(v & 31, 5);
                break;
            }
            case 24: entry = 0xFF000000 | map[3 * i + 2] << 16 | map[3 * i + 1] << 8 | map[3 * i]; break;
            case 32:
                entry = (unsigned)map[4 * i + 3] << 24 | map[4 * i + 2] << 16 | map[4 * i + 1] << 8 | map[4 * i];
                break;
            default: ASSERT_TEXT(false, "No valid case for switch variable 'depth'"); return;
        }
        palette[first + i] = entry;
    }
}

bool ImgTgaLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette) {
    ASSERT(levels == 1);
    const CImgFileBytes file(data, bytes);
    TgaInfo info;
    // The writes into bits are sized by these dimensions and this format, so nothing is written
    // unless the file agrees with the values passed in.
    if (!TgaParse(file, &info) || info.format != format || info.dims.x != dims.x || info.dims.y != dims.y)
        return false;
    // Without a colour map the length is 0, so the palette comes out wholly opaque black and the
    // entry width of 0 is not looked at.
    if (palette)
        ImgTgaReadPalette(palette, file.Ptr() + info.mapOffset, info.mapFirst, info.mapLength, info.mapBits);

    const unsigned bpp = (info.depth + 7) / 8;
    const unsigned rowBytes = dims.x * bpp;
    const uint64_t pixels = (uint64_t)dims.x * dims.y;
    uint8_t* level = (uint8_t*)bits[0];
    // Stored pixel n lands at (row, column) by the descriptor's origin.
    const bool bottomUp = !(info.descriptor & TGA_DESC_TOP_DOWN);
    const bool rightToLeft = info.descriptor & TGA_DESC_RIGHT_TO_LEFT;
    // For a 4 by 3 image of 3 bytes per pixel stored bottom-up, pixel 1 goes to row 2, column 1,
    // which is byte 2 * 12 + 3 = 27. Stored right to left as well, it goes to column 2, byte 30.
    auto target = [&](uint64_t n) {
        unsigned row = (unsigned)(n / dims.x);
        unsigned col = (unsigned)(n % dims.x);
        if (bottomUp)
            row = dims.y - 1 - row;
        if (rightToLeft)
            col = dims.x - 1 - col;
        return level + (uint64_t)row * rowBytes + (uint64_t)col * bpp;
    };

    const CImgFileBytes in(data, (unsigned)info.pixelEnd);
    if (!(info.type & TGA_TYPE_RLE)) {
        if (info.pixelOffset + dims.y * (uint64_t)rowBytes > info.pixelEnd)
            return false;
        for (uint64_t n = 0; n < pixels; n += dims.x) {
            const uint8_t* row = in.Ptr() + info.pixelOffset + n * bpp;
            // target(n) is the start of a row only when columns run left to right; mirrored rows
            // have to go pixel by pixel.
            if (!rightToLeft) {
                memcpy(target(n), row, rowBytes);
                continue;
            }
            for (unsigned x = 0; x < dims.x; ++x)
                memcpy(target(n + x), row + (uint64_t)x * bpp, bpp);
        }
        return true;
    }

    uint64_t offset = info.pixelOffset;
    uint64_t n = 0;
    uint8_t pixel[4];
    // The pixel count ends the loop, and each packet supplies at least one pixel. A packet that
    // would run past the image is cut off there, and one may cross a row end because target works
    // out each pixel's place afresh.
    while (n < pixels) {
        const unsigned header = in.U8(offset++);
        // Header 0x83 is a run of 4 pixels with one stored value; 0x03 is followed by 4 values.
        unsigned count = (header & 127) + 1;
        if (header & 128) {
            in.Copy(pixel, offset, bpp);
            offset += bpp;
            for (; count && n < pixels; --count)
                memcpy(target(n++), pixel, bpp);
        } else {
            for (; count && n < pixels; --count, offset += bpp)
                in.Copy(target(n++), offset, bpp);
        }
    }
    return true;
}

// Two or more equal pixels make a run packet, others gather in literal packets. One-byte pixels A
// B B C become 0 A, 129 B, 0 C: 6 bytes for 4. Output that fills the buffer exactly may have been
// cut short, so a caller can rely on it only when it is smaller.
unsigned ImgTgaEncodeRle(uint8_t* output, const uint8_t* outputEnd, const uint8_t* level, unsigned bytesPerPixel,
                         Coord2u dims) {
    ASSERT(output <= outputEnd && bytesPerPixel && bytesPerPixel <= 4);
    uint8_t* out = output;
    auto put = [&](const uint8_t* source, unsigned count) {
        for (unsigned i = 0; i < count && out < outputEnd; ++i)
            *out++ = source[i];
    };
    const uint64_t rowBytes = (uint64_t)dims.x * bytesPerPixel;
    const uint64_t pixels = (uint64_t)dims.x * dims.y;
    // Pixel n in bottom-up row order.
    auto at = [&](uint64_t n) {
        return level + (dims.y - 1 - n / dims.x) * rowBytes + (n % dims.x) * bytesPerPixel;
    };
    uint8_t* literalHeader = nullptr;
    for (uint64_t n = 0; n < pixels;) {
        const uint8_t* pixel = at(n);
        unsigned same = 0;
        while (same < TGA_MAX_PACKET - 1 && n + same + 1 < pixels &&
               !memcmp(at(n + same + 1), pixel, bytesPerPixel))
            ++same;
        if (same) {
            const uint8_t header = (uint8_t)(128 + same);
            put(&header, 1);
            put(pixel, bytesPerPixel);
            literalHeader = nullptr;
            n += same + 1;
            continue;
        }
        // Lengths are stored less one, so a literal packet is full at 127. Its header is counted
        // up in place as pixels join, and a run closes it.
        if (literalHeader && *literalHeader < TGA_MAX_PACKET - 1) {
            ++*literalHeader;
        } else {
            literalHeader = out < outputEnd ? out : nullptr;
            const uint8_t header = 0;
            put(&header, 1);
        }
        put(pixel, bytesPerPixel);
        ++n;
    }
    return (unsigned)(out - output);
}

bool ImgTgaSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData) {
    if (levels != 1)
        return false;
    switch (format) {
        case GR_FORMAT_ARGB8888:
        case GR_FORMAT_ARGB1555:
        case GR_FORMAT_RGB888:
        case GR_FORMAT_RGB555:
        case GR_FORMAT_L8:
        case GR_FORMAT_A8:
        case GR_FORMAT_P8: break;
        default: return false;
    }
    if (dims.x > 0xFFFF || dims.y > 0xFFFF)
        return false;
    ASSERT(bits && fileData);
    ASSERT(palette || format != GR_FORMAT_P8);
    const unsigned bitCount = ImgFmtGetBitCount(format);
    const unsigned bpp = bitCount / 8;
    const uint64_t imageBytes = (uint64_t)dims.x * dims.y * bpp;
    const bool paletted = format == GR_FORMAT_P8;
    const unsigned mapBits = paletted ? (ImgPalHasAlpha(palette) ? 32 : 24) : 0;
    const unsigned mapBytes = paletted ? IMG_PALETTE_ENTRIES * mapBits / 8 : 0;
    // Sized for plain pixels, because run-length data goes into the same space and cannot exceed
    // it.
    if (fileData->Count() + TGA_HEADER + mapBytes + imageBytes + TGA_FOOTER > MAX_ALLOC)
        return false;

    CImgFileWriter out(fileData);
    uint8_t* header = out.AppendZero(TGA_HEADER);
    if (paletted) {
        header[1] = 1;
        header[2] = TGA_TYPE_MAPPED;
        LePut16(header + 5, IMG_PALETTE_ENTRIES);
        header[7] = (uint8_t)mapBits;
        header[17] = 8;
    } else {
        header[2] = bpp == 1 ? TGA_TYPE_GREY : TGA_TYPE_TRUE_COLOR;
        // This count is how TgaParse tells A8 from L8 and ARGB1555 from RGB555. The order bits
        // stay clear, which means bottom row first, left to right.
        header[17] = (uint8_t)ImgFmtGetAlphaBits(format);
    }
    LePut16(header + 12, dims.x);
    LePut16(header + 14, dims.y);
    header[16] = (uint8_t)bitCount;
    // An offset rather than the pointer, because the type byte is changed after more data has been
    // appended.
    const unsigned headerOffset = out.Offset() - TGA_HEADER;
    if (paletted) {
        uint8_t* map = out.Append(mapBytes);
        for (unsigned i = 0; i < IMG_PALETTE_ENTRIES; ++i) {
            uint8_t entry[4];
            // Little-endian order is blue, green, red, alpha, so copying 3 bytes drops just the
            // alpha.
            LePut32(entry, palette[i]);
            memcpy(map + i * (mapBits / 8), entry, mapBits / 8);
        }
    }

    const uint8_t* level = (const uint8_t*)bits[0];
    const unsigned pixelOffset = out.Offset();
    uint8_t* pixels = out.Append((unsigned)imageBytes);
    const unsigned written = ImgTgaEncodeRle(pixels, pixels + imageBytes, level, bpp, dims);
    // Run-length form is kept only if it saves space; the flag turns types 1, 2 and 3 into 9, 10
    // and 11, and the spare bytes must go before the footer is appended. Otherwise plain pixels
    // overwrite it, bottom row first to match the header.
    if (written < imageBytes) {
        fileData->Ptr()[headerOffset + 2] |= TGA_TYPE_RLE;
        fileData->SetSize(pixelOffset + written);
    } else {
        const unsigned rowBytes = dims.x * bpp;
        for (unsigned y = 0; y < dims.y; ++y)
            memcpy(pixels + (uint64_t)y * rowBytes, level + (uint64_t)(dims.y - 1 - y) * rowBytes, rowBytes);
    }
    // Zero offsets say that neither optional area is present; the signature fills bytes 8 to 25.
    uint8_t* footer = out.AppendZero(TGA_FOOTER);
    memcpy(footer + 8, TGA_SIGNATURE, sizeof(TGA_SIGNATURE));
    return true;
}
