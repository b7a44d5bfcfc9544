// Pixel formats: the enumeration, its per-format description and the small
// queries and single-pixel conversions every image routine builds on.
#pragma once

#include <cstdint>

// The values appear in stored data and in other subsystems' interfaces: never
// reorder. GR_FORMATS is the count and also stands for "no format".
enum EGrFormat : uint32_t {
    GR_FORMAT_ARGB8888,
    GR_FORMAT_XRGB8888,
    GR_FORMAT_ARGB4444,
    GR_FORMAT_ARGB1555,
    GR_FORMAT_RGB888,
    GR_FORMAT_RGB565,
    GR_FORMAT_RGB555,
    GR_FORMAT_R32F,
    GR_FORMAT_AL88,
    GR_FORMAT_AL44,
    GR_FORMAT_AL8,
    GR_FORMAT_L8,
    GR_FORMAT_A8,
    GR_FORMAT_P8,
    GR_FORMAT_VU88,
    GR_FORMAT_DXT1,
    GR_FORMAT_DXT2,
    GR_FORMAT_DXT3,
    GR_FORMAT_DXT4,
    GR_FORMAT_DXT5,
    GR_FORMAT_DXTA,
    GR_FORMAT_DXTL,
    GR_FORMAT_DXTN,
    GR_FORMATS
};

// Flag word of ImgFmtClassify.
const unsigned IMG_FMT_COMPRESSED = 0x1;          // 4x4 blocks
const unsigned IMG_FMT_PACKED_COLOR = 0x2;        // one little-endian word per pixel
const unsigned IMG_FMT_PACKED_LUMINANCE = 0x4;    // same, luminance in the red slot
const unsigned IMG_FMT_PALETTED = 0x8;
const unsigned IMG_FMT_COLOR = 0x10;              // has red, green and blue
const unsigned IMG_FMT_ALPHA = 0x20;
const unsigned IMG_FMT_ONE_BIT_ALPHA = 0x40;      // alpha is on or off
const unsigned IMG_FMT_MULTI_BIT_ALPHA = 0x80;
const unsigned IMG_FMT_LUMINANCE = 0x100;
const unsigned IMG_FMT_RED_IN_ALPHA = 0x200;      // red lives in an interpolated alpha block
const unsigned IMG_FMT_SIGNED = 0x400;            // channels are signed bytes

// Channel order of mask and channel-width records.
enum { IMG_CHANNEL_B, IMG_CHANNEL_G, IMG_CHANNEL_R, IMG_CHANNEL_A, IMG_CHANNELS };

struct ImgBlockDims {
    unsigned x;
    unsigned y;
};

unsigned ImgFmtClassify(EGrFormat format);
const wchar_t* ImgFmtGetName(EGrFormat format);
unsigned ImgFmtGetBitCount(EGrFormat format);
unsigned ImgFmtGetAlphaBits(EGrFormat format);
// {4, 4} for compressed formats, else {1, 1}; returns dims.
ImgBlockDims* ImgFmtGetBlockDims(ImgBlockDims* dims, EGrFormat format);
// Blue, green, red, alpha; returns masks.
unsigned* ImgFmtGetMasks(unsigned masks[IMG_CHANNELS], EGrFormat format);
// The lowest packed colour (luminance == 0) or packed luminance format whose
// masks equal all four given ones, or GR_FORMATS.
EGrFormat ImgFmtFromMasks(const unsigned masks[IMG_CHANNELS], unsigned luminance);
// The same among formats of bitCount bits per pixel: masks alone do not tell
// RGB 888 from XRGB 8888, and a file's pixels are as wide as it says.
EGrFormat ImgFmtFromMasksAndBits(const unsigned masks[IMG_CHANNELS], unsigned luminance, unsigned bitCount);
// One pixel value between two packed formats. Missing colour reads as full
// intensity, missing alpha as opaque.
unsigned ImgFmtConvertColor(EGrFormat destFormat, EGrFormat sourceFormat, unsigned value);
