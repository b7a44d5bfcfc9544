/*
 * Flips images in place, horizontally, vertically or both, keeping compressed blocks compressed
 * where it can. Static flipper objects register themselves under (kind, horizontal, vertical), and
 * ImgFlip looks up the one for the format. It walks the level chain in three stages: levels made
 * of whole blocks swap and mirror their blocks, levels that fit in one block have only their used
 * texels mirrored, and whatever remains is decoded to ARGB 8888, flipped and encoded again. The
 * first two stages only move codes and so lose nothing; the last one can change the colours of a
 * compressed format.
 */
#include "engine/gr/img/imgflip.h"

#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/rtlmath.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgdxt.h"

// Horizontal alone and vertical alone have the same sum and therefore the same hash, so only the
// full key tells them apart. Bit counts such as 8 or 32 leave the low five bits clear once
// shifted, and the high bit position is mixed in to vary them.
unsigned ImgFlipHash(const unsigned key[3]) {
    const unsigned kind = key[0];
    return (key[1] + key[2]) ^ (kind << 2) ^ (kind >= 8 ? MathHighBitPos(kind) : 0);
}

IMG_REG_DEFINE(CImgFlipRegistry, ImgFlipRegistry)

void ImgFlipNodeInit(CImgFlipNode* node, unsigned kind, unsigned horizontal, unsigned vertical) {
    ImgFlipRegistry().Register(node, {{kind, horizontal, vertical}});
}

// Construction is registration: the static sets below enter the registry during static
// initialisation, so ImgFlip must not run before that. The registry keeps finding the node by
// address, so a node has to outlive its use.
CImgFlipNode::CImgFlipNode(unsigned kind, unsigned horizontal, unsigned vertical) {
    ImgFlipNodeInit(this, kind, horizontal, vertical);
}

// Groups formats by where a block keeps its codes, not by what the colours mean, so premultiplied
// DXT2 shares a kind with DXT3. Any other format yields its bits per pixel, which is the key
// TFlipTexels registers with.
unsigned ImgFlipGetKind(EGrFormat format) {
    switch (format) {
        case GR_FORMAT_DXT1: return IMG_FLIP_KIND_DXT1;
        case GR_FORMAT_DXT2:
        case GR_FORMAT_DXT3: return IMG_FLIP_KIND_EXPLICIT;
        case GR_FORMAT_DXT4:
        case GR_FORMAT_DXT5:
        case GR_FORMAT_DXTL:
        case GR_FORMAT_DXTN: return IMG_FLIP_KIND_INTERP;
        case GR_FORMAT_DXTA: return IMG_FLIP_KIND_INTERP_ALONE;
        default: break;
    }
    ASSERT(format < GR_FORMATS);
    return ImgFmtGetBitCount(format);
}

namespace {

// memcpy keeps the access valid for level pointers of any alignment.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}
inline void Store64(uint8_t* p, uint64_t v) { memcpy(p, &v, 8); }

// Texel t = 4y + x. Colour indices: 2 bits at 2t, row y is byte y.
inline uint32_t IndicesMirrorX(uint32_t x) {
    // Reverses the four indices in every byte at once: 0xE4 (indices 0, 1, 2, 3) becomes 0x1B (3,
    // 2, 1, 0). The right shifts are masked afterwards to drop bits that came in from the next
    // row.
    return (x & 0x03030303) << 6 | (x & 0x0C0C0C0C) << 2 | (x >> 2 & 0x0C0C0C0C) | (x >> 6 & 0x03030303);
}
inline uint32_t IndicesMirrorY(uint32_t x) { return __builtin_bswap32(x); }

// Explicit alphas: 4 bits at 4t, row y is 16-bit word y.
inline uint64_t ExplicitMirrorX(uint64_t x) {
    // Reverses the four digits of each 16-bit row, so 0x3210 becomes 0x0123.
    const uint64_t n0 = 0x000F000F000F000Full, n1 = 0x00F000F000F000F0ull;
    return (x & n0) << 12 | (x & n1) << 4 | (x >> 4 & n1) | (x >> 12 & n0);
}
inline uint64_t ExplicitMirrorY(uint64_t x) {
    return x << 48 | (x & 0xFFFF0000ull) << 16 | (x >> 16 & 0xFFFF0000ull) | x >> 48;
}

// Interpolated codes: 3 bits at 3t of the 48 bits above the endpoint bytes,
// row y is the 12 bits from 12y.
inline uint64_t InterpMirrorX(uint64_t c) {
    // Works on 12-bit rows; in octal, a row of 3210 becomes 0123.
    const uint64_t c0 = 0x007007007007ull, c1 = 0x038038038038ull;
    return (c & c0) << 9 | (c & c1) << 3 | (c >> 3 & c1) | (c >> 9 & c0);
}
inline uint64_t InterpMirrorY(uint64_t c) {
    // The last term is not masked, so the 16 bits above the codes must be zero on entry; the
    // callers' shift by 16 ensures that.
    return (c & 0xFFFull) << 36 | (c & 0xFFF000ull) << 12 | (c >> 12 & 0xFFF000ull) | c >> 36;
}

constexpr unsigned BlockBytes(unsigned kind) {
    return kind == IMG_FLIP_KIND_DXT1 || kind == IMG_FLIP_KIND_INTERP_ALONE ? 8 : 16;
}

// Mirrors every code inside one block; endpoints stay.
template <unsigned KIND, bool H, bool V>
inline void MirrorBlock(uint8_t* p) {
    // The order of a block's two endpoints selects its palette mode, in DXT1 colours and in
    // interpolated alpha alike, so the endpoints are written back as they were and only the
    // per-texel codes move.
    if constexpr (KIND == IMG_FLIP_KIND_EXPLICIT) {
        uint64_t a = Load64(p);
        if (H)
            a = ExplicitMirrorX(a);
        if (V)
            a = ExplicitMirrorY(a);
        Store64(p, a);
    } else if constexpr (KIND == IMG_FLIP_KIND_INTERP || KIND == IMG_FLIP_KIND_INTERP_ALONE) {
        uint64_t a = Load64(p);
        uint64_t codes = a >> 16;
        if (H)
            codes = InterpMirrorX(codes);
        if (V)
            codes = InterpMirrorY(codes);
        Store64(p, (a & 0xFFFF) | codes << 16);
    }
    if constexpr (KIND != IMG_FLIP_KIND_INTERP_ALONE) {
        // The indices follow the 4 bytes of colour endpoints, which in the 16-byte kinds come
        // after 8 bytes of alpha.
        uint8_t* indices = p + (KIND == IMG_FLIP_KIND_DXT1 ? 4 : 12);
        uint32_t x = Load32(indices);
        if (H)
            x = IndicesMirrorX(x);
        if (V)
            x = IndicesMirrorY(x);
        Store32(indices, x);
    }
}

// Visits each pair of positions that trade places once (a position that
// maps onto itself alone): the rows from both ends up to the middle, and in
// a row that maps onto itself only its first half.
template <bool H, bool V, class F>
inline void ForEachPair(unsigned cx, unsigned cy, F pair) {
    for (unsigned y = 0; y < cy; ++y) {
        const unsigned ty = V ? cy - 1 - y : y;
        if (ty < y)
            break;
        for (unsigned x = 0; x < cx; ++x) {
            const unsigned tx = H ? cx - 1 - x : x;
            if (ty == y && tx < x)
                break;
            pair(x, y, tx, ty);
        }
    }
}

// Blocks trade places and are mirrored inside. A flipped direction must be
// whole blocks; the other may end in a partial block.
template <unsigned KIND, bool H, bool V>
class TFlipBlocks final : public CImgFlipNode {
public:
    TFlipBlocks() : CImgFlipNode(KIND, H, V) {}

    // pitch is the distance between rows of blocks, not rows of texels. The whole-block rule
    // matters because padding moves too: mirroring a width of 6 as two blocks would bring padding
    // columns 6 and 7 to columns 1 and 0.
    void Flip(void* bits, Coord2u dims, unsigned pitch) const override {
        if (H)
            ASSERT(!(dims.x % DXT_BLOCK_CX));
        if (V)
            ASSERT(!(dims.y % DXT_BLOCK_CY));
        const unsigned bytes = BlockBytes(KIND);
        const unsigned cx = (dims.x + DXT_BLOCK_CX - 1) / DXT_BLOCK_CX;
        const unsigned cy = (dims.y + DXT_BLOCK_CY - 1) / DXT_BLOCK_CY;
        uint8_t* base = (uint8_t*)bits;
        ForEachPair<H, V>(cx, cy, [&](unsigned x, unsigned y, unsigned tx, unsigned ty) {
            uint8_t* a = base + (size_t)y * pitch + (size_t)x * bytes;
            uint8_t* b = base + (size_t)ty * pitch + (size_t)tx * bytes;
            MirrorBlock<KIND, H, V>(a);
            // A block that maps onto itself is mirrored just once, as a second pass would undo the
            // first.
            if (a != b) {
                MirrorBlock<KIND, H, V>(b);
                std::swap_ranges(a, a + bytes, b);
            }
        });
    }
};

// Texels of BYTES bytes trade places.
template <unsigned BYTES, bool H, bool V>
class TFlipTexels final : public CImgFlipNode {
public:
    TFlipTexels() : CImgFlipNode(8 * BYTES, H, V) {}

    void Flip(void* bits, Coord2u dims, unsigned pitch) const override {
        // Without this, dims.x - 1 or dims.y - 1 would wrap for an empty image and the loops would
        // run far outside it.
        if (!dims.x || !dims.y)
            return;
        uint8_t* base = (uint8_t*)bits;
        const size_t rowBytes = (size_t)dims.x * BYTES;
        if (H) {
            for (unsigned y = 0; y < dims.y; ++y) {
                uint8_t* row = base + (size_t)y * pitch;
                for (unsigned x = 0, tx = dims.x - 1; x < tx; ++x, --tx) {
                    uint8_t t[BYTES];
                    memcpy(t, row + x * BYTES, BYTES);
                    memcpy(row + x * BYTES, row + tx * BYTES, BYTES);
                    memcpy(row + tx * BYTES, t, BYTES);
                }
            }
        }
        if (V) {
            for (unsigned y = 0, ty = dims.y - 1; y < ty; ++y, --ty) {
                uint8_t* row = base + (size_t)y * pitch;
                // Only the texel bytes are exchanged, so padding between rowBytes and pitch stays
                // in place.
                std::swap_ranges(row, row + rowBytes, base + (size_t)ty * pitch);
            }
        }
    }
};

template <unsigned KIND>
struct TFlipBlockSet {
    TFlipBlocks<KIND, true, false> h;
    TFlipBlocks<KIND, false, true> v;
    TFlipBlocks<KIND, true, true> both;
};
template <unsigned BYTES>
struct TFlipTexelSet {
    TFlipTexels<BYTES, true, false> h;
    TFlipTexels<BYTES, false, true> v;
    TFlipTexels<BYTES, true, true> both;
};

TFlipTexelSet<1> s_flip8;
TFlipTexelSet<2> s_flip16;
TFlipTexelSet<3> s_flip24;
TFlipTexelSet<4> s_flip32;
TFlipBlockSet<IMG_FLIP_KIND_DXT1> s_flipDxt1;
TFlipBlockSet<IMG_FLIP_KIND_EXPLICIT> s_flipExplicit;
TFlipBlockSet<IMG_FLIP_KIND_INTERP> s_flipInterp;
TFlipBlockSet<IMG_FLIP_KIND_INTERP_ALONE> s_flipInterpAlone;

// Codes of `bits` bits, texel t at bit t * bits.
uint64_t MirrorCodes(uint64_t codes, unsigned bits, Coord2u dims, bool h, bool v) {
    // Reads from codes and writes to out, so a moved code is never read again. Texels outside dims
    // keep their codes: with 2-bit codes, dims 2 x 1 and h set, 0xE4 becomes 0xE1, swapping only
    // the first two.
    const uint64_t mask = ((uint64_t)1 << bits) - 1;
    uint64_t out = codes;
    for (unsigned y = 0; y < dims.y; ++y) {
        for (unsigned x = 0; x < dims.x; ++x) {
            const unsigned tx = h ? dims.x - 1 - x : x;
            const unsigned ty = v ? dims.y - 1 - y : y;
            const unsigned from = bits * (DXT_BLOCK_CX * y + x), to = bits * (DXT_BLOCK_CX * ty + tx);
            out = (out & ~(mask << to)) | ((codes >> from) & mask) << to;
        }
    }
    return out;
}

Coord2u HalveDims(Coord2u dims) { return Coord2u(dims.x > 1 ? dims.x >> 1 : 1, dims.y > 1 ? dims.y >> 1 : 1); }

}  // namespace

void ImgFlipBlock(void* block, unsigned kind, unsigned horizontal, unsigned vertical) {
    uint8_t* p = (uint8_t*)block;
    const unsigned select = (horizontal ? 1 : 0) | (vertical ? 2 : 0);
    // The two low bits hold the directions. With neither set, no case matches and the default
    // leaves the block alone, so its assertion checks only the kind.
    switch (kind << 2 | select) {
#define FLIP_CASE(k)                                                                 \
    case (k) << 2 | 1: MirrorBlock<(k), true, false>(p); break;                      \
    case (k) << 2 | 2: MirrorBlock<(k), false, true>(p); break;                      \
    case (k) << 2 | 3: MirrorBlock<(k), true, true>(p); break;
        FLIP_CASE(IMG_FLIP_KIND_DXT1)
        FLIP_CASE(IMG_FLIP_KIND_EXPLICIT)
        FLIP_CASE(IMG_FLIP_KIND_INTERP)
        FLIP_CASE(IMG_FLIP_KIND_INTERP_ALONE)
#undef FLIP_CASE
        default: ASSERT(kind <= IMG_FLIP_KIND_INTERP_ALONE); break;
    }
}

void ImgFlipBlockRegion(void* block, unsigned kind, Coord2u dims, unsigned horizontal, unsigned vertical) {
    ASSERT(dims.x);
    ASSERT(dims.y);
    ASSERT(dims.x <= DXT_BLOCK_CX && dims.y <= DXT_BLOCK_CY);
    // A single column or row is its own mirror image, so that direction is dropped.
    const bool h = horizontal && dims.x > 1, v = vertical && dims.y > 1;
    if (!h && !v)
        return;
    uint8_t* p = (uint8_t*)block;
    switch (kind) {
        case IMG_FLIP_KIND_DXT1:
            Store32(p + 4, (uint32_t)MirrorCodes(Load32(p + 4), 2, dims, h, v));
            break;
        case IMG_FLIP_KIND_EXPLICIT:
            Store64(p, MirrorCodes(Load64(p), 4, dims, h, v));
            Store32(p + 12, (uint32_t)MirrorCodes(Load32(p + 12), 2, dims, h, v));
            break;
        case IMG_FLIP_KIND_INTERP:
        case IMG_FLIP_KIND_INTERP_ALONE: {
            const uint64_t a = Load64(p);
            Store64(p, (a & 0xFFFF) | MirrorCodes(a >> 16, 3, dims, h, v) << 16);
            // An alpha-only block ends after 8 bytes; touching p + 12 would write beyond it.
            if (kind == IMG_FLIP_KIND_INTERP)
                Store32(p + 12, (uint32_t)MirrorCodes(Load32(p + 12), 2, dims, h, v));
            break;
        }
        default: ASSERT_SWITCH_UNREACHED(kind);
    }
}

void ImgFlip(void* const levels[], EGrFormat format, unsigned width, unsigned height, unsigned levelCount,
             unsigned horizontal, unsigned vertical) {
    // Callers may pass any non-zero value, but registry keys hold exactly 0 or 1.
    const unsigned h = horizontal ? 1 : 0, v = vertical ? 1 : 0;
    if ((!h && !v) || !levelCount)
        return;
    ASSERT(format < GR_FORMATS);
    ImgBlockDims block;
    ImgFmtGetBlockDims(&block, format);
    const unsigned bitCount = ImgFmtGetBitCount(format);
    const unsigned kind = ImgFlipGetKind(format);
    const CImgFlipNode* fullFlip = IMG_REG_GET(ImgFlipRegistry(), (CImgFlipRegistry::Key{{kind, h, v}}), "fullFlip");

    // Levels whose flipped directions are whole blocks move whole blocks.
    Coord2u dims(width, height);
    unsigned level = 0;
    for (; level < levelCount; ++level, dims = HalveDims(dims)) {
        // Only flipped directions are tested, so a horizontal flip accepts a partial last row of
        // blocks. With 4 x 4 blocks, a 16 x 16 chain passes 16, 8 and 4 here and leaves 2 and 1 to
        // the next loop; a 24 x 24 chain stops at 6, and everything from there on is re-encoded.
        if ((h && dims.x % block.x) || (v && dims.y % block.y))
            break;
        // Bytes in one row of blocks, for example 12 * 4 * 4 / 8 = 24 for DXT1 at width 10, which
        // is three 8-byte blocks. The product is 64-bit so it cannot overflow before the division.
        const unsigned pitch = (unsigned)((uint64_t)MathNextMultiplePow2(dims.x, block.x) * bitCount * block.y / 8);
        fullFlip->Flip(levels[level], dims, pitch);
    }

    // Small levels are mirrored inside their one block.
    for (; level < levelCount && dims.x <= DXT_BLOCK_CX && dims.y <= DXT_BLOCK_CY; ++level, dims = HalveDims(dims))
        ImgFlipBlockRegion(levels[level], kind, dims, h, v);
    if (level == levelCount)
        return;

    // The rest goes through ARGB 8888 and is encoded again.
    const CImgFlipNode* bufferedFlip =
        IMG_REG_GET(ImgFlipRegistry(), (CImgFlipRegistry::Key{{32, h, v}}), "bufferedFlip");
    // Sized for the first remaining level; later levels are no larger, so the same buffer serves
    // them all.
    void* buffer = ALLOC((size_t)dims.x * dims.y * 4);
    for (; level < levelCount; ++level, dims = HalveDims(dims)) {
        // The destination comes first: this call decodes the level into the buffer, and the one
        // after the flip encodes it back over the original.
        ImgBltLevels(&buffer, nullptr, GR_FORMAT_ARGB8888, nullptr, &levels[level], nullptr, format, nullptr, dims,
                     1, 0, nullptr);
        bufferedFlip->Flip(buffer, dims, dims.x * 4);
        ImgBltLevels(&levels[level], nullptr, format, nullptr, &buffer, nullptr, GR_FORMAT_ARGB8888, nullptr, dims,
                     1, 0, nullptr);
    }
    FREE(buffer);
}
