// The audio-library device: every sound is a library sound (shared by its
// copies through a holder), every playing copy one library channel. The game
// thread and the decode thread both call in, so every library call is made
// under one lock.
#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/sound/snddevice.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sndutility.h"
#include "engine/sound/tonaldevtest.h"
#include "external/src/tonal/src/tonal.h"

namespace {

const char UNKNOWN_DEVICE[] = "Unknown Device";
const char UNKNOWN_VENDOR[] = "Unknown Vendor";
const char PRIMARY_DRIVER[] = "Primary Sound Driver";
const unsigned NAME_CHARS = 48;
const unsigned DRIVER_NAME_CHARS = 128;
const int CHANNELS = 128;
const unsigned MIX_BLOCK = 1024;
const unsigned EMPTY_SOUND_BYTES = 1411200;  // 8 s of 44.1 kHz 16-bit stereo
const uint32_t TIME_UNIT_PCM_BYTES = 2;
const int32_t SAMPLE_FORMAT_PCM16 = 2;
const int32_t OUTPUT_WINMM = 7;
const int32_t OUTPUT_ASIO = 10;
const int32_t SPEAKER_STEREO = 2;
const uint32_t CAPS_EMULATED = 2;
const float DISTANCE_FACTOR = 0.0254f;

// Raw PCM from memory, software mixing; looping normally; 3D and world-relative.
const uint32_t MODE_LOOPING = 0x184a;
const uint32_t MODE_3D = 0x80008;
const uint32_t LOOP_FLAGS = SND_FLAG_LOOPING | SND_FLAG_LOOP_COUNT | SND_FLAG_STREAMING;

// The sample data that copies made by DuplicateSound have in common. refs counts the DeviceSound
// objects pointing here, not their callers; the last one to go releases the library sound.
struct Holder {
    int refs;
    TonalSound sound;
};

// What an SndDeviceSound pointer really points to. refs counts the callers' references to this one
// copy, separately from the holder's count, so copies of the same data live and play
// independently.
struct DeviceSound {
    int refs;
    Holder* holder;
    TonalChannel channel;  // 0 until played
};

// SndDeviceSound serves as an opaque handle here: CreateSound and DuplicateSound cast a
// DeviceSound to it and this casts it back, so only pointers from those two may be passed in.
DeviceSound* Of(SndDeviceSound* sound) {
    return reinterpret_cast<DeviceSound*>(sound);
}

// Settings such as SetInitOption and SetMaxEaxLevel are only stored, and Init reads them, so they
// must be set before it. CreateSound and PlaySound do nothing useful until Init has made m_system.
// Calls that act on a playing copy go through its channel and are skipped while that is 0, that
// is, before the first successful PlaySound.
class CTonalDevice : public ISndDevice {
public:
    CTonalDevice() { CritSectInit(&m_lock, CRITSECT_RANK_SND_TONAL_DEVICE); }

    // Raises only this copy's count; each call needs its own ReleaseSound.
    void AddRefSound(SndDeviceSound* sound) override {
        CCritSectLock lock(&m_lock);
        ++Of(sound)->refs;
    }

    SndDeviceSound* CreateSound(uint32_t flags, const SndWaveFormat& format, unsigned bytes,
                                const void* data) override {
        CCritSectLock lock(&m_lock);
        if (!m_system)
            return nullptr;
        // Null data asks for a silent sound of the given length. It is built from one static
        // block, so longer requests are refused.
        if (!data) {
            ASSERT_TEXT(bytes <= EMPTY_SOUND_BYTES, "arrsize(buffer) >= bytes");
            if (bytes > EMPTY_SOUND_BYTES)
                return nullptr;
            // Only the bytes about to be used are cleared. The lock taken above keeps two threads
            // from sharing the block at once.
            memset(s_empty, 0, bytes);
            data = s_empty;
        }
        TonalCreateSoundExInfo info = {};
        info.size = (int32_t)sizeof(info);  // 108 in the 32-bit program
        // The data is raw and has no header, so length, channels, rate and sample format must all
        // be given here.
        info.length = bytes;
        info.numChannels = format.channels;
        info.defaultFrequency = (int32_t)format.samplesPerSec;
        info.format = SAMPLE_FORMAT_PCM16;
        // Subtracting 1 trades the normal-loop bit for the no-loop bit: 0x184a becomes 0x1849. Any
        // one of the three loop flags keeps the looping mode.
        uint32_t mode = MODE_LOOPING - ((flags & LOOP_FLAGS) ? 0 : 1);
        // This is an addition, not an OR: the 8 carries the 2D bit 0x8 up into 0x10, so 0x184a
        // becomes 0x81852. An OR would leave 0x8 set and never set 0x10.
        if (flags & SND_FLAG_3D)
            mode += MODE_3D;
        TonalSound sound = nullptr;
        if (TonalSystemCreateSound(m_system, static_cast<const char*>(data), mode, &info, &sound) != RESULT_OK)
            return nullptr;
        // Both counts start at 1: the caller's reference to the copy, and the copy's to the
        // holder.
        return reinterpret_cast<SndDeviceSound*>(new DeviceSound{1, new Holder{1, sound}, 0});
    }

    void Shutdown() override {
        CCritSectLock lock(&m_lock);
        if (m_system)
            TonalSystemRelease(m_system);
        // With the pointer cleared, CreateSound and PlaySound fail quietly, Update does nothing,
        // and a later Init creates a new system.
        m_system = nullptr;
    }

    // The copy shares the samples but has its own count and no channel yet, so it can play over
    // the original. Duplicating a fresh sound takes the holder's refs from 1 to 2.
    SndDeviceSound* DuplicateSound(SndDeviceSound* sound) override {
        CCritSectLock lock(&m_lock);
        Holder* holder = Of(sound)->holder;
        ++holder->refs;
        return reinterpret_cast<SndDeviceSound*>(new DeviceSound{1, holder, 0});
    }

    unsigned HasFailed() override { return 0; }
    unsigned GetDeviceCaps() override { return 0; }
    const char* GetDeviceName() override { return m_deviceName; }
    unsigned GetEaxLevel() override { return m_eaxReported; }
    unsigned Get2dChannels() override { return m_channels2d; }
    unsigned Get3dChannels() override { return m_channels3d; }

    // The position is in bytes of PCM. A copy that was never played, or whose query fails, gives 0
    // in *bytes and returns 0, which tells it apart from a copy at its very start.
    unsigned GetPlayPosition(SndDeviceSound* sound, unsigned* bytes) override {
        CCritSectLock lock(&m_lock);
        *bytes = 0;
        uint32_t position = 0;
        const TonalChannel channel = Of(sound)->channel;
        if (!channel || TonalChannelGetPosition(channel, &position, TIME_UNIT_PCM_BYTES) != RESULT_OK)
            return 0;
        *bytes = position;
        return 1;
    }

    unsigned GetSpeakerMode() override { return m_speakerMode; }
    const char* GetVendorName() override { return UNKNOWN_VENDOR; }
    unsigned Init() override;

    // Works on the holder's sound, so bytes written between this and UnlockSound are heard by
    // every copy sharing it. Callers may pass null for second and secondBytes; the library still
    // gets real locals to fill.
    unsigned LockSound(SndDeviceSound* sound, unsigned offset, unsigned bytes, void** first, unsigned* firstBytes,
                       void** second, unsigned* secondBytes) override {
        CCritSectLock lock(&m_lock);
        void* secondPtr = nullptr;
        uint32_t firstLength = 0, secondLength = 0;
        const bool ok = TonalSoundLock(Of(sound)->holder->sound, offset, bytes, first, &secondPtr, &firstLength,
                                       &secondLength) == RESULT_OK;
        *firstBytes = firstLength;
        if (second)
            *second = secondPtr;
        if (secondBytes)
            *secondBytes = secondLength;
        return ok;
    }

    void PlaySound(const SndInfo& info, const SndWaveFormat& format, SndDeviceSound* sound) override;

    unsigned IsPlaying(SndDeviceSound* sound) override {
        CCritSectLock lock(&m_lock);
        uint8_t playing = 0;
        const TonalChannel channel = Of(sound)->channel;
        return channel && TonalChannelIsPlaying(channel, &playing) == RESULT_OK && playing;
    }

    void ReleaseSound(SndDeviceSound* sound) override;
    void SetMaxEaxLevel(unsigned level) override { m_maxEax = level; }
    void SetBufferOption(unsigned) override {}
    void SetInitOption(unsigned optimizeStereo) override { m_stereo = optimizeStereo; }

    // The factors and the distance are read by PlaySound when a 3D sound starts, so copies already
    // playing keep the range they began with.
    void SetListenerParams(float rolloff, float minFactor, float maxFactor, float distance) override {
        CCritSectLock lock(&m_lock);
        m_minFactor = minFactor;
        m_maxFactor = maxFactor;
        m_distance = distance;
        if (m_system)
            TonalSystemSet3DSettings(m_system, 1.0f, DISTANCE_FACTOR, rolloff);
    }

    void ClearFailed() override {}

    // Replaces the endless count of -1 that PlaySound sets for looping and streaming sounds.
    void EndLoop(SndDeviceSound* sound) override {
        CCritSectLock lock(&m_lock);
        if (const TonalChannel channel = Of(sound)->channel)
            TonalChannelSetLoopCount(channel, 0);
    }

    void Update() override {
        CCritSectLock lock(&m_lock);
        if (m_system)
            TonalSystemUpdate(m_system);
    }

    void SetFrequency(SndDeviceSound* sound, unsigned samplesPerSec) override {
        CCritSectLock lock(&m_lock);
        if (const TonalChannel channel = Of(sound)->channel)
            TonalChannelSetFrequency(channel, (float)samplesPerSec);
    }

    void UpdateListener(const SndVec3& position, const SndVec3& facing) override {
        CCritSectLock lock(&m_lock);
        if (!m_system)
            return;
        // World up is negative z. The listener is reported as not moving, as are the sounds.
        const TonalVector at = {position.x, position.y, position.z}, still = {0, 0, 0},
                          forward = {facing.x, facing.y, facing.z}, up = {0, 0, -1};
        TonalSystemSet3DListener(m_system, 0, &at, &still, &forward, &up);
    }

    void SetEnvironment(const SndEnvPreset*) override {}

    void SetPan(SndDeviceSound* sound, float pan) override {
        CCritSectLock lock(&m_lock);
        if (const TonalChannel channel = Of(sound)->channel)
            TonalChannelSetPan(channel, pan);
    }

    void SetSoundPosition(SndDeviceSound* sound, const SndVec3& position) override {
        CCritSectLock lock(&m_lock);
        const TonalVector at = {position.x, position.y, position.z}, still = {0, 0, 0};
        if (const TonalChannel channel = Of(sound)->channel)
            TonalChannelSet3DAttributes(channel, &at, &still);
    }

    void SetSoundEnvironment(SndDeviceSound*, const SndSourceEnv*) override {}

    void SetVolume(SndDeviceSound* sound, int millibels) override {
        CCritSectLock lock(&m_lock);
        // Out-of-range values are clamped before conversion: 300 plays as 0, full volume, and
        // anything under SND_MILLIBELS_SILENT as silent.
        millibels = millibels < SND_MILLIBELS_SILENT ? SND_MILLIBELS_SILENT : millibels > 0 ? 0 : millibels;
        if (const TonalChannel channel = Of(sound)->channel)
            TonalChannelSetVolume(channel, MillibelsToVolume(millibels));
    }

    void UnlockSound(SndDeviceSound* sound, void* first, unsigned firstBytes, void* second,
                     unsigned secondBytes) override {
        CCritSectLock lock(&m_lock);
        // The library takes both pointers first and then both lengths, unlike this method's own
        // parameters.
        TonalSoundUnlock(Of(sound)->holder->sound, first, second, firstBytes, secondBytes);
    }

    // Public so that SndTonalDeviceTestSetOutput can reach them. A nonzero output also makes Init
    // ignore the WinMM and ASIO variables.
    int m_testOutput = 0;
    const char* m_testDriverData = nullptr;

private:
    // Called by Init with m_lock held and m_system created.
    void FindDevice(int drivers);
    unsigned Fail() {
        LogPrintf(LOG_ERROR, "Unable to initialize Tonal.");
        return 0;
    }

    CritSect m_lock;
    TonalSystem m_system = nullptr;
    char m_deviceName[NAME_CHARS + 1] = "Unknown Device";
    unsigned m_drivers = 0;
    // What the device can do; m_eaxReported is the same level after the cap in m_maxEax.
    unsigned m_eaxFound = 0;
    unsigned m_eaxReported = 0;
    unsigned m_speakerMode = 0;
    unsigned m_channels2d = 0;
    unsigned m_channels3d = 0;
    // Stays set for the life of the device, so repeated Inits send the device report once.
    bool m_reported = false;
    unsigned m_maxEax = 3;
    unsigned m_stereo = 0;
    float m_minFactor = 0.15f;
    float m_maxFactor = 15.0f;
    float m_distance = 600.0f;

    static uint8_t s_empty[EMPTY_SOUND_BYTES];
};

uint8_t CTonalDevice::s_empty[EMPTY_SOUND_BYTES];

CTonalDevice s_tonal;

// The real device behind the primary driver: the one whose capabilities equal its own.
void CTonalDevice::FindDevice(int drivers) {
    // The defaulted comparison covers all four fields, so one difference in flags, frequency range
    // or speaker mode rules a driver out.
    struct Caps {
        uint32_t flags = 0;
        int32_t minFrequency = 0, maxFrequency = 0, speakerMode = SPEAKER_STEREO;
        bool operator==(const Caps&) const = default;
    } reference;
    for (int driver = 0; driver < drivers; ++driver) {
        char name[DRIVER_NAME_CHARS] = {};
        TonalSystemGetDriverInfo(m_system, driver, name, DRIVER_NAME_CHARS, nullptr);
        name[DRIVER_NAME_CHARS - 1] = 0;
        Caps caps;
        if (TonalSystemGetDriverCaps(m_system, driver, &caps.flags, &caps.minFrequency, &caps.maxFrequency,
                                     &caps.speakerMode) != RESULT_OK)
            continue;
        // The primary driver only supplies the reference and is never chosen. Drivers are compared
        // with what has been seen so far, so the match relies on the primary being listed before
        // the real devices.
        if (!StrCmp(name, PRIMARY_DRIVER)) {
            reference = caps;
            continue;
        }
        if (!(caps == reference))
            continue;
        StrCopy(m_deviceName, name, sizeof(m_deviceName));
        // The highest flag set decides: flags of 0x700 give level 4, which the default m_maxEax of
        // 3 cuts to a reported 3.
        m_eaxFound = caps.flags & 0x400 ? 4 : caps.flags & 0x200 ? 3 : caps.flags & 0x100 ? 2 : 0;
        m_eaxReported = m_eaxFound < m_maxEax ? m_eaxFound : m_maxEax;
        // The first match wins. With no match the name stays "Unknown Device" and both levels 0,
        // as Init set them.
        return;
    }
}

// Drivers are queried first, then mixing, speakers and buffers are set, and TonalSystemInit comes
// last because it starts the system with those settings. Returns 1, or 0 after logging.
unsigned CTonalDevice::Init() {
    CCritSectLock lock(&m_lock);
    // A system left from an earlier Init is used again; only Shutdown discards it.
    if (!SndGetWindow() || (!m_system && TonalSystemCreate(&m_system) != RESULT_OK))
        return Fail();
    // A test's output comes first: the driver queries below are its.
    if (m_testOutput)
        TonalSystemSetOutput(m_system, m_testOutput);
    StrCopy(m_deviceName, UNKNOWN_DEVICE, sizeof(m_deviceName));
    m_eaxFound = m_eaxReported = 0;
    int32_t drivers = 0;
    TonalSystemGetNumDrivers(m_system, &drivers);
    m_drivers = drivers > 0 ? (unsigned)drivers : 0;
    FindDevice(drivers);

    // The library mixes in software only: its channel count stands for both kinds.
    uint32_t caps = 0;
    int32_t minFrequency, maxFrequency, speakerMode = SPEAKER_STEREO;
    if (TonalSystemSetSoftwareChannels(m_system, CHANNELS) != RESULT_OK ||
        TonalSystemGetDriverCaps(m_system, 0, &caps, &minFrequency, &maxFrequency, &speakerMode) != RESULT_OK)
        return Fail();
    // Translates the library's speaker modes into the engine's own numbers; modes other than 4, 5
    // and 6 report as 0.
    m_speakerMode = speakerMode == 4 ? 2 : speakerMode == 5 ? 3 : speakerMode == 6 ? 4 : 0;
    // Forced stereo changes only what the library mixes to; m_speakerMode still reports the
    // driver's own mode.
    TonalSystemSetSpeakerMode(m_system, m_stereo ? SPEAKER_STEREO : speakerMode);

    int buffers;
    // More buffers guard against dropouts but add delay: 10 blocks of 1024 hold 10240 samples, 4
    // hold 4096. An emulated driver gets the most, whatever the quality setting.
    if (caps & CAPS_EMULATED)
        buffers = 10;
    else if (SndGetVariable(SNDVAR_FAST_BUFFER))
        buffers = 4;
    else
        buffers = SndGetQuality() <= 1 ? 8 : SndGetQuality() == 2 ? 6 : 4;
    TonalSystemSetDspBufferSize(m_system, MIX_BLOCK, buffers);

    // The switch comes after the queries, so the name and capabilities are those of the default
    // output. WinMM wins if both variables are set, and replaces the buffer count chosen above
    // with 10.
    if (!m_testOutput && SndGetVariable(SNDVAR_USE_WINMM)) {
        TonalSystemSetOutput(m_system, OUTPUT_WINMM);
        TonalSystemSetDspBufferSize(m_system, MIX_BLOCK, 10);
    } else if (!m_testOutput && SndGetVariable(SNDVAR_USE_ASIO)) {
        TonalSystemSetOutput(m_system, OUTPUT_ASIO);
    }
    int32_t channels2d = 0, channels3d = 0, total = 0;
    if (TonalSystemInit(m_system, CHANNELS, 0, const_cast<char*>(m_testDriverData)) != RESULT_OK ||
        TonalSystemGetHardwareChannels(m_system, &channels2d, &channels3d, &total) != RESULT_OK)
        return Fail();
    m_channels2d = channels2d > 0 ? (unsigned)channels2d : 0;
    m_channels3d = channels3d > 0 ? (unsigned)channels3d : 0;
    if (!m_reported) {
        m_reported = true;
        SndDeviceReport(nullptr, m_channels3d, m_channels2d, m_eaxFound, m_drivers);
    }
    return 1;
}

// The channel starts paused and is released only when volume, pan, pitch and position are set, so
// nothing is heard with the wrong settings.
void CTonalDevice::PlaySound(const SndInfo& info, const SndWaveFormat& format, SndDeviceSound* sound) {
    DeviceSound* s = Of(sound);
    {
        CCritSectLock lock(&m_lock);
        TonalChannel channel = 0;
        // Index -1 lets the library pick a free channel, and true starts it paused. On failure the
        // copy keeps its previous channel value.
        if (!m_system || TonalSystemPlaySound(m_system, -1, s->holder->sound, true, &channel) != RESULT_OK)
            return;
        s->channel = channel;
    }
    // SetVolume takes the lock itself, which is why the block above ends first and the lock is
    // taken again below.
    SetVolume(sound, info.currentVolume);
    CCritSectLock lock(&m_lock);
    if (info.flags & (SND_FLAG_LOOPING | SND_FLAG_STREAMING))
        TonalChannelSetLoopCount(s->channel, -1);
    if (info.flags & SND_FLAG_PAN)
        TonalChannelSetPan(s->channel, info.pan);
    // Pitch scales the sample rate: 22050 Hz at pitch 1.5 plays at 33075 Hz.
    if (info.flags & SND_FLAG_PITCH)
        TonalChannelSetFrequency(s->channel, (float)format.samplesPerSec * info.pitch);
    if (info.flags & SND_FLAG_3D) {
        // A sound's own distance overrides the listener default. With the defaults, 600 gives a
        // minimum of 90 and a maximum of 9000.
        const float d = (info.flags & SND_FLAG_DISTANCE) ? info.distance : m_distance;
        TonalChannelSet3DMinMaxDistance(s->channel, d * m_minFactor, d * m_maxFactor);
        const TonalVector at = {info.position.x, info.position.y, info.position.z}, still = {0, 0, 0};
        TonalChannelSet3DAttributes(s->channel, &at, &still);
    }
    TonalChannelSetPaused(s->channel, false);
}

// Drops one caller reference; the last one stops the copy's channel and frees the copy, so the
// pointer is dead after that. The library sound goes only with the last copy: of two duplicates,
// releasing one takes the holder from 2 to 1 and leaves the samples for the other.
void CTonalDevice::ReleaseSound(SndDeviceSound* sound) {
    CCritSectLock lock(&m_lock);
    DeviceSound* s = Of(sound);
    ASSERT_TEXT(s->refs > 0, "prevCount");
    if (--s->refs)
        return;
    if (Holder* holder = s->holder; holder && !--holder->refs) {
        TonalSoundRelease(holder->sound);
        delete holder;
    }
    if (s->channel)
        TonalChannelStop(s->channel);
    delete s;
}

}  // namespace

// The device is a static object, so callers must not delete it.
ISndDevice* SndTonalDevice() {
    return &s_tonal;
}

// Only the pointer is stored, so the driver data must stay alive until the next Init has read it.
void SndTonalDeviceTestSetOutput(int outputType, const char* driverData) {
    s_tonal.m_testOutput = outputType;
    s_tonal.m_testDriverData = driverData;
}
