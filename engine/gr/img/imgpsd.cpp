// Photoshop files: the merged image of 8-bit greyscale, indexed and RGB
// documents, raw or PackBits-compressed. Layers are skipped.
#include <cstring>

#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgfileio.h"

static const unsigned PSD_HEADER = 26;
static const unsigned PSD_MODE_GREY = 1;
static const unsigned PSD_MODE_INDEXED = 2;
static const unsigned PSD_MODE_RGB = 3;
static const unsigned PSD_COMP_RAW = 0;
static const unsigned PSD_COMP_RLE = 1;
static const unsigned PSD_PALETTE_BYTES = 0x300;

// Skips a section given by its 32-bit length; false when the data ends there.
static bool PsdSkipSection(const CImgFileBytes& in, uint64_t* offset) {
    *offset += 4 + (uint64_t)in.U32Be(*offset);
    return *offset < in.Bytes();
}

struct PsdInfo {
    EGrFormat format;
    Coord2u dims;
    unsigned compression;
    uint64_t dataOffset;  // the merged image: planes, or row lengths and rows
};

// The header, the sections before the merged image and its compression. The
// data must be able to hold the planes the loader reads: raw planes whole, a
// PackBits row at least two bytes for every 128 pixels.
static bool PsdParse(const CImgFileBytes& in, PsdInfo* info) {
    const unsigned bytes = in.Bytes();
    if (bytes <= 25 || memcmp(in.Ptr(), "8BPS", 4) || in.U16Be(4) != 1 || in.U16Be(22) != 8)
        return false;
    const unsigned channels = in.U16Be(12);
    switch (in.U16Be(24)) {
        case PSD_MODE_GREY: info->format = GR_FORMAT_L8; break;
        case PSD_MODE_INDEXED:
            if (channels != 1)
                return false;
            info->format = GR_FORMAT_P8;
            break;
        case PSD_MODE_RGB:
            if (channels < 3)
                return false;
            info->format = channels == 3 ? GR_FORMAT_RGB888 : GR_FORMAT_ARGB8888;
            break;
        default: return false;
    }
    info->dims = Coord2u(in.U32Be(18), in.U32Be(14));
    if (!info->dims.x || !info->dims.y)
        return false;

    uint64_t offset = PSD_HEADER;
    for (unsigned section = 0; section < 3; ++section) {
        if (!PsdSkipSection(in, &offset))
            return false;
    }
    info->compression = in.U16Be(offset);
    info->dataOffset = offset + 2;
    if (info->dataOffset > bytes)
        return false;
    const uint64_t room = bytes - info->dataOffset;
    const uint64_t loaded = ImgFmtGetBitCount(info->format) / 8;  // channels read, one per pixel byte
    const uint64_t plane = (uint64_t)info->dims.x * info->dims.y;
    if (info->compression == PSD_COMP_RAW)
        return room / loaded >= plane;
    if (info->compression != PSD_COMP_RLE)
        return false;
    const uint64_t table = 2 * (uint64_t)channels * info->dims.y;
    const uint64_t rowBytes = 2 * (((uint64_t)info->dims.x + 127) / 128);
    return table <= room && (room - table) / loaded / rowBytes >= info->dims.y;
}

bool ImgPsdIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels) {
    PsdInfo info;
    if (!PsdParse(CImgFileBytes(data, bytes), &info))
        return false;
    *format = info.format;
    *dims = info.dims;
    *levels = 1;
    return true;
}

// A PackBits row into count bytes at dest, step apart. True when the row's
// data ends exactly at its stored length. 128 is a no-op: writers pad rows
// with it.
static bool PsdDecodeRow(const CImgFileBytes& in, uint64_t source, uint64_t rowTerm, uint8_t* dest,
                         unsigned step, unsigned count) {
    unsigned x = 0;
    while (source < rowTerm) {
        const unsigned e = in.U8(source++);
        if (e < 128) {
            for (unsigned i = 0; i <= e; ++i, ++source) {
                if (x < count)
                    dest[(uint64_t)step * x++] = (uint8_t)in.U8(source);
            }
        } else if (e > 128) {
            const uint8_t value = (uint8_t)in.U8(source++);
            for (unsigned i = 0; i < 257 - e; ++i) {
                if (x < count)
                    dest[(uint64_t)step * x++] = value;
            }
        }
    }
    for (; x < count; ++x)
        dest[(uint64_t)step * x] = 0;
    return source == rowTerm;
}

bool ImgPsdLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette) {
    ASSERT(levels == 1);
    const CImgFileBytes in(data, bytes);
    PsdInfo info;
    if (!PsdParse(in, &info) || info.format != format || info.dims.x != dims.x || info.dims.y != dims.y)
        return false;

    // Damaged structure below is the file's fault: the load fails, nothing asserts.
    if (format == GR_FORMAT_P8) {
        if (in.U32Be(PSD_HEADER) != PSD_PALETTE_BYTES)
            return false;
        if (palette) {
            const uint64_t colors = PSD_HEADER + 4;
            for (unsigned i = 0; i < IMG_PALETTE_ENTRIES; ++i)
                palette[i] = 0xFF000000 | in.U8(colors + i) << 16 | in.U8(colors + 256 + i) << 8 |
                             in.U8(colors + 512 + i);
        }
    }
    const unsigned compression = info.compression;
    const uint64_t offset = info.dataOffset;

    const unsigned fileChannels = in.U16Be(12);
    const unsigned pixelBytes = ImgFmtGetBitCount(format) / 8;
    const unsigned channels = pixelBytes;  // 1, 3 or 4: one file channel per pixel byte
    if (fileChannels < channels)
        return false;
    // Red, green, blue, alpha land in bytes 2, 1, 0, 3; a single channel in byte 0.
    static const unsigned CHANNEL_BYTE[4] = {2, 1, 0, 3};
    uint8_t* level = (uint8_t*)bits[0];
    const uint64_t plane = (uint64_t)dims.x * dims.y;

    if (compression == PSD_COMP_RAW) {
        for (unsigned c = 0; c < channels; ++c) {
            uint8_t* dest = level + (channels == 1 ? 0 : CHANNEL_BYTE[c]);
            const uint64_t source = offset + c * plane;
            for (uint64_t i = 0; i < plane; ++i)
                dest[i * pixelBytes] = (uint8_t)in.U8(source + i);
        }
        return true;
    }

    // Row lengths of every row of every channel in the file, then the rows.
    const uint64_t table = offset;
    uint64_t source = table + 2 * (uint64_t)fileChannels * dims.y;
    for (unsigned c = 0; c < channels; ++c) {
        uint8_t* dest = level + (channels == 1 ? 0 : CHANNEL_BYTE[c]);
        for (unsigned y = 0; y < dims.y; ++y) {
            const uint64_t rowTerm = source + in.U16Be(table + 2 * ((uint64_t)c * dims.y + y));
            if (!PsdDecodeRow(in, source, rowTerm, dest + (uint64_t)y * dims.x * pixelBytes, pixelBytes, dims.x))
                return false;
            source = rowTerm;
        }
    }
    return true;
}

bool ImgPsdSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData) {
    unsigned mode;
    switch (format) {
        case GR_FORMAT_ARGB8888:
        case GR_FORMAT_RGB888: mode = PSD_MODE_RGB; break;
        case GR_FORMAT_L8: mode = PSD_MODE_GREY; break;
        case GR_FORMAT_P8: mode = PSD_MODE_INDEXED; break;
        default: return false;
    }
    if (levels != 1)
        return false;
    ASSERT(bits && fileData);
    ASSERT(palette || format != GR_FORMAT_P8);
    const unsigned channels = ImgFmtGetBitCount(format) / 8;
    const uint64_t plane = (uint64_t)dims.x * dims.y;
    if (fileData->Count() + PSD_HEADER + 14 + PSD_PALETTE_BYTES + plane * channels > MAX_ALLOC)
        return false;

    CImgFileWriter out(fileData);
    out.AppendBytes("8BPS", 4);
    out.U16Be(1);
    out.AppendZero(6);
    out.U16Be(channels);
    out.U32Be(dims.y);
    out.U32Be(dims.x);
    out.U16Be(8);
    out.U16Be(mode);
    if (format == GR_FORMAT_P8) {
        out.U32Be(PSD_PALETTE_BYTES);
        uint8_t* colors = out.Append(PSD_PALETTE_BYTES);
        for (unsigned i = 0; i < IMG_PALETTE_ENTRIES; ++i) {
            colors[i] = (uint8_t)(palette[i] >> 16);
            colors[256 + i] = (uint8_t)(palette[i] >> 8);
            colors[512 + i] = (uint8_t)palette[i];
        }
    } else {
        out.U32Be(0);
    }
    out.U32Be(0);  // image resources
    out.U32Be(0);  // layers and masks
    out.U16Be(PSD_COMP_RAW);
    static const unsigned CHANNEL_BYTE[4] = {2, 1, 0, 3};
    const uint8_t* level = (const uint8_t*)bits[0];
    for (unsigned c = 0; c < channels; ++c) {
        const uint8_t* source = level + (channels == 1 ? 0 : CHANNEL_BYTE[c]);
        uint8_t* dest = out.Append((unsigned)plane);
        for (uint64_t i = 0; i < plane; ++i)
            dest[i] = source[i * channels];
    }
    return true;
}
