// A shore chain's normals and its texture's size.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/gr/grimage.h"
#include "engine/map/shore/shrint.h"

namespace {

// Derives two things from a loaded chain: the unit direction pointing left of it at a point, and
// its texture's size, kept in the chain after the first request.
const unsigned DEFAULT_TEXTURE_SIDE = 128;
const unsigned SHORT_LOOP = 8;  // loops of fewer points look one segment each way

}  // namespace

void ShoreChainNormal(const ShoreChain& chain, unsigned i, float normal[2]) {
    const unsigned n = chain.PointCount();
    ASSERT_TEXT(chain.loop || i < n, "loop || index < pointCount");
    // The segments' sum telescopes to one chord, from point i - reach to point i + reach. On a
    // loop of four a reach of 2 would end where it began and sum to zero, hence the shorter reach.
    const int reach = chain.loop && n < SHORT_LOOP ? 1 : 2;
    double sum[2] = {0, 0};
    for (int c = (int)i - reach; c < (int)i + reach; ++c) {
        int a = c, b = c + 1;
        if (chain.loop) {
            // % keeps a negative c's sign, so n is added before the second %: -1 on a loop of 10
            // gives 9.
            a = ((a % (int)n) + (int)n) % (int)n;
            b = ((b % (int)n) + (int)n) % (int)n;
        } else if (a < 0 || b >= (int)n) {
            continue;
        }
        const float* p = chain.Point((unsigned)a);
        const float* q = chain.Point((unsigned)b);
        sum[0] -= q[1] - p[1];
        sum[1] += q[0] - p[0];
    }
    const double length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1]);
    normal[0] = length > 0 ? (float)(sum[0] / length) : 0;
    normal[1] = length > 0 ? (float)(sum[1] / length) : 0;
}

void ShoreChainGetTextureDims(ShoreChain* chain, unsigned size[2]) {
    // The fallback size is stored too, so an unreadable file is tried and logged once per chain.
    if (!chain->textureSize[0]) {
        EGrFormat format;
        Coord2u dims;
        unsigned levels;
        if (GrImageLoadFromFile(chain->texture.Ptr(), nullptr, nullptr, &format, &dims, &levels) && dims.x && dims.y) {
            chain->textureSize[0] = dims.x;
            chain->textureSize[1] = dims.y;
        } else {
            LogPrintf(LOG_ERROR, "Could not get texture dimensions for shore texture.\n");
            chain->textureSize[0] = chain->textureSize[1] = DEFAULT_TEXTURE_SIDE;
        }
    }
    size[0] = chain->textureSize[0];
    size[1] = chain->textureSize[1];
}
