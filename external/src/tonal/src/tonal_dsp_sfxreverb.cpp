/*
 * Runs an environmental reverb engine as a unit of the DSP network. SetParameter records the room
 * properties in `requested` and raises `changed`; the next Read that runs the engine lets Apply
 * copy the fields that differ into `applied`, clamp them and recompute the engine values derived
 * from them. Several of those values depend on others, so setters call one another to keep them in
 * step. Create must learn the sample rate and build the engine before Apply::all can run. The dry
 * level stays outside this path and takes effect at once.
 */
#include "external/src/tonal/src/tonal_dsp_sfxreverb.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

namespace {

constexpr float PI = 3.14159265358979323846f;
const float SQRT_EIGHTH = std::sqrt(0.125f);

// Rows stand in the order of SfxReverbParameter, because Create uses a row's position as the
// parameter index when it sets the defaults. Moving a row without its enum value would give its
// default to another property. Room starts at -10000 mB, so the wet signal begins at least 80 dB
// down until it is raised.
DspParameterDesc s_parameters[SFX_PARAMETERS] = {
    {-10000.0f, 0.0f, 0.0f, "Dry Level", "mB", "Dry Level"},
    {-10000.0f, 0.0f, -10000.0f, "Room", "mB", "Room"},
    {-10000.0f, 0.0f, 0.0f, "Room HF", "mB", "Room HF"},
    {0.0f, 10.0f, 0.0f, "Room Rolloff", "", "Room Rolloff Factor"},
    {0.1f, 20.0f, 1.0f, "Decay Time", "s", "Decay Time"},
    {0.1f, 2.0f, 0.5f, "Decay HF Ratio", "", "Decay HF Ratio"},
    {-10000.0f, 1000.0f, -10000.0f, "Reflections", "mB", "Reflections"},
    {0.0f, 0.3f, 0.02f, "Reflect Delay", "", "Reflections Delay"},
    {-10000.0f, 2000.0f, 0.0f, "Reverb", "mB", "Reverb"},
    {0.0f, 0.1f, 0.04f, "Reverb Delay", "s", "Reverb Delay"},
    {0.0f, 100.0f, 100.0f, "Diffusion", "%", "Diffusion"},
    {0.0f, 100.0f, 100.0f, "Density", "%", "Density"},
    {20.0f, 20000.0f, 5000.0f, "HF Reference", "Hz", "HF Reference"},
    {-10000.0f, 0.0f, 0.0f, "Room LF", "mB", "Room LF"},
    {20.0f, 1000.0f, 250.0f, "LF Reference", "Hz", "LF Reference"},
};

template <typename T>
T Clamp(T value, T low, T high) {
    return value < low ? low : (value > high ? high : value);
}

int32_t RoundAway(float value) {
    return int32_t(value >= 0.0f ? value + 0.5f : value - 0.5f);
}

DSPSfxReverb* Of(DspState* state) {
    return DspEffect<DSPSfxReverb>(state);
}

// The coefficient of a one-pole low-pass whose gain at `frequency` is g.
float OnePole(float g, float frequency, int32_t rate) {
    g = g > 1.0f ? 1.0f : g;
    // Unity gain needs no filtering, and it would make c below zero and the division by 2c
    // undefined.
    if (g == 1.0f)
        return 0.0f;
    const float w = 2.0f * PI * frequency / float(rate);
    const float g2 = g * g;
    const float b = 2.0f * (1.0f - g2 * std::cos(w));
    const float c = g2 - 1.0f;
    // For y = (1 - a)x + a*y', setting the squared gain at w to g2 gives c*a*a + b*a + c = 0. The
    // product of its roots is 1, so the root taken below is the one inside the unit circle. The
    // discriminant is held at zero against rounding.
    const float d = b * b - 4.0f * c * c;
    const float a = (std::sqrt(d > 0.0f ? d : 0.0f) - b) / (2.0f * c);
    // The upper limit keeps the pole clear of 1, where the filter would no longer let its input
    // through.
    return Clamp(a, 0.0f, 0.99f);
}

// Setters of the applied properties, each recomputing the engine values that
// depend on its field.
struct Apply {
    DSPSfxReverb* r;
    SfxReverbProperties& p() { return r->applied; }

    // Room and reflections are levels in mB and add up: 0 and -2000 give -20 dB, a factor of 0.1,
    // which SQRT_EIGHTH brings to about 0.035. As the sum contains the room level, room() has to
    // call this too.
    void reflections() {
        p().reflections = Clamp(p().reflections, -10000, 1000);
        r->engine.reflectionsGain.target =
            SQRT_EIGHTH * std::pow(10.0f, float(p().room + p().reflections) * 0.01f * 0.05f);
    }
    // Evens out loudness over decay times. With m the mean squared gain of the delay lines, f
    // equals 1 / (1 - m), the energy of the recirculating sum, and the level is divided by its
    // root: m = 0.75 gives f = 4 and halves the level. It reads the line gains, so decayTime()
    // calls it after changing them.
    void reverb() {
        p().reverb = Clamp(p().reverb, -10000, 2000);
        float level = std::pow(10.0f, float(p().room + p().reverb) * 0.01f * 0.05f);
        float m = 0.0f;
        for (const ASfxLine& line : r->engine.lines)
            m += line.gain.target * line.gain.target;
        m /= float(ASFX_LINES);
        // A mean of exactly 1 would divide by zero and is left uncorrected; the test below keeps a
        // negative f, from a mean above 1, out of the square root.
        const float f = m != 1.0f ? m / (1.0f - m) + 1.0f : 1.0f;
        if (f > 0.0f)
            level /= std::sqrt(f);
        r->engine.reverbGain.target = SQRT_EIGHTH * level;
    }
    void room() {
        p().room = Clamp(p().room, -10000, 0);
        reflections();
        reverb();
    }
    void roomHF() {
        p().roomHF = Clamp(p().roomHF, -10000, 0);
        // The factor 0.00025 is half of what turns mB into an amplitude, so g is the square root
        // of the full ratio: -2000 mB gives about 0.316 rather than 0.1.
        const float g = std::pow(10.0f, float(p().roomHF) * 0.00025f);
        r->engine.inputCoefficient.target = 1.0f - OnePole(g, p().hfReference, r->rate);
    }
    void roomRolloff() { p().roomRolloffFactor = Clamp(p().roomRolloffFactor, 0.0f, 10.0f); }
    // A line loses 60 dB over the decay time, so its gain follows from its own length: 0.05 s
    // against a decay of 1 s is -3 dB, or 0.708. Needs the line times, which density() sets.
    void decayTime() {
        p().decayTime = Clamp(p().decayTime, 0.1f, 10000.0f);
        for (ASfxLine& line : r->engine.lines) {
            const float c = -60.0f * line.time / p().decayTime;
            line.gain.target = std::pow(10.0f, c * 0.05f);
            // Only the loss at high frequencies beyond c goes to the low-pass. With a ratio of 0.5
            // the line above loses 6 dB there, 3 dB more than c. A ratio above 1 makes h exceed 1,
            // which OnePole treats as no filtering.
            const float h = std::pow(10.0f, (-60.0f * line.time / (p().decayHFRatio * p().decayTime) - c) * 0.05f);
            line.lowpass.target = 1.0f - OnePole(h, p().hfReference, r->rate);
        }
        reverb();
    }
    void decayHFRatio() {
        p().decayHFRatio = Clamp(p().decayHFRatio, 0.1f, 2.0f);
        decayTime();
    }
    void reverbDelay() {
        p().reverbDelay = Clamp(p().reverbDelay, 0.0f, 0.1f);
        // The late taps count from the input, so both delays are added: 0.02 and 0.04 s put them
        // at 0.06 s. That is why reflectionsDelay() ends by calling this setter.
        r->engine.setLateTaps(p().reverbDelay + p().reflectionsDelay, 0.0187f, 1.29f);
    }
    void reflectionsDelay() {
        p().reflectionsDelay = Clamp(p().reflectionsDelay, 0.0f, 0.3f);
        r->engine.setReflectionsDelay(p().reflectionsDelay);
        reverbDelay();
    }
    void diffusion() {
        p().diffusion = Clamp(p().diffusion, 0.0f, 100.0f);
        // Maps 0 to 100 % onto an angle of 0 to a quarter of PI. At 100 % the tangent is 1 and the
        // cosine 0.707, which the exponent of 3 from Create turns into 0.354; at 0 % they are 0
        // and 1.
        const float theta = p().diffusion * 0.01f * PI / 4.0f;
        r->engine.tanTheta.target = std::tan(theta);
        r->engine.cosTheta3.target = std::pow(std::cos(theta), float(r->rotationExponent));
    }
    void density() {
        p().density = Clamp(p().density, 0.0f, 100.0f);
        const float x = p().density * 0.01f;
        // The cube spreads the change toward the upper end: 50 % gives 0.125 * 0.9 + 0.1 = 0.2125,
        // so the base line time is about 0.013 s instead of 0.061 s. The floor of 0.1 keeps the
        // lines from shrinking to nothing. New times make the old line gains wrong, hence the call
        // to decayTime().
        const float d = Clamp(x * x * x * 0.9f + 0.1f, 0.1f, 1.0f);
        r->engine.setLineTimes(0.061f * d, 1.32f, 0.0015f, 1.47f);
        decayTime();
    }
    // Both the input low-pass and the filters in the lines are tuned to this frequency, so both
    // are recomputed.
    void hfReference() {
        p().hfReference = Clamp(p().hfReference, 20.0f, 20000.0f);
        roomHF();
        decayTime();
    }
    // Computes a second-order low shelf with x dB at DC and unity gain at the top of the band. At
    // x = 0, a is 1 and q equals w, so numerator and denominator cancel and the signal passes
    // unchanged. The C coefficients are stored negated, as feedback terms to be added.
    void roomLF() {
        r->appliedRoomLF = Clamp(r->appliedRoomLF, -10000, 0);
        const float x = float(r->appliedRoomLF) * 0.01f;
        ASfxDsp& e = r->engine;
        e.shelfEnable = x;
        const float a = std::exp(x * std::log(10.0f) / 40.0f);
        const float w = std::tan(PI * r->appliedLFReference / float(r->rate));
        const float q = w / a;
        const float root2 = std::sqrt(2.0f);
        const float g = 1.0f / (q * (q + root2) + 1.0f);
        e.shelfB0 = g * (w * (w + root2) + 1.0f);
        e.shelfB1 = 2.0f * g * (w * w - 1.0f);
        e.shelfB2 = g * (w * (w - root2) + 1.0f);
        e.shelfC1 = -2.0f * g * (q * q - 1.0f);
        e.shelfC2 = -g * (q * (q - root2) + 1.0f);
    }
    void lfReference() {
        r->appliedLFReference = Clamp(r->appliedLFReference, 20.0f, 1000.0f);
        roomLF();
    }

    // Runs the setters whether or not a value changed, for a new engine. Early calls may work from
    // line times and gains not set yet; density() and hfReference() later redo the decay gains and
    // the reverb level, and lfReference() redoes the shelf.
    void all() {
        room();
        roomHF();
        roomRolloff();
        decayTime();
        decayHFRatio();
        reflections();
        reflectionsDelay();
        reverb();
        reverbDelay();
        diffusion();
        density();
        hfReference();
        roomLF();
        lfReference();
    }

    // Copies each requested field that differs and runs its setter, in order.
    void changes() {
        SfxReverbProperties& a = r->applied;
        const SfxReverbProperties& q = r->requested;
        // The field is stored before its setter runs, since the setter clamps and reads it in
        // place. A request outside the range therefore stays different from the applied value, and
        // its setter runs again at the next change, with the same result.
        auto take = [this](auto& field, auto value, void (Apply::*setter)()) {
            if (field != value) {
                field = value;
                (this->*setter)();
            }
        };
        take(a.room, q.room, &Apply::room);
        take(a.roomHF, q.roomHF, &Apply::roomHF);
        take(a.roomRolloffFactor, q.roomRolloffFactor, &Apply::roomRolloff);
        take(a.decayTime, q.decayTime, &Apply::decayTime);
        take(a.decayHFRatio, q.decayHFRatio, &Apply::decayHFRatio);
        take(a.reflections, q.reflections, &Apply::reflections);
        take(a.reflectionsDelay, q.reflectionsDelay, &Apply::reflectionsDelay);
        take(a.reverb, q.reverb, &Apply::reverb);
        take(a.reverbDelay, q.reverbDelay, &Apply::reverbDelay);
        take(a.diffusion, q.diffusion, &Apply::diffusion);
        take(a.density, q.density, &Apply::density);
        take(a.hfReference, q.hfReference, &Apply::hfReference);
        take(r->appliedRoomLF, r->requestedRoomLF, &Apply::roomLF);
        take(r->appliedLFReference, r->requestedLFReference, &Apply::lfReference);
    }
};

// Drops the reverb tail but keeps the properties. Read calls it as well, when the effect loses its
// last speaker.
TonalResult Reset(DspState* state) {
    DSPSfxReverb* r = Of(state);
    // The engine must hold a whole block, whatever block length the system runs.
    const uint32_t block = uint32_t(DSPI::FromState(state)->system->blockLength);
    if (r->engine.setMonoLength(block) != 0)
        return RESULT_MEMORY;
    r->engine.clear();
    return RESULT_OK;
}

TonalResult Create(DspState* state) {
    DSPI* unit = DSPI::FromState(state);
    DSPSfxReverb* r = Of(state);
    // The logarithm of 8 to base 2 is 3; the added half keeps a result just below 3 from being
    // truncated to 2.
    r->rotationExponent = int32_t(std::log(8.0) / std::log(2.0) + 0.5);
    // With all bits set, a first block that has no speaker of ours counts as a switch to bypass
    // and clears the engine.
    r->lastSpeakerMask = 0xFFFF;
    TonalResult result = unit->system->getSoftwareFormat(&r->rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (result != RESULT_OK)
        return result;
    r->changed = 0;
    r->applied = r->requested = {-10000, 0, 0.0f, 1.0f, 0.5f, -10000, 0.02f, 0, 0.04f, 100.0f, 100.0f, 5000.0f};
    // A unit that fails here is freed without its release: the engine goes first.
    if (r->engine.build(r->rate) != 0 || r->engine.setMonoLength(uint32_t(unit->system->blockLength)) != 0) {
        r->engine.release();
        return RESULT_MEMORY;
    }
    r->engine.lineCount = ASFX_LINES;
    r->engine.clear();
    for (int32_t i = 0; i < SFX_PARAMETERS; ++i) {
        result = unit->setParameter(i, s_parameters[i].defaultValue);
        if (result != RESULT_OK) {
            r->engine.release();
            return result;
        }
    }
    // The defaults went in as requests. They are copied over and applied in full here, so
    // `changed` is cleared to spare the first Read the comparison.
    r->changed = 0;
    r->applied = r->requested;
    r->appliedRoomLF = r->requestedRoomLF;
    r->appliedLFReference = r->requestedLFReference;
    Apply{r}.all();
    return RESULT_OK;
}

TonalResult Release(DspState* state) {
    Of(state)->engine.release();
    return RESULT_OK;
}

TonalResult Read(DspState* state, float* in, float* out, uint32_t frames, int32_t channels, int32_t) {
    if (!in)
        return RESULT_OK;
    DSPSfxReverb* r = Of(state);
    // One bit per channel, so 6 channels give 0x3F. From 16 channels on the mask is full, which
    // also avoids shifting by the width of the type or more.
    const uint32_t all = channels >= 16 ? 0xFFFFu : (1u << channels) - 1u;
    const uint32_t mask = state->speakerMask;
    // None of the unit's channels is to be processed, so the input passes through dry. The engine
    // is cleared on the first such block only, because lastSpeakerMask then holds no bit of `all`;
    // otherwise an old tail would sound on return. Pending changes wait until processing resumes.
    if (!(mask & all)) {
        memcpy(out, in, frames * uint32_t(channels) * sizeof(float));
        if (r->lastSpeakerMask & all) {
            r->lastSpeakerMask = uint16_t(mask);
            return Reset(state);
        }
        return RESULT_OK;
    }
    r->lastSpeakerMask = uint16_t(mask);
    if (r->changed) {
        Apply{r}.changes();
        r->changed = 0;
    }
    // Never more frames at once than the mono buffer holds.
    const uint32_t piece = r->engine.monoLength;
    // A block of 1024 frames with room for 480 runs as 480, 480 and 64. A monoLength of zero ends
    // the loop at once, where pieces of zero frames would never finish.
    for (uint32_t done = 0; done < frames && piece;) {
        const uint32_t n = frames - done < piece ? frames - done : piece;
        r->engine.process(in + done * uint32_t(channels), out + done * uint32_t(channels), channels, n, r->dryGain,
                          mask);
        done += n;
    }
    return RESULT_OK;
}

// Stores room values unclamped; the setters of Apply limit them later. Levels held as integers are
// rounded. The dry level returns early without raising `changed`, as no engine value depends on
// it: -2000 mB gives a dryGain of 0.1.
TonalResult SetParameter(DspState* state, int32_t index, float value) {
    DSPSfxReverb* r = Of(state);
    SfxReverbProperties& q = r->requested;
    switch (index) {
    case SFX_DRY_LEVEL:
        r->dryLevel = value;
        r->dryGain = std::pow(10.0f, value * 0.0005f);
        return RESULT_OK;
    case SFX_ROOM: q.room = RoundAway(value); break;
    case SFX_ROOM_HF: q.roomHF = RoundAway(value); break;
    case SFX_ROOM_ROLLOFF: q.roomRolloffFactor = value; break;
    case SFX_DECAY_TIME: q.decayTime = value; break;
    case SFX_DECAY_HF_RATIO: q.decayHFRatio = value; break;
    case SFX_REFLECTIONS: q.reflections = RoundAway(value); break;
    case SFX_REFLECTIONS_DELAY: q.reflectionsDelay = value; break;
    case SFX_REVERB: q.reverb = RoundAway(value); break;
    case SFX_REVERB_DELAY: q.reverbDelay = value; break;
    case SFX_DIFFUSION: q.diffusion = value; break;
    case SFX_DENSITY: q.density = value; break;
    case SFX_HF_REFERENCE: q.hfReference = value; break;
    case SFX_ROOM_LF: r->requestedRoomLF = RoundAway(value); break;
    case SFX_LF_REFERENCE: r->requestedLFReference = value; break;
    default: return RESULT_INVALID_PARAM;
    }
    r->changed = 1;
    return RESULT_OK;
}

// Reports the applied values, so a room property set since the last processed block still reads as
// the old, clamped one, while the dry level is the one last set. `value` and `text` may each be
// null; `text` needs room for 32 characters. An unknown index leaves both untouched.
TonalResult GetParameter(DspState* state, int32_t index, float* value, char* text) {
    DSPSfxReverb* r = Of(state);
    const SfxReverbProperties& a = r->applied;
    float v = 0.0f;
    bool integer = false;
    switch (index) {
    case SFX_DRY_LEVEL: v = r->dryLevel; break;
    case SFX_ROOM: v = float(a.room), integer = true; break;
    case SFX_ROOM_HF: v = float(a.roomHF), integer = true; break;
    case SFX_ROOM_ROLLOFF: v = a.roomRolloffFactor; break;
    case SFX_DECAY_TIME: v = a.decayTime; break;
    case SFX_DECAY_HF_RATIO: v = a.decayHFRatio; break;
    case SFX_REFLECTIONS: v = float(a.reflections), integer = true; break;
    case SFX_REFLECTIONS_DELAY: v = a.reflectionsDelay; break;
    case SFX_REVERB: v = float(a.reverb), integer = true; break;
    case SFX_REVERB_DELAY: v = a.reverbDelay; break;
    case SFX_DIFFUSION: v = a.diffusion; break;
    case SFX_DENSITY: v = a.density; break;
    case SFX_HF_REFERENCE: v = a.hfReference; break;
    case SFX_ROOM_LF: v = float(r->appliedRoomLF), integer = true; break;
    case SFX_LF_REFERENCE: v = r->appliedLFReference; break;
    default: return RESULT_INVALID_PARAM;
    }
    if (value)
        *value = v;
    if (text) {
        if (integer)
            snprintf(text, 32, "%d", int(v));
        else
            snprintf(text, 32, "%f", double(v));
    }
    return RESULT_OK;
}

}  // namespace

// The description is static and refilled on each call, so callers share one object and changes
// made to it are lost at the next call.
DspDescription* TonalDspSfxReverbGetDescription() {
    static DspDescription description;
    memset(&description, 0, sizeof(description));
    TonalStrCopy(description.name, "SFX Reverb");
    description.version = DSP_VERSION;
    description.channels = 0;
    description.create = Create;
    description.release = Release;
    description.reset = Reset;
    description.read = Read;
    description.numParameters = SFX_PARAMETERS;
    description.parameters = s_parameters;
    description.setParameter = SetParameter;
    description.getParameter = GetParameter;
    description.typeId = DSP_TYPE_SFXREVERB;
    description.instanceSize = DspEffectInstanceSize<DSPSfxReverb>();
    description.category = DSP_CATEGORY_FILTER;
    return &description;
}

}  // namespace tonal
