// The 3DNow! kernels: the transforms two subbands or two time slots at a
// time, the windowing two samples at a time, on the MMX registers, whose state
// each kernel clears before it returns. Chosen only where the processor
// reports 3DNow!; built with the instruction set enabled for this file alone.
#include <mm3dnow.h>

#include <cstring>

#include "engine/sound/mp3/mp3lanes.h"
#include "engine/sound/mp3/mp3pairs.h"

namespace {

struct F2 {
    static constexpr int WIDTH = 2;
    __m64 v;
    F2() = default;
    F2(__m64 x) : v(x) {}
    F2(float c) {
        const float pair[2] = {c, c};
        memcpy(&v, pair, sizeof(v));
    }
    static F2 Load(const float* p) {
        __m64 x;
        memcpy(&x, p, sizeof(x));
        return x;
    }
    void Store(float* p) const { memcpy(p, &v, sizeof(v)); }
    static void Transpose(const float* rows, int stride, F2* columns, int n) {
        for (int k = 0; k < n; k += 2) {
            const __m64 r0 = Load(rows + k).v, r1 = Load(rows + stride + k).v;
            columns[k] = _mm_unpacklo_pi32(r0, r1);
            columns[k + 1] = _mm_unpackhi_pi32(r0, r1);
        }
    }
    static void TransposeStore(const F2* columns, float* rows, int stride, int n) {
        for (int k = 0; k < n; k += 2) {
            F2(_mm_unpacklo_pi32(columns[k].v, columns[k + 1].v)).Store(rows + k);
            F2(_mm_unpackhi_pi32(columns[k].v, columns[k + 1].v)).Store(rows + stride + k);
        }
    }
    // Truncated to 32-bit integers (saturating), then saturated to 16 bits.
    static void StorePcm(F2 a, F2 b, int16_t* out) {
        const __m64 pcm = _mm_packs_pi32(_m_pf2id(a.v), _m_pf2id(b.v));
        memcpy(out, &pcm, sizeof(pcm));
    }
};
inline F2 operator+(F2 a, F2 b) {
    return _m_pfadd(a.v, b.v);
}
inline F2 operator-(F2 a, F2 b) {
    return _m_pfsub(a.v, b.v);
}
inline F2 operator*(F2 a, F2 b) {
    return _m_pfmul(a.v, b.v);
}

}  // namespace

void Mp3Imdct36_3DNow(const float* lines, float* out, float* overlap, int from, int to, const float* window) {
    mp3lanes::Imdct36Range<F2>(lines, out, overlap, from, to, window);
    _m_femms();
}

void Mp3Imdct12_3DNow(const float* lines, float* out, float* overlap, int from, int to) {
    mp3lanes::Imdct12Range<F2>(lines, out, overlap, from, to);
    _m_femms();
}

void Mp3Dct32_3DNow(const float* in, float* out) {
    mp3lanes::Dct32Slots<F2>(in, out, s_mp3DctScale);
    _m_femms();
}

void Mp3Window_3DNow(const float* ring, int slot, int16_t* pcm, int step) {
    mp3lanes::WindowPairs<F2>(ring, slot, pcm, step);
    _m_femms();
}
