// Tabard pictures: a team colour, or a guild's cape in its three colours.
// The emblem and pattern art are content this tree does not have: a cape
// shows its background, a band of its pattern colour down the middle and a
// square of its emblem colour on it.
#include <algorithm>
#include <cmath>

#include "base/rtl/array.h"
#include "engine/gr/grtexture.h"
#include "qm/composite/composite.h"
#include "qm/const/constteamcolor.h"

namespace {

enum : unsigned {
    CAPE_BACKGROUND = 0,
    CAPE_PATTERN = 1,
    CAPE_EMBLEM = 2,
};
const unsigned GUILD_HUES = 16, GUILD_BRIGHTNESS = 16;

// The pattern band's and the emblem's share of the picture's width.
const unsigned BAND_EIGHTHS = 2, EMBLEM_EIGHTHS = 4;

}  // namespace

uint32_t CompositeGuildColor(uint32_t packed) {
    const unsigned hue = (packed >> 4) % GUILD_HUES, brightness = packed % GUILD_BRIGHTNESS;
    // Fully saturated hues around the circle, from dark to full brightness.
    const float value = (brightness + 1) / (float)GUILD_BRIGHTNESS;
    const float h = hue * 6.0f / GUILD_HUES;
    const float f = h - std::floor(h);
    const float rgb[6][3] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
    const float* c = rgb[(unsigned)h % 6];
    uint32_t argb = 0xFF000000;
    for (unsigned i = 0; i < 3; ++i)
        argb |= (uint32_t)std::lround(c[i] * value * 255) << (16 - 8 * i);
    return argb;
}

Coord2u CompositeTabardSize(bool larger) {
    return larger ? Coord2u{64, 128} : Coord2u{32, 64};
}

void CompositeTabardPixels(bool larger, const GuildCliCape* cape, unsigned value, uint32_t pixels[]) {
    const Coord2u dims = CompositeTabardSize(larger);
    if (!cape) {
        std::fill(pixels, pixels + dims.x * dims.y, ConstColorTeamGetColor(value));
        return;
    }
    const uint32_t background = CompositeGuildColor(cape->words[CAPE_BACKGROUND]);
    const uint32_t pattern = CompositeGuildColor(cape->words[CAPE_PATTERN]);
    const uint32_t emblem = CompositeGuildColor(cape->words[CAPE_EMBLEM]);
    const unsigned band = dims.x * BAND_EIGHTHS / 8, side = dims.x * EMBLEM_EIGHTHS / 8;
    const unsigned bandX = (dims.x - band) / 2, emblemX = (dims.x - side) / 2, emblemY = (dims.y - side) / 2;
    for (unsigned y = 0; y < dims.y; ++y) {
        for (unsigned x = 0; x < dims.x; ++x) {
            uint32_t c = x - bandX < band ? pattern : background;
            if (x - emblemX < side && y - emblemY < side)
                c = emblem;
            pixels[y * dims.x + x] = c;
        }
    }
}

HGrTexture CompositeCreateTabardTexture(bool larger, const GuildCliCape* cape, unsigned value) {
    const Coord2u dims = CompositeTabardSize(larger);
    TArray<uint32_t> pixels;
    pixels.SetCountExact(dims.x * dims.y);
    CompositeTabardPixels(larger, cape, value, pixels.Ptr());
    const void* const bits[1] = {pixels.Ptr()};
    return GrTextureCreate(bits, GR_FORMAT_ARGB8888, dims, 1, GR_TEXTURE_NO_LOD_REDUCTION);
}
