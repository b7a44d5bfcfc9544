/*
 * Turns calls on raw handles into method calls on the objects behind them. Apart from creating a
 * system, an entry first passes its handle through one of the four checks at the top, and a
 * refusal goes back to the caller before the object is touched. Systems are looked up in the
 * global list, sounds in the live-handle registry, channels by unpacking the handle's bits, and
 * geometry objects by asking the listed systems who owns them. Changes to a geometry object take a
 * second step: the object is altered first, then queued with its owner. Channels can be reached
 * only once their system has its channel array.
 */
#include "external/src/tonal/src/tonal.h"

#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/src/tonal_handle.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"

using tonal::ChannelI;
using tonal::SoundI;
using tonal::SystemI;

// Handle checks ------------------------------------------------------------------

TonalResult TonalValidateSystem(TonalSystem handle, SystemI** system) {
    if (!handle)
        return RESULT_INVALID_HANDLE;
    if (!system)
        return RESULT_INVALID_PARAM;
    // The address is looked up before anything here follows it, so a pointer whose system has left
    // the list is refused as a bad handle instead of being read. On failure *system stays
    // unwritten.
    if (!SystemI::IsListed(handle))
        return RESULT_INVALID_HANDLE;
    *system = handle;
    return RESULT_OK;
}

TonalResult TonalValidateSound(TonalSound handle, SoundI** sound) {
    // The out pointer is tested before the handle, the other way round from the system check: with
    // both null this answers RESULT_INVALID_PARAM, while TonalValidateSystem answers
    // RESULT_INVALID_HANDLE.
    if (!sound)
        return RESULT_INVALID_PARAM;
    // A released sound is no longer registered: its memory is never read.
    if (!handle || !TonalHandleIsLive(handle))
        return RESULT_INVALID_HANDLE;
    *sound = handle;
    return RESULT_OK;
}

// The top 4 bits of the handle pick the system, the next 12 the slot and the low 16 hold the reuse
// count. For example 0x1003000A means system 1, slot 3, count 10. Once the out pointer has passed
// its test, *channel is null after any failure.
TonalResult TonalValidateChannel(TonalChannel handle, ChannelI** channel) {
    if (!channel)
        return RESULT_INVALID_PARAM;
    *channel = nullptr;
    SystemI* system = nullptr;
    // Whatever error the lookup gives, the caller sees RESULT_INVALID_HANDLE, since an unknown
    // system id can only come from a bad handle or a system that is gone.
    if (SystemI::FindById(int32_t(handle >> 28), &system) != RESULT_OK)
        return RESULT_INVALID_HANDLE;
    // The system exists but has no channel array yet. This gets its own result, so that a call
    // made too early can be told from a bad handle.
    if (!system->channels)
        return RESULT_UNINITIALIZED;
    // The mask leaves 0 to 4095, so the index can't be negative and only its upper end needs a
    // test.
    int32_t index = int32_t((handle >> 16) & 0xfff);
    if (index >= system->numChannels)
        return RESULT_INVALID_HANDLE;
    ChannelI* slot = &system->channels[index];
    uint32_t count = handle & 0xffff;
    // A count of 0 skips the comparison and reaches whatever the slot holds now. Any other count
    // needs the whole handle to match the slot's own, so a handle kept from an earlier use can't
    // act on a later sound.
    if (count != 0 && slot->handle != handle) {
        // The distance tells how many uses ago the handle was made. With the slot at count 6, a
        // handle with count 5 is 1 behind and simply invalid; with the slot at 8 it is 3 behind
        // and reported as stolen. The subtraction is unsigned, so a handle whose count is ahead of
        // the slot's wraps to a huge distance and also counts as stolen.
        uint32_t behind = (slot->handle & 0xffff) - count;
        return behind < 2 ? RESULT_INVALID_HANDLE : RESULT_CHANNEL_STOLEN;
    }
    *channel = slot;
    return RESULT_OK;
}

// A geometry object is only ever followed once a listed system owns it.
TonalResult TonalValidateGeometry(TonalGeometry handle, SystemI** owner) {
    if (!owner)
        return RESULT_INVALID_PARAM;
    // The walk begins after the head and ends on coming back to it, so the head itself is never
    // asked. With no head or a null handle there is nothing to search, and the handle is refused.
    const SystemI* head = TonalGetGlobals()->systemHead;
    if (handle && head)
        for (SystemI* s = head->next; s != head; s = s->next)
            if (s->geometry.owns(handle)) {
                *owner = s;
                return RESULT_OK;
            }
    return RESULT_INVALID_HANDLE;
}

// Systems ----------------------------------------------------------------------------

TonalResult TonalSystemCreate(TonalSystem* system) {
    // There is no handle to check yet, so the pointer goes straight on and SystemI::Create alone
    // decides the result.
    return SystemI::Create(system);
}

TonalResult TonalSystemRelease(TonalSystem handle) {
    // The pointer has no value until the check succeeds. The conditional runs release() only on
    // RESULT_OK, so the unset pointer is never used; the other short entries rely on the same
    // order.
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->release();
}

TonalResult TonalSystemSetOutput(TonalSystem handle, int32_t outputType) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->setOutput(outputType);
}

// When the handle is refused, *count keeps whatever the caller had in it, so the result must be
// looked at before the number. The same goes for the driver and output queries that follow.
TonalResult TonalSystemGetNumDrivers(TonalSystem handle, int32_t* count) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->getNumDrivers(count);
}

TonalResult TonalSystemGetDriverInfo(TonalSystem handle, int32_t driver, char* name, int32_t length, void* guid) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->getDriverInfo(driver, name, length, guid);
}

TonalResult TonalSystemGetDriverCaps(TonalSystem handle, int32_t driver, uint32_t* caps, int32_t* minFrequency,
                                     int32_t* maxFrequency, int32_t* speakerMode) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result
                               : system->getDriverCaps(driver, caps, minFrequency, maxFrequency, speakerMode);
}

TonalResult TonalSystemGetOutputInfo(TonalSystem handle, int32_t* driver) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->getOutputInfo(driver);
}

TonalResult TonalSystemSetSoftwareChannels(TonalSystem handle, int32_t count) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->setSoftwareChannels(count);
}

TonalResult TonalSystemSetDspBufferSize(TonalSystem handle, uint32_t length, int32_t count) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->setDspBufferSize(length, count);
}

TonalResult TonalSystemSetSpeakerMode(TonalSystem handle, int32_t mode) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->setSpeakerMode(mode);
}

TonalResult TonalSystemInit(TonalSystem handle, int32_t maxChannels, uint32_t flags, void* extraDriverData) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    if (result != RESULT_OK)
        return result;
    // Both ends are allowed: 0 channels and exactly SYSTEM_MAX_CHANNELS pass, one more doesn't.
    // The handle is checked first, so a bad handle with a bad count reports the handle.
    if (maxChannels < 0 || maxChannels > tonal::SYSTEM_MAX_CHANNELS)
        return RESULT_INVALID_PARAM;
    return system->init(maxChannels, flags, extraDriverData);
}

TonalResult TonalSystemUpdate(TonalSystem handle) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->update();
}

TonalResult TonalSystemSet3DSettings(TonalSystem handle, float dopplerScale, float distanceFactor,
                                     float rolloffScale) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->set3DSettings(dopplerScale, distanceFactor, rolloffScale);
}

TonalResult TonalSystemSet3DListener(TonalSystem handle, int32_t listener, const TonalVector* position,
                                     const TonalVector* velocity, const TonalVector* forward, const TonalVector* up) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    if (result != RESULT_OK)
        return result;
    // The cast counts on Vec3 having the same three floats in the same order as TonalVector. A
    // null pointer stays null through it, so an argument left out arrives at the system as null.
    auto vec = [](const TonalVector* v) { return reinterpret_cast<const tonal::Vec3*>(v); };
    return system->set3DListener(listener, vec(position), vec(velocity), vec(forward), vec(up));
}

TonalResult TonalSystemGetHardwareChannels(TonalSystem handle, int32_t* channels2D, int32_t* channels3D,
                                           int32_t* total) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->getHardwareChannels(channels2D, channels3D, total);
}

// What nameOrData points to depends on mode: AsyncCreateSound reads it as a memory block under the
// memory flags, as 16-bit units under MODE_UNICODE and as plain chars otherwise. It must therefore
// be passed on untouched, and no string function may be used on it here.
TonalResult TonalSystemCreateSound(TonalSystem handle, const char* nameOrData, uint32_t mode,
                                   TonalCreateSoundExInfo* info, TonalSound* sound) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    if (result != RESULT_OK)
        return result;
    return system->createSound(nameOrData, mode, info, sound);
}

TonalResult TonalSystemPlaySound(TonalSystem handle, int32_t channelIndex, TonalSound sound, bool paused,
                                 TonalChannel* channel) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    if (result != RESULT_OK)
        return result;
    SoundI* object = nullptr;
    // A null sound is let through as a null object and left to playSound to judge. Only a handle
    // that was really given has to be a live one.
    if (sound) {
        result = TonalValidateSound(sound, &object);
        if (result != RESULT_OK)
            return result;
    }
    return system->playSound(channelIndex, object, paused, channel);
}

TonalResult TonalSystemGetChannel(TonalSystem handle, int32_t index, TonalChannel* channel) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->getChannel(index, channel);
}

TonalResult TonalSystemGetSpectrum(TonalSystem handle, float* spectrum, int32_t count, int32_t channelOffset,
                                   int32_t window) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->getSpectrum(spectrum, count, channelOffset, window);
}

TonalResult TonalSystemGetWaveData(TonalSystem handle, float* data, int32_t count, int32_t channelOffset) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->getWaveData(data, count, channelOffset);
}

// Sounds -----------------------------------------------------------------------------

TonalResult TonalSoundRelease(TonalSound handle) {
    // Unlike lock and unlock, this makes no test of the open state, so a sound that is still
    // loading, or whose load failed, can be released as well.
    SoundI* sound;
    TonalResult result = TonalValidateSound(handle, &sound);
    return result != RESULT_OK ? result : sound->release(true);
}

TonalResult TonalSoundLock(TonalSound handle, uint32_t offset, uint32_t length, void** first, void** second,
                           uint32_t* firstLength, uint32_t* secondLength) {
    SoundI* sound;
    TonalResult result = TonalValidateSound(handle, &sound);
    if (result != RESULT_OK)
        return result;
    // A sound made without blocking has no data to hand out until its load has ended. The test
    // also refuses a sound whose load failed, so RESULT_NOT_READY doesn't promise that waiting
    // will help.
    if (sound->openState != tonal::OPENSTATE_READY)
        return RESULT_NOT_READY;
    return sound->lock(offset, length, first, second, firstLength, secondLength);
}

TonalResult TonalSoundUnlock(TonalSound handle, void* first, void* second, uint32_t firstLength,
                             uint32_t secondLength) {
    SoundI* sound;
    TonalResult result = TonalValidateSound(handle, &sound);
    if (result != RESULT_OK)
        return result;
    // The state is tested again because it can have changed since the lock.
    if (sound->openState != tonal::OPENSTATE_READY)
        return RESULT_NOT_READY;
    return sound->unlock(first, second, firstLength, secondLength);
}

// Channels -------------------------------------------------------------------------

TonalResult TonalChannelStop(TonalChannel handle) {
    // RESULT_CHANNEL_STOLEN here means the slot has since been given to other sounds; the call
    // leaves those playing.
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    return result != RESULT_OK ? result : channel->stop();
}

TonalResult TonalChannelSetPaused(TonalChannel handle, bool paused) {
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    return result != RESULT_OK ? result : channel->setPaused(paused);
}

TonalResult TonalChannelSetVolume(TonalChannel handle, float volume) {
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    return result != RESULT_OK ? result : channel->setVolume(volume, false);
}

TonalResult TonalChannelSetFrequency(TonalChannel handle, float frequency) {
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    return result != RESULT_OK ? result : channel->setFrequency(frequency);
}

TonalResult TonalChannelSetPan(TonalChannel handle, float pan) {
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    return result != RESULT_OK ? result : channel->setPan(pan, true);
}

TonalResult TonalChannelGetPosition(TonalChannel handle, uint32_t* position, uint32_t timeUnit) {
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    if (result != RESULT_OK) {
        // A caller that ignores the result still reads a defined position, 0, when its channel is
        // gone. The pointer is tested because this path runs before getPosition sees it.
        if (position)
            *position = 0;
        return result;
    }
    return channel->getPosition(position, timeUnit);
}

TonalResult TonalChannelSet3DAttributes(TonalChannel handle, const TonalVector* position,
                                        const TonalVector* velocity) {
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    // The vectors go on as the public type, without the cast to Vec3 that the listener's need.
    return result != RESULT_OK ? result : channel->set3DAttributes(position, velocity);
}

TonalResult TonalChannelSet3DMinMaxDistance(TonalChannel handle, float minDistance, float maxDistance) {
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    return result != RESULT_OK ? result : channel->set3DMinMaxDistance(minDistance, maxDistance);
}

TonalResult TonalChannelIsPlaying(TonalChannel handle, uint8_t* playing) {
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    if (result != RESULT_OK) {
        // A lost channel reads as not playing, so a caller polling only the flag sees the sound
        // end. The result still tells why.
        if (playing)
            *playing = 0;
        return result;
    }
    if (!playing)
        return RESULT_INVALID_PARAM;
    // A local bool bridges to the caller's uint8_t. It starts false, so *playing gets a defined 0
    // even if isPlaying fails without setting it.
    bool flag = false;
    result = channel->isPlaying(&flag);
    *playing = flag;
    return result;
}

TonalResult TonalChannelSetLoopCount(TonalChannel handle, int32_t loopCount) {
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    return result != RESULT_OK ? result : channel->setLoopCount(loopCount);
}

TonalResult TonalChannelGetSpectrum(TonalChannel handle, float* spectrum, int32_t count, int32_t channelOffset,
                                    int32_t window) {
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    return result != RESULT_OK ? result : channel->getSpectrum(spectrum, count, channelOffset, window);
}

TonalResult TonalChannelGetWaveData(TonalChannel handle, float* data, int32_t count, int32_t channelOffset) {
    ChannelI* channel;
    TonalResult result = TonalValidateChannel(handle, &channel);
    return result != RESULT_OK ? result : channel->getWaveData(data, count, channelOffset);
}

// Geometry ---------------------------------------------------------------------------

TonalResult TonalSystemCreateGeometry(TonalSystem handle, int32_t maxPolygons, int32_t maxVertices,
                                      TonalGeometry* geometry) {
    // Later geometry entries get only the object's handle and find this system again through
    // geometry.owns.
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->createGeometry(maxPolygons, maxVertices, geometry);
}

TonalResult TonalSystemSetGeometrySettings(TonalSystem handle, float maxWorldSize) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    return result != RESULT_OK ? result : system->setGeometrySettings(maxWorldSize);
}

TonalResult TonalSystemGetGeometryOcclusion(TonalSystem handle, const TonalVector* listener,
                                            const TonalVector* source, float* direct, float* reverb) {
    SystemI* system;
    TonalResult result = TonalValidateSystem(handle, &system);
    if (result != RESULT_OK)
        return result;
    auto vec = [](const TonalVector* v) { return reinterpret_cast<const tonal::Vec3*>(v); };
    return system->getGeometryOcclusion(vec(listener), vec(source), direct, reverb);
}

TonalResult TonalGeometryRelease(TonalGeometry handle) {
    SystemI* system;
    TonalResult result = TonalValidateGeometry(handle, &system);
    // The release goes through the owner's geometry rather than the object, since the owner is the
    // one that answers for the handle in later checks.
    return result != RESULT_OK ? result : system->geometry.releaseObject(handle);
}

TonalResult TonalGeometryAddPolygon(TonalGeometry handle, float directOcclusion, float reverbOcclusion,
                                    bool doubleSided, int32_t count, const TonalVector* vertices, int32_t* index) {
    SystemI* system;
    TonalResult result = TonalValidateGeometry(handle, &system);
    if (result != RESULT_OK)
        return result;
    // Fewer than three corners enclose no area, so such a polygon is refused before the object is
    // changed.
    if (!vertices || count < 3)
        return RESULT_INVALID_PARAM;
    // The cast below reads the vertices as an array of float triples, which holds only if
    // TonalVector has no padding.
    static_assert(sizeof(TonalVector) == 3 * sizeof(float));
    const int32_t at = handle->addPolygon(directOcclusion, reverbOcclusion, doubleSided, count,
                                          reinterpret_cast<const float(*)[3]>(vertices));
    // A negative index means the object didn't take the polygon. It is then neither queued nor
    // reported through index.
    if (at < 0)
        return RESULT_INVALID_PARAM;
    // The object is queued only after the polygon is in it, so the owner works from the new shape.
    system->geometry.queue(handle);
    if (index)
        *index = at;
    return RESULT_OK;
}

TonalResult TonalGeometrySetPosition(TonalGeometry handle, const TonalVector* position) {
    SystemI* system;
    TonalResult result = TonalValidateGeometry(handle, &system);
    if (result != RESULT_OK)
        return result;
    if (!position)
        return RESULT_INVALID_PARAM;
    // The object takes a plain float array, so the members are copied out by name and no cast is
    // needed.
    const float at[3] = {position->x, position->y, position->z};
    handle->setPosition(at);
    system->geometry.queue(handle);
    return RESULT_OK;
}

TonalResult TonalGeometrySetRotation(TonalGeometry handle, const TonalVector* forward, const TonalVector* up) {
    SystemI* system;
    TonalResult result = TonalValidateGeometry(handle, &system);
    if (result != RESULT_OK)
        return result;
    if (!forward || !up)
        return RESULT_INVALID_PARAM;
    // The x axis goes to the right of up and forward, as a listener's does.
    const TonalVector& f = *forward;
    const TonalVector& u = *up;
    // This is the cross product of up and forward. With up (0,1,0) and forward (0,0,1) it gives
    // (1,0,0). Nothing is normalised here, so r has length 1 only when the two inputs are unit
    // vectors at right angles.
    const TonalVector r = {u.y * f.z - f.y * u.z, f.x * u.z - u.x * f.z, u.x * f.y - f.x * u.y};
    // Right, up and forward stand in the columns, so multiplying the object's z axis (0,0,1) by
    // these rows gives forward, and its y axis gives up. Swapping rows and columns would give the
    // opposite rotation.
    const float rows[3][3] = {{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}};
    handle->setRotation(rows);
    system->geometry.queue(handle);
    return RESULT_OK;
}

TonalResult TonalGeometrySetActive(TonalGeometry handle, bool active) {
    SystemI* system;
    TonalResult result = TonalValidateGeometry(handle, &system);
    if (result != RESULT_OK)
        return result;
    handle->setActive(active);
    // Switching an object off is queued as well as switching it on, since either changes what the
    // owner has to take into account.
    system->geometry.queue(handle);
    return RESULT_OK;
}
