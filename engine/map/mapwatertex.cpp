// The textures the water computes (fresnel, perturbation, specular, the
// absorption colour) and its reflection target. Each computed level halves
// both sides, not below 1, down to a width of 1.
#include <algorithm>
#include <cmath>

#include "engine/gr/grdevice.h"
#include "engine/gr/img/imgmem.h"
#include "engine/map/mapwaterint.h"

namespace {

// With 256 by 4 the levels run 256x4, 128x2, 64x1, 32x1 and so on to 1x1, so the height reaches 1
// long before the width does. A size taller than wide would break the rule that Computed relies on
// for its level count.
const unsigned FRESNEL_SIZE[2] = {256, 4};
const unsigned PERTURBATION_SIDE = 256;
const unsigned SPECULAR_SIDE = 256;
const uint32_t ABSORPTION_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION;
const uint32_t LOW_VIDEO_MEMORY = 0x4000000;  // below 64 MiB the reflection is drawn small
const unsigned HIGH_TARGET[2] = {1024, 512}, LOW_TARGET[2] = {512, 256};

// Fills every level through texel(level, x, y, width, height, out).
template <class FTexel>
HGrTexture Computed(EGrFormat format, Coord2u dims, unsigned bytesPerTexel, const FTexel& texel) {
    const unsigned levels = ImgCalcLevelCount(dims);  // down to a width of 1: these are never taller than wide
    void** bits = ImgMemAlloc(format, dims, levels, nullptr);
    for (unsigned level = 0; level < levels; ++level) {
        const Coord2u d = ImgCalcLevelDims(dims, level);
        // Texels are written without a gap between rows or at their ends, so bytesPerTexel must
        // match the format: 1 for A8 and L8, 2 for VU88.
        uint8_t* out = (uint8_t*)bits[level];
        for (unsigned y = 0; y < d.y; ++y)
            for (unsigned x = 0; x < d.x; ++x, out += bytesPerTexel)
                texel(level, x, y, d.x, d.y, out);
    }
    // The transfer flag hands the level memory to the texture, which is why bits is not freed
    // here.
    return GrTextureCreate(bits, format, dims, levels, GR_TEXTURE_TRANSFER_OWNERSHIP);
}

// The largest power of two not above value.
unsigned FloorPow2(unsigned value) {
    // Comparing with value / 2 keeps the doubling from overflowing. 1080 gives 1024, because 512
    // is still within 540; 0 and 1 both give 1.
    unsigned p = 1;
    while (p <= value / 2)
        p *= 2;
    return p;
}

}  // namespace

void MapWaterCloseTexture(HGrTexture* texture) {
    HandleCloseSafe(HandleToRec(*texture));
    *texture = nullptr;
}

HGrTexture MapWaterMakeFresnel() {
    // The alpha weights the absorption colour against the reflection in the pixel program. It
    // falls along x only: 255 at the left edge, 9 halfway (255 / 1.5^8) and 1 in the last texel,
    // with all rows alike.
    return Computed(GR_FORMAT_A8, Coord2u(FRESNEL_SIZE[0], FRESNEL_SIZE[1]), 1,
                    [](unsigned, unsigned x, unsigned, unsigned width, unsigned, uint8_t* out) {
                        *out = (uint8_t)std::floor(255.0 / std::pow(1.0 + (double)x / width, 8));
                    });
}

HGrTexture MapWaterMakePerturbation() {
    return Computed(GR_FORMAT_VU88, Coord2u(PERTURBATION_SIDE, PERTURBATION_SIDE), 2,
                    [](unsigned level, unsigned x, unsigned y, unsigned width, unsigned height, uint8_t* out) {
                        // Each smaller level keeps three quarters of the swing of the one before,
                        // so the peak is 112, then 84, then 63.
                        const double e = std::pow(0.75, level);
                        const double u = (double)x / width - 0.5, v = (double)y / height - 0.5;
                        const double a1 = (0.85 * v - u) * 80, a2 = (v + u) * 55, a3 = (v + u) * 140,
                                     a4 = (0.85 * u - v) * 150;
                        // The amplitudes add up to at most 2 * 32 + 2 * 24 = 112, which fits a
                        // signed byte. Raising them past 127 in total would wrap the peaks to the
                        // opposite sign.
                        const double first =
                            32 * e * (std::cos(a2) + std::cos(a1)) + 24 * e * (std::cos(a3) + std::cos(a4));
                        const double second =
                            32 * e * (std::sin(a2) + std::sin(a1)) + 24 * e * (std::sin(a3) + std::sin(a4));
                        // The texel is a pair of signed bytes, cosines first and sines of the same
                        // angles second. At the centre all angles are 0, which gives 112 and 0.
                        out[0] = (uint8_t)(int8_t)std::lround(first);
                        out[1] = (uint8_t)(int8_t)std::lround(second);
                    });
}

HGrTexture MapWaterMakeSpecular() {
    return Computed(GR_FORMAT_L8, Coord2u(SPECULAR_SIDE, SPECULAR_SIDE), 1,
                    [](unsigned, unsigned x, unsigned y, unsigned width, unsigned height, uint8_t* out) {
                        // A round spot about the middle: 255 at the centre, 59 at a distance of
                        // 0.1 and 0 at the borders.
                        const double dx = (double)x / width - 0.5, dy = (double)y / height - 0.5;
                        const double d = std::sqrt(dx * dx + dy * dy);
                        *out = (uint8_t)std::floor(std::clamp(255 * std::pow(1 - d / 0.6, 8), 0.0, 255.0));
                    });
}

void MapWaterFillAbsorption(MapWater* water) {
    if (!water->textureAbsorption) {
        water->textureAbsorption = GrTextureCreateSolidEx(water->absorption, ABSORPTION_FLAGS);
        return;
    }
    // Later colours are copied into the existing texture, so its handle stays the one that the
    // materials were built with. The one-colour source is only needed for the copy.
    HGrTexture solid = GrTextureCreateSolidEx(water->absorption, ABSORPTION_FLAGS);
    GrTextureCopy(water->textureAbsorption, Coord2u(0, 0), solid, 0);
    HandleClose(HandleToRec(solid));
}

bool MapWaterUpdateReflectionTarget(MapWater* water) {
    // A local copy, so that a card short of memory lowers the size without changing the chosen
    // quality.
    unsigned quality = water->reflectQuality;
    // In bytes, which pass the int's range on large cards.
    if (quality && (uint32_t)GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY) < LOW_VIDEO_MEMORY)
        quality = 0;
    const int width = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
    const int height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    unsigned size[2] = {0, 0};
    // From 2 up, a halved power of two is still at least 1, so a size of 0 can only mean that
    // there is no target.
    if (width >= 2 && height >= 2) {
        const unsigned* cap = quality ? HIGH_TARGET : LOW_TARGET;
        const unsigned divisor = quality ? 1 : 2;
        // A 1920x1080 back buffer gives 1024x512 at high quality and 512x256 at low.
        size[0] = std::min(FloorPow2((unsigned)width) / divisor, cap[0]);
        size[1] = std::min(FloorPow2((unsigned)height) / divisor, cap[1]);
        // The target is never taller than wide nor wider than eight times its height: 256x512
        // becomes 256x256, and 1024x64 becomes 512x64.
        if (size[1] > size[0])
            size[1] = size[0];
        else if (size[0] > 8 * size[1])
            size[0] = 8 * size[1];
    }
    if (water->reflectionTarget && size[0] == water->reflectionSize[0] && size[1] == water->reflectionSize[1])
        return false;
    // The handle changes from here on. Materials created earlier were given the old one, which is
    // what the true result lets the caller act on.
    MapWaterCloseTexture(&water->reflectionTarget);
    water->reflectionSize[0] = size[0];
    water->reflectionSize[1] = size[1];
    // A back buffer too small for one leaves the water without (its pass draws nothing).
    if (size[0]) {
        water->reflectionTarget = GrTextureCreateRenderTarget(Coord2u(size[0], size[1]), 0);
        GrDevicePreloadTextures(nullptr, 1, &water->reflectionTarget);
    }
    return true;
}

void MapWaterReleaseTextures(MapWater* water) {
    for (HGrTexture* texture : {&water->textureAbsorption, &water->textureFresnel, &water->texturePattern,
                                &water->texturePerturbation, &water->reflectionTarget, &water->textureSpecular})
        MapWaterCloseTexture(texture);
    for (HGrTexture& noise : water->textureNoise)
        MapWaterCloseTexture(&noise);
    // The size goes back to 0 with the target, so the two keep describing the same state for the
    // next MapWaterUpdateReflectionTarget.
    water->reflectionSize[0] = water->reflectionSize[1] = 0;
}
