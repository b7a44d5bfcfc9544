// Services on the alpha of finished images: reading the alpha of one DXT5
// texel without decoding the level, and unpacking one half of the alpha
// range over the whole range.
#pragma once

#include <cstdint>

#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgreg.h"

// Normalised texel coordinates, each 0..1: (0, 0) is the first texel of the
// level data, (1, 1) the last.
struct ImgSampleCoord {
    float x;
    float y;
};

// The alpha (0..255) of texel (floor(u * (width - 1)), floor(v * (height - 1)))
// of a DXT5 level; no filtering, no wrapping. Broken preconditions are fatal;
// where the report returns, the answer is 255 (opaque).
unsigned ImgSampleAlpha(const void* bits, EGrFormat format, Coord2u dims, ImgSampleCoord uv);

// Unpack selectors: which half of the alpha range is stretched over 0..255.
enum {
    IMG_UNPACK_UPPER,  // 128..255; the lower half clears
    IMG_UNPACK_LOWER,  // 0..127; the upper half saturates
};

// Rewrites the alpha of levels 0 .. levelCount - 1 in place (packed rows).
// ARGB 8888 and DXT5 only; colour is untouched.
void ImgUnpack(void* const levels[], EGrFormat format, Coord2u dims, unsigned levelCount, unsigned selector);

// The new alpha of the unpack mapping.
inline unsigned ImgUnpackAlpha(unsigned alpha, unsigned selector) {
    if (selector)
        return alpha >= 128 ? 255 : 2 * alpha;
    return alpha >= 128 ? 2 * (alpha - 128) : 0;
}

class CImgUnpackNode : public CStaticNode, public TImgNodeKey<2> {
public:
    // Registers the node under (format, selector).
    CImgUnpackNode(EGrFormat format, unsigned selector);

    virtual void Unpack(void* bits, Coord2u dims) const = 0;

    THashLink m_link;
};

unsigned ImgUnpackHash(const unsigned key[2]);
using CImgUnpackRegistry = TImgRegistry<CImgUnpackNode, 2, ImgUnpackHash>;
CImgUnpackRegistry& ImgUnpackRegistry();

void ImgUnpackNodeInit(CImgUnpackNode* node, EGrFormat format, unsigned selector);

inline const CImgUnpackNode* ImgUnpackFindNode(EGrFormat format, unsigned selector) {
    return ImgUnpackRegistry().Find({{(unsigned)format, selector}});
}
