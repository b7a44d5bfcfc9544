// The windowing over pairs of samples, for a pair type P (3DNow!, or a plain
// pair in the tests): the sums of the plain windowing, converted to PCM by
// P::StorePcm (the 3DNow! conversion truncates toward zero).
#pragma once

#include "engine/sound/mp3/mp3int.h"

namespace mp3lanes {

template <class P>
void WindowPairs(const float* ring, int slot, int16_t* pcm, int step) {
    int16_t out[32];
    // Eight samples at a time: four sums in the eight registers of the pairs.
    for (int first = 0; first < 32; first += 8) {
        P s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        for (int age = 0; age < 16; ++age) {
            const float* v = ring + ((slot + age) & 15) * 64 + (age & 1) * 32 + first;
            const float* d = s_mp3SynthWindow + age * 32 + first;
            s0 = s0 + P::Load(v) * P::Load(d);
            s1 = s1 + P::Load(v + 2) * P::Load(d + 2);
            s2 = s2 + P::Load(v + 4) * P::Load(d + 4);
            s3 = s3 + P::Load(v + 6) * P::Load(d + 6);
        }
        P::StorePcm(s0, s1, out + first);
        P::StorePcm(s2, s3, out + first + 4);
    }
    for (int j = 0; j < 32; ++j)
        pcm[j * step] = out[j];
}

}  // namespace mp3lanes
