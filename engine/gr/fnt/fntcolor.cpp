/*
 * Keeps a cache of tables that turn glyph coverage into packed pixels, keyed by format, colour and
 * levels. FontRampLookup finds a table or has Build fill a new one, and resets its age;
 * FontRampPurge raises the ages and deletes tables. A returned pointer therefore lasts only until
 * a purge removes its ramp. The cache and the packer are shared statics used without a lock.
 */
#include "engine/gr/fnt/fntcolor.h"

#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/hash.h"
#include "engine/gr/fnt/fnthooks.h"

namespace {

// Compared with memcmp, so it must have no padding: a 4-byte format and two 4-byte arrays leave
// none.
struct RampKey {
    uint32_t m_format;
    uint8_t m_color[4];  // blue, green, red, alpha
    uint8_t m_levels[4];

    // A plain sum, so swapped channels collide; operator== tells such keys apart.
    unsigned GetHash() const {
        unsigned hash = m_format;
        for (unsigned i = 0; i < 4; ++i)
            hash += m_color[i] + m_levels[i];
        return hash;
    }
    bool operator==(const RampKey& other) const { return !memcmp(this, &other, sizeof(RampKey)); }
};

struct Ramp : RampKey {
    uint32_t m_ramp[FONT_RAMP_ROWS * 256];
    uint32_t m_age;
    THashLink m_link;
};

unsigned PackArgb(EGrFormat format, unsigned argb) {
    return ImgFmtConvertColor(format, GR_FORMAT_ARGB8888, argb);
}

FFontPixelPacker s_packer = PackArgb;

THashTable<Ramp, RampKey>& Cache() {
    static THashTable<Ramp, RampKey> cache(&Ramp::m_link);
    return cache;
}

struct Rgb {
    int c[3];  // blue, green, red
};

void Build(Ramp* ramp) {
    const int B = ramp->m_color[0], G = ramp->m_color[1], R = ramp->m_color[2], A = ramp->m_color[3];
    const int k0 = ramp->m_levels[0], k1 = ramp->m_levels[1], k2 = ramp->m_levels[2], k3 = ramp->m_levels[3];
    const Rgb C = {{B, G, R}};
    // The colour for low coverage: C scaled by k1 / k2, or C itself when k1 is at or above k2,
    // which avoids a jump at k2. Zero k2 gives black instead of a division by zero.
    Rgb D;
    for (unsigned i = 0; i < 3; ++i)
        D.c[i] = k2 ? C.c[i] * std::min(k1, k2) / k2 : 0;
    // The highlight colour, brighter and capped at 255: a grey of 120 becomes (120 + 600) / 3 =
    // 240.
    const Rgb L = {{std::min(255, (std::max(R, G) + 5 * B) / 3), std::min(255, (std::max(R, B) + 5 * G) / 3),
                    std::min(255, (std::max(G, B) + 5 * R) / 3)}};
    int alpha[256];
    Rgb K[256];
    for (int i = 0; i < 256; ++i) {
        // Opacity climbs linearly between k0 and k1. With k0 0, k1 128 and A 255, coverage 64
        // gives 127. The division is reached only when k1 exceeds k0.
        alpha[i] = i <= k0 ? 0 : i >= k1 ? A : (i - k0) * A / (k1 - k0);
        for (unsigned ch = 0; ch < 3; ++ch) {
            int v;
            if (i > k2) {
                if (i >= k3) {
                    v = L.c[ch];
                } else {
                    const int denom = k3 - k2;
                    ASSERT(denom);
                    v = C.c[ch] + (L.c[ch] - C.c[ch]) * (i - k2) / denom;
                }
            } else if (i <= k1) {
                v = D.c[ch];
            } else {
                const int denom = k2 - k1;
                ASSERT(denom);
                v = D.c[ch] + (C.c[ch] - D.c[ch]) * (i - k1) / denom;
            }
            K[i].c[ch] = v;
        }
    }
    const EGrFormat format = (EGrFormat)ramp->m_format;
    auto pack = [&](int a, const int* c) {
        return s_packer(format, (unsigned)a << 24 | (unsigned)c[2] << 16 | (unsigned)c[1] << 8 | (unsigned)c[0]);
    };
    for (unsigned j = 0; j < 256; ++j)
        ramp->m_ramp[FONT_RAMP_NORMAL * 256 + j] = pack(alpha[j], K[j].c);
    for (unsigned row = 1; row < FONT_RAMP_ROWS; ++row) {
        // Rows 1 to 16 sample the shadow's opacity at coverages 0, 16, up to 240.
        const int s = alpha[16 * (row - 1)];
        for (unsigned j = 0; j < 256; ++j) {
            // Lays the glyph over a black shadow. With s and alpha both 128, m is 63 and combined
            // 192, so a channel of 200 becomes 133. When m is 255 nothing is opaque, and dividing
            // by combined would divide by zero.
            const int m = (255 - s) * (255 - alpha[j]) / 255;
            const int combined = 255 - m;
            int c[3];
            for (unsigned ch = 0; ch < 3; ++ch)
                c[ch] = m == 255 ? K[j].c[ch] : K[j].c[ch] * alpha[j] / combined;
            ramp->m_ramp[row * 256 + j] = pack(combined, c);
        }
    }
    // Row 1 has shadow opacity 0, so the blend must reproduce the normal row exactly.
    for (unsigned j = 0; j < 256; ++j)
        ASSERT(ramp->m_ramp[FONT_RAMP_BLENDED_BLACK * 256 + j] == ramp->m_ramp[FONT_RAMP_NORMAL * 256 + j]);
}

}  // namespace

// Null restores PackArgb. Ramps already cached keep the pixels of the old packer.
void FontRampSetPacker(FFontPixelPacker packer) {
    s_packer = packer ? packer : PackArgb;
}

const uint32_t* FontRampLookup(EGrFormat format, uint32_t argb, const uint8_t levels[4]) {
    IFontInstallHooks();
    RampKey key;
    key.m_format = format;
    for (unsigned i = 0; i < 4; ++i) {
        key.m_color[i] = (uint8_t)(argb >> (8 * i));
        key.m_levels[i] = levels[i];
    }
    Ramp* ramp = Cache().Find(key);
    if (!ramp) {
        ramp = new Ramp;
        // The key goes in first, because Build reads the colour, levels and format from it.
        static_cast<RampKey&>(*ramp) = key;
        Build(ramp);
        Cache().Insert(ramp);
    }
    ramp->m_age = 0;
    return ramp->m_ramp;
}

void FontRampPurge(bool all) {
    THashTable<Ramp, RampKey>& cache = Cache();
    for (Ramp *ramp = cache.Head(), *next; ramp; ramp = next) {
        // Fetched before the delete, since the link to the next ramp lives inside this one.
        next = cache.Next(ramp);
        if (all || ++ramp->m_age >= FONT_RAMP_MAX_AGE) {
            cache.Unlink(ramp);
            delete ramp;
        }
    }
}

unsigned FontRampCount() {
    unsigned count = 0;
    for (Ramp* ramp = Cache().Head(); ramp; ramp = Cache().Next(ramp))
        ++count;
    return count;
}
