/*
 * Reads single alpha values straight from DXT5 blocks and stretches half of the alpha range in
 * whole images. Stretching goes through a registry keyed by format and selector: static objects
 * register themselves on construction, and ImgUnpack looks one up and runs it on each level in
 * place. It therefore needs those objects constructed first; sampling does not use the registry.
 */
#include "engine/gr/img/imgunpack.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/img/imgdxt.h"

// Different keys may share a hash: {5, 1} and {10, 0} both give 10.
unsigned ImgUnpackHash(const unsigned key[2]) { return key[1] ? key[0] << 1 : key[0]; }

IMG_REG_DEFINE(CImgUnpackRegistry, ImgUnpackRegistry)

void ImgUnpackNodeInit(CImgUnpackNode* node, EGrFormat format, unsigned selector) {
    ImgUnpackRegistry().Register(node, {{(unsigned)format, selector}});
}

CImgUnpackNode::CImgUnpackNode(EGrFormat format, unsigned selector) { ImgUnpackNodeInit(this, format, selector); }

unsigned ImgSampleAlpha(const void* bits, EGrFormat format, Coord2u dims, ImgSampleCoord uv) {
    ASSERT(bits);
    ASSERT(format == GR_FORMAT_DXT5);
    ASSERT(dims.x && dims.y);
    ASSERT(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);

    // Scaling by the size less one stays inside the level: at width 8, u = 0.5 gives 3.5 and so
    // texel 3.
    const unsigned x = MathFloorToUnsigned(uv.x * (float)(dims.x - 1));
    const unsigned y = MathFloorToUnsigned(uv.y * (float)(dims.y - 1));
    const unsigned blocksPerRow = (dims.x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX;
    const uint8_t* block = (const uint8_t*)bits + ((size_t)(y / DXT_BLOCK_CY) * blocksPerRow + x / DXT_BLOCK_CX) * 16;

    uint64_t alphaBlock;
    memcpy(&alphaBlock, block, 8);
    const unsigned a0 = block[0], a1 = block[1];
    const unsigned t = DXT_BLOCK_CX * (y % DXT_BLOCK_CY) + x % DXT_BLOCK_CX;
    // In the little-endian block the endpoints take bits 0 to 15 and sixteen 3-bit codes follow,
    // so texel 9 starts at bit 43.
    const unsigned c = (unsigned)(alphaBlock >> (16 + 3 * t)) & 7;
    if (c == 0)
        return a0;
    if (c == 1)
        return a1;
    // Codes 0 and 1 must be gone by here, since c - 1 would wrap for 0. The weights add up to 7:
    // endpoints 255 and 0 with code 2 give (6 * 255 + 3) / 7 = 219.
    if (a1 < a0)
        return ((8 - c) * a0 + (c - 1) * a1 + 3) / 7;
    if (c == 6)
        return 0;
    if (c == 7)
        return 255;
    return ((6 - c) * a0 + (c - 1) * a1 + 2) / 5;
}

void ImgUnpack(void* const levels[], EGrFormat format, Coord2u dims, unsigned levelCount, unsigned selector) {
    const CImgUnpackNode* unpack =
        IMG_REG_GET(ImgUnpackRegistry(), (CImgUnpackRegistry::Key{{(unsigned)format, selector}}), "unpack");
    for (unsigned level = 0; level < levelCount; ++level)
        unpack->Unpack(levels[level], ImgCalcLevelDims(dims, level));
}

namespace {

template <unsigned SELECTOR>
class TUnpackArgb final : public CImgUnpackNode {
public:
    TUnpackArgb() : CImgUnpackNode(GR_FORMAT_ARGB8888, SELECTOR) {}

    void Unpack(void* bits, Coord2u dims) const override {
        uint8_t* alpha = (uint8_t*)bits + 3;
        const size_t count = (size_t)dims.x * dims.y;
        for (size_t i = 0; i < count; ++i, alpha += 4)
            *alpha = (uint8_t)ImgUnpackAlpha(*alpha, SELECTOR);
    }
};

// Through the alpha block; the re-encoding is as exact as the alpha encoder.
template <unsigned SELECTOR>
class TUnpackDxt5 final : public CImgUnpackNode {
public:
    TUnpackDxt5() : CImgUnpackNode(GR_FORMAT_DXT5, SELECTOR) {}

    void Unpack(void* bits, Coord2u dims) const override {
        uint8_t* p = (uint8_t*)bits;
        const size_t blocks =
            (size_t)((dims.x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX) * ((dims.y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY);
        for (size_t i = 0; i < blocks; ++i, p += 16) {
            // A block whose first endpoint is 0 is left as it is.
            if (!p[0])
                continue;
            uint32_t block[2], pixels[DXT_BLOCK_PIXELS] = {};
            memcpy(block, p, 8);
            ImgDxtDecodeInterpAlpha(pixels, block);
            for (uint32_t& px : pixels)
                px = ImgUnpackAlpha(px >> 24, SELECTOR) << 24;
            ImgDxtEncodeInterpAlpha(block, pixels);
            // Only the first 8 of the 16 bytes are replaced, which keeps the colour half as it
            // was.
            memcpy(p, block, 8);
        }
    }
};

// Nothing calls these by name; constructing them is what makes their format and selector available
// to ImgUnpack.
TUnpackArgb<IMG_UNPACK_LOWER> s_unpackArgbLower;
TUnpackArgb<IMG_UNPACK_UPPER> s_unpackArgbUpper;
TUnpackDxt5<IMG_UNPACK_LOWER> s_unpackDxt5Lower;
TUnpackDxt5<IMG_UNPACK_UPPER> s_unpackDxt5Upper;

}  // namespace
