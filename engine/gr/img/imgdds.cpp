// DirectDraw surfaces: DXT-compressed and mask-described uncompressed
// textures with their mip chains, cube maps (six faces) and volume textures
// (read as plain ones: the first slice).
#include <cstring>

#include "engine/gr/img/imgfile.h"
#include "engine/gr/img/imgfileio.h"

// Reads and writes DDS files held in memory. DdsParse checks the header and turns it into a
// DdsInfo, on which ImgDdsIdentify, ImgDdsLoad and ImgDdsReadLevels all rest: a caller identifies
// the file, provides room for the levels, then asks for the pixels with the same format and size.
// The dimensions come from the file, so chain sizes are summed in 64 bits and each level is
// checked against the data before it is copied. ImgDdsSave goes the other way, writing the header
// and then the levels back to back, largest first.
static const unsigned DDS_FILE_HEADER = 128;
static const unsigned DDSD_CAPS = 0x1;
static const unsigned DDSD_REQUIRED = 0x1006;  // height, width, pixel format
static const unsigned DDSD_PITCH = 0x8;
static const unsigned DDSD_MIPMAPCOUNT = 0x20000;
static const unsigned DDSD_LINEARSIZE = 0x80000;
static const unsigned DDPF_ALPHAPIXELS = 0x1;
static const unsigned DDPF_ALPHA = 0x2;
static const unsigned DDPF_FOURCC = 0x4;
static const unsigned DDPF_RGB = 0x40;
static const unsigned DDPF_LUMINANCE = 0x20000;
static const unsigned DDPF_BUMPDUDV = 0x80000;
static const unsigned DDSCAPS_COMPLEX = 0x8;
static const unsigned DDSCAPS_TEXTURE = 0x1000;
static const unsigned DDSCAPS_MIPMAP = 0x400000;
static const unsigned DDSCAPS2_CUBEMAP = 0x200;
static const unsigned DDSCAPS2_CUBEMAP_ALLFACES = 0xFC00;
static const unsigned DDSCAPS2_VOLUME = 0x200000;

// The DXT formats in order: format GR_FORMAT_DXT1 + i has code "DXT?" with this last character.
static const char DDS_DXT_CODES[] = "12345ALN";

// Filled by DdsParse and meaningful only when that returns true. faceBytes is 0 for anything but a
// cube map.
struct DdsInfo {
    EGrFormat format;
    Coord2u dims;
    EImgDdsKind kind;
    unsigned levels;     // the levels to read
    uint64_t dataOffset;
    uint64_t faceBytes;  // the stored chain of one face
};

// Adds up the levels from the largest down. UINT64_MAX stands for a sum that does not fit, so
// callers test for it or compare with a bound that it exceeds.
static uint64_t DdsChainBytes(EGrFormat format, Coord2u dims, unsigned levels) {
    const unsigned bitCount = ImgFmtGetBitCount(format);
    const Coord2u block = ImgCalcBlockSize(format);
    uint64_t total = 0;
    for (unsigned level = 0; level < levels; ++level) {
        const uint64_t size = ImgCalcLevelSize64(bitCount, block, dims, level);
        if (size == UINT64_MAX || total + size < total)
            return UINT64_MAX;
        total += size;
    }
    return total;
}

// A four-character code is tried first, then the signed bump format, then the channel masks;
// GR_FORMATS means no match. The offsets count from the start of the file, magic included.
static EGrFormat DdsParseFormat(const CImgFileBytes& in) {
    const uint32_t flags = in.U32(80);
    const uint32_t code = in.U32(84);
    if (flags & DDPF_FOURCC) {
        for (unsigned i = 0; i < sizeof(DDS_DXT_CODES) - 1; ++i) {
            const uint32_t dxt = 'D' | 'X' << 8 | 'T' << 16 | (uint32_t)DDS_DXT_CODES[i] << 24;
            if (code == dxt)
                return (EGrFormat)(GR_FORMAT_DXT1 + i);
        }
        return GR_FORMATS;
    }
    if (flags & DDPF_BUMPDUDV)
        return in.U32(88) == 16 && in.U32(92) == 0xFF && in.U32(96) == 0xFF00 ? GR_FORMAT_VU88 : GR_FORMATS;
    unsigned masks[IMG_CHANNELS] = {};
    const bool luminance = flags & DDPF_LUMINANCE;
    // An alpha-only file leaves the colour masks at zero whatever the header holds there;
    // luminance uses the red mask alone.
    if (!(flags & DDPF_ALPHA)) {
        masks[IMG_CHANNEL_R] = in.U32(92);
        if (!luminance) {
            masks[IMG_CHANNEL_G] = in.U32(96);
            masks[IMG_CHANNEL_B] = in.U32(100);
        }
    }
    if (flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA))
        masks[IMG_CHANNEL_A] = in.U32(104);
    // The bit count tells 24-bit RGB from 32-bit XRGB, which share masks.
    return ImgFmtFromMasksAndBits(masks, luminance, in.U32(88));
}

static bool DdsParse(const CImgFileBytes& in, DdsInfo* info) {
    const unsigned bytes = in.Bytes();
    if (bytes < DDS_FILE_HEADER || in.U32(0) != ('D' | 'D' << 8 | 'S' << 16 | ' ' << 24))
        return false;
    const uint32_t headerSize = in.U32(4);
    if (headerSize < 124 && headerSize != 120)
        return false;
    const uint32_t flags = in.U32(8);
    if ((flags & DDSD_REQUIRED) != DDSD_REQUIRED)
        return false;
    if ((flags & DDSD_MIPMAPCOUNT) && !in.U32(28))
        return false;
    // The code and its flag must agree: a code without the flag is refused just as the flag
    // without a code.
    if (in.U32(76) != 32 || !(in.U32(80) & DDPF_FOURCC) != !in.U32(84))
        return false;
    const uint32_t caps2 = in.U32(112);
    if (caps2 & DDSCAPS2_CUBEMAP) {
        if ((caps2 & DDSCAPS2_CUBEMAP_ALLFACES) != DDSCAPS2_CUBEMAP_ALLFACES)
            return false;
        info->kind = IMG_DDS_CUBE;
    } else {
        info->kind = caps2 & DDSCAPS2_VOLUME ? IMG_DDS_VOLUME : IMG_DDS_TEXTURE;
    }
    info->format = DdsParseFormat(in);
    if (info->format == GR_FORMATS)
        return false;
    info->dims = Coord2u(in.U32(16), in.U32(12));
    if (!info->dims.x || !info->dims.y)
        return false;

    // Widened first, as a header size near 0xFFFFFFFF would wrap in 32 bits and pass the check
    // below.
    info->dataOffset = (uint64_t)headerSize + 4;
    if (info->dataOffset > bytes)
        return false;
    const uint64_t room = bytes - info->dataOffset;
    const unsigned fullChain = ImgCalcLevelCount(info->dims);
    unsigned levels = flags & DDSD_MIPMAPCOUNT ? in.U32(28) : 1;
    if (info->kind == IMG_DDS_CUBE) {
        // The faces lie one after the other, so every face must be whole.
        // Levels past the full chain only widen the step between faces.
        const unsigned stored = levels;
        info->faceBytes = DdsChainBytes(info->format, info->dims, stored < 64 ? stored : 64);
        // Dividing the room avoids multiplying a large size by six. A 4x4 DXT1 cube with one level
        // takes 8 bytes per face and needs 48.
        if (stored > 64 || info->faceBytes == UINT64_MAX || info->faceBytes > room / 6)
            return false;
    } else {
        // A cut-off file loses its smallest levels until the rest fits. A 4x4 ARGB 8888 texture
        // with three levels needs 64 + 16 + 4 = 84 bytes; with 80 present, two levels remain.
        // Counts above 64 drop to 64 in one step, which bounds the loop.
        while (levels && DdsChainBytes(info->format, info->dims, levels < 64 ? levels : 64) > room)
            levels = levels > 64 ? 64 : levels - 1;
        if (!levels)
            return false;
        info->faceBytes = 0;
    }
    info->levels = levels < fullChain ? levels : fullChain;
    return true;
}

// The outputs are written only on success, and kind alone may be null.
bool ImgDdsIdentify(const void* data, unsigned bytes, EGrFormat* format, Coord2u* dims, unsigned* levels,
                    EImgDdsKind* kind) {
    DdsInfo info;
    if (!DdsParse(CImgFileBytes(data, bytes), &info))
        return false;
    *format = info.format;
    *dims = info.dims;
    *levels = info.levels;
    if (kind)
        *kind = info.kind;
    return true;
}

// Copies levels stored back to back from offset.
static bool DdsReadChain(const CImgFileBytes& in, uint64_t offset, EGrFormat format, Coord2u dims,
                         unsigned levels, void* const bits[]) {
    for (unsigned level = 0; level < levels; ++level) {
        const unsigned size = ImgCalcFormatLevelSize(format, dims, level);
        // Checked level by level, so the levels before a failing one have already been copied.
        if (!in.Holds(offset, size))
            return false;
        memcpy(bits[level], in.Ptr() + offset, size);
        offset += size;
    }
    return true;
}

// Fewer levels than stored are fine, because the chain begins with the largest.
static bool DdsCheckCall(const DdsInfo& info, EGrFormat format, Coord2u dims, unsigned levels) {
    return info.format == format && info.dims.x == dims.x && info.dims.y == dims.y && levels <= info.levels;
}

// The header is parsed afresh and compared with what the caller passes. The kind is not checked,
// so a cube map yields its first face.
bool ImgDdsLoad(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                void* const bits[], unsigned* palette) {
    ASSERT(!palette);
    const CImgFileBytes in(data, bytes);
    DdsInfo info;
    if (!DdsParse(in, &info) || !DdsCheckCall(info, format, dims, levels))
        return false;
    return DdsReadChain(in, info.dataOffset, format, dims, levels, bits);
}

bool ImgDdsReadLevels(const void* data, unsigned bytes, EGrFormat format, Coord2u dims, unsigned levels,
                      void** const faces[]) {
    const CImgFileBytes in(data, bytes);
    DdsInfo info;
    if (!DdsParse(in, &info) || info.kind != IMG_DDS_CUBE || !DdsCheckCall(info, format, dims, levels))
        return false;
    for (unsigned face = 0; face < IMG_CUBE_FACES; ++face) {
        // faceBytes spans all stored levels, also those not asked for. With 24 bytes per face,
        // face 2 starts 48 bytes into the data.
        if (!DdsReadChain(in, info.dataOffset + face * info.faceBytes, format, dims, levels, faces[face]))
            return false;
    }
    return true;
}

bool ImgDdsSave(const void* const bits[], const unsigned* palette, EGrFormat format, Coord2u dims,
                unsigned levels, CImgFileData* fileData) {
    (void)palette;
    const unsigned kind = ImgFmtClassify(format);
    if ((kind & IMG_FMT_PALETTED) || !levels)
        return false;
    ASSERT(bits && fileData);
    const uint64_t chain = DdsChainBytes(format, dims, levels);
    // Comes before the first append, so a refused save leaves fileData as it was.
    if (chain == UINT64_MAX || fileData->Count() + DDS_FILE_HEADER + chain > MAX_ALLOC)
        return false;
    const bool compressed = kind & IMG_FMT_COMPRESSED;
    const unsigned bitCount = ImgFmtGetBitCount(format);

    CImgFileWriter out(fileData);
    uint8_t* h = out.AppendZero(DDS_FILE_HEADER);
    memcpy(h, "DDS ", 4);
    LePut32(h + 4, 124);
    uint32_t flags = DDSD_CAPS | DDSD_REQUIRED;
    uint32_t caps = DDSCAPS_TEXTURE;
    // One header field has two meanings: the size of the whole top level when compressed, else the
    // bytes of a row, such as 10 for five RGB565 pixels.
    if (compressed) {
        flags |= DDSD_LINEARSIZE;
        LePut32(h + 20, ImgCalcFormatLevelSize(format, dims, 0));
    } else {
        flags |= DDSD_PITCH;
        LePut32(h + 20, (uint32_t)((uint64_t)dims.x * bitCount / 8));
    }
    // A single level goes without the flag; DdsParse then assumes one.
    if (levels > 1) {
        flags |= DDSD_MIPMAPCOUNT;
        caps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
        LePut32(h + 28, levels);
    }
    LePut32(h + 8, flags);
    LePut32(h + 12, dims.y);
    LePut32(h + 16, dims.x);
    LePut32(h + 108, caps);

    LePut32(h + 76, 32);
    unsigned masks[IMG_CHANNELS];
    ImgFmtGetMasks(masks, format);
    if (compressed) {
        LePut32(h + 80, DDPF_FOURCC);
        memcpy(h + 84, "DXT", 3);
        h[87] = (uint8_t)DDS_DXT_CODES[format - GR_FORMAT_DXT1];
    } else {
        uint32_t pf;
        // Kept out of the general case, because DdsParseFormat looks for the bump flag before it
        // builds any masks.
        if (format == GR_FORMAT_VU88)
            pf = DDPF_BUMPDUDV;
        else if (!(kind & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE)))
            pf = DDPF_ALPHA;
        else
            pf = (kind & IMG_FMT_COLOR ? DDPF_RGB : 0) | (kind & IMG_FMT_ALPHA ? DDPF_ALPHAPIXELS : 0) |
                 (kind & IMG_FMT_LUMINANCE ? DDPF_LUMINANCE : 0);
        LePut32(h + 80, pf);
        LePut32(h + 88, bitCount);
        LePut32(h + 92, masks[IMG_CHANNEL_R]);
        LePut32(h + 96, masks[IMG_CHANNEL_G]);
        LePut32(h + 100, masks[IMG_CHANNEL_B]);
        LePut32(h + 104, masks[IMG_CHANNEL_A]);
    }
    for (unsigned level = 0; level < levels; ++level)
        out.AppendBytes(bits[level], ImgCalcFormatLevelSize(format, dims, level));
    return true;
}
