// The DirectSound output device: DirectSound 8, loaded at run time, with its
// 3D listener and EAX probing. A device sound is an IDirectSoundBuffer8.
#pragma once

#include "engine/sound/snddevice.h"

ISndDevice* DsDeviceGet();
