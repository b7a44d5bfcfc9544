/*
 * Builds DSP units, keeps a checked copy of their descriptions and takes them apart again.
 * DspCreate sets the system, runs setup, calls the create callback and lists the unit last. Later
 * parameter, reset, position and dialog calls go to the callbacks in the stored copy, after
 * callbackPrelude has pointed the state back at its unit. Release runs in the other direction: the
 * unit leaves the network before its callback runs and its memory goes. The filter's capture ring
 * is allocated and freed here too.
 */
#include "external/src/tonal/src/tonal_dspi.h"

#include <new>

#include "external/src/tonal/src/tonal_dsp_effect.h"
#include "external/src/tonal/src/tonal_dsp_resampler.h"
#include "external/src/tonal/src/tonal_dsp_soundcard.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_string.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_assert.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_dspi"

namespace tonal {

namespace {

constexpr uint32_t VST_MAGIC = 0x56737450;

// The limit counts the terminator: 16 copies at most 15 characters and sets dst[15] to 0, so the
// buffer has to hold the full limit. A limit of 0 or less writes nothing, not even a terminator.
void CopyBounded(char* dst, const char* src, int32_t limit) {
    if (limit <= 0)
        return;
    TonalStrCopyN(dst, src, limit - 1);
    dst[limit - 1] = 0;
}

void** NodePluginData(DspState* state) {
    return &state->pluginData;
}

uint16_t NodeSpeakerMask(DspState* state) {
    return state->speakerMask;
}

// FromState gets the unit back from state.instance, so this and the two lock calls below need that
// pointer set before an effect uses them.
TonalResult NodeSoftwareFormat(DspState* state, int32_t* rate, int32_t* outputChannels, int32_t* maxInputChannels) {
    return DSPI::FromState(state)->system->getSoftwareFormat(rate, nullptr, outputChannels, maxInputChannels, nullptr,
                                                             nullptr);
}

void NodeLockDsp(DspState* state) {
    TonalCritSectionEnter(DSPI::FromState(state)->system->dspLock);
}

void NodeUnlockDsp(DspState* state) {
    TonalCritSectionLeave(DSPI::FromState(state)->system->dspLock);
}

}  // namespace

// The initialisers are positional, so they have to keep the member order of DspEffectHost.
const DspEffectHost* DspNodeEffectHost() {
    static const DspEffectHost host = {NodePluginData, NodeSpeakerMask, NodeSoftwareFormat, NodeLockDsp,
                                       NodeUnlockDsp};
    return &host;
}

// finishedRequest starts out pointing at the unit's own finishedByte. link names the unit as owner
// so that a list walk can get back to it; inputs and outputs are bare list heads.
DSPI::DSPI() : finishedRequest(&finishedByte) {
    link.init();
    link.owner = this;
    inputs.init();
    inputs.owner = nullptr;
    outputs.init();
    outputs.owner = nullptr;
}

bool DSPI::mixInto(float*, DSPConnection*, int32_t, uint32_t, bool) {
    return false;
}

TonalResult DSPI::read(float*, float**, uint32_t*, int32_t, int32_t*, int32_t) {
    return TONAL_INTERNAL_ERROR;  // every kind of unit reads in its own way
}

// Needs system to be set already. The copy is made only after the checks, so a refused description
// leaves the stored one as it was.
TonalResult DSPI::setup(const DspDescription* d) {
    if (!d || d->channels < 0)
        return RESULT_INVALID_PARAM;
    int32_t outputChannels = 0;
    system->getSoftwareFormat(nullptr, nullptr, &outputChannels, nullptr, nullptr, nullptr);
    // The channel rule depends on the category: a filter may give 0 but no more than the output
    // has, so 6 on a stereo output is refused; a codec unit may not give 0; a resampler has to
    // give 0.
    switch (d->category) {
    case DSP_CATEGORY_FILTER:
        if (d->channels > outputChannels)
            return RESULT_TOO_MANY_CHANNELS;
        break;
    case 1:
    case 2:
    case 3:
    case DSP_CATEGORY_CODEC:
        if (d->channels == 0)
            return RESULT_INVALID_PARAM;
        break;
    case DSP_CATEGORY_SOUNDCARD:
    case DSP_CATEGORY_WAVETABLE:
        break;
    case DSP_CATEGORY_RESAMPLER:
        if (d->channels != 0)
            return RESULT_INVALID_PARAM;
        break;
    default:
        return RESULT_INVALID_PARAM;
    }
    description = *d;
    // The struct copy brings the caller's list pointers along; cleared, the unit's copy points
    // into no foreign list.
    description.next = description.prev = nullptr;
    description.owner = nullptr;
    flags &= ~(DSP_FLAG_ACTIVE | DSP_FLAG_IN_CHAIN);
    state.speakerMask = 0xFFFF;
    return RESULT_OK;
}

TonalResult DSPI::callbackPrelude() {
    state.instance = this;
    return RESULT_OK;
}

// Walks the inputs depth first, so sources move before the unit that reads them. Their results are
// dropped, and a unit reached over two paths is set twice to the same position.
TonalResult DSPI::setPosition(uint32_t position, bool recurse) {
    if (recurse)
        for (TonalLink* l = inputs.next; l != &inputs; l = l->next)
            static_cast<DSPConnection*>(l->owner)->inputUnit->setPosition(position, true);
    if (!description.setPosition)
        return RESULT_OK;
    callbackPrelude();
    return description.setPosition(&state, position);
}

// The order matters: channels stop, commands that may still name the unit are run, and the network
// lets go before anything is freed. A return on a failed disconnect leaves the unit in the
// system's list.
TonalResult DSPI::release(bool freeMemory) {
    // No channel goes on playing a unit that is gone.
    system->stopChannelsOfDsp(this);
    DspExecutePending(system, true);
    TonalResult result = remove(true);
    if (result != RESULT_OK) {
        result = queue(DSP_COMMAND_DISCONNECT, nullptr, nullptr);
        if (result != RESULT_OK)
            return result;
        // The command names this unit: it runs now, while the unit still exists.
        DspExecutePending(system, true);
    }
    if (ownBuffer)
        TONAL_FREE(ownBuffer);
    ownBuffer = nullptr;
    link.unlink();
    // Runs while the state and the object's memory are still whole, as the callback may need its
    // plug-in data.
    if (description.release) {
        callbackPrelude();
        description.release(&state);
    }
    if (vstEntry) {
        vstEntry->unlink();
        TONAL_FREE(vstEntry);
        vstEntry = nullptr;
    }
    // False suits an object that was handed to DspCreate, which allocated nothing for it. With
    // true, no member may be touched once the destructor has run.
    if (freeMemory) {
        this->~DSPI();
        TONAL_FREE(this);
    }
    return RESULT_OK;
}

TonalResult DSPI::getSystem(SystemI** out) const {
    if (!out)
        return RESULT_INVALID_PARAM;
    *out = system;
    return RESULT_OK;
}

TonalResult DSPI::addInput(DSPI* input, DSPConnection** connection) {
    if (!system)
        return RESULT_UNINITIALIZED;
    return addInputQueued(input, connection, nullptr, DSP_COMMAND_CONNECT_CHECKED);
}

TonalResult DSPI::reset() {
    if (!description.reset)
        return RESULT_UNSUPPORTED;
    callbackPrelude();
    return description.reset(&state);
}

TonalResult DSPI::setParameter(int32_t index, float value) {
    if (!description.setParameter)
        return RESULT_UNSUPPORTED;
    if (index < 0 || index >= description.numParameters)
        return RESULT_INVALID_PARAM;
    const DspParameterDesc& p = description.parameters[index];
    value = value >= p.minimum ? value : p.minimum;  // a NaN lands on the minimum
    value = value > p.maximum ? p.maximum : value;
    callbackPrelude();
    return description.setParameter(&state, index, value);
}

TonalResult DSPI::getParameter(int32_t index, float* value, char* text, int32_t textLength) {
    if (!description.getParameter)
        return RESULT_UNSUPPORTED;
    if (index < 0 || index >= description.numParameters)
        return RESULT_INVALID_PARAM;
    // The callback fills this zeroed buffer, not the caller's, whose size it is not told. If it
    // writes nothing, text comes out empty.
    char full[32] = {};
    callbackPrelude();
    TonalResult result = description.getParameter(&state, index, value, full);
    // A textLength of 100 gives at most 15 characters and a terminator, one of 8 at most 7.
    if (text)
        CopyBounded(text, full, textLength < 16 ? textLength : 16);
    return result;
}

TonalResult DSPI::getNumParameters(int32_t* count) const {
    if (!count)
        return RESULT_INVALID_PARAM;
    *count = description.numParameters;
    return RESULT_OK;
}

// name and label come without a length, and CopyBounded writes byte 15 of each, so both need at
// least 16 bytes. Only text is bounded by textLength.
TonalResult DSPI::getParameterInfo(int32_t index, char* name, char* label, char* text, int32_t textLength,
                                   float* minimum, float* maximum) const {
    if (index < 0 || index >= description.numParameters)
        return RESULT_INVALID_PARAM;
    const DspParameterDesc& p = description.parameters[index];
    if (name)
        CopyBounded(name, p.name, 16);
    if (label)
        CopyBounded(label, p.label, 16);
    if (text)
        CopyBounded(text, p.description ? p.description : "", textLength);
    if (minimum)
        *minimum = p.minimum;
    if (maximum)
        *maximum = p.maximum;
    return RESULT_OK;
}

TonalResult DSPI::showConfigDialog(void* window, bool show) {
    if (!description.configure)
        return RESULT_UNSUPPORTED;
    callbackPrelude();
    return description.configure(&state, window, show);
}

TonalResult DSPI::getInfo(char* name, uint32_t* version, int32_t* channels, int32_t* dialogWidth,
                          int32_t* dialogHeight) const {
    if (name)
        CopyBounded(name, description.name, 32);
    if (version)
        *version = description.version;
    if (channels)
        *channels = description.channels;
    if (dialogWidth)
        *dialogWidth = description.dialogWidth;
    if (dialogHeight)
        *dialogHeight = description.dialogHeight;
    return RESULT_OK;
}

TonalResult DSPI::getType(int32_t* type) const {
    if (!type)
        return RESULT_INVALID_PARAM;
    *type = description.typeId;
    return RESULT_OK;
}

// Out-of-range values are pulled in, not refused: a priority of 300 is stored as 256. The order of
// the comparisons sends a NaN volume to 0 and a NaN pan to -1. The frequency is stored as given.
TonalResult DSPI::setDefaults(float frequency, float volume, float pan, int32_t priority) {
    defaultFrequency = frequency;
    defaultVolume = volume >= 0.0f ? (volume > 1.0f ? 1.0f : volume) : 0.0f;
    defaultPan = pan >= -1.0f ? (pan > 1.0f ? 1.0f : pan) : -1.0f;
    defaultPriority = priority < 0 ? 0 : (priority > 256 ? 256 : priority);
    return RESULT_OK;
}

TonalResult DSPI::getDefaults(float* frequency, float* volume, float* pan, int32_t* priority) const {
    if (frequency)
        *frequency = defaultFrequency;
    if (volume)
        *volume = defaultVolume;
    if (pan)
        *pan = defaultPan;
    if (priority)
        *priority = defaultPriority;
    return RESULT_OK;
}

TonalResult DSPI::setUserData(void* data) {
    userData = data;
    return RESULT_OK;
}

TonalResult DSPI::getUserData(void** data) const {
    if (!data)
        return RESULT_INVALID_PARAM;
    *data = userData;
    return RESULT_OK;
}

// The ring goes first because the base release may destroy and free this object.
TonalResult DSPFilter::release(bool freeMemory) {
    if (captureBuffer)
        TONAL_FREE(captureBuffer);
    captureBuffer = nullptr;
    return DSPI::release(freeMemory);
}

// Asking again for the current length keeps the ring and its samples; another length replaces it
// and restarts the write position at 0.
TonalResult DSPFilter::setCaptureLength(uint32_t length) {
    TonalCritSectionEnter(system->dspNetworkLock);
    TonalResult result = RESULT_OK;
    if (!captureBuffer || length != captureLength) {
        if (captureBuffer)
            TONAL_FREE(captureBuffer);
        captureLength = length;
        captureWrite = 0;
        int32_t outputChannels = 0, maxInput = 0;
        system->getSoftwareFormat(nullptr, nullptr, &outputChannels, &maxInput, nullptr, nullptr);
        const uint32_t widest = uint32_t(outputChannels > maxInput ? outputChannels : maxInput);
        captureBuffer = static_cast<float*>(TONAL_CALLOC(length * widest * 4u));
        // captureLength already has the new value, but the null buffer makes the next call try
        // again.
        if (!captureBuffer)
            result = RESULT_MEMORY;
    }
    TonalCritSectionLeave(system->dspNetworkLock);
    return result;
}

// Hands out the ring itself, without a lock or a copy, so the pointer holds only until the ring is
// freed or resized. After freeCapture the buffer is null while the length stays, so test the
// pointer.
TonalResult DSPFilter::getCapture(float** buffer, uint32_t* writePosition, uint32_t* length) const {
    if (buffer)
        *buffer = captureBuffer;
    if (writePosition)
        *writePosition = captureWrite;
    if (length)
        *length = captureLength;
    return RESULT_OK;
}

TonalResult DSPFilter::freeCapture() {
    TonalCritSectionEnter(system->dspNetworkLock);
    if (captureBuffer)
        TONAL_FREE(captureBuffer);
    captureBuffer = nullptr;
    TonalCritSectionLeave(system->dspNetworkLock);
    return RESULT_OK;
}

// A non-null *dsp on entry is the object to set up, and nothing is allocated for the unit. On
// failure *dsp keeps its value.
TonalResult DspCreate(SystemI* system, const DspDescription* description, DSPI** dsp) {
    if (!system || !description || !dsp)
        return RESULT_INVALID_PARAM;
    const bool given = *dsp != nullptr;
    uint32_t size = 0;
    switch (description->category) {
    case DSP_CATEGORY_FILTER:
        size = uint32_t(sizeof(DSPFilter));
        break;
    case 1:
    case 2:
    case 3:
        return RESULT_FORMAT;
    case DSP_CATEGORY_SOUNDCARD:
        size = uint32_t(sizeof(DSPSoundCard));
        break;
    case DSP_CATEGORY_RESAMPLER:
        size = uint32_t(sizeof(DSPResamplerUnit));
        break;
    case DSP_CATEGORY_CODEC:
        return RESULT_FORMAT;  // decoding units come with compressed samples
    case DSP_CATEGORY_WAVETABLE:
        // Only inside a software channel, which hands its own object in.
        if (!given)
            return RESULT_FORMAT;
        size = uint32_t(sizeof(DSPI));
        break;
    default:
        return RESULT_INVALID_PARAM;
    }
    DSPI* unit = *dsp;
    void* memory = nullptr;
    if (!given) {
        // A larger instanceSize leaves room behind the unit for an effect's own fields, which
        // DspEffect finds at DspEffectOffset.
        memory = TONAL_CALLOC(description->instanceSize > size ? description->instanceSize : size);
        if (!memory)
            return RESULT_MEMORY;
        if (description->category == DSP_CATEGORY_SOUNDCARD)
            unit = new (memory) DSPSoundCard;
        else if (description->category == DSP_CATEGORY_RESAMPLER)
            unit = new (memory) DSPResamplerUnit;
        else
            unit = new (memory) DSPFilter;
    }
    unit->system = system;
    // Undoes a partly built unit. For an object handed in, memory is null, so it is neither
    // destroyed nor freed. The release callback is not called, even when create has failed.
    auto discard = [&](TonalResult result) {
        if (unit->vstEntry) {
            unit->vstEntry->unlink();
            TONAL_FREE(unit->vstEntry);
            unit->vstEntry = nullptr;
        }
        if (memory) {
            unit->~DSPI();
            TONAL_FREE(memory);
        }
        return result;
    };
    TonalResult result = unit->setup(description);
    if (result != RESULT_OK)
        return discard(result);
    if (description->create) {
        if (description->pluginData) {
            // The first 32 bits of the plug-in data are read to tell its kind, so it has to span
            // at least 4 bytes.
            if (*static_cast<const uint32_t*>(description->pluginData) == VST_MAGIC) {
                unit->vstPlugin = description->pluginData;
                unit->vstEntry = static_cast<TonalLink*>(TONAL_CALLOC(sizeof(TonalLink)));
                if (!unit->vstEntry)
                    return discard(RESULT_MEMORY);
                unit->vstEntry->owner = unit;
                // Listed before the create callback runs, which is why discard has to unlink it.
                system->vstUnits.append(unit->vstEntry);
            }
            if (TonalStrCmpN(description->name, "WINAMP", 6) == 0)
                unit->winampPlugin = description->pluginData;
        }
        unit->state.instance = unit;
        result = description->create(&unit->state);
        if (result != RESULT_OK)
            return discard(result);
    }
    system->dspUnits.append(&unit->link);
    *dsp = unit;
    return RESULT_OK;
}

}  // namespace tonal
