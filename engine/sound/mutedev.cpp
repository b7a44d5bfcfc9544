// The two devices nobody hears: the mute device, on which sounds start,
// stream, loop and end in time, and the null device, which does nothing.
#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/sound/mutedevtest.h"
#include "engine/sound/snddevice.h"
#include "engine/sound/sndint.h"

namespace {

const char UNKNOWN_DEVICE[] = "Unknown Device";
const char UNKNOWN_VENDOR[] = "Unknown Vendor";
const unsigned SCRATCH_BYTES = 4410000;
// Added when LockSound has to grow the buffer, so that a second lock of the same size fits without
// growing it again.
const unsigned SCRATCH_SLACK = 4096;

// Set while the scratch buffer is lent out: one lock at a time.
bool s_bufferLocked;

// Every operation that does something on a device does nothing here.
class CNullDevice : public ISndDevice {
public:
    void AddRefSound(SndDeviceSound*) override {}
    SndDeviceSound* CreateSound(uint32_t, const SndWaveFormat&, unsigned, const void*) override { return nullptr; }
    void Shutdown() override {}
    SndDeviceSound* DuplicateSound(SndDeviceSound*) override { return nullptr; }
    unsigned HasFailed() override { return 0; }
    unsigned GetDeviceCaps() override { return 0; }
    const char* GetDeviceName() override { return UNKNOWN_DEVICE; }
    unsigned GetEaxLevel() override { return 0; }
    unsigned Get2dChannels() override { return 0; }
    unsigned Get3dChannels() override { return 0; }
    unsigned GetPlayPosition(SndDeviceSound*, unsigned*) override { return 0; }
    unsigned GetSpeakerMode() override { return 0; }
    const char* GetVendorName() override { return UNKNOWN_VENDOR; }
    unsigned Init() override { return 0; }
    // None of the out parameters is written, so the 0 returned is the caller's only sign that
    // there is nothing to fill.
    unsigned LockSound(SndDeviceSound*, unsigned, unsigned, void**, unsigned*, void**, unsigned*) override {
        return 0;
    }
    void PlaySound(const SndInfo&, const SndWaveFormat&, SndDeviceSound*) override {}
    unsigned IsPlaying(SndDeviceSound*) override { return 0; }
    void ReleaseSound(SndDeviceSound*) override {}
    void SetMaxEaxLevel(unsigned) override {}
    void SetBufferOption(unsigned) override {}
    void SetInitOption(unsigned) override {}
    void SetListenerParams(float, float, float, float) override {}
    void ClearFailed() override {}
    void EndLoop(SndDeviceSound*) override {}
    void Update() override {}
    void SetFrequency(SndDeviceSound*, unsigned) override {}
    void UpdateListener(const SndVec3&, const SndVec3&) override {}
    void SetEnvironment(const SndEnvPreset*) override {}
    void SetPan(SndDeviceSound*, float) override {}
    void SetSoundPosition(SndDeviceSound*, const SndVec3&) override {}
    void SetSoundEnvironment(SndDeviceSound*, const SndSourceEnv*) override {}
    void SetVolume(SndDeviceSound*, int) override {}
    void UnlockSound(SndDeviceSound*, void*, unsigned, void*, unsigned) override {}
};

// What stands behind the opaque SndDeviceSound pointers of the mute device. It starts with one
// reference, which belongs to the caller of CreateSound.
struct MuteSound {
    ~MuteSound() { ASSERT(!m_refCount); }

    int m_refCount = 1;
    TLink m_link;
    SndWaveFormat m_format;
    uint32_t m_flags;
    bool m_playing = false;
    // Has no default: CreateSound derives it from the flags, and EndLoop clears it.
    bool m_looping;
    unsigned m_bytes;
    // Byte offset of the play position. For a sound that is not empty it stays below m_bytes, even
    // after the end.
    unsigned m_position = 0;
    unsigned m_fraction = 0;  // thousandths of a byte, so that short frames lose no time
};

// Undoes the cast made in CreateSound, so the pointer must have come from the mute device; the
// assertion catches null and nothing else.
MuteSound* Mute(SndDeviceSound* sound) {
    ASSERT(sound);
    return reinterpret_cast<MuteSound*>(sound);
}

// The null device with sounds that keep time.
class CMuteDevice : public CNullDevice {
public:
    CMuteDevice() : m_sounds(&MuteSound::m_link) {}

    void AddRefSound(SndDeviceSound* sound) override { ++Mute(sound)->m_refCount; }
    // The sample data is ignored: the byte count and the format's byte rate are enough to tell
    // when the sound ends.
    SndDeviceSound* CreateSound(uint32_t flags, const SndWaveFormat& format, unsigned bytes, const void*) override {
        MuteSound* sound = new MuteSound;
        sound->m_format = format;
        sound->m_flags = flags;
        sound->m_bytes = bytes;
        // Streaming counts as looping, so the position of a streamed sound wraps at m_bytes until
        // EndLoop is called.
        sound->m_looping = (flags & (SND_FLAG_LOOPING | SND_FLAG_LOOP_COUNT | SND_FLAG_STREAMING)) != 0;
        m_sounds.Link(sound);
        return reinterpret_cast<SndDeviceSound*>(sound);
    }
    void Shutdown() override { m_scratch.Clear(); }
    // The copy is the same object with one more reference. Both handles therefore share position
    // and loop state, PlaySound on one rewinds the other, and each needs its own ReleaseSound.
    SndDeviceSound* DuplicateSound(SndDeviceSound* sound) override {
        AddRefSound(sound);
        return sound;
    }
    unsigned GetPlayPosition(SndDeviceSound* sound, unsigned* bytes) override {
        *bytes = Mute(sound)->m_position;
        return 1;
    }
    unsigned Init() override {
        m_scratch.SetCountExact(SCRATCH_BYTES);
        return 1;
    }
    // Every sound writes into the one scratch buffer: what is written is thrown away.
    unsigned LockSound(SndDeviceSound* sound, unsigned, unsigned bytes, void** first, unsigned* firstBytes,
                       void** second, unsigned* secondBytes) override {
        // Called for its null assertion alone.
        Mute(sound);
        ASSERT(!s_bufferLocked);
        s_bufferLocked = true;
        // A request equal to the buffer's size grows it too: 4410000 bytes on a fresh buffer makes
        // it 4414096. Growing may move the buffer, so the pointer is taken afterwards.
        if (bytes >= m_scratch.Count())
            m_scratch.SetCountExact(bytes + SCRATCH_SLACK);
        *first = m_scratch.Ptr();
        *firstBytes = bytes;
        // The request always fits in one piece, so the second region is empty. Callers may pass
        // null for either of its out parameters.
        if (second)
            *second = nullptr;
        if (secondBytes)
            *secondBytes = 0;
        return 1;
    }
    void PlaySound(const SndInfo&, const SndWaveFormat&, SndDeviceSound* sound) override {
        MuteSound* mute = Mute(sound);
        // The fraction is cleared along with the position, or a replay would inherit the remainder
        // of the previous run.
        mute->m_position = mute->m_fraction = 0;
        mute->m_playing = true;
    }
    unsigned IsPlaying(SndDeviceSound* sound) override { return Mute(sound)->m_playing; }
    void ReleaseSound(SndDeviceSound* sound) override {
        MuteSound* mute = Mute(sound);
        if (--mute->m_refCount)
            return;
        delete mute;  // leaves the list with its link
    }
    // The sound is not cut off: it plays on from where it is and stops when Advance next reaches
    // m_bytes.
    void EndLoop(SndDeviceSound* sound) override { Mute(sound)->m_looping = false; }
    // The clock runs every update, so that sounds end without a listener.
    void Update() override { Advance(SndGetElapsedMs()); }
    void UnlockSound(SndDeviceSound*, void*, unsigned, void*, unsigned) override {
        ASSERT(s_bufferLocked);
        s_bufferLocked = false;
    }

    unsigned ScratchBytes() const { return m_scratch.Count(); }

private:
    // Moves each playing sound on by the bytes its format plays in the given milliseconds, then
    // wraps it or ends it.
    void Advance(unsigned ms) {
        for (MuteSound* sound = m_sounds.Head(); sound; sound = m_sounds.Next(sound)) {
            if (!sound->m_playing)
                continue;
            // In thousandths of a byte, with the remainder carried over. At 176400 bytes a second,
            // frames of 16 ms advance 2822, 2822 and 2823 bytes, leaving 400, 800 and 200. In 32
            // bits the product would overflow after some 24 seconds.
            const uint64_t total = (uint64_t)sound->m_format.avgBytesPerSec * ms + sound->m_fraction;
            const uint64_t position = sound->m_position + total / 1000;
            sound->m_fraction = (unsigned)(total % 1000);
            if (position < sound->m_bytes) {
                sound->m_position = (unsigned)position;
            } else if (sound->m_looping && sound->m_bytes) {
                // The remainder, not one subtraction, because a long frame can span several
                // rounds: position 2500 in a 1000 byte loop becomes 500. The test for m_bytes
                // above keeps an empty loop from dividing by zero.
                sound->m_position = (unsigned)(position % sound->m_bytes);
            } else {
                // The position rests on the last byte, still a valid offset. An empty sound ends
                // here at the first advance, looping or not.
                sound->m_playing = false;
                sound->m_position = sound->m_bytes ? sound->m_bytes - 1 : 0;
            }
        }
    }

    TList<MuteSound> m_sounds;
    TArray<uint8_t> m_scratch;
};

CNullDevice s_nullDevice;
CMuteDevice s_muteDevice;



}  // namespace

ISndDevice* SndNullDevice() {
    return &s_nullDevice;
}

ISndDevice* SndMuteDevice() {
    return &s_muteDevice;
}

unsigned SndMuteDeviceScratchBytes() {
    return s_muteDevice.ScratchBytes();
}
