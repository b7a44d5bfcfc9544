// The polyphase synthesis: the matrixing of each time slot into a ring of the
// last 16 slots, and the windowing of the ring into 32 PCM samples.
#include <xmmintrin.h>

#include <cmath>

#include "engine/sound/mp3/mp3int.h"
#include "engine/sound/mp3/mp3lanes.h"
#include "engine/sound/mp3/mp3tables.h"

alignas(16) float s_mp3SynthWindow[512];
float s_mp3DctScale[31];

void Mp3BuildSynthTables() {
    for (int k = 0; k < 512; ++k) {
        const int32_t tap = MP3_SYNTH_PROTOTYPE[k <= 256 ? k : 512 - k];
        const double sign = (k / 64) & 1 ? -1.0 : 1.0;
        s_mp3SynthWindow[k] = (float)(sign * tap * (MP3_PCM_SCALE / 65536.0));
    }
    const double pi = 3.14159265358979323846;
    for (int n = 32; n >= 2; n /= 2)
        for (int k = 0; k < n / 2; ++k)
            s_mp3DctScale[32 - n + k] = (float)(0.5 / std::cos(pi * (2 * k + 1) / (2 * n)));
}

int16_t Mp3PcmRound(float sum) {
    if (sum >= 32767.0f)
        return 32767;
    if (sum <= -32768.0f)
        return -32768;
    return (int16_t)_mm_cvtss_si32(_mm_set_ss(sum));
}

void Mp3FillSlot(const float* x, float* slot) {
    // The standard's 64 matrixed values V[i] = sum over k of S[k] cos((16 + i)(2k + 1) pi / 64)
    // are X[16 + i] for i < 16, 0, then -X[32 - i], -X[16 - i] and -X[i - 48].
    for (int j = 0; j < 16; ++j)
        slot[j] = x[16 + j];
    slot[16] = 0.0f;
    for (int i = 1; i < 16; ++i)
        slot[16 + i] = -x[32 - i];
    for (int j = 0; j <= 16; ++j)
        slot[32 + j] = -x[16 - j];
    for (int i = 1; i < 16; ++i)
        slot[48 + i] = -x[i];
}

void Mp3Dct32C(const float* in, float* out) {
    mp3lanes::Dct32Slots<mp3lanes::F1>(in, out, s_mp3DctScale);
}

void Mp3WindowC(const float* ring, int slot, int16_t* pcm, int step) {
    // Sample j sums, over the ages a of the slots, value j of the slot's first
    // half (even ages) or second half (odd ages) times window tap 32 a + j.
    float sum[32] = {};
    for (int age = 0; age < 16; ++age) {
        const float* v = ring + ((slot + age) & 15) * 64 + (age & 1) * 32;
        const float* d = s_mp3SynthWindow + age * 32;
        for (int j = 0; j < 32; ++j)
            sum[j] += v[j] * d[j];
    }
    for (int j = 0; j < 32; ++j)
        pcm[j * step] = Mp3PcmRound(sum[j]);
}
