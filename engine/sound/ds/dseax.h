// The EAX properties the DirectSound device writes: the listener's reverb
// environment and a sound's own environment, as the drivers' property sets
// of EAX 2.0 and 3.0 take them (all parameters at once, field by field,
// little-endian).
#pragma once

#include <windows.h>

#include <mmreg.h>
#include <mmsystem.h>

#include <dsound.h>
#undef PlaySound  // the system's sound player: the device's operation has the name

#include <cstdint>

#include "engine/sound/sndenv.h"

const ULONG DS_EAX_ALL_PARAMETERS = 1;
const unsigned DS_EAX_IMAGE_BYTES = 112;  // the largest: the EAX 3.0 listener

struct DsEaxImage {
    GUID set;
    unsigned bytes;
    uint8_t data[DS_EAX_IMAGE_BYTES];
};

// False for a level without these property sets (only 2 and 3 have them).
bool DsEaxListenerImage(unsigned level, const SndEnvPreset& env, DsEaxImage* image);
bool DsEaxBufferImage(unsigned level, const SndSourceEnv& env, DsEaxImage* image);
// Sets the image's property set without instance data; true when the driver took it.
bool DsEaxSet(IKsPropertySet* props, const DsEaxImage& image);
// A sound's environment reaches only a hardware 3D buffer with a property set.
void DsEaxSetSound(IDirectSoundBuffer8* buffer, unsigned level, const SndSourceEnv& env);
