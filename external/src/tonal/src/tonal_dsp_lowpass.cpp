/*
 * Lowers high frequencies with a fourth-order filter built from two second-order sections in
 * series. start() sets the analog prototypes, update() turns them into digital coefficients for
 * the current cutoff, resonance and rate, and Read runs each sample through both sections. The
 * prototypes must be in place before the first update(). New targets take effect at the start of a
 * block.
 */
#include <cmath>

#include "external/src/tonal/src/tonal_dsp_cutofffilter.h"
#include "external/src/tonal/src/tonal_dsp_effect.h"

namespace tonal {

namespace {

float s_offset = 1e-20f;

constexpr int SECTIONS = 2;

// One section of the analog prototype: numerator a0 + a1 s + a2 s^2 over b0 + b1 s + b2 s^2.
struct Prototype {
    float a0, a1, a2, b0, b1, b2;
};

struct DSPLowPass {
    float cutoff, cutoffTarget, resonance, resonanceTarget;
    int32_t rate;
    float previousGain[SECTIONS];
    float history[dspfx::FILTER_CHANNELS][4];  // h1, h2 of section 1, then of section 2
    // Product of both section gains, applied once to the input before the first section.
    float k;
    float coefficients[SECTIONS][4];  // c0..c3
    Prototype prototype[SECTIONS];

    void start() {
        // The fourth-order Butterworth prototype: 2 cos(3 pi / 8) and 2 cos(pi / 8).
        prototype[0] = {1, 0, 0, 1, 0.765367f, 1};
        prototype[1] = {1, 0, 0, 1, 1.847759f, 1};
        previousGain[0] = previousGain[1] = 1;
    }

    void update() {
        cutoff = cutoffTarget;
        resonance = resonanceTarget;
        if (resonance < 1.0f) return;
        const double R = rate;
        double total = 1.0;
        for (int s = 0; s < SECTIONS; ++s) {
            Prototype p = prototype[s];
            // Changes the local copy alone. Dividing the stored prototype would add up the
            // resonance with each update.
            p.b1 = prototype[s].b1 / resonance;
            // Bilinear transform with the cutoff pre-warped so that it lands on the requested
            // frequency. tan() grows without bound as the cutoff nears half the rate; 22000 at
            // 44100 is still below that point.
            double wp = 2.0 * R * tan(3.14159265358979 * cutoff / R);
            double a1 = p.a1 / wp, a2 = p.a2 / (wp * wp), b1 = p.b1 / wp, b2 = p.b2 / (wp * wp);
            double ad = 4 * a2 * R * R + 2 * a1 * R + p.a0;
            double bd = 4 * b2 * R * R + 2 * b1 * R + p.b0;
            float ks = float(ad / bd);
            // c0 and c1 are the feedback side, c2 and c3 the forward side. For 5000 Hz at 48000,
            // resonance 1, the first section gets ks = 0.0838, c0 = -1.287 and c1 = 0.622. As the
            // prototypes have a1 = a2 = 0, c2 is 2 and c3 is 1 at any cutoff.
            coefficients[s][0] = float((2 * p.b0 - 8 * b2 * R * R) / bd);
            coefficients[s][1] = float((4 * b2 * R * R - 2 * b1 * R + p.b0) / bd);
            coefficients[s][2] = float((2 * p.a0 - 8 * a2 * R * R) / ad);
            coefficients[s][3] = float((4 * a2 * R * R - 2 * a1 * R + p.a0) / ad);
            if (previousGain[s] != 0) {
                for (auto& h : history) h[s] *= ks / previousGain[s];
            }
            previousGain[s] = ks;
            total *= ks;
        }
        k = float(total);
    }
};

DspParameterDesc s_parameters[] = {
    {10, 22000, 5000, "Cutoff freq", "hz",
     "Lowpass cutoff frequency in hz.   1.0 to output 22000.0.  Default = 5000.0."},
    {1, 10, 1, "Resonance", "", "Lowpass resonance Q value. 1.0 to 10.0.  Default = 1.0."},
};

using Calls = dspfx::CutoffFilter<DSPLowPass, s_parameters>;

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPLowPass* l = dspfx::Fields<DSPLowPass>(state);
    if (l->cutoff != l->cutoffTarget || l->resonance != l->resonanceTarget) l->update();
    uint32_t active = dspfx::ActiveChannels(state, channels);
    if (active == 0) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    dspfx::FilterFrames(in, out, frames, channels, active, &s_offset, [l](int32_t ch, float x) {
        float v = l->k * x;
        float* h = l->history[ch];
        for (int s = 0; s < SECTIONS; ++s) {
            const float* c = l->coefficients[s];
            float& h1 = h[2 * s];
            float& h2 = h[2 * s + 1];
            // w is the section's internal value and the sole thing stored; v, its output, becomes
            // the input of the next section. h2 must take the old h1 before h1 is replaced.
            float w = v - h1 * c[0] - h2 * c[1];
            v = w + h1 * c[2] + h2 * c[3];
            h2 = h1;
            h1 = w;
        }
        return v;
    });
    return RESULT_OK;
}

}  // namespace

DspDescription* DspLowPassGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal Lowpass", 3, s_parameters,
                           {.create = Calls::Create, .release = dspfx::FreeFields, .reset = nullptr, .read = Read,
                            .setParameter = Calls::SetParameter, .getParameter = Calls::GetParameter});
}

}  // namespace tonal
