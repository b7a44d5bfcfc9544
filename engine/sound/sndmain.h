// The sound system: what the rest of the game calls to start and stop it, to
// play, move, fade and stop sounds through HSound handles, to set the volumes
// of the five sound types and the listener, and to reach the sound variables
// and callbacks. Game thread only. Volumes given here are linear (0..1);
// inside the system they are millibels (0 full, -10000 silent).
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "engine/sound/sndenvelope.h"

// The low four bits of a sound's flags are its type.
const unsigned SND_TYPE_BACKGROUND = 0;
const unsigned SND_TYPE_EFFECT = 1;
const unsigned SND_TYPE_UI = 2;
const unsigned SND_TYPE_MUSIC = 3;
const unsigned SND_TYPE_DIALOG = 4;
const unsigned SND_NUM_TYPES = 5;

const uint32_t SND_FLAG_TYPE_MASK = 0xf;
const uint32_t SND_FLAG_LOOPING = 0x10;  // needs a handle
const uint32_t SND_FLAG_UNIQUE = 0x20;
const uint32_t SND_FLAG_NO_HANDLE = 0x40;
const uint32_t SND_FLAG_VOLUME = 0x80;
const uint32_t SND_FLAG_PAN = 0x100;  // a panned sound is 2D
const uint32_t SND_FLAG_PITCH = 0x200;
const uint32_t SND_FLAG_3D = 0x400;
const uint32_t SND_FLAG_MOVING = 0x800;
const uint32_t SND_FLAG_DISTANCE = 0x1000;
const uint32_t SND_FLAG_IMPORTANT = 0x2000;
const uint32_t SND_FLAG_LOOP_COUNT = 0x4000;
const uint32_t SND_FLAG_FILTER = 0x10000;
const uint32_t SND_FLAG_CATEGORY = 0x40000;
const uint32_t SND_FLAG_VOLUME_ENVELOPE = 0x80000;
const uint32_t SND_FLAG_PITCH_ENVELOPE = 0x100000;
const uint32_t SND_FLAG_PAN_ENVELOPE = 0x200000;
const uint32_t SND_FLAG_FILE_MUSIC = 0x10000000;
const uint32_t SND_FLAG_COUNTED = 0x20000000;    // set by the system
const uint32_t SND_FLAG_STREAMING = 0x40000000;  // set by the system
const uint32_t SND_FLAG_NO_LOOP = 0x80000000;    // set by the system
const uint32_t SND_FLAG_ENVELOPES = SND_FLAG_VOLUME_ENVELOPE | SND_FLAG_PITCH_ENVELOPE | SND_FLAG_PAN_ENVELOPE;

// What SndPlay and SndPlay3d refuse from a caller.
const uint32_t SND_NOT_ALLOWED_PLAY = 0xf0001f80;
const uint32_t SND_NOT_ALLOWED_PLAY3D = 0xf0000380;

const float SND_MIN_VOLUME = 0.0f;
const float SND_MAX_VOLUME = 1.0f;
const int SND_MILLIBELS_SILENT = -10000;

// The output device preference.
const unsigned SND_DEVICE_AUTO = 0;
const unsigned SND_DEVICE_LIBRARY = 1;
const unsigned SND_DEVICE_DSOUND = 2;
const unsigned SND_DEVICE_MUTE = 3;
const unsigned SND_DEVICE_NONE = 4;

const unsigned SND_QUALITY_LEVELS = 5;
const unsigned SND_QUALITY_DEFAULT = 2;

// Sound variables the system itself knows.
const unsigned SNDVAR_MUSIC_STATE = 0x4dd95b92;
const unsigned SNDVAR_MUSIC_SELECT = 0x9735747c;
const unsigned SNDVAR_MUSIC_MOOD = 0x9f0460ba;
const unsigned SNDVAR_USE_ASIO = 0x30027bea;  // the category-key form of "asio", as start-up sets it
const unsigned SNDVAR_USE_WINMM = 0x30311cd0;  // of "winmm"
const unsigned SNDVAR_FAST_BUFFER = 0x636fff0f;  // of "fastbuf"
const unsigned SNDVAR_INIT = 0x30001f5e;  // 0 after SndInit

struct SndVec3 {
    float x, y, z;
};

// The parameters of a sound request; an instance keeps its own copy. The
// envelopes belong to it.
struct SndInfo {
    uint32_t flags = 0;
    int volume = 0;         // extra millibels, with SND_FLAG_VOLUME; the volume envelope writes here
    int baseVolume = 0;     // the caller's volume (SndSetVolume)
    int currentVolume = 0;  // last computed and sent
    float pan = 0;          // -1..1 with SND_FLAG_PAN
    float pitch = 0;        // rate factor with SND_FLAG_PITCH
    float distance = 0;     // own reference distance with SND_FLAG_DISTANCE
    unsigned loopTime = 0;  // ms, with SND_FLAG_LOOP_COUNT
    SndVec3 position = {};
    unsigned category = 0;  // category key with SND_FLAG_CATEGORY
    CSndVolumeEnvelope volumeEnvelope;
    CSndFloatEnvelope pitchEnvelope;
    CSndFloatEnvelope panEnvelope;
};

HANDLE_DECLARE(HSound);

// Start, stop and frame.
void SndSetWindow(void* hwnd);
void* SndGetWindow();
void SndSetDevicePref(unsigned pref);
void SndLoadCategories(const wchar_t path[]);
void SndInit(unsigned seed);  // seed 0 takes one from the random generator
void SndReinit();
void SndDestroy();
void SndStopAll(unsigned fadeMs);
void SndUpdate();

// Playing sounds. The handle is 0 for SND_FLAG_NO_HANDLE.
HSound SndPlay(const wchar_t filename[], uint32_t flags);
HSound SndPlay3d(const wchar_t filename[], uint32_t flags, const SndVec3& position, float distance);
HSound SndCreateHandle(const wchar_t filename[], const SndInfo& info);
void SndDetach(HSound sound);
void SndStopFade(HSound sound, unsigned fadeMs);
unsigned SndMove(HSound sound, const SndVec3& position);
void SndSetVolume(HSound sound, float volume);
unsigned SndIsPlaying(HSound sound);
float SndGetLevel(HSound sound);
// The play position as a fraction of the sound's length: 0 at its start,
// towards 1 at its end, a loop's within its pass. 0 when the handle has no
// sound, for a sound not sounding yet (waiting for its data or a voice), a
// streamed one (its length is known only at its end) and a script's.
float SndGetTime(HSound sound);
// A local value of the sound's script; nothing for a sound without one.
void SndSetScriptVariable(HSound sound, unsigned key, int value);

// Volumes.
float SndGetTypeVolume(unsigned type);
void SndSetTypeVolume(unsigned type, float volume);
void SndFadeTypeVolume(unsigned type, float scale, unsigned ms);
void SndSetMasterVolume(float volume);
void SndSetAppActive(unsigned active);

// Listener.
void SndSetListener(const SndVec3& position, const SndVec3& facing);
void SndSetListenerParams(float rolloff, float minFactor, float maxFactor, float distance);

// Variables and callbacks.
using FSndCallback = void (*)(void* user);
unsigned SndSetVariable(unsigned key, unsigned value);
unsigned SndGetVariable(unsigned key);
unsigned SndGetVariableMusicState();
void SndSetMusicState(unsigned state, unsigned select);
void SndSetMusicMood(unsigned mood);
void SndRegisterCallback(FSndCallback fn, unsigned key, void* user);
void SndUnregisterCallback(unsigned key);
void SndTriggerCallback(unsigned key);

// Options of the options dialog.
void SndSetEaxEnabled(unsigned on);
unsigned SndGetEaxEnabled();
void SndSetHardwareMix(unsigned on);
unsigned SndGetHardwareMix();
void SndSetGlobalFocus(unsigned on);
unsigned SndGetGlobalFocus();
void SndSetOptimizeStereo(unsigned on);
unsigned SndGetOptimizeStereo();
void SndSetQuality(int level);
unsigned SndGetQuality();
void SndResetOptions();
unsigned SndGetEaxLevel();
unsigned SndHas3dChannels();
unsigned SndGetSpeakerMode();

// Performance counters: 0 queued instances that do not stream, 1 streaming
// instances, 2 waiting scripts, 3 cached bytes, 4 running one-shot decodes.
unsigned SndGetDeviceCounter(unsigned index);
