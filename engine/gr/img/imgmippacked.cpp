// Mip builders of the uncompressed formats.
#include <cstring>

#include "engine/gr/img/imgmip.h"
#include "engine/gr/img/imgmipavg.h"

IMG_REG_UNIT(imgmippacked);

namespace {

// The shifts in ch apply to the word that LoadTexel builds, not to byte positions in memory.
struct PackedFmt {
    unsigned bytes;
    ImgMipChannels ch;
};

// Bytes are joined lowest first, and none beyond the texel is read, so a 3-byte texel at the end
// of a level stays within it. The 4-byte case copies because the address may be unaligned.
inline uint32_t LoadTexel(const uint8_t* p, unsigned bytes) {
    switch (bytes) {
        case 1: return p[0];
        case 2: return (uint32_t)p[0] | (uint32_t)p[1] << 8;
        case 3: return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
        default: {
            uint32_t v;
            memcpy(&v, p, 4);
            return v;
        }
    }
}

// Writes exactly the texel's bytes; a whole word for a 3-byte texel would overwrite the start of
// the next one.
inline void StoreTexel(uint8_t* p, unsigned bytes, uint32_t v) {
    if (bytes == 4) {
        memcpy(p, &v, 4);
        return;
    }
    for (unsigned i = 0; i < bytes; ++i)
        p[i] = (uint8_t)(v >> (8 * i));
}

template <const PackedFmt* F, unsigned SX, unsigned SY>
void FilterLevel(void* dest, unsigned destPitch, Coord2u destDims, const void* source, unsigned sourcePitch) {
    const unsigned bytes = F->bytes;
    if (!destPitch)
        destPitch = destDims.x * bytes;
    // The source row is SX times as wide: a destination 4 wide from a source 8 wide at 3 bytes a
    // texel gives 24 bytes.
    if (!sourcePitch)
        sourcePitch = destDims.x * SX * bytes;
    for (unsigned y = 0; y < destDims.y; ++y) {
        uint8_t* out = (uint8_t*)dest + (size_t)y * destPitch;
        const uint8_t* rows = (const uint8_t*)source + (size_t)y * SY * sourcePitch;
        // The filter is always called with y = 0, because rows already points at the first source
        // row of this destination row. So sy is 0 or 1 and selects a row of the pair, while sx
        // runs across the whole level.
        auto at = [rows, sourcePitch, bytes](unsigned sx, unsigned sy) {
            return LoadTexel(rows + (sy & 1) * (size_t)sourcePitch + (size_t)sx * bytes, bytes);
        };
        for (unsigned x = 0; x < destDims.x; ++x, out += bytes)
            StoreTexel(out, bytes, ImgMipFilterTexel<SX, SY>(F->ch, x, 0, at));
    }
}

template <const PackedFmt* F>
using TMipPacked = TImgMipNode<FilterLevel<F, 2, 2>, FilterLevel<F, 2, 1>, FilterLevel<F, 1, 2>>;

// Channels low to high; with alpha, the alpha last.
constexpr PackedFmt ARGB8888 = {4, {IMG_MIP_WEIGHTED, 4, {0, 8, 16, 24}, {8, 8, 8, 8}}};
// Alphas 15, 0, 0, 0 keep the first texel's colour unchanged and give alpha 15 >> 2 = 3.
constexpr PackedFmt ARGB4444 = {2, {IMG_MIP_WEIGHTED, 4, {0, 4, 8, 12}, {4, 4, 4, 4}}};
// One opaque texel out of four still passes on its colour, but the result's alpha bit is 0.
constexpr PackedFmt ARGB1555 = {2, {IMG_MIP_ONE_BIT, 4, {0, 5, 10, 15}, {5, 5, 5, 1}}};
constexpr PackedFmt RGB888 = {3, {IMG_MIP_PLAIN, 3, {0, 8, 16}, {8, 8, 8}}};
constexpr PackedFmt RGB565 = {2, {IMG_MIP_PLAIN, 3, {0, 5, 11}, {5, 6, 5}}};
// Built from the channels alone, so bit 15 stays clear.
constexpr PackedFmt RGB555 = {2, {IMG_MIP_PLAIN, 3, {0, 5, 10}, {5, 5, 5}}};
constexpr PackedFmt AL88 = {2, {IMG_MIP_WEIGHTED, 2, {0, 8}, {8, 8}}};
constexpr PackedFmt AL44 = {1, {IMG_MIP_WEIGHTED, 2, {0, 4}, {4, 4}}};
constexpr PackedFmt BYTE = {1, {IMG_MIP_PLAIN, 1, {0}, {8}}};

// The X byte of XRGB is filtered as an alpha.
TMipPacked<&ARGB8888> s_argb8888(GR_FORMAT_ARGB8888), s_xrgb8888(GR_FORMAT_XRGB8888);
TMipPacked<&ARGB4444> s_argb4444(GR_FORMAT_ARGB4444);
TMipPacked<&ARGB1555> s_argb1555(GR_FORMAT_ARGB1555);
TMipPacked<&RGB888> s_rgb888(GR_FORMAT_RGB888);
TMipPacked<&RGB565> s_rgb565(GR_FORMAT_RGB565);
TMipPacked<&RGB555> s_rgb555(GR_FORMAT_RGB555);
TMipPacked<&AL88> s_al88(GR_FORMAT_AL88);
TMipPacked<&AL44> s_al44(GR_FORMAT_AL44);
// Each of these is a lone 8-bit value, so one plain rule serves all three.
TMipPacked<&BYTE> s_al8(GR_FORMAT_AL8), s_l8(GR_FORMAT_L8), s_a8(GR_FORMAT_A8);

}  // namespace
