// The sound system's shared state: the clock, the current
// device, the listener, the quality preset and the voice availability.
#pragma once

#include "engine/sound/snddevice.h"
#include "engine/sound/sndmain.h"

class CSndCategory;

// The current device; the null device until SndInit succeeds and after a teardown.
ISndDevice* SndGetDevice();
bool SndIsNullDevice();

// The time of the current update, and how long the last update covered (0..200 ms).
unsigned SndGetNowMs();
float SndGetNowSec();
unsigned SndGetElapsedMs();
float SndGetElapsedSec();

const SndVec3& SndGetListenerPosition();
unsigned SndGetAppActive();
float SndGetVoiceAvailability();
// How many sounds may play at once.
unsigned SndGetVoiceCount();
void SndMark3dDirty();
// The seed SndInit drew for the sound scripts' random stream.
unsigned SndGetScriptSeed();

// The listener's ranges, squared: the maximum-distance factor, and the
// culling range of a sound at the default distance.
float SndGetMaxFactorSq();
float SndGetCullRangeSq();

// The quality preset's columns.
unsigned SndGetPresetDecodeTasks();
unsigned SndGetPresetFadeMs();
unsigned SndGetPresetDecodeSteps();
float SndGetPresetListenerMoveSq();

// A sound's volume in millibels: type attenuation, base, extra and category
// volume, within -10000..0; silence while the program is inactive (unless
// sound stays on without focus).
int SndComputeVolume(const SndInfo& info, const CSndCategory* category);
// The volume computed again; when it changed it is stored and, with a device sound, sent.
void SndApplyVolume(SndInfo* info, const CSndCategory* category, SndDeviceSound* sound);
