/*
 * Drives voices of the DirectSound output, turning the mixer's gains, positions and 3D state into
 * calls on a sample's secondary buffer. DSoundChannelsCreate fills a 2D and a 3D pool with voices.
 * prepareSound then gives a voice its buffer and, for 3D sounds, a 3D interface; the setters and
 * update3D work on these until stop gives them back. Gains pass through HardwareVoiceGain, which
 * folds in group, distance, cone and fade levels, before conversion to hundredths of a decibel.
 * The REAL_ flags shared with the base class decide whether 3D changes apply at once or wait for
 * the output's commit.
 */
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_channel.h"

#include <cmath>
#include <new>

#include "external/src/tonal/src/tonal_channelgroupi.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_channelpool.h"
#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_reverbi.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_eax.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_private.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_dsound_sample.h"

#define TONAL_SOURCE "external\\src\\tonal\\win32\\src\\tonal_output_dsound_channel"

namespace tonal {
namespace {

constexpr float kFloor = 0.00001f;  // -100 dB

// NaN falls to the floor as well.
int32_t Hundredths(float gain) {
    // The floor keeps log10 away from zero, so the result never drops below about -10000. The cast
    // truncates toward zero: a gain of 0.5 gives -602.06 and returns -602.
    return int32_t(2000.0f * std::log10(gain > kFloor ? gain : kFloor));
}

}  // namespace

int32_t DSoundVolume(float volume, bool floatSample) {
    if (volume == 1.0f)
        return 0;
    if (volume == 0.0f)
        return floatSample ? -8000 : -10000;
    return Hundredths(volume);
}

int32_t DSoundPan(float pan) {
    // Maps -1..1 to 0..1, with 0.5 as the centre. The side away from the pan is the one turned
    // down: pan 0.5 gives a = 0.75, and 2 * 0.25 = 0.5 gives +602, which DirectSound takes as the
    // left channel 6.02 dB lower. A centred pan gives 0.
    float a = (pan + 1.0f) * 0.5f;
    return a < 0.5f ? Hundredths(2.0f * a) : -Hundredths(2.0f * (1.0f - a));
}

int32_t DSoundConeOutsideVolume(float volume) {
    // Written as a negated comparison so that NaN also takes the silent branch.
    if (!(volume >= kFloor))
        return -10000;
    return volume > 0.9999f ? 0 : Hundredths(volume);
}

// For milliseconds the product is cut to whole frames before it is scaled by frameBytes, so the
// offset stays frame aligned: 1000 ms at 44100 Hz with 4-byte frames is 44100 frames, or 176400
// bytes. A raw byte position passes through unaligned. On an unknown unit *bytes is left
// untouched.
TonalResult DSoundPositionToBytes(uint32_t position, uint32_t unit, float frequency, uint32_t frameBytes,
                                  uint32_t* bytes) {
    switch (unit) {
    case TIMEUNIT_MS:
        *bytes = uint32_t(float(position) * frequency * 0.001f) * frameBytes;
        return RESULT_OK;
    case TIMEUNIT_PCM:
        *bytes = position * frameBytes;
        return RESULT_OK;
    case TIMEUNIT_PCMBYTES:
        *bytes = position;
        return RESULT_OK;
    default:
        return RESULT_FORMAT;
    }
}

TonalResult DSoundBytesToPosition(uint32_t bytes, uint32_t unit, float frequency, uint32_t frameBytes,
                                  uint32_t* position) {
    // Checked before the unit, so a zero frame size fails even for a byte position, which needs no
    // division.
    if (frameBytes == 0)
        return RESULT_INVALID_PARAM;
    switch (unit) {
    // The integer division drops a partial frame first: 176400 bytes of 4-byte frames are 44100
    // frames, which is 1000 ms at 44100 Hz. A frequency of zero or less, or NaN, reports 0 instead
    // of dividing by it.
    case TIMEUNIT_MS:
        *position = frequency > 0.0f ? uint32_t(float(bytes / frameBytes) / frequency * 1000.0f) : 0;
        return RESULT_OK;
    case TIMEUNIT_PCM:
        *position = bytes / frameBytes;
        return RESULT_OK;
    case TIMEUNIT_PCMBYTES:
        *position = bytes;
        return RESULT_OK;
    default:
        return RESULT_FORMAT;
    }
}

namespace {

constexpr uint32_t kNegateZ = 0x2;  // init flag: right-handed coordinates

}  // namespace

// Multiplies linear factors, so their order does not affect the level meant. For example, a volume
// of 0.8 in a group at 0.5 with no fade gives 0.4, sent as -795. A voice without a parent channel
// gets v back unchanged, and a channel without a group counts as group level 1.
float HardwareVoiceGain(const ChannelReal& voice, float v, bool occlusionAsGain) {
    const ChannelI* parent = voice.parent;
    if (!parent)
        return v;
    const ChannelGroupI* group = parent->group;
    if (occlusionAsGain)
        v *= (group ? group->directLevel : 1.0f) * (1.0f - parent->directOcclusion);
    v *= group ? group->effectiveVolume : 1.0f;
    if (voice.mode & MODE_3D) {
        // With linear or custom rolloff update3D parks the buffer at a fixed distance, so the
        // distance gain has to come in here. For other rolloffs DirectSound attenuates by the real
        // distance, and adding distanceVolume would count it twice.
        if (voice.mode & (MODE_ROLLOFF_LINEAR | MODE_ROLLOFF_CUSTOM))
            v *= parent->distanceVolume;
        v *= parent->coneVolume;
    }
    return v * parent->fade;
}

SampleDSound* ChannelDSound::sample() const {
    return dynamic_cast<SampleDSound*>(sound);
}

// Bytes per sample frame, from the sample's total size over its length. Gives 0 with no sample or
// an empty one; DSoundBytesToPosition rejects that value.
uint32_t ChannelDSound::frameBytes() const {
    const SampleDSound* s = sample();
    return s && s->length ? s->bytes / s->length : 0;
}

uint32_t ChannelDSound::playFlags() const {
    const SampleDSound* s = sample();
    uint32_t play = 0;
    // A unique sample's buffer is played without a location flag; a duplicate is told to play
    // where its source sample lives, as recorded by prepareSound.
    if (s && !(s->mode & DSMODE_UNIQUE))
        play = software ? DSBPLAY_LOCSOFTWARE : DSBPLAY_LOCHARDWARE;
    if ((mode & (MODE_LOOP_NORMAL | MODE_LOOP_BIDI)) && loopCount != 0)
        play |= DSBPLAY_LOOPING;
    return play;
}

// Has a side effect: choosing the deferred path also raises commitPending on the output.
// DirectSound holds deferred settings back until they are committed, so call this just for a
// change that is really sent. Voices that are paused, merely allocated or not started get their
// settings at once.
uint32_t ChannelDSound::applyWhen() {
    if ((flags & (REAL_PAUSED | REAL_ALLOCATED)) || !(flags & REAL_STARTED))
        return DS3D_IMMEDIATE;
    owner->commitPending = 1;
    return DS3D_DEFERRED;
}

bool ChannelDSound::listenerRelative() const {
    return mode & (MODE_ROLLOFF_LINEAR | MODE_ROLLOFF_CUSTOM);
}

TonalResult ChannelDSound::init(int32_t at, SystemI* system_, Output* from, DSPI* templateUnit) {
    // The base init runs first and its result is returned, but the fields below are set even when
    // it fails. The frequency range is a default that prepareSound replaces for a hardware buffer.
    TonalResult result = ChannelReal::init(at, system_, from, templateUnit);
    buffer = nullptr;
    buffer3D = nullptr;
    owner = static_cast<DSoundOutput*>(from);
    minFrequency = 100.0f;
    maxFrequency = 200000.0f;
    return result;
}

// Leaves what it acquired in buffer and buffer3D even when a later step fails, so stop is what
// gives the references back.
TonalResult ChannelDSound::prepareSound(SoundI* played) {
    TonalResult result = ChannelReal::prepareSound(played);
    if (result != RESULT_OK)
        return result;
    SampleDSound* s = sample();
    if (!owner)
        return RESULT_UNINITIALIZED;
    if (!s || !s->buffer)
        return RESULT_INVALID_PARAM;
    // A unique sample lends its one buffer and 3D interface to the voice without an added
    // reference. Otherwise the voice owns a duplicate, which shares the sample memory but has its
    // own play cursor and settings. stop tests the same mode bit to decide what to release.
    const bool unique = s->mode & DSMODE_UNIQUE;
    if (unique)
        buffer = s->buffer;
    else if (FAILED(owner->device->DuplicateSoundBuffer(s->buffer, &buffer)))
        return buffer = nullptr, RESULT_OUTPUT_DRIVER_CALL;
    software = s->software;
    if (!software) {
        minFrequency = owner->minFrequency;
        maxFrequency = owner->maxFrequency;
    }
    // Without a 3D interface the voice goes on as plain 2D: buffer3D stays null, and update3D and
    // setMode then skip their DirectSound part.
    if (!(mode & MODE_3D) || !owner->pool3D)
        return RESULT_OK;
    if (unique)
        buffer3D = s->buffer3D;
    else if (FAILED(buffer->QueryInterface(kIID_IDirectSound3DBuffer, reinterpret_cast<void**>(&buffer3D))))
        return buffer3D = nullptr, RESULT_OUTPUT_DRIVER_CALL;
    if (!buffer3D || !parent)
        return RESULT_OK;
    DS3DBUFFER p = {};
    p.dwSize = sizeof(p);
    // Reads the current block first because SetAllParameters writes all of it; position and
    // velocity, which are not filled in here, keep their values.
    if (FAILED(buffer3D->GetAllParameters(&p)))
        return RESULT_OUTPUT_DRIVER_CALL;
    p.flMinDistance = parent->minDistance;
    p.flMaxDistance = parent->maxDistance;
    p.dwInsideConeAngle = DWORD(parent->coneInside);
    p.dwOutsideConeAngle = DWORD(parent->coneOutside);
    p.lConeOutsideVolume = DSoundConeOutsideVolume(parent->coneOutsideVolume);
    // DirectSound's axes are left-handed, so right-handed callers have z mirrored, as update3D
    // does for position and velocity.
    const float z = (system->initFlags & kNegateZ) ? -1.0f : 1.0f;
    p.vConeOrientation = {parent->coneOrientation.x, parent->coneOrientation.y, z * parent->coneOrientation.z};
    p.dwMode = (mode & MODE_HEAD_RELATIVE) ? DS3DMODE_HEADRELATIVE : DS3DMODE_NORMAL;
    return FAILED(buffer3D->SetAllParameters(&p, DS3D_IMMEDIATE)) ? RESULT_OUTPUT_DRIVER_CALL : RESULT_OK;
}

TonalResult ChannelDSound::start() {
    if (!owner)
        return RESULT_UNINITIALIZED;
    if (!buffer || !sound)
        return RESULT_INVALID_PARAM;
    // A paused voice reports success without playing; setPaused(false) calls Play later.
    if (flags & REAL_PAUSED)
        return RESULT_OK;
    return FAILED(buffer->Play(0, 0, playFlags())) ? RESULT_OUTPUT_DRIVER_CALL : RESULT_OK;
}

// Must run while sound still names the sample prepareSound used: with no sample found, the
// interfaces are treated as the voice's own and released. Pointers are cleared before the base
// stop, so a second call finds nothing to release.
TonalResult ChannelDSound::stop(bool release, bool playCount) {
    if (buffer) {
        buffer->Stop();
        // Stop keeps the play cursor where it was, and a unique sample's buffer is used again, so
        // it is rewound here.
        buffer->SetCurrentPosition(0);
    }
    // This reference came from the voice's own QueryInterface, so it is released even when the
    // buffer belongs to the sample.
    if (propertySet)
        propertySet->Release();
    const SampleDSound* s = sample();
    if (!s || !(s->mode & DSMODE_UNIQUE)) {
        if (buffer3D)
            buffer3D->Release();
        if (buffer)
            buffer->Release();
    }
    propertySet = nullptr;
    buffer3D = nullptr;
    buffer = nullptr;
    return ChannelReal::stop(release, playCount);
}

TonalResult ChannelDSound::setPaused(bool paused) {
    if (!owner)
        return RESULT_UNINITIALIZED;
    if (!buffer || !sound)
        return RESULT_INVALID_PARAM;
    // Pausing relies on Stop leaving the play cursor in place, so the later Play resumes from
    // there. Unpausing a voice that is not flagged paused makes no DirectSound call. If Play
    // fails, the base class is not told and the pause state is not changed here.
    if (paused) {
        buffer->Stop();
    } else if (flags & REAL_PAUSED) {
        const HRESULT hr = buffer->Play(0, 0, playFlags());
        if (hr == DSERR_OUTOFMEMORY)
            return RESULT_MEMORY;
        if (FAILED(hr))
            return RESULT_OUTPUT_DRIVER_CALL;
    }
    return ChannelReal::setPaused(paused);
}

// Takes the channel's own volume, not a final gain, since the other factors are read afresh from
// the parent here. That lets update3D and set3DOcclusion resend parent->volume to pick up a
// changed distance, cone or occlusion.
TonalResult ChannelDSound::setVolume(float v) {
    if (!owner)
        return RESULT_UNINITIALIZED;
    if (!buffer || !sound)
        return RESULT_INVALID_PARAM;
    v = HardwareVoiceGain(*this, v, owner->eaxLevel == DSOUND_EAX_NONE);
    buffer->SetVolume(DSoundVolume(v, sample()->format == SOUND_FORMAT_PCMFLOAT));
    return RESULT_OK;
}

TonalResult ChannelDSound::setFrequency(float hz) {
    if (!owner)
        return RESULT_UNINITIALIZED;
    if (!buffer || !sound)
        return RESULT_INVALID_PARAM;
    // The group's pitch scales the rate at this point, and the cast drops fractions of a hertz:
    // 44100 Hz at pitch 1.5 is sent as 66150.
    const float pitch = parent && parent->group ? parent->group->effectivePitch : 1.0f;
    return FAILED(buffer->SetFrequency(DWORD(hz * pitch))) ? RESULT_OUTPUT_DRIVER_CALL : RESULT_OK;
}

TonalResult ChannelDSound::setPan(float pan, float) {
    if (!owner)
        return RESULT_UNINITIALIZED;
    if (!buffer || !sound)
        return RESULT_INVALID_PARAM;
    // DirectSound does not offer pan control on a 3D buffer; its placement comes from update3D
    // instead.
    if (mode & MODE_3D)
        return RESULT_FORMAT;
    return FAILED(buffer->SetPan(DSoundPan(pan))) ? RESULT_OUTPUT_DRIVER_CALL : RESULT_OK;
}

TonalResult ChannelDSound::setPosition(uint32_t value, uint32_t unit) {
    if (!owner)
        return RESULT_UNINITIALIZED;
    if (!buffer || !sound)
        return RESULT_INVALID_PARAM;
    uint32_t bytes = 0;
    // The rate matters just for millisecond positions. It is the channel's frequency without the
    // group's pitch, and getPosition uses the same one so that the two conversions agree.
    const float hz = parent ? parent->frequency : sound->defaultFrequency;
    TonalResult result = DSoundPositionToBytes(value, unit, hz, frameBytes(), &bytes);
    if (result != RESULT_OK)
        return result;
    return FAILED(buffer->SetCurrentPosition(bytes)) ? RESULT_OUTPUT_DRIVER_CALL : RESULT_OK;
}

TonalResult ChannelDSound::getPosition(uint32_t* out, uint32_t unit) {
    if (!out)
        return RESULT_INVALID_PARAM;
    if (!owner)
        return RESULT_UNINITIALIZED;
    if (!buffer || !sound)
        return RESULT_INVALID_PARAM;
    bool playing = false;
    // Called for its side effect: it clears the started flag once the buffer has run out. The
    // answer itself is not used.
    isPlaying(&playing);
    DWORD play = 0, write = 0;
    if (FAILED(buffer->GetCurrentPosition(&play, &write))) {
        *out = 0;
        return RESULT_OUTPUT_DRIVER_CALL;
    }
    const float hz = parent ? parent->frequency : sound->defaultFrequency;
    return DSoundBytesToPosition(play, unit, hz, frameBytes(), out);
}

TonalResult ChannelDSound::update3D() {
    if (!buffer3D)
        return RESULT_OK;
    if (!owner || !parent)
        return RESULT_INVALID_PARAM;
    DS3DBUFFER p = {};
    p.dwSize = sizeof(p);
    if (FAILED(buffer3D->GetAllParameters(&p)))
        return RESULT_OUTPUT_DRIVER_CALL;
    const Listener& listener = system->listeners[0];
    Vec3 at = parent->position3D, speed = parent->velocity3D;
    // DirectSound has a single listener. With several, the sound is put on the z axis at the
    // channel's computed distance and given no velocity, so it does not follow one listener's
    // direction.
    if (system->listenerCount > 1) {
        at = {0.0f, 0.0f, parent->distance};
        speed = {};
    } else if (parent->panLevel3D != 1.0f) {
        // Blends the velocity toward the listener's as the 3D level falls. At level 0 both are
        // equal, which leaves no relative motion for Doppler; at 0.25, a listener speed of 4 and a
        // source speed of 8 give 0.75 * 4 + 0.25 * 8 = 5.
        const float w = parent->panLevel3D;
        speed = {(1.0f - w) * listener.velocity.x + w * speed.x, (1.0f - w) * listener.velocity.y + w * speed.y,
                 (1.0f - w) * listener.velocity.z + w * speed.z};
    }
    if (system->initFlags & kNegateZ) {
        at.z = -at.z;
        speed.z = -speed.z;
    }
    p.vVelocity = {speed.x, speed.y, speed.z};
    bool reapply = false;
    if (listenerRelative()) {
        // The core's distance gain does the rolloff: the buffer sits at a fixed
        // distance in the sound's direction.
        const Vec3 to = {at.x - listener.position.x, at.y - listener.position.y, at.z - listener.position.z};
        const float d = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        // Scales the offset to length 1: with the listener at the origin, (3, 0, 4) has d = 5 and
        // becomes (0.6, 0, 0.8). A sound exactly at the listener gets k = 0 and stays there,
        // avoiding a division by zero.
        const float k = d > 0.0f ? 1.0f / d : 0.0f;
        p.vPosition = {listener.position.x + to.x * k, listener.position.y + to.y * k,
                       listener.position.z + to.z * k};
        // At distance 1 with both limits at 1, DirectSound adds no attenuation of its own. The
        // volume must then be sent again, because distanceVolume travels in it.
        p.flMinDistance = p.flMaxDistance = 1.0f;
        reapply = true;
    } else {
        p.vPosition = {at.x, at.y, at.z};
        p.flMinDistance = parent->minDistance;
        p.flMaxDistance = parent->maxDistance;
        // Distance is left to DirectSound here, so the volume is resent just when the outer cone
        // is narrower than a full circle and coneVolume can matter.
        reapply = parent->coneOutside < 360.0f;
    }
    if (reapply)
        setVolume(parent->volume);
    return FAILED(buffer3D->SetAllParameters(&p, applyWhen())) ? RESULT_OUTPUT_DRIVER_CALL : RESULT_OK;
}

TonalResult ChannelDSound::set3DOcclusion(float direct, float reverb) {
    if (!owner)
        return RESULT_UNINITIALIZED;
    if (!buffer || !sound)
        return RESULT_INVALID_PARAM;
    // Without EAX neither argument is used: setVolume reads directOcclusion from the parent, so
    // the caller must have stored it there beforehand.
    if (eaxLevel == DSOUND_EAX_NONE)
        return setVolume(parent ? parent->volume : 1.0f);
    const ChannelGroupI* group = parent ? parent->group : nullptr;
    const int32_t directLevel = DSoundVolume((1.0f - direct) * (group ? group->directLevel : 1.0f), false);
    ReverbChannelProperties p = {};
    // Reads the present properties first, so that those not overwritten below are written back as
    // they were.
    TonalResult result = getReverbProperties(&p);
    if (result != RESULT_OK)
        return result;
    // The whole band gets a quarter of the high-frequency cut, so occlusion muffles more than it
    // quiets. A direct occlusion of 0.5 in a group at level 1 gives directHF = -602 and direct =
    // -151, as the shift rounds down.
    p.direct = directLevel >> 2;
    p.directHF = directLevel;
    p.room = DSoundVolume((1.0f - reverb) * (group ? group->reverbLevel : 1.0f), false);
    return setReverbProperties(&p);
}

// Fetches the property interface on first use and keeps it until stop. It needs buffer3D, so a
// voice without one gets RESULT_INVALID_PARAM.
TonalResult ChannelDSound::takePropertySet() {
    if (propertySet)
        return RESULT_OK;
    if (!buffer3D)
        return RESULT_INVALID_PARAM;
    if (FAILED(buffer3D->QueryInterface(kIID_IKsPropertySet, reinterpret_cast<void**>(&propertySet))))
        return propertySet = nullptr, RESULT_OUTPUT_DRIVER_CALL;
    return RESULT_OK;
}

TonalResult ChannelDSound::setReverbProperties(const ReverbChannelProperties* properties) {
    if (eaxLevel == DSOUND_EAX_NONE)
        return ChannelReal::setReverbProperties(properties);
    if (!properties)
        return RESULT_INVALID_PARAM;
    TonalResult result = takePropertySet();
    return result == RESULT_OK ? DSoundEaxSetChannel(propertySet, eaxLevel, properties) : result;
}

TonalResult ChannelDSound::getReverbProperties(ReverbChannelProperties* properties) {
    if (eaxLevel == DSOUND_EAX_NONE)
        return ChannelReal::getReverbProperties(properties);
    if (!properties)
        return RESULT_INVALID_PARAM;
    TonalResult result = takePropertySet();
    return result == RESULT_OK ? DSoundEaxGetChannel(propertySet, eaxLevel, properties) : result;
}

TonalResult ChannelDSound::isPlaying(bool* playing) {
    if (!playing)
        return RESULT_INVALID_PARAM;
    // A paused or merely allocated voice has a stopped buffer but is still in use, so it counts as
    // playing without asking DirectSound.
    if (flags & (REAL_ALLOCATED | REAL_PAUSED)) {
        *playing = true;
        return RESULT_OK;
    }
    DWORD status = 0;
    *playing = buffer && SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
    // Querying also updates state: a buffer that has ended, is missing or fails to report its
    // status loses the started flag, after which applyWhen chooses immediate settings.
    if (!*playing)
        flags &= ~(REAL_STARTED | REAL_ALLOCATED);
    return RESULT_OK;
}

TonalResult ChannelDSound::setMode(uint32_t bits) {
    TonalResult result = ChannelReal::setMode(bits);
    if (result != RESULT_OK || !buffer3D)
        return result;
    // Built from the mode member after the base call, not from the bits passed in.
    const DWORD kind = (mode & MODE_HEAD_RELATIVE) ? DS3DMODE_HEADRELATIVE : DS3DMODE_NORMAL;
    return FAILED(buffer3D->SetMode(kind, applyWhen())) ? RESULT_OUTPUT_DRIVER_CALL : RESULT_OK;
}

namespace {

TonalResult MakePool(DSoundOutput* output, int32_t count, int32_t eaxLevel, void** slot) {
    ChannelPool* pool = nullptr;
    TonalResult result = ChannelPoolCreate(output->system, output, count, &pool);
    if (result != RESULT_OK)
        return result;
    *slot = pool;
    // An empty pool is still created and stored, so a non-null pool3D does not mean there are 3D
    // voices.
    if (count == 0)
        return RESULT_OK;
    // One contiguous block holds all the voices, since ReleasePool walks and frees it from the
    // first one. Raw memory is why they are built with placement new and destroyed by hand.
    auto* voices = static_cast<ChannelDSound*>(TONAL_CALLOC(uint32_t(count) * uint32_t(sizeof(ChannelDSound))));
    if (!voices)
        return RESULT_MEMORY;
    for (int32_t i = 0; i < count; ++i) {
        new (&voices[i]) ChannelDSound;
        voices[i].eaxLevel = eaxLevel;
    }
    // The pool knows the array by its first voice.
    for (int32_t i = 0; i < count && result == RESULT_OK; ++i)
        result = pool->setChannel(i, &voices[i], nullptr);
    return result;
}

void ReleasePool(void** slot) {
    auto* pool = static_cast<ChannelPool*>(*slot);
    *slot = nullptr;
    if (!pool)
        return;
    // The array's address and count are read before release, because the pool must not be touched
    // afterwards. The voices are destroyed after it, so they are still intact while the pool shuts
    // down.
    auto* voices = pool->count > 0 ? static_cast<ChannelDSound*>(pool->channels[0]) : nullptr;
    const int32_t count = pool->count;
    pool->release();
    if (!voices)
        return;
    for (int32_t i = 0; i < count; ++i)
        voices[i].~ChannelDSound();
    TONAL_FREE(voices);
}

}  // namespace

TonalResult DSoundChannelsCreate(DSoundOutput* output) {
    // Reverb sends are a 3D voice's; 2D voices are always plain.
    TonalResult result = MakePool(output, output->channels2D, DSOUND_EAX_NONE, &output->pool2D);
    if (result == RESULT_OK)
        result = MakePool(output, output->channels3D, output->eaxLevel, &output->pool3D);
    // Either pool may have failed, so both are released; an unfilled slot is null and is skipped.
    // The hardware counts are published just once both pools exist.
    if (result != RESULT_OK) {
        DSoundChannelsRelease(output);
        return result;
    }
    output->hardware2D = output->channels2D;
    output->hardware3D = output->channels3D;
    output->hardwareTotal = output->channels2D + output->channels3D;
    return RESULT_OK;
}

void DSoundChannelsRelease(DSoundOutput* output) {
    ReleasePool(&output->pool2D);
    ReleasePool(&output->pool3D);
    output->hardware2D = output->hardware3D = output->hardwareTotal = 0;
}

}  // namespace tonal
