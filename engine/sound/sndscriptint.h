// Sound scripts: a sound file can be a small program instead of audio. The
// cache compiles it once into code; each instance of the file runs its own
// context from the script queue. A script plays sounds from its file's list
// of names, waits, sets how the next sound plays, changes the music and
// names a reverb environment. Bad scripts stop with a log line; they never
// run more than 499 instructions at a time. Game thread only.
#pragma once

#include <cstdint>

#include "base/rtl/handle.h"
#include "base/services/riff.h"
#include "engine/sound/sndmain.h"

HANDLE_DECLARE(HSndScriptCode);
HANDLE_DECLARE(HSndScriptContext);

// The container type of a script, its chunks, and its opcodes.
const unsigned SND_SCRIPT_RIFF_TYPE = 8;
const uint32_t SND_SCRIPT_CHUNK_STRINGS = 1;
const uint32_t SND_SCRIPT_CHUNK_CODE = 2;

enum ESndOp : uint8_t {
    SND_OP_PUSH_VAR,
    SND_OP_STORE_VAR,
    SND_OP_PUSH,
    SND_OP_POP,
    SND_OP_ADD,
    SND_OP_SUB,
    SND_OP_LESS,
    SND_OP_JUMP_ZERO,
    SND_OP_JUMP_NOT_ZERO,
    SND_OP_JUMP,
    SND_OP_END,
    SND_OP_WAIT,
    SND_OP_RANDOM,
    SND_OP_PLAY,
    SND_OP_SET_PAN,
    SND_OP_SET_VOLUME,
    SND_OP_SET_PITCH,
    SND_OP_SET_3D,
    SND_OP_CHECK_RANGE,
    SND_OP_SET_LOOP,
    SND_OP_VOLUME_KEY,
    SND_OP_PAN_KEY,
    SND_OP_PITCH_KEY,
    SND_OP_SET_VOLUME_MB,
    SND_OP_SET_CATEGORY,
    SND_OP_PUSH_MUSIC_STATE,
    SND_OP_PLAY_MUSIC,
    SND_OP_WAIT_SOUNDS,
    SND_OP_EQUAL,
    SND_OP_SET_ENVIRONMENT,
    SND_OP_PUSH_MUSIC_ALIVE,
    SND_OP_STOP_MUSIC,
    SND_OP_SET_MUSIC_STATE,
    SND_OP_PUSH_IMPORTANT,
    SND_OP_PUSH_MUSIC_SELECT,
    SND_OP_TEST_MUSIC_BIT,
    SND_OP_SET_FILTER,
    SND_OP_CALLBACK,
    SND_OP_FADE_MUSIC,
    SND_OP_RANDOM_OTHER,
    SND_OP_NOT_EQUAL,
    SND_OP_FADE_TYPE,
    SND_OP_FADE_OCCLUSION,
    SND_OP_SET_DISTANCE,
    SND_OP_SET_LOCAL,
    SND_OP_GET_LOCAL,
    SND_OP_SET_GLOBAL,
    SND_OP_GET_GLOBAL,
    SND_OPS
};

const unsigned SND_SCRIPT_STACK = 32;
const unsigned SND_SCRIPT_VARIABLES = 32;
const unsigned SND_SCRIPT_RUN_LIMIT = 500;  // counted from 1: 499 instructions run

// The container is open over the file's data.
HSndScriptCode SndScriptLoad(const wchar_t name[], HRiff riff);
HSndScriptContext SndScriptCreateContext(HSndScriptCode code, const SndVec3& position, float distance,
                                         uint32_t flags);
// Runs until the script waits: the ms until its next run, or 0 once it has
// ended and nothing it started still plays.
unsigned SndScriptRun(HSndScriptContext context);
void SndScriptStop(HSndScriptContext context, unsigned fadeMs);
// Back to the start: its sounds and music let go, stack and variables zeroed.
void SndScriptReset(HSndScriptContext context);
void SndScriptSetPosition(HSndScriptContext context, const SndVec3& position);
void SndScriptSetVolume(HSndScriptContext context, float volume);
float SndScriptGetLevel(HSndScriptContext context);
// 1 once after the environment instruction ran.
unsigned SndScriptTakeEnvSignal(HSndScriptContext context);
int SndScriptGetEnvCode(HSndScriptContext context);
// A local value, as the script's own instructions set it.
void SndScriptSetLocal(HSndScriptContext context, unsigned key, int value);
void SndScriptSeedRandom(unsigned seed);
