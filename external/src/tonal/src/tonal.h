// The audio library's public face: the entries its caller (the game's sound
// device) reaches it through, their handles and records. A system or sound handle
// is its object's address; a channel handle packs system id, slot and reuse count.
// Every entry answers a result code (tonal_result.h) and never throws. The
// platform outputs join through OutputWin32Install (outputs/tonal_output_install.h).
#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {
class SystemI;
class SoundI;
class GeoObject;
}  // namespace tonal

using TonalSystem = tonal::SystemI*;
using TonalSound = tonal::SoundI*;
using TonalChannel = uint32_t;
using TonalGeometry = tonal::GeoObject*;

struct TonalVector {
    float x, y, z;
};

// What a caller may add to a sound's creation; `size` must be 108.
struct TonalCreateSoundExInfo {
    int32_t size;
    uint32_t length;            // data bytes: a memory block's length, or a limit for files
    uint32_t fileOffset;
    int32_t numChannels;        // user-created and raw sounds
    int32_t defaultFrequency;
    int32_t format;             // a SoundFormat
    uint32_t decodeBufferSize;  // stream decode buffer in samples, 0 for the default
    int32_t initialSubsound;
    int32_t numSubsounds;
    int32_t* inclusionList;
    int32_t inclusionListCount;
    TonalResult (*pcmRead)(TonalSound sound, void* data, uint32_t length);
    TonalResult (*pcmSetPosition)(TonalSound sound, int32_t subsound, uint32_t position, uint32_t timeUnit);
    TonalResult (*nonBlockDone)(TonalSound sound, TonalResult result);
    uint32_t unused56;
    const char* key;
    uint32_t unused64;
    void* userData;
    int32_t suggestedSoundType;
    TonalResult (*fileOpen)(const void* name, int wide, uint32_t* size, void** handle, void** userData);
    TonalResult (*fileClose)(void* handle, void* userData);
    TonalResult (*fileRead)(void* handle, void* buffer, uint32_t bytes, uint32_t* bytesRead, void* userData);
    TonalResult (*fileSeek)(void* handle, uint32_t offset, void* userData);
    int32_t speakerMap;
    void* initialSoundGroup;
    uint32_t initialPosition;
    uint32_t initialPositionUnit;
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TonalCreateSoundExInfo) == 108);
#endif

TonalResult TonalSystemCreate(TonalSystem* system);
TonalResult TonalSystemRelease(TonalSystem system);
TonalResult TonalSystemSetOutput(TonalSystem system, int32_t outputType);
TonalResult TonalSystemGetNumDrivers(TonalSystem system, int32_t* count);
TonalResult TonalSystemGetDriverInfo(TonalSystem system, int32_t driver, char* name, int32_t length, void* guid);
TonalResult TonalSystemGetDriverCaps(TonalSystem system, int32_t driver, uint32_t* caps, int32_t* minFrequency,
                                     int32_t* maxFrequency, int32_t* speakerMode);
TonalResult TonalSystemGetOutputInfo(TonalSystem system, int32_t* driver);
TonalResult TonalSystemSetSoftwareChannels(TonalSystem system, int32_t count);
TonalResult TonalSystemSetDspBufferSize(TonalSystem system, uint32_t length, int32_t count);
TonalResult TonalSystemSetSpeakerMode(TonalSystem system, int32_t mode);
TonalResult TonalSystemInit(TonalSystem system, int32_t maxChannels, uint32_t flags, void* extraDriverData);
TonalResult TonalSystemUpdate(TonalSystem system);
TonalResult TonalSystemSet3DSettings(TonalSystem system, float dopplerScale, float distanceFactor,
                                     float rolloffScale);
TonalResult TonalSystemSet3DListener(TonalSystem system, int32_t listener, const TonalVector* position,
                                     const TonalVector* velocity, const TonalVector* forward,
                                     const TonalVector* up);
TonalResult TonalSystemGetHardwareChannels(TonalSystem system, int32_t* channels2D, int32_t* channels3D,
                                           int32_t* total);
TonalResult TonalSystemCreateSound(TonalSystem system, const char* nameOrData, uint32_t mode,
                                   TonalCreateSoundExInfo* info, TonalSound* sound);
TonalResult TonalSystemPlaySound(TonalSystem system, int32_t channelIndex, TonalSound sound, bool paused,
                                 TonalChannel* channel);
TonalResult TonalSystemGetChannel(TonalSystem system, int32_t index, TonalChannel* channel);
TonalResult TonalSystemGetSpectrum(TonalSystem system, float* spectrum, int32_t count, int32_t channelOffset,
                                   int32_t window);
TonalResult TonalSystemGetWaveData(TonalSystem system, float* data, int32_t count, int32_t channelOffset);
TonalResult TonalSystemCreateGeometry(TonalSystem system, int32_t maxPolygons, int32_t maxVertices,
                                      TonalGeometry* geometry);
TonalResult TonalSystemSetGeometrySettings(TonalSystem system, float maxWorldSize);
TonalResult TonalSystemGetGeometryOcclusion(TonalSystem system, const TonalVector* listener,
                                            const TonalVector* source, float* direct, float* reverb);
TonalResult TonalGeometryRelease(TonalGeometry geometry);
// Vertices in the object's own space, in order round the polygon: seen from
// its front they turn anticlockwise. A one-sided polygon only occludes a sound
// in front of it heard from behind it. `index` may be null.
TonalResult TonalGeometryAddPolygon(TonalGeometry geometry, float directOcclusion, float reverbOcclusion,
                                    bool doubleSided, int32_t count, const TonalVector* vertices, int32_t* index);
TonalResult TonalGeometrySetPosition(TonalGeometry geometry, const TonalVector* position);
// The object's own z axis turns to `forward`, its y axis to `up`.
TonalResult TonalGeometrySetRotation(TonalGeometry geometry, const TonalVector* forward, const TonalVector* up);
TonalResult TonalGeometrySetActive(TonalGeometry geometry, bool active);
TonalResult TonalSoundRelease(TonalSound sound);
TonalResult TonalSoundLock(TonalSound sound, uint32_t offset, uint32_t length, void** first, void** second,
                           uint32_t* firstLength, uint32_t* secondLength);
TonalResult TonalSoundUnlock(TonalSound sound, void* first, void* second, uint32_t firstLength,
                             uint32_t secondLength);
TonalResult TonalChannelStop(TonalChannel channel);
TonalResult TonalChannelSetPaused(TonalChannel channel, bool paused);
TonalResult TonalChannelSetVolume(TonalChannel channel, float volume);
TonalResult TonalChannelSetFrequency(TonalChannel channel, float frequency);
TonalResult TonalChannelSetPan(TonalChannel channel, float pan);
TonalResult TonalChannelGetPosition(TonalChannel channel, uint32_t* position, uint32_t timeUnit);
TonalResult TonalChannelSet3DAttributes(TonalChannel channel, const TonalVector* position,
                                        const TonalVector* velocity);
TonalResult TonalChannelSet3DMinMaxDistance(TonalChannel channel, float minDistance, float maxDistance);
TonalResult TonalChannelIsPlaying(TonalChannel channel, uint8_t* playing);
TonalResult TonalChannelSetLoopCount(TonalChannel channel, int32_t loopCount);
TonalResult TonalChannelGetSpectrum(TonalChannel channel, float* spectrum, int32_t count, int32_t channelOffset,
                                    int32_t window);
TonalResult TonalChannelGetWaveData(TonalChannel channel, float* data, int32_t count, int32_t channelOffset);

// The handle checks every entry makes.
namespace tonal {
class ChannelI;
}
TonalResult TonalValidateSystem(TonalSystem handle, tonal::SystemI** system);
TonalResult TonalValidateSound(TonalSound handle, tonal::SoundI** sound);
TonalResult TonalValidateChannel(TonalChannel handle, tonal::ChannelI** channel);
TonalResult TonalValidateGeometry(TonalGeometry handle, tonal::SystemI** owner);
