// Per-format description tables and the queries over them.
#include "engine/gr/img/imgfmt.h"

#include "base/os/win32/core/ederror.h"
#include "engine/gr/img/imgprec.h"

static const unsigned s_flags[GR_FORMATS] = {
    0xb2, 0x12, 0xb2, 0x72, 0x12, 0x12, 0x12, 0x100, 0x1a4, 0x1a4, 0x1a4, 0x104,
    0xa2, 0x78, 0x400, 0x71, 0xb1, 0xb1, 0xb1, 0xb1, 0xa1, 0x11, 0x201,
};

static const unsigned s_bitCount[GR_FORMATS] = {
    32, 32, 16, 16, 24, 16, 16, 32, 16, 8, 8, 8, 8, 8, 16, 4, 8, 8, 8, 8, 4, 8, 8,
};

static const unsigned s_alphaBits[GR_FORMATS] = {
    8, 8, 4, 1, 0, 0, 0, 0, 8, 4, 8, 0, 8, 1, 0, 1, 4, 4, 4, 4, 4, 0, 0,
};

// Blue, green, red, alpha widths, laid from bit 0 upward in that order.
static const uint8_t s_channelBits[GR_FORMATS][IMG_CHANNELS] = {
    {8, 8, 8, 8}, {8, 8, 8, 0}, {4, 4, 4, 4}, {5, 5, 5, 1}, {8, 8, 8, 0}, {5, 6, 5, 0},
    {5, 5, 5, 0}, {0, 0, 32, 0}, {0, 0, 8, 8}, {0, 0, 4, 4}, {0, 0, 8, 0}, {0, 0, 8, 0},
    {0, 0, 0, 8}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
};

static const wchar_t* const s_names[GR_FORMATS] = {
    L"ARGB 8888", L"XRGB 8888", L"ARGB 4444", L"ARGB 1555", L"RGB 888", L"RGB 565",
    L"RGB 555",   L"R 32F",     L"AL 88",     L"AL 44",     L"AL 8",    L"L 8",
    L"A 8",       L"P 8",       L"VU 88",     L"DXT1",      L"DXT2",    L"DXT3",
    L"DXT4",      L"DXT5",      L"DXTA",      L"DXTL",      L"DXTN",
};

static const unsigned IMG_FMT_PACKED = IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE;

unsigned ImgFmtClassify(EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    return s_flags[format];
}

const wchar_t* ImgFmtGetName(EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    return s_names[format];
}

unsigned ImgFmtGetBitCount(EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    return s_bitCount[format];
}

unsigned ImgFmtGetAlphaBits(EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    return s_alphaBits[format];
}

ImgBlockDims* ImgFmtGetBlockDims(ImgBlockDims* dims, EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    unsigned size = (s_flags[format] & IMG_FMT_COMPRESSED) ? 4 : 1;
    dims->x = size;
    dims->y = size;
    return dims;
}

unsigned* ImgFmtGetMasks(unsigned masks[IMG_CHANNELS], EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    unsigned shift = 0;
    for (unsigned c = 0; c < IMG_CHANNELS; ++c) {
        unsigned bits = s_channelBits[format][c];
        // A 32-bit channel (the float of R 32F) has no integer mask.
        masks[c] = bits && bits < 32 ? ((1u << bits) - 1) << shift : 0;
        shift += bits;
    }
    if (format == GR_FORMAT_AL8) {
        masks[IMG_CHANNEL_A] = 0xff;  // luminance and alpha share the byte
    } else if (format == GR_FORMAT_VU88) {
        masks[IMG_CHANNEL_R] = 0xff;
        masks[IMG_CHANNEL_G] = 0xff00;
    }
    return masks;
}

// bitCount 0 takes any width.
static EGrFormat FindByMasks(const unsigned masks[IMG_CHANNELS], unsigned luminance, unsigned bitCount) {
    unsigned want = luminance ? IMG_FMT_PACKED_LUMINANCE : IMG_FMT_PACKED_COLOR;
    for (unsigned f = 0; f < GR_FORMATS; ++f) {
        if (!(s_flags[f] & want) || (bitCount && s_bitCount[f] != bitCount))
            continue;
        unsigned own[IMG_CHANNELS];
        ImgFmtGetMasks(own, (EGrFormat)f);
        if (own[0] == masks[0] && own[1] == masks[1] && own[2] == masks[2] && own[3] == masks[3])
            return (EGrFormat)f;
    }
    return GR_FORMATS;
}

EGrFormat ImgFmtFromMasks(const unsigned masks[IMG_CHANNELS], unsigned luminance) {
    return FindByMasks(masks, luminance, 0);
}

EGrFormat ImgFmtFromMasksAndBits(const unsigned masks[IMG_CHANNELS], unsigned luminance, unsigned bitCount) {
    return bitCount ? FindByMasks(masks, luminance, bitCount) : GR_FORMATS;
}

unsigned ImgFmtConvertColor(EGrFormat destFormat, EGrFormat sourceFormat, unsigned value) {
    ASSERT(destFormat < GR_FORMATS);
    ASSERT(sourceFormat < GR_FORMATS);
    ASSERT(s_flags[destFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE));
    ASSERT(s_flags[sourceFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE));

    unsigned ch[IMG_CHANNELS];
    unsigned shift = 0;
    for (unsigned c = 0; c < IMG_CHANNELS; ++c) {
        unsigned bits = s_channelBits[sourceFormat][c];
        ch[c] = bits ? ImgPrecTo8((value >> shift) & ((1u << bits) - 1), bits) : 255;
        shift += bits;
    }
    if (sourceFormat == GR_FORMAT_AL8)
        ch[IMG_CHANNEL_A] = ch[IMG_CHANNEL_R];

    bool srcLum = (s_flags[sourceFormat] & IMG_FMT_PACKED_LUMINANCE) != 0;
    bool dstLum = (s_flags[destFormat] & IMG_FMT_PACKED_LUMINANCE) != 0;
    if (srcLum && !dstLum) {
        ch[IMG_CHANNEL_B] = ch[IMG_CHANNEL_G] = ch[IMG_CHANNEL_R];
    } else if (dstLum && !srcLum) {
        unsigned l = (ch[IMG_CHANNEL_R] + ch[IMG_CHANNEL_G] + ch[IMG_CHANNEL_B]) / 3;
        ch[IMG_CHANNEL_B] = ch[IMG_CHANNEL_G] = ch[IMG_CHANNEL_R] = l;
    }

    unsigned result = 0;
    shift = 0;
    for (unsigned c = 0; c < IMG_CHANNELS; ++c) {
        unsigned bits = s_channelBits[destFormat][c];
        if (bits)
            result |= ImgPrecFrom8(ch[c], bits) << shift;
        shift += bits;
    }
    return result;
}
