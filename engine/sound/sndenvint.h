// The environments' share of the sound system's frame and teardown, and the
// occlusion of one 3D sound.
#pragma once

#include "engine/sound/sndenv.h"

class CSoundImp;

void SndEnvFree();
// The instance announced an environment; it leaves the sources when deleted.
void SndEnvAddSource(CSoundImp* sound);
// Blends the sources' environments into the listener's.
void SndEnvUpdate();
// Before the instances' environments: the occlusion cap and the frame's sight-line count.
void SndEnvFrame();
void SndEnvFadeOcclusion(float level, unsigned ms);
void SndEnvGetSourceDefaults(SndSourceEnv* env);

// One 3D sound's occlusion state: the factor it moves toward, and when its
// sight line is tested next (the sound clock's ms, compared by difference:
// seconds in a float would lose the interval's precision on a clock near 2^31 ms).
struct SndOcclusion {
    unsigned nextCheckMs = 0;
    bool checked = false;  // a sight line was tested
    float factor = 1.0f;
};
void SndEnvOcclusion(const SndVec3& position, int effects, SndSourceEnv* env, SndOcclusion* occlusion);
