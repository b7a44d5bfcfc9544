// Mip builders of the block-compressed formats: source blocks are decoded to
// ARGB 8888, filtered there and encoded again, one destination block at a time.
#include <cstring>

#include "engine/gr/img/imgdxt.h"
#include "engine/gr/img/imgmip.h"
#include "engine/gr/img/imgmipavg.h"

IMG_REG_UNIT(imgmipdxt);

namespace {

// Describes how one format is decoded, filtered and encoded. FilterLevel takes its address as a
// template argument, so these objects must be compile-time constants.
struct DxtFmt {
    EGrFormat format;
    unsigned decodeAlpha;
    unsigned decodeColor;  // straight, or none for alpha-only blocks
    unsigned alphaEnc;
    unsigned colorMode;
    // Goes together with a premultiplied colorMode: colour is divided by alpha before filtering,
    // and the encoder is told to store it premultiplied.
    bool unpremultiply;
    ImgMipChannels ch;
};

// Stored premultiplied colour is averaged as straight colour.
void Unpremultiply(uint32_t pixels[DXT_BLOCK_PIXELS]) {
    for (unsigned i = 0; i < DXT_BLOCK_PIXELS; ++i) {
        const uint32_t p = pixels[i];
        const unsigned a = p >> 24;
        // Alpha 0 cannot be divided by. The texel keeps its decoded colour, which has weight 0 in
        // the weighted average unless all the alphas are equal.
        if (!a)
            continue;
        uint32_t out = p & 0xff000000;
        for (unsigned shift = 0; shift < 24; shift += 8) {
            // Stored 64 at alpha 128 gives 255 * 64 / 128 = 127. Colour stored above its alpha
            // would exceed 255, so the next line clamps it to keep it out of the neighbouring
            // channel.
            const unsigned c = 255 * ((p >> shift) & 0xff) / a;
            out |= (c < 255 ? c : 255) << shift;
        }
        pixels[i] = out;
    }
}

template <const DxtFmt* F, unsigned SX, unsigned SY>
void FilterLevel(void* dest, unsigned destPitch, Coord2u destDims, const void* source, unsigned sourcePitch) {
    const unsigned blockBytes = ImgFmtGetBitCount(F->format) * DXT_BLOCK_PIXELS / 8;
    // Rounded up because a partly used block is stored whole: a width of 5 takes 2 blocks.
    const unsigned destBlocksX = (destDims.x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX;
    const unsigned destBlocksY = (destDims.y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY;
    // The source size is derived from the destination. This is exact because ImgMipGenerate
    // requires a halved dimension to be even and passes an axis of size 1 to a routine with factor
    // 1 on it.
    const Coord2u sourceDims(destDims.x * SX, destDims.y * SY);
    const unsigned sourceBlocksX = (sourceDims.x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX;
    const unsigned sourceBlocksY = (sourceDims.y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY;
    if (!destPitch)
        destPitch = destBlocksX * blockBytes;
    if (!sourcePitch)
        sourcePitch = sourceBlocksX * blockBytes;

    // The source texels behind one destination block: 8x8 when halving both ways, 8x4 for width
    // alone, 4x8 for height alone.
    const unsigned SPAN = SX * DXT_BLOCK_CX, SPANY = SY * DXT_BLOCK_CY;
    for (unsigned by = 0; by < destBlocksY; ++by) {
        uint8_t* out = (uint8_t*)dest + (size_t)by * destPitch;
        for (unsigned bx = 0; bx < destBlocksX; ++bx, out += blockBytes) {
            uint32_t texels[SPANY][SPAN];
            for (unsigned j = 0; j < SY; ++j) {
                const unsigned sy = by * SY + j;
                for (unsigned i = 0; i < SX; ++i) {
                    const unsigned sx = bx * SX + i;
                    // A 1x1 destination from a 2x2 source has one source block, so three of the
                    // four are skipped. Their part of texels stays unset, which is fine only
                    // because the clamp in at() keeps reads inside the source level.
                    if (sx >= sourceBlocksX || sy >= sourceBlocksY)
                        continue;
                    uint32_t block[DXT_BLOCK_MAX_WORDS], pixels[DXT_BLOCK_PIXELS];
                    // Copying into a word array lets the decoder work on aligned words whatever
                    // the source address or pitch.
                    memcpy(block, (const uint8_t*)source + (size_t)sy * sourcePitch + (size_t)sx * blockBytes,
                           blockBytes);
                    ImgDxtDecodeBlock(pixels, block, F->decodeAlpha, F->decodeColor);
                    if (F->unpremultiply)
                        Unpremultiply(pixels);
                    for (unsigned r = 0; r < DXT_BLOCK_CY; ++r)
                        memcpy(&texels[j * DXT_BLOCK_CY + r][i * DXT_BLOCK_CX], &pixels[r * DXT_BLOCK_CX],
                               DXT_BLOCK_CX * 4);
                }
            }
            // Texels beyond a source level smaller than the blocks repeat its
            // edge, so the unsampled texels do not spoil the block's palette.
            const unsigned lastX = (sourceDims.x - bx * SPAN < SPAN ? sourceDims.x - bx * SPAN : SPAN) - 1;
            // The subtraction cannot wrap, since each destination block starts inside the level. A
            // source 4 texels high gives lastY = 3, so destination rows 2 and 3, which ask for
            // source rows 4 to 7, all read row 3.
            const unsigned lastY = (sourceDims.y - by * SPANY < SPANY ? sourceDims.y - by * SPANY : SPANY) - 1;
            auto at = [&texels, lastX, lastY](unsigned x, unsigned y) {
                return texels[y < lastY ? y : lastY][x < lastX ? x : lastX];
            };
            uint32_t pixels[DXT_BLOCK_PIXELS];
            for (unsigned y = 0; y < DXT_BLOCK_CY; ++y) {
                for (unsigned x = 0; x < DXT_BLOCK_CX; ++x)
                    pixels[y * DXT_BLOCK_CX + x] = ImgMipFilterTexel<SX, SY>(F->ch, x, y, at);
            }
            uint32_t encoded[DXT_BLOCK_MAX_WORDS];
            unsigned words;
            // The encoder returns its length in words, while out moves on by blockBytes. The two
            // must agree for the blocks to lie side by side.
            ImgDxtEncodeBlock(encoded, &words, pixels, F->alphaEnc, F->colorMode);
            memcpy(out, encoded, words * 4);
        }
    }
}

// The order of the arguments is fixed by TImgMipNode: both, width, height.
template <const DxtFmt* F>
using TMipDxt = TImgMipNode<FilterLevel<F, 2, 2>, FilterLevel<F, 2, 1>, FilterLevel<F, 1, 2>>;

const unsigned STRAIGHT = IMG_DXT_COLOR_STRAIGHT;
// Alpha is in the last channel, where ImgMipAverage looks for it under a rule other than plain.
constexpr ImgMipChannels WEIGHTED = {IMG_MIP_WEIGHTED, 4, {0, 8, 16, 24}, {8, 8, 8, 8}};
constexpr ImgMipChannels ONE_BIT = {IMG_MIP_ONE_BIT, 4, {0, 8, 16, 24}, {8, 8, 8, 8}};
constexpr ImgMipChannels PLAIN = {IMG_MIP_PLAIN, 4, {0, 8, 16, 24}, {8, 8, 8, 8}};

// Where the alphas differ, only opaque texels give colour, and two opaque texels out of four are
// enough for an opaque result.
constexpr DxtFmt DXT1 = {GR_FORMAT_DXT1, IMG_DXT_ALPHA_ONE_BIT, STRAIGHT,
                         IMG_DXT_ALPHA_ONE_BIT, STRAIGHT, false, ONE_BIT};
constexpr DxtFmt DXT2 = {GR_FORMAT_DXT2, IMG_DXT_ALPHA_EXPLICIT, STRAIGHT,
                         IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED, true, WEIGHTED};
constexpr DxtFmt DXT3 = {GR_FORMAT_DXT3, IMG_DXT_ALPHA_EXPLICIT, STRAIGHT,
                         IMG_DXT_ALPHA_EXPLICIT, STRAIGHT, false, WEIGHTED};
constexpr DxtFmt DXT4 = {GR_FORMAT_DXT4, IMG_DXT_ALPHA_INTERP, STRAIGHT,
                         IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED, true, WEIGHTED};
constexpr DxtFmt DXT5 = {GR_FORMAT_DXT5, IMG_DXT_ALPHA_INTERP, STRAIGHT,
                         IMG_DXT_ALPHA_INTERP, STRAIGHT, false, WEIGHTED};
// With no colour to weight, the alpha is averaged as a plain channel and rounded: 0, 0, 0, 2 gives
// (2 + 2) >> 2 = 1, where the weighted rule would truncate to 0.
constexpr DxtFmt DXTA = {GR_FORMAT_DXTA, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE,
                         IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, false, PLAIN};
// The stored values are filtered as they are and stored back without
// rescaling the colour.
constexpr DxtFmt DXTL = {GR_FORMAT_DXTL, IMG_DXT_ALPHA_INTERP, STRAIGHT,
                         IMG_DXT_ALPHA_INTERP, STRAIGHT, false, PLAIN};

// Constructing these objects registers them. Nothing refers to them by name; ImgMipFindNode
// returns them by format.
TMipDxt<&DXT1> s_dxt1(DXT1.format);
TMipDxt<&DXT2> s_dxt2(DXT2.format);
TMipDxt<&DXT3> s_dxt3(DXT3.format);
TMipDxt<&DXT4> s_dxt4(DXT4.format);
TMipDxt<&DXT5> s_dxt5(DXT5.format);
TMipDxt<&DXTA> s_dxta(DXTA.format);
TMipDxt<&DXTL> s_dxtl(DXTL.format);

}  // namespace
