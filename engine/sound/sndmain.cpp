/*
 * Holds the sound system's shared state and drives the other modules: it picks and starts a
 * device, runs each frame's passes in a fixed order and tears everything down. The options feed
 * s_mixMode and s_voices, which steer the choice of device, the pace of the 3D pass and the number
 * of voices. Devices have to be installed before SndInit, which picks one of them. SndUpdate reads
 * the clock once, and the rest of the system works with that time until the next update. A failed
 * start or a failing device ends in SndDestroy, which leaves the null device in place.
 */
#include "engine/sound/sndmain.h"

#include <cmath>

#include "base/os/win32/core/exetime.h"
#include "base/os/win32/exe/errdump/errdump.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "base/rtl/str.h"
#include "engine/sound/sndcacheint.h"
#include "engine/sound/sndcategoryint.h"
#include "engine/sound/snddecodeint.h"
#include "engine/sound/sndenvint.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndmaintest.h"
#include "engine/sound/sndmusic.h"
#include "engine/sound/sndmusicint.h"
#include "engine/sound/sndscriptint.h"
#include "engine/sound/sndsoundint.h"
#include "engine/sound/sndutility.h"
#include "engine/sound/sndvarint.h"

namespace {

// What one quality level costs. The two 3D intervals belong to software and hardware mixing; the
// two listener values say how far it must move or turn before a new pose is taken.
struct QualityPreset {
    unsigned decodeTasks;  // one-shot decode tasks the cache lets run at once
    unsigned fadeMs;
    unsigned software3dMs;
    unsigned hardware3dMs;
    unsigned decodeSteps;  // portions a decode task works per pass
    float listenerMove;
    float listenerTurnDegrees;
    unsigned softwareVoices;
};
// Indexed by quality level, lowest first. Higher levels update more often, react to smaller moves
// and allow more voices.
const QualityPreset QUALITY_PRESETS[] = {
    {6, 80, 200, 100, 4, 36, 14, 28},  //
    {8, 60, 150, 50, 6, 30, 13, 36},   //
    {10, 40, 100, 0, 8, 24, 12, 44},   //
    {12, 30, 50, 0, 10, 18, 11, 60},   //
    {14, 20, 25, 0, 12, 12, 10, 92},   //
};
static_assert(sizeof(QUALITY_PRESETS) / sizeof(QUALITY_PRESETS[0]) == SND_QUALITY_LEVELS);

const float DEGREES_TO_RADIANS = 3.14159265f / 180.0f;
const float DEFAULT_TYPE_VOLUME = 0.8f;
// After a long stall the frame counts as 200 ms, so whatever is paced by elapsed time does not
// leap.
const unsigned MAX_ELAPSED_MS = 200;
const unsigned HARDWARE_2D_CHANNELS = 28;
const unsigned HARDWARE_VOICES = 28;
const unsigned MANY_3D_CHANNELS = 15;
const unsigned DEFAULT_VOICES = 32;

// The listener parameters every start sets.
const float LISTENER_ROLLOFF = 1.0f;
const float LISTENER_MIN_FACTOR = 0.3f;
const float LISTENER_MAX_FACTOR = 100.0f;
const float LISTENER_DISTANCE = 1080.0f;

const SndVec3 LISTENER_ORIGIN = {0, 0, 0};
const SndVec3 LISTENER_FACING = {0, 1, 0};

// MIX_HARDWARE_FEW is hardware mixing on a device with fewer than 28 2D channels.
enum : unsigned { MIX_HARDWARE = 0, MIX_HARDWARE_FEW = 1, MIX_SOFTWARE = 2 };

// Points at the null device rather than nowhere when no sound runs, so calls through it need no
// check.
ISndDevice* s_device = SndNullDevice();
// Indexed by device preference; only the library and DirectSound entries are ever filled.
ISndDevice* s_installed[SND_DEVICE_DSOUND + 1];
unsigned s_devicePref = SND_DEVICE_AUTO;
void* s_window;
FSndClock s_clock = ExeTimeGetMs;

int s_volume[SND_NUM_TYPES];
CSndFader s_faders[SND_NUM_TYPES];

unsigned s_quality = SND_QUALITY_DEFAULT;
QualityPreset s_preset = QUALITY_PRESETS[SND_QUALITY_DEFAULT];
// The cosine of the preset's angle, so that a turn is tested with a dot product alone: 12 degrees
// gives about 0.978.
float s_listenerTurn = cosf(QUALITY_PRESETS[SND_QUALITY_DEFAULT].listenerTurnDegrees * DEGREES_TO_RADIANS);
unsigned s_voices = DEFAULT_VOICES;
unsigned s_mixMode = MIX_SOFTWARE;

unsigned s_eax, s_hardware3d, s_globalFocus, s_optimizeStereo;
unsigned s_appActive = 1;

SndVec3 s_listenerPos = LISTENER_ORIGIN;
SndVec3 s_listenerFacing = LISTENER_FACING;
// s_listenerSet says a listener was given since the last 3D pass, s_3dDirty that a pass is wanted.
bool s_listenerSet, s_3dDirty;
float s_maxFactorSq, s_cullRangeSq;

// Millisecond times are compared by unsigned difference, which holds across the clock's wrap.
unsigned s_nowMs, s_elapsedMs, s_lastUpdateMs, s_last3dMs, s_lastFadeMs;
bool s_updated;  // s_lastUpdateMs holds a time
float s_voiceAvailability = 1.0f;
unsigned s_scriptSeed;

// Converts the default volume during static initialisation, so type volumes are valid before any
// option is set.
const struct TypeVolumesInit {
    TypeVolumesInit() {
        for (int& volume : s_volume)
            volume = VolumeToMillibels(DEFAULT_TYPE_VOLUME);
    }
} s_typeVolumesInit;

// Logs a device that was not installed and falls back to the null device, so the result is not
// null. The preference has to be the library or DirectSound, as it indexes s_installed.
ISndDevice* InstalledDevice(unsigned pref) {
    ISndDevice* device = s_installed[pref];
    if (!device)
        LogPrintf(LOG_ERROR, "Sound: no %s device in this program",
                  pref == SND_DEVICE_LIBRARY ? "audio-library" : "DirectSound");
    return device ? device : SndNullDevice();
}

void SetQualityRow(unsigned level) {
    s_quality = level;
    s_preset = QUALITY_PRESETS[level];
    s_listenerTurn = cosf(s_preset.listenerTurnDegrees * DEGREES_TO_RADIANS);
}

// Without hardware mixing EAX is switched off as well. With it, the mode depends on the 2D
// channels of the device current at the time of the call.
void RecomputeMixMode() {
    if (!s_hardware3d) {
        s_mixMode = MIX_SOFTWARE;
        s_eax = 0;
    } else {
        s_mixMode = s_device->Get2dChannels() >= HARDWARE_2D_CHANNELS ? MIX_HARDWARE : MIX_HARDWARE_FEW;
    }
}

// Reads s_mixMode, so it has to follow RecomputeMixMode when both change.
void RecomputeVoices() {
    if (s_mixMode == MIX_SOFTWARE) {
        s_voices = s_preset.softwareVoices;
    } else if (s_mixMode == MIX_HARDWARE_FEW) {
        s_voices = HARDWARE_VOICES;
    } else {
        const unsigned channels = s_device->Get3dChannels();
        // The smaller of the device's 3D channels and the preset's voices: at quality 3, 32
        // channels give 32 voices and 128 give 60.
        s_voices = channels < s_preset.softwareVoices ? channels : s_preset.softwareVoices;
    }
}

// Brings a newly started device to known listener values. SndSetListener also marks the listener
// as set, which lets the next update run a 3D pass.
void ResetListener() {
    SndSetListenerParams(LISTENER_ROLLOFF, LISTENER_MIN_FACTOR, LISTENER_MAX_FACTOR, LISTENER_DISTANCE);
    SndSetListener(LISTENER_ORIGIN, LISTENER_FACING);
    s_3dDirty = true;
}

bool StartDevice(const char failure[]) {
    // The stereo option goes in before Init, which is why changing it later restarts the device.
    s_device->SetInitOption(s_optimizeStereo);
    if (!s_device->Init()) {
        LogPrintf(LOG_ERROR, "%s", failure);
        // Tears the whole system down, so a caller that gets false has to return without starting
        // anything more.
        SndDestroy();
        return false;
    }
    return true;
}

void ReportDevice() {
    char text[256];
    // The names are cut at 48 characters to keep the report within its buffer.
    StrPrintf(text, sizeof(text), "Name: %.48s\r\nVendor: %.48s\r\n2D channels: %u\r\n3D channels: %u\r\nEAX: %u",
              s_device->GetDeviceName(), s_device->GetVendorName(), s_device->Get2dChannels(),
              s_device->Get3dChannels(), s_device->GetEaxLevel());
    ErrReportSection("Sound Device", text);
}

// Rises slowly toward the share of free voices and falls quickly.
void UpdateVoiceAvailability() {
    const unsigned busy = SndSoundQueuedCount() - SndSoundStreamingCount();
    float share = (float)busy / (float)(s_voices ? s_voices : 1);
    share = share > 1.0f ? 1.0f : share;
    const float target = 1.0f - share;
    const float dt = SndGetElapsedSec();
    float q = s_voiceAvailability;
    if (q + 0.1f < target)
        q += dt * std::fmin(target - q, 0.03f);
    else if (q - 0.1f > target)
        q -= dt * std::fmin(q - target, 0.5f);
    s_voiceAvailability = q < 0.0f ? 0.0f : q > 1.0f ? 1.0f : q;
}

}  // namespace

// ---------------------------------------------------------------------------
// State the rest of the sound system reads.

ISndDevice* SndGetDevice() {
    return s_device;
}
bool SndIsNullDevice() {
    return s_device == SndNullDevice();
}
unsigned SndGetNowMs() {
    return s_nowMs;
}
float SndGetNowSec() {
    return (float)s_nowMs / 1000.0f;
}
unsigned SndGetElapsedMs() {
    return s_elapsedMs;
}
float SndGetElapsedSec() {
    return (float)s_elapsedMs / 1000.0f;
}
const SndVec3& SndGetListenerPosition() {
    return s_listenerPos;
}
unsigned SndGetMixMode() {
    return s_mixMode;
}
unsigned SndGetAppActive() {
    return s_appActive;
}
float SndGetVoiceAvailability() {
    return s_voiceAvailability;
}
unsigned SndGetScriptSeed() {
    return s_scriptSeed;
}
unsigned SndGetVoiceCount() {
    return s_voices;
}
void SndMark3dDirty() {
    s_3dDirty = true;
}
float SndGetMaxFactorSq() {
    return s_maxFactorSq;
}
float SndGetCullRangeSq() {
    return s_cullRangeSq;
}
unsigned SndGetPresetDecodeTasks() {
    return s_preset.decodeTasks;
}
unsigned SndGetPresetFadeMs() {
    return s_preset.fadeMs;
}
unsigned SndGetPresetDecodeSteps() {
    return s_preset.decodeSteps;
}
float SndGetPresetListenerMoveSq() {
    return s_preset.listenerMove * s_preset.listenerMove;
}

// Null puts the system clock back.
void SndTestSetClock(FSndClock clock) {
    s_clock = clock ? clock : ExeTimeGetMs;
}

void SndInstallDevice(unsigned pref, ISndDevice* device) {
    ASSERT(pref == SND_DEVICE_LIBRARY || pref == SND_DEVICE_DSOUND);
    s_installed[pref] = device;
}

// Millibels add where linear volumes would multiply: a type at -200, a fader at 0, a base of -500
// and an extra of 300 give -400. The category is read only when its flag is set, and then it must
// not be null.
int SndComputeVolume(const SndInfo& info, const CSndCategory* category) {
    if (!s_appActive && !s_globalFocus)
        return SND_MILLIBELS_SILENT;
    const unsigned type = info.flags & SND_FLAG_TYPE_MASK;
    ASSERT(type < SND_NUM_TYPES);
    int volume = s_volume[type] + s_faders[type].Level() + info.baseVolume + info.volume;
    if (info.flags & SND_FLAG_CATEGORY)
        volume += category->GetVolumeOffset();
    return volume > 0 ? 0 : volume < SND_MILLIBELS_SILENT ? SND_MILLIBELS_SILENT : volume;
}

void SndApplyVolume(SndInfo* info, const CSndCategory* category, SndDeviceSound* sound) {
    const int volume = SndComputeVolume(*info, category);
    if (volume == info->currentVolume)
        return;
    // Stored even without a device sound, so the level is known when there is one.
    info->currentVolume = volume;
    if (sound)
        s_device->SetVolume(sound, volume);
}

// ---------------------------------------------------------------------------
// Start, stop and frame.

void SndSetWindow(void* hwnd) {
    s_window = hwnd;
}

void* SndGetWindow() {
    return s_window;
}

void SndSetDevicePref(unsigned pref) {
    s_devicePref = pref;
}

void SndInit(unsigned seed) {
    // Read first, because the faders below start from s_nowMs.
    s_nowMs = s_clock();
    SndSetVariable(SNDVAR_INIT, 0);
    // A seed of 0 asks for a random one; any other value makes the scripts' random stream
    // repeatable.
    s_scriptSeed = seed ? seed : RandomGetUnsigned();
    SndScriptSeedRandom(s_scriptSeed);
    SndCacheInit();
    for (unsigned type = 0; type < SND_NUM_TYPES; ++type)
        s_faders[type].StartFade(1.0f, 0, s_nowMs);
    switch (s_devicePref) {
    case SND_DEVICE_AUTO:
        // The mix mode comes from options set before this call: hardware mixing picks DirectSound,
        // software mixing the library.
        s_device = InstalledDevice(s_mixMode == MIX_SOFTWARE ? SND_DEVICE_LIBRARY : SND_DEVICE_DSOUND);
        break;
    case SND_DEVICE_LIBRARY:
    case SND_DEVICE_DSOUND:
        s_device = InstalledDevice(s_devicePref);
        break;
    case SND_DEVICE_MUTE:
        s_device = SndMuteDevice();
        break;
    case SND_DEVICE_NONE:
        s_device = SndNullDevice();
        // No decode thread, listener or report is set up for the null device.
        return;
    }
    if (!StartDevice("Sound failed to init"))
        return;
    SndDecodeStart();
    // Only after the device has started, since the mode and the voice count are taken from its
    // channels.
    RecomputeMixMode();
    RecomputeVoices();
    ResetListener();
    ReportDevice();
    SndSetVariable(SNDVAR_MUSIC_STATE, 0);
    SndSetVariable(SNDVAR_MUSIC_SELECT, 0);
    SndSetVariable(SNDVAR_MUSIC_MOOD, 0);
}

// Swaps the device while the program runs. Sounds, music, decoding and cached device data are let
// go before the old device shuts down. Environments and categories are kept, unlike in SndDestroy.
void SndReinit() {
    SndSoundResetForDevice();
    SndMusicDestroyAll();
    s_device->ClearFailed();
    SndDecodeStop();
    SndCacheFlushDevice();
    // The scripts' code stays: it belongs to no device.
    ASSERT_TEXT(SndCacheGetBytes() == SndCacheGetScriptBytes(), "!s_cacheBytes");
    s_device->Shutdown();
    // The mute and no-sound choices stand: an option change never brings a real device back.
    if (s_devicePref == SND_DEVICE_MUTE) {
        s_device = SndMuteDevice();
    } else if (s_devicePref == SND_DEVICE_NONE) {
        s_device = SndNullDevice();
        return;
    } else {
        const bool dsound = s_devicePref == SND_DEVICE_DSOUND || s_mixMode != MIX_SOFTWARE;
        s_device = InstalledDevice(dsound ? SND_DEVICE_DSOUND : SND_DEVICE_LIBRARY);
    }
    if (!StartDevice("Sound failed to re-initialize"))
        return;
    SndDecodeStart();
    RecomputeVoices();
    ResetListener();
}

// Sounds and music go first, then the decode thread, then the cache and the device they used. The
// device pointer is replaced last, so the steps before it still reach the device being shut down.
// The environment list is emptied too: SndEnvLoad has to run again before another SndInit if
// reverb is wanted.
void SndDestroy() {
    SndVarDestroyAll();
    SndSoundDeleteAll();
    SndMusicDestroyAll();
    s_device->ClearFailed();
    SndDecodeStop();
    SndCacheShutdown();
    ASSERT_TEXT(!SndCacheGetBytes(), "!s_cacheBytes");
    SndSoundAssertReaped();
    s_device->Shutdown();
    SndEnvFree();
    SndCategoryDestroyAll();
    s_device = SndNullDevice();
}

void SndStopAll(unsigned fadeMs) {
    // The fade has to be handed out while the sounds still exist.
    SndSoundFadeAll(fadeMs);
    SndMusicStopAll();
    SndSoundDeleteAll();
}

void SndUpdate() {
    s_nowMs = s_clock();
    // The first update covers no time; a later gap of 1500 ms is reported as 200.
    const unsigned elapsed = s_updated ? s_nowMs - s_lastUpdateMs : 0;
    s_elapsedMs = elapsed < MAX_ELAPSED_MS ? elapsed : MAX_ELAPSED_MS;
    SndDecodeCollect();
    SndSoundReap();
    SndCacheUpdatePending();
    SndSoundScriptPass();

    const unsigned since3d = s_nowMs - s_last3dMs;
    // At quality 0 and 1, software mixing drops early requests, so passes come no sooner than 200
    // or 150 ms apart. Higher levels and hardware mixing also honour a request between intervals.
    // A hardware interval of 0, from level 2 up, asks for a pass each frame.
    if (s_mixMode == MIX_SOFTWARE) {
        if (since3d >= s_preset.software3dMs)
            s_3dDirty = true;
        else if (s_quality <= 1)
            s_3dDirty = false;
    } else if (since3d >= s_preset.hardware3dMs) {
        s_3dDirty = true;
    }
    // The library device gets its listener each frame; other devices wait until a pass is wanted
    // and a listener was given.
    if (s_device == s_installed[SND_DEVICE_LIBRARY] || (s_3dDirty && s_listenerSet)) {
        // The listener and its environment are brought up to date before the 3D pass works on the
        // sounds.
        s_device->UpdateListener(s_listenerPos, s_listenerFacing);
        SndEnvUpdate();
        SndSound3dPass();
        s_3dDirty = s_listenerSet = false;
        s_last3dMs = s_nowMs;
    }
    SndSoundEnvelopePass();
    SndSoundEnvironmentPass();
    SndMusicUpdate();

    // Type fades move in steps, from 80 ms at the lowest quality to 20 ms at the highest, as each
    // step recomputes the volume of sounds and music.
    if (s_nowMs - s_lastFadeMs >= s_preset.fadeMs) {
        s_lastFadeMs = s_nowMs;
        for (unsigned type = 0; type < SND_NUM_TYPES; ++type) {
            if (!s_faders[type].Fading())
                continue;
            s_faders[type].Pass(s_nowMs);
            SndSoundOnTypeVolume(type);
            SndMusicUpdateTypeVolume(type);
        }
    }
    SndCacheTrim();
    UpdateVoiceAvailability();
    SndCategoryUpdateLimits(s_voiceAvailability);
    s_device->Update();
    // Checked after the passes, so the teardown does not pull sounds from under one of them.
    if (s_device->HasFailed()) {
        LogPrintf(LOG_ERROR, "A serious sound error occurred, turning off sound.");
        SndDestroy();
    }
    s_lastUpdateMs = s_nowMs;
    s_updated = true;
}

// ---------------------------------------------------------------------------
// Volumes.

float SndGetTypeVolume(unsigned type) {
    ASSERT_TEXT(type < SND_NUM_TYPES, "(unsigned)type < arrsize(s_volume)");
    const float volume = MillibelsToVolume(s_volume[type]);
    return volume > 1.0f ? 1.0f : volume;
}

void SndSetTypeVolume(unsigned type, float volume) {
    ASSERT_TEXT(type < SND_NUM_TYPES, "(unsigned)type < arrsize(s_volume)");
    volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    // Compared in millibels: a change too small to alter the stored level touches no sound.
    const int millibels = VolumeToMillibels(volume);
    if (millibels == s_volume[type])
        return;
    s_volume[type] = millibels;
    SndSoundOnTypeVolume(type);
    SndMusicUpdateTypeVolume(type);
}

// Only starts the fade; SndUpdate carries it out and passes the new levels on.
void SndFadeTypeVolume(unsigned type, float scale, unsigned ms) {
    ASSERT(type < SND_NUM_TYPES);
    ASSERT(scale >= 0.0f && scale <= 1.0f);
    s_faders[type].StartFade(scale, ms, s_nowMs);
}

void SndSetMasterVolume(float volume) {
    volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
    for (CSndFader& fader : s_faders)
        fader.SetMasterScale(volume);
}

void SndSetAppActive(unsigned active) {
    // Set before the recompute, because SndComputeVolume reads it to silence an inactive program.
    s_appActive = active;
    SndSoundRecomputeVolumes();
    SndMusicUpdateTypeVolume(SND_NUM_TYPES);
}

// ---------------------------------------------------------------------------
// Listener.

void SndSetListener(const SndVec3& position, const SndVec3& facing) {
    s_listenerSet = true;
    const float dx = position.x - s_listenerPos.x, dy = position.y - s_listenerPos.y,
                dz = position.z - s_listenerPos.z;
    const float dot = facing.x * s_listenerFacing.x + facing.y * s_listenerFacing.y + facing.z * s_listenerFacing.z;
    // Measured from the last pose taken, not the last one given, so slow drift adds up until it
    // counts. At quality 2 that is more than 24 units or 12 degrees. The facing has to be of unit
    // length for the dot product to be a cosine.
    if (dx * dx + dy * dy + dz * dz > SndGetPresetListenerMoveSq() || std::fabs(dot) < s_listenerTurn) {
        s_listenerPos = position;
        s_listenerFacing = facing;
    }
}

void SndSetListenerParams(float rolloff, float minFactor, float maxFactor, float distance) {
    ASSERT(rolloff >= 0);
    ASSERT(rolloff <= 10);
    s_3dDirty = true;
    s_maxFactorSq = maxFactor * maxFactor;
    // With the start values, 100 times 1080 gives a range of 108000 units, kept squared.
    s_cullRangeSq = maxFactor * distance * maxFactor * distance;
    s_device->SetListenerParams(rolloff, minFactor, maxFactor, distance);
}

// ---------------------------------------------------------------------------
// Options.

void SndSetEaxEnabled(unsigned on) {
    s_eax = on != 0;
    // SndEnvUpdate sends nothing while EAX is off, so the reverb in force has to be silenced here.
    if (!s_eax)
        SndEnvReset();
}
unsigned SndGetEaxEnabled() {
    return s_eax;
}

void SndSetHardwareMix(unsigned on) {
    const unsigned old = s_hardware3d;
    s_hardware3d = on != 0;
    // Runs before SndReinit, which picks the device by the mix mode.
    RecomputeMixMode();
    if (old != s_hardware3d && !s_hardware3d)
        SndEnvReset();  // EAX went with it
    // Without a device the option is only stored, and SndInit takes it up.
    if (old != s_hardware3d && !SndIsNullDevice())
        SndReinit();
}
unsigned SndGetHardwareMix() {
    return s_hardware3d;
}

void SndSetGlobalFocus(unsigned on) {
    s_globalFocus = on != 0;
}
unsigned SndGetGlobalFocus() {
    return s_globalFocus;
}

void SndSetOptimizeStereo(unsigned on) {
    const unsigned old = s_optimizeStereo;
    s_optimizeStereo = on != 0;
    RecomputeMixMode();
    if (old != s_optimizeStereo && !SndIsNullDevice())
        SndReinit();
}
unsigned SndGetOptimizeStereo() {
    return s_optimizeStereo;
}

void SndSetQuality(int level) {
    if (level == (int)s_quality)
        return;
    // Out-of-range levels go to the nearest end: -1 gives 0 and 9 gives 4.
    SetQualityRow(level < 0 ? 0 : level >= (int)SND_QUALITY_LEVELS ? SND_QUALITY_LEVELS - 1 : (unsigned)level);
    RecomputeVoices();
}
unsigned SndGetQuality() {
    return s_quality;
}

// Each setter takes effect at once, so a running device may restart twice, for hardware mixing and
// for the stereo option.
void SndResetOptions() {
    SndSetGlobalFocus(0);
    SndSetHardwareMix(0);
    SndSetEaxEnabled(0);
    SndSetQuality(SND_QUALITY_DEFAULT);
    SndSetOptimizeStereo(0);
    for (unsigned type = 0; type < SND_NUM_TYPES; ++type)
        SndSetTypeVolume(type, DEFAULT_TYPE_VOLUME);
}

// Gives 1 or 0 for whether there is EAX, not the level itself.
unsigned SndGetEaxLevel() {
    return s_device->GetEaxLevel() != 0;
}
unsigned SndHas3dChannels() {
    return s_device->Get3dChannels() > MANY_3D_CHANNELS;
}
unsigned SndGetSpeakerMode() {
    return s_device->GetSpeakerMode();
}

// An index outside 0 to 4 gives 0.
unsigned SndGetDeviceCounter(unsigned index) {
    switch (index) {
    case 0:
        return SndSoundQueuedCount() - SndSoundStreamingCount();
    case 1:
        return SndSoundStreamingCount();
    case 3:
        return SndCacheGetBytes();
    case 2:
        return SndSoundScriptCount();
    case 4:
        return SndDecodeCount();
    }
    return 0;
}
