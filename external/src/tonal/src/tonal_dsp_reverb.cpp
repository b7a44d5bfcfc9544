/*
 * Implements a stereo reverb effect: a mono feed runs through eight parallel combs and four
 * chained all-passes per side, and both sides are blended with the dry signal. Create allocates
 * the model and applies the defaults; SetParameter stores scaled values and has update derive the
 * coefficients that Read uses for each frame. Parameter indices tie the table to both switch
 * statements, so their orders have to agree.
 */
#include <cmath>
#include <initializer_list>

#include "external/src/tonal/src/tonal_dsp_effect.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_dsp_reverb"

namespace tonal {

namespace {

constexpr int COMBS = 8;
constexpr int ALLPASSES = 4;
constexpr int STEREO_SPREAD = 23;
constexpr int COMB_LENGTHS[COMBS] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int ALLPASS_LENGTHS[ALLPASSES] = {556, 441, 341, 225};
// Each delay line exists twice, the right one 23 floats longer, which sums to 25450. build hands
// out exactly this total, so the two must change together.
constexpr int BUFFER_FLOATS = [] {
    int n = 0;
    for (int l : COMB_LENGTHS) n += 2 * l + STEREO_SPREAD;
    for (int l : ALLPASS_LENGTHS) n += 2 * l + STEREO_SPREAD;
    return n;
}();

constexpr float FIXED_GAIN = 0.015f;
constexpr float SCALE_WET = 3.0f;
constexpr float SCALE_DRY = 2.0f;
constexpr float SCALE_DAMP = 0.4f;
constexpr float SCALE_ROOM = 0.28f;
constexpr float OFFSET_ROOM = 0.7f;

struct ReverbComb {
    float feedback;
    float filterStore;
    float damp1;
    float damp2;
    float* buffer;
    int32_t length;
    int32_t index;

    float process(float x) {
        float out = dspfx::FlushDenormal(buffer[index]);
        // A one-pole low-pass in the feedback path. damp1 and damp2 sum to 1, so more damping
        // dulls the repeats without raising the loop's gain. Flushing keeps a decaying tail out of
        // denormal floats, which are slow on many processors.
        filterStore = dspfx::FlushDenormal(out * damp2 + filterStore * damp1);
        buffer[index] = x + filterStore * feedback;
        if (++index >= length) index = 0;
        return out;
    }
};

struct ReverbAllPass {
    float feedback;
    float* buffer;
    int32_t length;
    int32_t index;

    float process(float x) {
        float b = dspfx::FlushDenormal(buffer[index]);
        buffer[index] = x + b * feedback;
        if (++index >= length) index = 0;
        return b - x;
    }
};

// The comb and all-pass pointers lead into the model's own buffers array, so a model must stay at
// its address after build.
struct ReverbModel {
    float gain, roomSize, roomSizeInUse, damp, dampInUse, wet, wet1, wet2, dry, width, mode;
    ReverbComb combL[COMBS], combR[COMBS];
    ReverbAllPass allPassL[ALLPASSES], allPassR[ALLPASSES];
    float buffers[BUFFER_FLOATS];

    bool frozen() const { return mode >= 0.5f; }

    void update() {
        // The two shares add up to wet at any width: width 1 gives wet and 0, while width 0 gives
        // half to each and makes the wet part equal on both sides.
        wet1 = wet * (width / 2 + 0.5f);
        wet2 = wet * ((1 - width) / 2);
        // Frozen combs take no new input (gain 0) and lose nothing (feedback 1, damping 0), so the
        // tail keeps circulating. The separate InUse values leave the chosen settings intact for
        // the return to normal.
        if (frozen()) {
            roomSizeInUse = 1;
            dampInUse = 0;
            gain = 0;
        } else {
            roomSizeInUse = roomSize;
            dampInUse = damp;
            gain = FIXED_GAIN;
        }
        for (int i = 0; i < COMBS; ++i) {
            for (ReverbComb* c : {&combL[i], &combR[i]}) {
                c->feedback = roomSizeInUse;
                c->damp1 = dampInUse;
                c->damp2 = 1 - dampInUse;
            }
        }
    }

    void mute() {
        // Clearing the lines would destroy the tail that a frozen model holds.
        if (frozen()) return;
        for (int i = 0; i < COMBS; ++i) {
            for (ReverbComb* c : {&combL[i], &combR[i]})
                for (int k = 0; k < c->length; ++k) c->buffer[k] = 0;
        }
        for (int i = 0; i < ALLPASSES; ++i) {
            for (ReverbAllPass* a : {&allPassL[i], &allPassR[i]})
                for (int k = 0; k < a->length; ++k) a->buffer[k] = 0;
        }
    }

    void build() {
        float* next = buffers;
        for (int i = 0; i < COMBS; ++i) {
            combL[i] = {0, 0, 0, 0, next, COMB_LENGTHS[i], 0};
            next += COMB_LENGTHS[i];
            combR[i] = {0, 0, 0, 0, next, COMB_LENGTHS[i] + STEREO_SPREAD, 0};
            next += COMB_LENGTHS[i] + STEREO_SPREAD;
        }
        for (int i = 0; i < ALLPASSES; ++i) {
            allPassL[i] = {0.5f, next, ALLPASS_LENGTHS[i], 0};
            next += ALLPASS_LENGTHS[i];
            allPassR[i] = {0.5f, next, ALLPASS_LENGTHS[i] + STEREO_SPREAD, 0};
            next += ALLPASS_LENGTHS[i] + STEREO_SPREAD;
        }
        wet = (1.0f / 3.0f) * SCALE_WET;
        roomSize = 0.5f * SCALE_ROOM + OFFSET_ROOM;
        dry = 0;
        damp = 0.5f * SCALE_DAMP;
        width = 1;
        // Must be set before the two calls below, since both test frozen; a stray value of 0.5 or
        // more would make mute leave the buffers unfilled.
        mode = 0;
        update();
        mute();
    }

    float left(float x) {
        float acc = 0;
        // The combs all get the same input and are summed; each all-pass then takes the output of
        // the one before it.
        for (ReverbComb& c : combL) acc += c.process(x);
        for (ReverbAllPass& a : allPassL) acc = a.process(acc);
        return acc;
    }

    float right(float x) {
        float acc = 0;
        for (ReverbComb& c : combR) acc += c.process(x);
        for (ReverbAllPass& a : allPassR) acc = a.process(acc);
        return acc;
    }
};

DspParameterDesc s_parameters[] = {
    {0, 1, 0.5f, "Roomsize", "", "Roomsize.  0.0 to 1.0.  Default = 0.5"},
    {0, 1, 0.5f, "Damp", "", "Damp.  0.0 to 1.0.  Default = 0.5"},
    {0, 1, 0.33f, "Wet", "", "Wet mix.  0.0 to 1.0.  Default = 0.33"},
    {0, 1, 0.66f, "Dry", "", "Dry mix.  0.0 to 1.0.  Default = 0.66"},
    {0, 1, 1, "Width", "", "Width.  0.0 to 1.0.  Default = 1.0"},
    {0, 1, 0, "Mode", "", "Mode.  0, 1.  Default = 0"},
};

TonalResult SetParameter(DspState* state, int32_t index, float value) {
    ReverbModel* m = dspfx::Fields<ReverbModel>(state);
    dspfx::DspLock lock(state);
    if (index >= 0 && index <= 4) value = dspfx::Clamp(value, 0, 1);
    switch (index) {
    // Maps 0 to 1 onto a comb feedback of 0.7 to 0.98, so 0.5 gives 0.84. Staying below 1 lets the
    // tail die away.
    case 0: m->roomSize = value * SCALE_ROOM + OFFSET_ROOM; m->update(); break;
    case 1: m->damp = value * SCALE_DAMP; m->update(); break;
    case 2: m->wet = value * SCALE_WET; m->update(); break;
    case 3: m->dry = value * SCALE_DRY; break;
    case 4: m->width = value; m->update(); break;
    case 5: m->mode = value >= 0.5f ? 1.0f : 0.0f; m->update(); break;
    default: break;
    }
    return RESULT_OK;
}

TonalResult GetParameter(DspState* state, int32_t index, float* value, char* text) {
    const ReverbModel* m = dspfx::Fields<ReverbModel>(state);
    float v;
    switch (index) {
    // Undoes the scaling of SetParameter, so a stored 0.84 reads back as 0.5, even while the model
    // is frozen.
    case 0: v = (m->roomSize - OFFSET_ROOM) / SCALE_ROOM; break;
    case 1: v = m->damp / SCALE_DAMP; break;
    case 2: v = m->wet / SCALE_WET; break;
    case 3: v = m->dry / SCALE_DRY; break;
    case 4: v = m->width; break;
    case 5:
        if (value) *value = m->frozen() ? 1.0f : 0.0f;
        dspfx::FormatText(text, "%s", m->frozen() ? "FREEZE" : "NORMAL");
        return RESULT_OK;
    // An unknown index succeeds but leaves value and text untouched.
    default: return RESULT_OK;
    }
    if (value) *value = v;
    dspfx::FormatText(text, "%0.2f", v);
    return RESULT_OK;
}

TonalResult Create(DspState* state) {
    auto* m = static_cast<ReverbModel*>(TONAL_ALLOC(sizeof(ReverbModel)));
    if (!m) return RESULT_MEMORY;
    m->build();
    dspfx::SetFields(state, m);
    // The model is attached first because SetParameter finds it through the state.
    return dspfx::ApplyDefaults(state, s_parameters, SetParameter);
}

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in) return RESULT_OK;
    ReverbModel* m = dspfx::Fields<ReverbModel>(state);
    uint32_t sides = dspfx::SpeakerMask(state) & 3u;
    if (sides == 0 || channels < 1) {
        dspfx::CopyBuffer(in, out, frames, channels);
        return RESULT_OK;
    }
    if (channels == 1) {
        // One channel feeds both sides and takes the blend of both back.
        for (uint32_t f = 0; f < frames; ++f) {
            float x = in[f];
            // Doubling x matches the L + R sum of a stereo frame with equal sides.
            float feed = (x + x) * m->gain;
            float l = sides & 1 ? m->left(feed) : 0.0f;
            float r = sides & 2 ? m->right(feed) : 0.0f;
            out[f] = (l + r) * (m->wet1 + m->wet2) * 0.5f + x * m->dry;
        }
        return RESULT_OK;
    }
    // Passes through what the loop does not write: channels past the second, or the side whose
    // mask bit is clear.
    if (channels > 2 || sides != 3) dspfx::CopyBuffer(in, out, frames, channels);
    for (uint32_t f = 0; f < frames; ++f) {
        const float* fi = in + size_t(f) * channels;
        float* fo = out + size_t(f) * channels;
        // Both inputs are taken before either output is written, so a frame also comes out right
        // when in and out are the same buffer.
        float L = fi[0], R = fi[1];
        float x = (L + R) * m->gain;
        float accL = sides & 1 ? m->left(x) : 0.0f;
        float accR = sides & 2 ? m->right(x) : 0.0f;
        if (sides & 1) fo[0] = accL * m->wet1 + accR * m->wet2 + L * m->dry;
        if (sides & 2) fo[1] = accR * m->wet1 + accL * m->wet2 + R * m->dry;
    }
    return RESULT_OK;
}

}  // namespace

DspDescription* DspReverbGetDescription() {
    // Static storage keeps the description valid after the call returns.
    static DspDescription d;
    return dspfx::Describe(&d, "Tonal Reverb", 13, s_parameters,
                           {.create = Create, .release = dspfx::FreeFields, .reset = dspfx::NoOperation, .read = Read,
                            .setParameter = SetParameter, .getParameter = GetParameter});
}

}  // namespace tonal
