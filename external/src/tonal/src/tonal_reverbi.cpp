/*
 * Keeps a reverb's settings, one set per instance, each with optional per-channel records and an
 * optional DSP unit that makes the sound. init must run first: it stores the system that
 * makeInstance needs to create a unit. From then on setProperties limits new settings, stores them
 * and passes the changes to the unit. presenceAt turns a listener's distance into gains, while the
 * ReverbBlend functions at the end add up weighted settings and turn the sums into one set.
 */
#include "external/src/tonal/src/tonal_reverbi.h"

#include <cmath>
#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal_dsp_sfxreverb.h"
#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_systemi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_reverbi"

namespace tonal {

namespace {

const ReverbChannelProperties CHANNEL_START = {0, 0, 0, 0, 0, 0.0f, 0, 0.25f, 1.5f, 1.0f, 0, 1.0f, 0, 0.0f, 0.0f,
                                               0.0f, 1.0f, 0};

template <typename T>
T Clamp(T value, T low, T high) {
    return value < low ? low : (value > high ? high : value);
}

// Limits a copy, so the caller's structure is unchanged. The instance number passes through as it
// is; setProperties checks it beforehand.
ReverbProperties Clamped(const ReverbProperties& in) {
    ReverbProperties p = in;
    p.environment = Clamp(p.environment, -1, 25);
    p.environmentSize = Clamp(p.environmentSize, 1.0f, 100.0f);
    p.environmentDiffusion = Clamp(p.environmentDiffusion, 0.0f, 1.0f);
    p.room = Clamp(p.room, -10000, 0);
    p.roomHF = Clamp(p.roomHF, -10000, 0);
    p.roomLF = Clamp(p.roomLF, -10000, 0);
    p.decayTime = Clamp(p.decayTime, 0.1f, 20.0f);
    p.decayHFRatio = Clamp(p.decayHFRatio, 0.1f, 2.0f);
    p.decayLFRatio = Clamp(p.decayLFRatio, 0.1f, 2.0f);
    p.reflections = Clamp(p.reflections, -10000, 1000);
    p.reflectionsDelay = Clamp(p.reflectionsDelay, 0.0f, 0.3f);
    p.reverb = Clamp(p.reverb, -10000, 2000);
    p.reverbDelay = Clamp(p.reverbDelay, 0.0f, 0.1f);
    p.echoTime = Clamp(p.echoTime, 0.075f, 0.25f);
    p.echoDepth = Clamp(p.echoDepth, 0.0f, 1.0f);
    p.modulationTime = Clamp(p.modulationTime, 0.04f, 4.0f);
    p.modulationDepth = Clamp(p.modulationDepth, 0.0f, 1.0f);
    p.airAbsorptionHF = Clamp(p.airAbsorptionHF, -100.0f, 0.0f);
    p.hfReference = Clamp(p.hfReference, 1000.0f, 20000.0f);
    p.lfReference = Clamp(p.lfReference, 20.0f, 1000.0f);
    p.roomRolloffFactor = Clamp(p.roomRolloffFactor, 0.0f, 10.0f);
    p.diffusion = Clamp(p.diffusion, 0.0f, 100.0f);
    p.density = Clamp(p.density, 0.0f, 100.0f);
    return p;
}

using OutputSetReverb = TonalResult (*)(OutputState* state, const ReverbProperties* properties);

}  // namespace

ReverbProperties ReverbOffProperties(int32_t instance) {
    return {instance, -1,    7.5f,  1.0f,  -10000, -10000, 0,     1.0f,   1.0f,    1.0f, -2602,
            0.007f,   {0.0f, 0.0f, 0.0f}, 200,   0.011f, {0.0f, 0.0f, 0.0f}, 0.25f, 0.0f, 0.25f, 0.0f,
            -5.0f,    5000.0f, 250.0f, 0.0f, 0.0f, 0.0f, 831};
}

ReverbI::ReverbI() : instances(), system(nullptr), words(), automaticOff(0), positional(0), thirdFlag(1), kind(0),
                     position(), minDistance(0), maxDistance(0), distanceRange(0), gain(0) {
    link.init();
    link.owner = this;
}

// Makes one zeroed record per system channel, or a single one when the system reports none.
// Existing records are kept, and flags then has no effect.
TonalResult ReverbI::makeChannels(int32_t index, uint32_t flags) {
    Instance& instance = instances[index];
    if (instance.channels)
        return RESULT_OK;
    const uint32_t count = uint32_t(system->numChannels > 0 ? system->numChannels : 1);
    instance.channels = static_cast<ReverbChannelRecord*>(TONAL_CALLOC(count * uint32_t(sizeof(ReverbChannelRecord))));
    if (!instance.channels)
        return RESULT_MEMORY;
    for (uint32_t c = 0; c < count; ++c) {
        instance.channels[c].properties = CHANNEL_START;
        instance.channels[c].properties.flags = flags;
    }
    return RESULT_OK;
}

// Starts by releasing what an earlier init left, so it can be called again on the same object.
// Each set of off properties carries its instance number, by which setProperties picks the slot.
TonalResult ReverbI::init(SystemI* owner, bool positionalFlag, int32_t mode) {
    release(false);
    system = owner;
    kind = mode;
    positional = positionalFlag;
    for (int32_t i = 0; i < REVERB_INSTANCES; ++i) {
        const ReverbProperties off = ReverbOffProperties(i);
        setProperties(&off);
    }
    if (makeChannels(0, 15) != RESULT_OK)
        return RESULT_MEMORY;
    position = {};
    minDistance = maxDistance = distanceRange = 0.0f;
    // The system's own two reverbs are the ones whose unit may be switched off automatically;
    // setAutomaticOff can change this later.
    automaticOff = this == &system->globalReverb || this == &system->ambientReverb;
    return RESULT_OK;
}

// With freeMemory the object destroys itself and must not be used afterwards; without it, it can
// be set up again by init. The link is removed before the system reevaluates its reverbs, so this
// one is no longer listed by then.
TonalResult ReverbI::release(bool freeMemory) {
    for (int32_t i = 0; i < REVERB_INSTANCES; ++i) {
        if (instances[i].channels)
            TONAL_FREE(instances[i].channels);
        instances[i].channels = nullptr;
        if (instances[i].unit)
            releaseInstance(i);
    }
    link.unlink();
    if (system && this != &system->globalReverb && this != &system->ambientReverb)
        system->reevaluateReverbs();
    if (freeMemory) {
        this->~ReverbI();
        TONAL_FREE(this);
    }
    return RESULT_OK;
}

// Does nothing more if the unit already exists. Channel records are made first and stay in place
// if a later step fails, so a repeated call picks up from there.
TonalResult ReverbI::makeInstance(int32_t index) {
    if (index < 0 || index >= REVERB_INSTANCES)
        return RESULT_REVERB_INSTANCE;
    if (!system)
        return RESULT_INITIALIZATION;
    TonalResult result = makeChannels(index, 0);
    if (result != RESULT_OK)
        return result;
    Instance& instance = instances[index];
    if (instance.unit)
        return RESULT_OK;
    PluginFactory* factory = nullptr;
    result = system->getPluginFactory(&factory);
    if (result != RESULT_OK)
        return result;
    int32_t count = 0;
    PluginFactoryGetNumDsps(factory, &count);
    DspDescription* found = nullptr;
    for (int32_t i = 0; i < count && !found; ++i) {
        DspDescription* description;
        PluginFactoryGetDsp(factory, i, &description);
        if (description->typeId == DSP_TYPE_SFXREVERB)
            found = description;
    }
    if (!found)
        return RESULT_PLUGIN_MISSING;
    // The factory's description is left as it was; the channel count of the software format goes
    // into a copy.
    DspDescription copy = *found;
    system->getSoftwareFormat(nullptr, nullptr, &copy.channels, nullptr, nullptr, nullptr);
    result = system->createDsp(&copy, &instance.unit);
    if (result != RESULT_OK) {
        // A null unit is how the other methods tell that there is none, and it lets a later call
        // try again.
        instance.unit = nullptr;
        return result;
    }
    // The dry signal is turned down to -10000, so the unit puts out the reverb without the
    // original sound.
    return instance.unit->setParameter(SFX_DRY_LEVEL, -10000.0f);
}

TonalResult ReverbI::releaseInstance(int32_t index) {
    if (index < 0 || index >= REVERB_INSTANCES)
        return RESULT_REVERB_INSTANCE;
    DSPI* unit = instances[index].unit;
    if (!unit)
        return RESULT_OK;
    // Cleared before the unit is taken apart, so the slot does not point at a released unit even
    // if a call below fails.
    instances[index].unit = nullptr;
    unit->disconnectAll(true, false, true);
    return unit->release(true);
}

TonalResult ReverbI::setProperties(const ReverbProperties* requested) {
    if (!requested)
        return RESULT_INVALID_PARAM;
    if (requested->instance < 0 || requested->instance >= REVERB_INSTANCES)
        return RESULT_REVERB_INSTANCE;
    Instance& instance = instances[requested->instance];
    // A copy is needed because p refers to the stored settings, which the next line overwrites.
    const ReverbProperties old = instance.properties;
    const ReverbProperties& p = instance.properties = Clamped(*requested);
    if (DSPI* unit = instance.unit) {
        bool active = true;
        // With automaticOff set, an environment of -1 leaves the unit active only while the
        // system's reverb3DActive is set; otherwise it is reset and made inactive. In all other
        // cases the unit is made active.
        if (automaticOff && p.environment == -1) {
            active = system->reverb3DActive != 0;
            if (!active)
                unit->reset();
        }
        unit->flags = active ? unit->flags | DSP_FLAG_ACTIVE : unit->flags & ~DSP_FLAG_ACTIVE;

        // Only what changed reaches the unit, as its parameters.
        const struct {
            int32_t index;
            float now;
            float before;
        } sends[] = {
            {SFX_ROOM, float(p.room), float(old.room)},
            {SFX_ROOM_HF, float(p.roomHF), float(old.roomHF)},
            {SFX_ROOM_ROLLOFF, p.roomRolloffFactor, old.roomRolloffFactor},
            {SFX_DECAY_TIME, p.decayTime, old.decayTime},
            {SFX_DECAY_HF_RATIO, p.decayHFRatio, old.decayHFRatio},
            {SFX_REFLECTIONS, float(p.reflections), float(old.reflections)},
            {SFX_REFLECTIONS_DELAY, p.reflectionsDelay, old.reflectionsDelay},
            {SFX_REVERB, float(p.reverb), float(old.reverb)},
            {SFX_REVERB_DELAY, p.reverbDelay, old.reverbDelay},
            {SFX_DIFFUSION, p.diffusion, old.diffusion},
            {SFX_DENSITY, p.density, old.density},
            {SFX_HF_REFERENCE, p.hfReference, old.hfReference},
            {SFX_ROOM_LF, float(p.roomLF), float(old.roomLF)},
            {SFX_LF_REFERENCE, p.lfReference, old.lfReference},
        };
        // Settings equal to the stored ones are not sent again. On an error the rest is not sent,
        // though the new settings are already stored.
        for (const auto& send : sends) {
            if (send.now == send.before)
                continue;
            TonalResult result = unit->setParameter(send.index, send.now);
            if (result != RESULT_OK)
                return result;
        }
    }
    // The global reverb also passes its complete, limited settings to the output, if that has a
    // callback for them, even when nothing changed.
    if (system && this == &system->globalReverb && system->output && system->output->description.setReverbProperties) {
        auto set = reinterpret_cast<OutputSetReverb>(system->output->description.setReverbProperties);
        return set(&system->output->state, &p);
    }
    return RESULT_OK;
}

// The instance field is input: the caller sets it to choose the slot, and the whole structure is
// then overwritten.
TonalResult ReverbI::getProperties(ReverbProperties* properties) const {
    if (!properties)
        return RESULT_INVALID_PARAM;
    if (properties->instance < 0 || properties->instance >= REVERB_INSTANCES)
        return RESULT_REVERB_INSTANCE;
    *properties = instances[properties->instance].properties;
    return RESULT_OK;
}

// An instance without channel records is refused as well. Records are made only once system is
// set, so the second test can read it without a null check.
TonalResult ReverbI::checkChannel(int32_t instance, int32_t channel) const {
    if (instance < 0 || instance >= REVERB_INSTANCES || !instances[instance].channels)
        return RESULT_REVERB_INSTANCE;
    if (channel < 0 || channel >= system->numChannels)
        return RESULT_INVALID_PARAM;
    return RESULT_OK;
}

TonalResult ReverbI::setChannelProperties(int32_t instance, int32_t channel, const ReverbChannelProperties* properties,
                                          DSPConnection* connection) {
    TonalResult result = checkChannel(instance, channel);
    if (result != RESULT_OK)
        return result;
    if (!properties)
        return RESULT_INVALID_PARAM;
    ReverbChannelRecord& record = instances[instance].channels[channel];
    record.properties = *properties;
    // A null connection keeps the one stored earlier, so properties can be changed alone.
    if (connection)
        record.connection = connection;
    return RESULT_OK;
}

TonalResult ReverbI::getChannelProperties(int32_t instance, int32_t channel, ReverbChannelProperties* properties,
                                          DSPConnection** connection) const {
    TonalResult result = checkChannel(instance, channel);
    if (result != RESULT_OK)
        return result;
    const ReverbChannelRecord& record = instances[instance].channels[channel];
    if (properties)
        *properties = record.properties;
    if (connection)
        *connection = record.connection;
    return RESULT_OK;
}

TonalResult ReverbI::setChannelPresence(int32_t instance, int32_t channel, float level) {
    TonalResult result = checkChannel(instance, channel);
    if (result == RESULT_OK)
        instances[instance].channels[channel].presence = level;
    return result;
}

TonalResult ReverbI::getChannelPresence(int32_t instance, int32_t channel, float* level) const {
    TonalResult result = checkChannel(instance, channel);
    if (result != RESULT_OK)
        return result;
    if (!level)
        return RESULT_INVALID_PARAM;
    *level = instances[instance].channels[channel].presence;
    return RESULT_OK;
}

// A null position keeps the old one, but both distances are replaced on every call.
TonalResult ReverbI::set3DAttributes(const TonalVector* where, float minimum, float maximum) {
    if (where)
        position = *where;
    minDistance = minimum;
    maxDistance = maximum;
    distanceRange = maximum - minimum;
    return RESULT_OK;
}

TonalResult ReverbI::get3DAttributes(TonalVector* where, float* minimum, float* maximum) const {
    if (where)
        *where = position;
    if (minimum)
        *minimum = minDistance;
    if (maximum)
        *maximum = maxDistance;
    return RESULT_OK;
}

TonalResult ReverbI::setAutomaticOff(bool flag) {
    automaticOff = flag;
    for (int32_t i = 0; i < REVERB_INSTANCES; ++i) {
        // Storing the same settings again sends no parameters, as none differ, but makes
        // setProperties decide anew whether each unit is active. The copy keeps the input apart
        // from the slot being written.
        const ReverbProperties again = instances[i].properties;
        TonalResult result = setProperties(&again);
        if (result != RESULT_OK)
            return result;
    }
    return RESULT_OK;
}

TonalResult ReverbI::getThirdFlag(uint8_t* flag) const {
    if (!flag)
        return RESULT_INVALID_PARAM;
    *flag = thirdFlag;
    return RESULT_OK;
}

// Both gains are 1 within minDistance, without a point, or for a reverb that is not positional.
// Further out the direct gain falls exponentially and the reverb gain in a straight line. With
// distances 10 and 30 and a point 20 away, t is 0.5, direct about 0.032 and reverb 0.5.
TonalResult ReverbI::presenceAt(const TonalVector* point, float* direct, float* reverb) const {
    float d = 1.0f, r = 1.0f;
    if (positional && point) {
        const float dx = point->x - position.x, dy = point->y - position.y, dz = point->z - position.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float range = maxDistance - minDistance;
        // The second test matters when both distances are equal: a point exactly at that distance
        // keeps full gain, and one beyond it gets 0. The range test below keeps the division away
        // from 0.
        if (distance >= maxDistance && distance > minDistance) {
            d = r = 0.0f;
        } else if (distance > minDistance && range > 0.0f) {
            const float t = (distance - minDistance) / range;
            d = std::pow(10.0f, -3.0f * t);
            r = 1.0f - t;
        }
    }
    if (direct)
        *direct = d;
    if (reverb)
        *reverb = r;
    return RESULT_OK;
}

namespace {

// Accumulator slots; slot 0 is left to the caller.
enum BlendSlot { ROOM = 1, ROOM_HF, ROOM_LF, REFLECTIONS, REVERB, DECAY, DECAY_HF, REFLECTIONS_DELAY, REVERB_DELAY,
                 ROLLOFF, DIFFUSION, DENSITY, HF_REFERENCE, LF_REFERENCE };

// Undoes the exp(0.002 * level) of ReverbBlendAdd, as 500 is 1 / 0.002: a sum of 1 gives 0. The
// logarithm needs a positive sum, so an empty one gives the floor of -10000. factor scales the
// logarithm, not the sum.
int32_t Millibels(float sum, float factor) {
    return sum > 0.0f ? int32_t(500.0f * std::log(sum) * factor + 0.5f) : -10000;
}

}  // namespace

// Adds one set of settings with weight w; the sums must start at zero. Levels are added as
// exponentials, so loud ones dominate, and times, ratios and percentages as they are. Reference
// frequencies are added as logarithms: 1000 and 4000 at weight 0.5 each blend to 2000, not 2500.
void ReverbBlendAdd(ReverbBlend* b, const ReverbProperties& p, float w) {
    b->sum[ROOM] += w * std::exp(0.002f * float(p.room));
    b->sum[ROOM_HF] += w * std::exp(0.002f * float(p.roomHF));
    b->sum[ROOM_LF] += w * std::exp(0.002f * float(p.roomLF));
    b->sum[REFLECTIONS] += w * std::exp(0.002f * float(p.reflections));
    b->sum[REVERB] += w * std::exp(0.002f * float(p.reverb));
    b->sum[DECAY] += w * p.decayTime;
    b->sum[DECAY_HF] += w * p.decayHFRatio;
    b->sum[REFLECTIONS_DELAY] += w * p.reflectionsDelay;
    b->sum[REVERB_DELAY] += w * p.reverbDelay;
    b->sum[ROLLOFF] += w * p.roomRolloffFactor;
    b->sum[DIFFUSION] += w * p.diffusion;
    b->sum[DENSITY] += w * p.density;
    if (p.hfReference > 0.0f)
        b->sum[HF_REFERENCE] += w * std::log(p.hfReference);
    if (p.lfReference > 0.0f)
        b->sum[LF_REFERENCE] += w * std::log(p.lfReference);
}

// Adds to the room level alone and leaves every other sum as it was.
void ReverbBlendAddRoom(ReverbBlend* b, const ReverbProperties& p, float w) {
    b->sum[ROOM] += w * std::exp(0.002f * float(p.room));
}

void ReverbBlendResult(const ReverbBlend& b, float f, ReverbProperties* out) {
    memset(out, 0, sizeof(*out));
    out->room = Millibels(b.sum[ROOM], f);
    out->roomHF = Millibels(b.sum[ROOM_HF], f);
    out->roomLF = Millibels(b.sum[ROOM_LF], f);
    out->reflections = Millibels(b.sum[REFLECTIONS], f);
    out->reverb = Millibels(b.sum[REVERB], f);
    out->decayTime = f * b.sum[DECAY];
    out->decayHFRatio = f * b.sum[DECAY_HF];
    out->reflectionsDelay = f * b.sum[REFLECTIONS_DELAY];
    out->reverbDelay = f * b.sum[REVERB_DELAY];
    out->roomRolloffFactor = f * b.sum[ROLLOFF];
    out->diffusion = f * b.sum[DIFFUSION];
    out->density = f * b.sum[DENSITY];
    // With nothing added the sum is 0 and the result is 1, not 0.
    out->hfReference = std::exp(f * b.sum[HF_REFERENCE]);
    out->lfReference = std::exp(f * b.sum[LF_REFERENCE]);
}

}  // namespace tonal
