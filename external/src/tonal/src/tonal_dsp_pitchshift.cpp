/*
 * Changes pitch without changing speed by moving the spectrum of short overlapping frames. Read
 * feeds each active channel into an input fifo and plays from an output fifo; when a frame is
 * full, AnalyseAndResynthesise transforms it, measures the true frequency in each bin, moves the
 * bins by the pitch factor and adds the rebuilt frame to an accumulator. The sound comes out one
 * frame size late. SetParameter rebuilds the window and the channel states under the host's DSP
 * lock, while a pitch change only flags the phases for Read to clear.
 */
#include <cmath>
#include <cstring>

#include "external/src/tonal/src/tonal_dsp_effect.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_dsp_pitchshift"

namespace tonal {

namespace {

// Largest frame size. It fixes the length of the arrays below, so SetParameter must not let
// fftSize exceed it.
constexpr int32_t MAX_FFT = 4096;
constexpr float PI = 3.14159265358979f;

// State of one channel. A block of zeros is a valid fresh state, because Read takes a rover of 0
// as not yet started. The accumulator is twice the frame size because each shift reads up to one
// step past the frame; that part stays zero and so feeds silence in at the end.
struct PitchShiftChannel {
    float inFifo[MAX_FFT];
    float outFifo[MAX_FFT];
    float lastPhase[MAX_FFT / 2 + 4];
    float phaseSum[MAX_FFT / 2 + 4];
    float accumulator[2 * MAX_FFT];
    int32_t rover;
    uint8_t resetPhases;
};

struct DSPPitchShift {
    float cosine[8192];
    float window[MAX_FFT];
    float pitch;
    int32_t fftSize;
    int32_t overlap;
    int32_t maxChannels;
    PitchShiftChannel* states;
    int32_t rate;
    int32_t stateCount;
    int32_t log2Size;
};

// One set of work arrays for the program: reads run on the mixer thread only.
float s_workspace[2 * MAX_FFT];
float s_analysisMagnitude[MAX_FFT];
float s_analysisFrequency[MAX_FFT];
float s_synthesisMagnitude[MAX_FFT];
float s_synthesisFrequency[MAX_FFT];

DspParameterDesc s_parameters[] = {
    {0.5f, 2, 1, "Pitch", "x",
     "Pitch value.  0.5 to 2.0.  Default = 1.0. 0.5 = one octave down, 2.0 = one octave up.  1.0 does not change "
     "the pitch."},
    {256, 4096, 1024, "FFT size", "",
     "FFT window size.  256, 512, 1024, 2048, 4096.  Default = 1024.  Increase this to reduce 'smearing'.  This "
     "effect is a warbling sound similar to when an mp3 is encoded at very low bitrates."},
    {1, 32, 4, "Overlap", "",
     "Window overlap.  1 to 32.  Default = 4.  Increase this to reduce 'tremolo' effect.  Increasing it by a factor "
     "of 2 doubles the CPU usage."},
    {0, 16, 0, "Max channels", "channels",
     "Maximum channels supported.  0 to 16.  0 = same as Tonal's default output polyphony, 1 = mono, 2 = stereo "
     "etc.  See remarks for more.  Default = 0.  It is suggested to leave at 0!"},
};

// Hann window on a 1024-point base, stretched to the size and scaled so that
// analysis and synthesis windows together carry the overlap-add normalisation.
void BuildWindow(DSPPitchShift* p) {
    float base[513];
    for (int k = 0; k <= 512; ++k) base[k] = 0.5f - 0.5f * cosf(2.0f * PI * float(k) / 1024.0f);
    const int32_t n = p->fftSize;
    // The window is applied twice, so its scale is a square root: size 1024 with overlap 4 gives
    // 32, and the two passes together divide by 1024.
    const float scale = sqrtf(float(n) * float(p->overlap) * 0.25f);
    for (int32_t i = 0; i < n; ++i) {
        float entry;
        if (n == 1024) {
            entry = i < 513 ? base[i] : base[1024 - i];
        } else {
            // Position on the 1024-point base. Size 256 steps by 4 and lands on table entries,
            // while 2048 steps by 0.5 and falls between them, so i = 1 takes the midpoint of
            // base[0] and base[1].
            float u = float(i) * (1024.0f / float(n));
            bool mirrored = u > 512.0f;
            if (mirrored) u = 1024.0f - u;
            int32_t k = int32_t(u);
            int32_t partner = mirrored ? (k > 0 ? k - 1 : 0) : (k < 512 ? k + 1 : 512);
            entry = base[k];
            if (u != float(k)) entry += (base[partner] - base[k]) * (u - float(k));
        }
        p->window[i] = entry / scale;
    }
}

// In-place radix-2 transform of n complex values stored as re, im pairs; n must be a power of two.
// A sign of -1 goes to the spectrum and +1 back. Neither direction divides by n; the window scale
// takes care of that.
void Fft(const float* cosine, float* x, int32_t n, float sign) {
    for (int32_t i = 1, j = 0; i < n; ++i) {
        int32_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j |= bit;
        // j is i with its bits reversed. Swapping only when i < j handles each pair once, as a
        // second swap would undo the first.
        if (i < j) {
            float re = x[2 * i], im = x[2 * i + 1];
            x[2 * i] = x[2 * j];
            x[2 * i + 1] = x[2 * j + 1];
            x[2 * j] = re;
            x[2 * j + 1] = im;
        }
    }
    for (int32_t h = 1; h < n; h <<= 1) {
        float arg = 0.5f / float(h);
        float wr = dspfx::CosineTurns(cosine, arg);
        // The table holds cosines, so a sine is read a quarter turn earlier.
        float wi = sign * dspfx::CosineTurns(cosine, arg - 0.25f);
        float ur = 1.0f, ui = 0.0f;
        for (int32_t j = 0; j < h; ++j) {
            for (int32_t i = j; i < n; i += 2 * h) {
                float* a = x + 2 * i;
                float* b = x + 2 * (i + h);
                float tr = b[0] * ur - b[1] * ui;
                float ti = b[1] * ur + b[0] * ui;
                b[0] = a[0] - tr;
                b[1] = a[1] - ti;
                a[0] += tr;
                a[1] += ti;
            }
            float r = ur * wr - ui * wi;
            ui = ur * wi + ui * wr;
            ur = r;
        }
    }
}

// Handles one full input frame and leaves the next step samples in outFifo. With size 1024 and
// overlap 4, step is 256, latency is 768 and a bin's expected phase advance is a quarter turn
// times its number.
void AnalyseAndResynthesise(DSPPitchShift* p, PitchShiftChannel* s) {
    const int32_t n = p->fftSize;
    const int32_t step = n / p->overlap;
    const int32_t latency = n - step;
    const float binWidth = float(p->rate) / float(n);
    const float expected = 2.0f * PI * float(step) / float(n);
    float* ws = s_workspace;
    for (int32_t k = 0; k < n; ++k) {
        ws[2 * k] = s->inFifo[k] * p->window[k];
        ws[2 * k + 1] = 0.0f;
    }
    Fft(p->cosine, ws, n, -1.0f);
    for (int32_t k = 0; k <= n / 2; ++k) {
        float re = ws[2 * k], im = ws[2 * k + 1];
        // Doubled because the inverse transform below gets only the lower half of the spectrum.
        float magnitude = 2.0f * sqrtf(re * re + im * im);
        float phase = im == 0.0f ? 0.0f : re == 0.0f ? (im > 0 ? PI / 2 : -PI / 2) : atan2f(im, re);
        // What is left after the expected advance shows how far the partial lies from the bin's
        // centre.
        float d = phase - s->lastPhase[k] - float(k) * expected;
        s->lastPhase[k] = phase;
        int32_t q = int32_t(d / PI);
        // Rounding q away from zero to an even number removes whole turns and brings d within plus
        // or minus pi. For d = 4, q goes from 1 to 2 and d becomes about -2.28.
        q = q >= 0 ? q + (q & 1) : q - (q & 1);
        d -= PI * float(q);
        // Turns the phase error into hertz. At overlap 4, a d of pi / 2 is exactly one bin width
        // above the centre.
        s_analysisFrequency[k] = float(k) * binWidth + d * float(p->overlap) * binWidth / (2.0f * PI);
        s_analysisMagnitude[k] = magnitude;
    }
    // Must be cleared for each frame: magnitudes are added up below, the arrays are shared by all
    // channels, and a pitch above 1 leaves some bins unwritten.
    memset(s_synthesisMagnitude, 0, sizeof(s_synthesisMagnitude));
    memset(s_synthesisFrequency, 0, sizeof(s_synthesisFrequency));
    for (int32_t k = 0; k <= n / 2; ++k) {
        // Nearest target bin: k = 10 at pitch 1.5 goes to 15. At pitch 0.5, bins 1 and 2 both go
        // to bin 1, where the magnitudes add and the later frequency wins. Targets above n / 2 are
        // dropped.
        int32_t i = int32_t(float(k) * p->pitch + 0.5f);
        if (i <= n / 2) {
            s_synthesisFrequency[i] = p->pitch * s_analysisFrequency[k];
            s_synthesisMagnitude[i] += s_analysisMagnitude[k];
        }
    }
    for (int32_t k = 0; k <= n / 2; ++k) {
        float& sum = s->phaseSum[k];
        // Reverses the analysis: the frequency offset becomes a phase advance and is added to the
        // running phase, so successive frames join up. In an empty bin the two terms cancel and
        // the phase stays as it was.
        sum += (s_synthesisFrequency[k] / binWidth - float(k)) * 2.0f * PI / float(p->overlap) + float(k) * expected;
        // Drops whole turns so that the sum does not grow and lose precision. The remainder can
        // still lie anywhere within one turn either side of zero.
        if (sum > PI || sum < -PI) sum -= float(int32_t(sum / (2.0f * PI))) * 2.0f * PI;
        float turns = sum / (2.0f * PI);
        ws[2 * k] = s_synthesisMagnitude[k] * dspfx::CosineTurns(p->cosine, turns);
        ws[2 * k + 1] = s_synthesisMagnitude[k] * dspfx::CosineTurns(p->cosine, turns - 0.25f);
    }
    // Clears the bins above n / 2, which still hold the analysis spectrum. Only the real part of
    // the result is used.
    for (int32_t i = n + 2; i < 2 * n; ++i) ws[i] = 0.0f;
    Fft(p->cosine, ws, n, 1.0f);
    for (int32_t k = 0; k < n; ++k) s->accumulator[k] += p->window[k] * ws[2 * k];
    // The first step samples will get no more frames added, so they are ready to play. They must
    // be copied out before the shift overwrites them.
    memcpy(s->outFifo, s->accumulator, size_t(step) * sizeof(float));
    memmove(s->accumulator, s->accumulator + step, size_t(n) * sizeof(float));
    // Keeps the newest latency samples as the start of the next frame, which Read fills up from
    // there.
    memmove(s->inFifo, s->inFifo + step, size_t(latency) * sizeof(float));
}

void ResetStates(DSPPitchShift* p) {
    if (p->states) memset(p->states, 0, size_t(p->stateCount) * sizeof(PitchShiftChannel));
    memset(s_workspace, 0, sizeof(s_workspace));
}

void FreeStates(DSPPitchShift* p) {
    if (p->states) TONAL_FREE(p->states);
    p->states = nullptr;
    p->stateCount = 0;
}

TonalResult SetParameter(DspState* state, int32_t index, float value) {
    DSPPitchShift* p = dspfx::Fields<DSPPitchShift>(state);
    const int32_t oldFft = p->fftSize, oldOverlap = p->overlap;
    const float oldPitch = p->pitch;
    switch (index) {
    case 0: p->pitch = value == 0.0f ? 1.0f : dspfx::Clamp(value, s_parameters[0]); break;
    case 1: {
        // Rounds up to a power of two, as Fft requires: 300 becomes 512, and anything above 4096
        // stays at 4096.
        int32_t size = 256;
        while (size < MAX_FFT && float(size) < value) size <<= 1;
        p->fftSize = size;
        break;
    }
    case 2: p->overlap = 4; break;
    case 3: p->maxChannels = int32_t(dspfx::Clamp(value, s_parameters[3])); break;
    default: break;
    }
    const bool sizeChanged = p->fftSize != oldFft || p->overlap != oldOverlap;
    bool locked = false;
    // Takes the host's lock at most once, and finish releases it only if it was taken. A return
    // after this point has to go through finish, or the lock could stay held.
    auto lock = [&] {
        if (!locked) DspEffectGetHost()->lockDsp(state);
        locked = true;
    };
    auto finish = [&](TonalResult result) {
        if (locked) DspEffectGetHost()->unlockDsp(state);
        return result;
    };
    if (sizeChanged) lock();
    int32_t rate = 0, outputChannels = 0;
    TonalResult result = dspfx::SoftwareFormat(state, &rate, &outputChannels);
    if (result != RESULT_OK) return finish(result);
    p->rate = rate;
    // A setting of 0 follows the output channel count, with at least one state.
    int32_t count = p->maxChannels != 0 ? p->maxChannels : outputChannels;
    if (count < 1) count = 1;
    if (count != p->stateCount) lock();
    if (sizeChanged) {
        // A new size needs existing states. A call that leaves the size alone, such as one for the
        // pitch, allocates them.
        if (!p->states) return finish(RESULT_INVALID_HANDLE);
        BuildWindow(p);
        // Old fifo contents and positions do not fit the new size. Clearing sets rover to 0, so
        // Read starts again at the new latency.
        ResetStates(p);
    }
    if (count != p->stateCount || !p->states) {
        // Clears the pointer and the count before allocating, so that after a failure Read finds
        // no states and copies its input through.
        FreeStates(p);
        p->states = static_cast<PitchShiftChannel*>(TONAL_CALLOC(uint32_t(count) * sizeof(PitchShiftChannel)));
        if (!p->states) return finish(RESULT_MEMORY);
        p->stateCount = count;
    }
    // The phases belong to the old pitch. Read clears them itself before its next frame, so no
    // lock is taken for this.
    if (p->pitch != oldPitch) {
        for (int32_t i = 0; i < p->stateCount; ++i) p->states[i].resetPhases = 1;
    }
    p->log2Size = 0;
    while ((1 << p->log2Size) < p->fftSize) ++p->log2Size;
    return finish(RESULT_OK);
}

TonalResult GetParameter(DspState* state, int32_t index, float* value, char* text) {
    const DSPPitchShift* p = dspfx::Fields<DSPPitchShift>(state);
    switch (index) {
    case 0: return dspfx::Report(p->pitch, value, text);
    case 1: return dspfx::ReportWhole(p->fftSize, value, text);
    case 2: return dspfx::ReportWhole(p->overlap, value, text);
    case 3: return dspfx::ReportWhole(p->maxChannels, value, text);
    default: return RESULT_OK;
    }
}

TonalResult Build(DspState* state) {
    auto* p = dspfx::NewFields<DSPPitchShift>(state);
    if (!p) return RESULT_MEMORY;
    dspfx::BuildCosineTable(p->cosine);
    // BuildWindow divides by a scale made from the overlap, so it must not be zero when the size
    // is first set.
    p->overlap = 4;
    p->pitch = 1;
    return dspfx::ApplyDefaults(state, s_parameters, SetParameter);
}

TonalResult Release(DspState* state) {
    // Accepts a state with no fields, and clears the pointer afterwards so that a repeated call
    // does not free twice.
    if (DSPPitchShift* p = dspfx::Fields<DSPPitchShift>(state)) {
        FreeStates(p);
        TONAL_FREE(p);
    }
    dspfx::SetFields(state, nullptr);
    return RESULT_OK;
}

TonalResult Create(DspState* state) { return dspfx::BuildOrUndo(state, Build, Release); }

TonalResult Reset(DspState* state) {
    ResetStates(dspfx::Fields<DSPPitchShift>(state));
    return RESULT_OK;
}

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    DSPPitchShift* p = dspfx::Fields<DSPPitchShift>(state);
    uint32_t active = dspfx::ActiveChannels(state, channels);
    // Needs one state per channel in the buffer; with fewer, the whole block passes through
    // unshifted.
    if (!p->states || p->stateCount < channels || active == 0) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    const int32_t n = p->fftSize;
    const int32_t step = n / p->overlap;
    const int32_t latency = n - step;
    for (int32_t c = 0; c < channels; ++c) {
        if (!(active & (1u << c))) {
            for (uint32_t f = 0; f < frames; ++f) out[size_t(f) * channels + c] = in[size_t(f) * channels + c];
            continue;
        }
        float level = 0;
        for (uint32_t f = 0; f < frames; ++f) level += fabsf(in[size_t(f) * channels + c]);
        // The limit is on the block's sum, not its average. A near-silent channel skips the costly
        // transforms, and its fifos and phases stay where they stood.
        if (level < 0.001f) {
            for (uint32_t f = 0; f < frames; ++f) out[size_t(f) * channels + c] = 0.0f;
            continue;
        }
        PitchShiftChannel* s = &p->states[c];
        // In a running channel rover lies between latency and n - 1, so 0 can only mean a cleared
        // state.
        if (s->rover == 0) s->rover = latency;
        if (s->resetPhases) {
            memset(s->lastPhase, 0, sizeof(s->lastPhase));
            memset(s->phaseSum, 0, sizeof(s->phaseSum));
            s->resetPhases = 0;
        }
        for (uint32_t f = 0; f < frames; ++f) {
            s->inFifo[s->rover] = in[size_t(f) * channels + c];
            // Plays the result of the previous frame while the next one fills, with an index that
            // runs from 0 to step - 1.
            out[size_t(f) * channels + c] = s->outFifo[s->rover - latency];
            if (++s->rover >= n) {
                s->rover = latency;
                AnalyseAndResynthesise(p, s);
            }
        }
    }
    return RESULT_OK;
}

}  // namespace

DspDescription* DspPitchShiftGetDescription() {
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal Pitch Shifter", 11, s_parameters,
                           {.create = Create, .release = Release, .reset = Reset, .read = Read,
                            .setParameter = SetParameter, .getParameter = GetParameter});
}

}  // namespace tonal
