// Reverb environments: the listener's environment, blended each frame from
// the environments that ambient sound scripts announce, and the environment
// of each 3D sound, whose occlusion follows sight lines to the listener.
// Both records reach the device as they are. Game thread only.
#pragma once

#include <cstdint>

#include "engine/sound/sndmain.h"

// The listener's environment. Levels in millibels, times in seconds.
struct SndEnvPreset {
    int32_t roomEffect;
    int32_t roomEffectHF;
    int32_t roomEffectLF;
    float roomRolloffFactor;
    float decayTime;
    float decayHFRatio;
    float decayLFRatio;
    int32_t reflections;
    float reflectionsDelay;
    float reflectionsPan[3];
    float echoTime;
    float echoDepth;
    float modulationTime;
    float modulationDepth;
    int32_t reverb;
    float reverbDelay;
    float reverbPan[3];
    float environmentDiffusion;
    float airAbsorptionHF;
};
const unsigned SND_ENV_PRESET_VALUES = 23;
static_assert(sizeof(SndEnvPreset) == SND_ENV_PRESET_VALUES * 4);

// One sound's environment.
struct SndSourceEnv {
    int32_t direct;
    int32_t directHF;
    int32_t room;
    int32_t roomHF;
    float roomRolloffFactor;
    int32_t obstruction;
    float occlusionRoomRatio;
    float obstructionLFRatio;
    int32_t occlusion;
    float occlusionLFRatio;
    int32_t exclusion;
    float exclusionLFRatio;
};
const unsigned SND_SOURCE_ENV_VALUES = 12;
static_assert(sizeof(SndSourceEnv) == SND_SOURCE_ENV_VALUES * 4);

// Appends one environment per section of the profile file (a disk path or an
// archive pseudo path), in file order; 1 when any environment is loaded. Null
// loads nothing. Call before SndInit.
unsigned SndEnvLoad(const wchar_t path[]);
// No reverb: sent to the device at once.
void SndEnvReset();
// The environment the listener hears now.
const SndEnvPreset& SndEnvGetCurrent();
unsigned SndEnvCount();
