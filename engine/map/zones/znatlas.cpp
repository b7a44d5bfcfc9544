// Packing the level-0 textures into one atlas. Every texture is of a size
// class k, 8 << ((k + 1) >> 1) by 8 << (k >> 1): two blocks of a class make
// one of the next, so a binary tree of blocks holds them all, each on a
// multiple of its own size, in the smallest class the counts carry up to.
#include <algorithm>

#include "base/rtl/log.h"
#include "engine/map/zones/znint.h"

namespace {

const unsigned CLASSES = 17;         // 8 x 8 up to 2048 x 2048
const unsigned TOP_CLASS = CLASSES - 1;
const unsigned MIN_SIDE = 8, MAX_SIDE = 512;
const unsigned CLASS0_AREA_LOG2 = 6;  // 8 x 8

ZoneAtlasSize ClassSize(unsigned k) {
    return {MIN_SIDE << ((k + 1) >> 1), MIN_SIDE << (k >> 1)};
}

unsigned Log2(unsigned v) {
    return 31 - (unsigned)__builtin_clz(v);
}

unsigned ClassOf(ZoneAtlasSize size) {
    const ZoneAtlasSize s = ZnAtlasPackedSize(size);
    return Log2(s.width * s.height) - CLASS0_AREA_LOG2;
}

}  // namespace

ZoneAtlasSize ZnAtlasPackedSize(ZoneAtlasSize s) {
    const bool sides = s.width >= MIN_SIDE && s.width <= MAX_SIDE && s.height >= MIN_SIDE && s.height <= MAX_SIDE;
    const bool pow2 = !(s.width & (s.width - 1)) && !(s.height & (s.height - 1));
    if (sides && pow2 && (s.width == s.height || s.width == 2 * s.height))
        return s;
    return {MIN_SIDE, MIN_SIDE};
}

ZoneAtlasSize ZnAtlasPack(unsigned count, const ZoneAtlasSize sizes[], ZoneAtlasPos positions[]) {
    if (!count)
        return {0, 0};
    unsigned counts[CLASSES] = {};
    for (unsigned i = 0; i < count; ++i)
        ++counts[ClassOf(sizes[i])];
    for (unsigned k = 1; k < CLASSES; ++k)
        counts[k] += (counts[k - 1] + 1) / 2;
    if (counts[TOP_CLASS] >= 2) {
        LogPrintf(LOG_ERROR, "Maximum groundcover texture budget exceeded");
        for (unsigned i = 0; i < count; ++i)
            positions[i] = {0, 0};
        return ClassSize(TOP_CLASS);
    }
    unsigned atlasClass = TOP_CLASS;
    while (atlasClass > 0 && counts[atlasClass - 1] == 1)
        --atlasClass;

    TArray<unsigned> order;
    for (unsigned i = 0; i < count; ++i)
        order.Add(i);
    std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
        const unsigned ca = ClassOf(sizes[a]), cb = ClassOf(sizes[b]);
        return ca != cb ? ca > cb : a > b;
    });
    TArray<ZoneAtlasPos> free[CLASSES];
    free[atlasClass].Add({0, 0});
    for (unsigned i : order) {
        const unsigned want = ClassOf(sizes[i]);
        unsigned k = want;
        while (!free[k].Count()) {
            ++k;
            ASSERT(k <= atlasClass);
        }
        const ZoneAtlasPos at = free[k].Pop();
        // Split down: the second half of each block stays free.
        for (; k > want; --k) {
            const ZoneAtlasSize size = ClassSize(k);
            const bool wide = size.width == 2 * size.height;
            free[k - 1].Add(wide ? ZoneAtlasPos{at.x + size.width / 2, at.y} : ZoneAtlasPos{at.x, at.y + size.height / 2});
        }
        positions[i] = at;
    }
    return ClassSize(atlasClass);
}
