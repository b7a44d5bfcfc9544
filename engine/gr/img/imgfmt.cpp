// Per-format description tables and the queries over them.
#include "engine/gr/img/imgfmt.h"

#include "base/os/win32/core/ederror.h"
#include "engine/gr/img/imgprec.h"

namespace {

// One row per format: flag word, bits per pixel, the alpha bits written to
// file headers, and the widths of blue, green, red and alpha laid from bit 0
// upward in that order.
struct FmtRow {
    const wchar_t* name;
    unsigned flags;
    uint8_t bitCount;
    // Not a test for alpha: XRGB 8888 says 8 here although its row has no alpha flag and an alpha
    // width of 0. Use the flags for that.
    uint8_t alphaBits;
    // All zero for formats that are not described by bit fields. The widths need not add up to
    // bitCount: RGB 555 uses 15 of its 16 bits.
    uint8_t channelBits[IMG_CHANNELS];
};

const unsigned PACKED_COLOR = IMG_FMT_PACKED_COLOR | IMG_FMT_COLOR;
const unsigned PACKED_LUMINANCE = IMG_FMT_PACKED_LUMINANCE | IMG_FMT_LUMINANCE;
const unsigned ONE_BIT = IMG_FMT_ALPHA | IMG_FMT_ONE_BIT_ALPHA;
const unsigned MULTI_BIT = IMG_FMT_ALPHA | IMG_FMT_MULTI_BIT_ALPHA;
const unsigned BLOCKS = IMG_FMT_COMPRESSED;

// Indexed directly by EGrFormat, so a row must sit at its enumerator's position.
const FmtRow s_formats[] = {
    {L"ARGB 8888", PACKED_COLOR | MULTI_BIT, 32, 8, {8, 8, 8, 8}},
    {L"XRGB 8888", PACKED_COLOR, 32, 8, {8, 8, 8, 0}},
    {L"ARGB 4444", PACKED_COLOR | MULTI_BIT, 16, 4, {4, 4, 4, 4}},
    {L"ARGB 1555", PACKED_COLOR | ONE_BIT, 16, 1, {5, 5, 5, 1}},
    {L"RGB 888", PACKED_COLOR, 24, 0, {8, 8, 8, 0}},
    {L"RGB 565", PACKED_COLOR, 16, 0, {5, 6, 5, 0}},
    {L"RGB 555", PACKED_COLOR, 16, 0, {5, 5, 5, 0}},
    {L"R 32F", IMG_FMT_LUMINANCE, 32, 0, {0, 0, 32, 0}},
    {L"AL 88", PACKED_LUMINANCE | MULTI_BIT, 16, 8, {0, 0, 8, 8}},
    {L"AL 44", PACKED_LUMINANCE | MULTI_BIT, 8, 4, {0, 0, 4, 4}},
    {L"AL 8", PACKED_LUMINANCE | MULTI_BIT, 8, 8, {0, 0, 8, 0}},  // one byte: luminance and alpha
    {L"L 8", PACKED_LUMINANCE, 8, 0, {0, 0, 8, 0}},
    {L"A 8", IMG_FMT_PACKED_COLOR | MULTI_BIT, 8, 8, {0, 0, 0, 8}},
    {L"P 8", IMG_FMT_PALETTED | IMG_FMT_COLOR | ONE_BIT, 8, 1, {0, 0, 0, 0}},
    {L"VU 88", IMG_FMT_SIGNED, 16, 0, {0, 0, 0, 0}},
    {L"DXT1", BLOCKS | IMG_FMT_COLOR | ONE_BIT, 4, 1, {0, 0, 0, 0}},
    {L"DXT2", BLOCKS | IMG_FMT_COLOR | MULTI_BIT, 8, 4, {0, 0, 0, 0}},
    {L"DXT3", BLOCKS | IMG_FMT_COLOR | MULTI_BIT, 8, 4, {0, 0, 0, 0}},
    {L"DXT4", BLOCKS | IMG_FMT_COLOR | MULTI_BIT, 8, 4, {0, 0, 0, 0}},
    {L"DXT5", BLOCKS | IMG_FMT_COLOR | MULTI_BIT, 8, 4, {0, 0, 0, 0}},
    {L"DXTA", BLOCKS | MULTI_BIT, 4, 4, {0, 0, 0, 0}},
    {L"DXTL", BLOCKS | IMG_FMT_COLOR, 8, 0, {0, 0, 0, 0}},
    {L"DXTN", BLOCKS | IMG_FMT_RED_IN_ALPHA, 8, 0, {0, 0, 0, 0}},
};
// Only the number of rows is checked here; two swapped rows would still compile.
static_assert(sizeof(s_formats) / sizeof(s_formats[0]) == GR_FORMATS, "one row per format, in format order");

}  // namespace

static const unsigned IMG_FMT_PACKED = IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE;

unsigned ImgFmtClassify(EGrFormat format) {
    // GR_FORMATS also means "no format" and would index past the table, so callers must rule it
    // out first.
    ASSERT(format < GR_FORMATS);
    return s_formats[format].flags;
}

const wchar_t* ImgFmtGetName(EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    return s_formats[format].name;
}

unsigned ImgFmtGetBitCount(EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    return s_formats[format].bitCount;
}

unsigned ImgFmtGetAlphaBits(EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    return s_formats[format].alphaBits;
}

ImgBlockDims* ImgFmtGetBlockDims(ImgBlockDims* dims, EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    unsigned size = (s_formats[format].flags & IMG_FMT_COMPRESSED) ? 4 : 1;
    dims->x = size;
    dims->y = size;
    return dims;
}

// Each channel starts where the previous one ended. RGB 565 gives blue 0x1f at shift 0, green
// 0x7e0 at shift 5 and red 0xf800 at shift 11.
unsigned* ImgFmtGetMasks(unsigned masks[IMG_CHANNELS], EGrFormat format) {
    ASSERT(format < GR_FORMATS);
    unsigned shift = 0;
    for (unsigned c = 0; c < IMG_CHANNELS; ++c) {
        unsigned bits = s_formats[format].channelBits[c];
        // A 32-bit channel (the float of R 32F) has no integer mask.
        masks[c] = bits && bits < 32 ? ((1u << bits) - 1) << shift : 0;
        // Reaches 32 after the red of R 32F, which does no harm because its alpha width is 0 and
        // no mask is shifted that far.
        shift += bits;
    }
    if (format == GR_FORMAT_AL8) {
        masks[IMG_CHANNEL_A] = 0xff;  // luminance and alpha share the byte
    } else if (format == GR_FORMAT_VU88) {
        // The row has no widths, so both masks are set by hand: the low byte goes in the red slot,
        // the high byte in the green slot.
        masks[IMG_CHANNEL_R] = 0xff;
        masks[IMG_CHANNEL_G] = 0xff00;
    }
    return masks;
}

// bitCount 0 takes any width.
static EGrFormat FindByMasks(const unsigned masks[IMG_CHANNELS], unsigned luminance, unsigned bitCount) {
    // R 32F and VU 88 carry neither packed flag, so no masks ever resolve to them.
    unsigned want = luminance ? IMG_FMT_PACKED_LUMINANCE : IMG_FMT_PACKED_COLOR;
    // The first match wins. Masks 0xff, 0xff00, 0xff0000 and 0 give XRGB 8888 for any width, but
    // RGB 888 when bitCount is 24.
    for (unsigned f = 0; f < GR_FORMATS; ++f) {
        if (!(s_formats[f].flags & want) || (bitCount && s_formats[f].bitCount != bitCount))
            continue;
        unsigned own[IMG_CHANNELS];
        ImgFmtGetMasks(own, (EGrFormat)f);
        // The alpha mask matters too: it is all that separates AL 8 (0xff) from L 8 (0).
        if (own[0] == masks[0] && own[1] == masks[1] && own[2] == masks[2] && own[3] == masks[3])
            return (EGrFormat)f;
    }
    return GR_FORMATS;
}

EGrFormat ImgFmtFromMasks(const unsigned masks[IMG_CHANNELS], unsigned luminance) {
    return FindByMasks(masks, luminance, 0);
}

EGrFormat ImgFmtFromMasksAndBits(const unsigned masks[IMG_CHANNELS], unsigned luminance, unsigned bitCount) {
    // A width of 0 would act as a wildcard in FindByMasks, so it is refused here.
    return bitCount ? FindByMasks(masks, luminance, bitCount) : GR_FORMATS;
}

unsigned ImgFmtConvertColor(EGrFormat destFormat, EGrFormat sourceFormat, unsigned value) {
    ASSERT(destFormat < GR_FORMATS);
    ASSERT(sourceFormat < GR_FORMATS);
    // The packed flags also keep R 32F out, whose 32-bit width would make the shifts by bits below
    // undefined.
    ASSERT_TEXT(s_formats[destFormat].flags & IMG_FMT_PACKED,
                "s_flags[destFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)");
    ASSERT_TEXT(s_formats[sourceFormat].flags & IMG_FMT_PACKED,
                "s_flags[sourceFormat] & (IMG_FMT_PACKED_COLOR | IMG_FMT_PACKED_LUMINANCE)");

    unsigned ch[IMG_CHANNELS];
    unsigned shift = 0;
    for (unsigned c = 0; c < IMG_CHANNELS; ++c) {
        unsigned bits = s_formats[sourceFormat].channelBits[c];
        // Everything passes through 8 bits per channel.
        ch[c] = bits ? ImgPrecTo8((value >> shift) & ((1u << bits) - 1), bits) : 255;
        shift += bits;
    }
    // The row gives AL 8 no alpha width, so the loop left alpha at 255; the shared byte supplies
    // it instead.
    if (sourceFormat == GR_FORMAT_AL8)
        ch[IMG_CHANNEL_A] = ch[IMG_CHANNEL_R];

    bool srcLum = (s_formats[sourceFormat].flags & IMG_FMT_PACKED_LUMINANCE) != 0;
    bool dstLum = (s_formats[destFormat].flags & IMG_FMT_PACKED_LUMINANCE) != 0;
    if (srcLum && !dstLum) {
        ch[IMG_CHANNEL_B] = ch[IMG_CHANNEL_G] = ch[IMG_CHANNEL_R];
    } else if (dstLum && !srcLum) {
        // A plain average, rounded down: channels 255, 0 and 0 give 85. A 8 has no colour, so its
        // three channels are 255 and the luminance is full.
        unsigned l = (ch[IMG_CHANNEL_R] + ch[IMG_CHANNEL_G] + ch[IMG_CHANNEL_B]) / 3;
        ch[IMG_CHANNEL_B] = ch[IMG_CHANNEL_G] = ch[IMG_CHANNEL_R] = l;
    }

    unsigned result = 0;
    shift = 0;
    for (unsigned c = 0; c < IMG_CHANNELS; ++c) {
        unsigned bits = s_formats[destFormat].channelBits[c];
        // Channels the destination lacks are dropped and unused high bits stay 0, such as the top
        // byte of XRGB 8888. For AL 8 only the luminance is written, since its alpha width is 0.
        if (bits)
            result |= ImgPrecFrom8(ch[c], bits) << shift;
        shift += bits;
    }
    return result;
}
