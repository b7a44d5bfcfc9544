/*
 * Checks that the mute device keeps time for sounds nobody hears, and that the null device answers
 * with zeros and null pointers. The MuteDevice tests start a one-second sound through Play; the
 * timing ones then move the clock with Run and read the outcome through Position and IsPlaying.
 * Expected positions follow from 88200 bytes a second, or 88.2 bytes a millisecond. The device is
 * one shared object, so a test releases its sound and unlocks the buffer before it ends.
 */
#include "engine/sound/mutedevtest.h"
#include "engine/sound/tests/sndtest.h"

namespace {

// One channel of 16-bit PCM at 44100 samples a second: 2 bytes a sample, 88200 bytes a second.
const SndWaveFormat MONO_44K = {1, 1, 44100, 88200, 2, 16, 0};

class MuteDevice : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        Start(SND_DEVICE_MUTE);
        // A mismatch is fatal and skips the test body, because the tests call m_device directly
        // and would otherwise drive a different device from the one the sound system runs.
        ASSERT_EQ(SndGetDevice(), SndMuteDevice());
    }
    SndDeviceSound* Play(uint32_t flags) {
        SndDeviceSound* sound = m_device->CreateSound(flags, MONO_44K, 88200, nullptr);
        m_device->PlaySound(SndInfo(), MONO_44K, sound);
        return sound;
    }
    unsigned Position(SndDeviceSound* sound) {
        unsigned position = 0;
        EXPECT_EQ(m_device->GetPlayPosition(sound, &position), 1u);
        return position;
    }
    ISndDevice* m_device = SndMuteDevice();
};

// The clock runs with every update: a one-shot ends though nobody moves the listener.
TEST_F(MuteDevice, AOneShotPlaysItsLengthThenStops) {
    SndDeviceSound* sound = Play(0);
    Run(980);
    EXPECT_EQ(m_device->IsPlaying(sound), 1u);
    // 980 ms at 88.2 bytes each is 86436, still short of the end at 88200.
    EXPECT_EQ(Position(sound), 86436u);
    Run(20);
    EXPECT_EQ(m_device->IsPlaying(sound), 0u);
    // A finished sound reports its last byte, 88200 - 1, rather than its length or 0.
    EXPECT_EQ(Position(sound), 88199u);
    m_device->ReleaseSound(sound);
}

TEST_F(MuteDevice, FramesOfOddLengthsKeepTime) {
    SndDeviceSound* sound = Play(0);
    Run(999, 3);  // 3 ms frames carry 264.6 bytes each
    // 999 ms come to 88111.8 bytes, cut to 88111. Cutting each of the 333 frames to 264 bytes
    // would give 87912, so the fraction has to carry over from frame to frame.
    EXPECT_EQ(Position(sound), 88111u);
    m_device->ReleaseSound(sound);
}

TEST_F(MuteDevice, LoopingAndStreamingSoundsWrap) {
    for (uint32_t flags : {SND_FLAG_LOOPING, SND_FLAG_LOOP_COUNT, SND_FLAG_STREAMING}) {
        SndDeviceSound* sound = Play(flags);
        Run(1100);
        EXPECT_EQ(m_device->IsPlaying(sound), 1u) << flags;
        // 1100 ms is 97020 bytes: one pass of 88200 and 8820 into the next.
        EXPECT_EQ(Position(sound), 8820u) << flags;
        // At the end of its stream it plays the pass out and stops.
        m_device->EndLoop(sound);
        // From 8820 there are 79380 bytes left, or 900 ms, so one second reaches the end.
        Run(1000);
        EXPECT_EQ(m_device->IsPlaying(sound), 0u) << flags;
        m_device->ReleaseSound(sound);
    }
}

TEST_F(MuteDevice, CopiesShareTheSoundUntilTheLastReference) {
    SndDeviceSound* sound = Play(0);
    SndDeviceSound* copy = m_device->DuplicateSound(sound);
    EXPECT_EQ(copy, sound);
    // The third reference, after the one from creation and the one from the duplicate.
    m_device->AddRefSound(sound);
    m_device->ReleaseSound(copy);
    m_device->ReleaseSound(sound);
    EXPECT_EQ(m_device->IsPlaying(sound), 1u);  // one reference is left
    m_device->ReleaseSound(sound);
}

TEST_F(MuteDevice, LocksLendTheOneScratchBuffer) {
    EXPECT_EQ(SndMuteDeviceScratchBytes(), 4410000u);
    SndDeviceSound* sound = Play(SND_FLAG_STREAMING);
    void *first, *second;
    unsigned firstBytes, secondBytes;
    ASSERT_EQ(m_device->LockSound(sound, 100, 5000000, &first, &firstBytes, &second, &secondBytes), 1u);
    // The buffer grows to the request plus 4096 bytes; the offset of 100 adds nothing.
    EXPECT_EQ(SndMuteDeviceScratchBytes(), 5004096u);
    EXPECT_EQ(firstBytes, 5000000u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(secondBytes, 0u);
    memset(first, 0x5a, firstBytes);
    m_device->UnlockSound(sound, first, firstBytes, second, secondBytes);

    ASSERT_EQ(m_device->LockSound(sound, 0, 4096, &first, &firstBytes, nullptr, nullptr), 1u);
    // A second lock while the buffer is lent ends the process. The death test runs it in a child
    // process, so the lock taken above is still held here and needs its unlock.
    EXPECT_EXIT(m_device->LockSound(sound, 0, 4096, &first, &firstBytes, nullptr, nullptr),
                testing::ExitedWithCode(1), "!s_bufferLocked");
    m_device->UnlockSound(sound, first, firstBytes, nullptr, 0);
    m_device->ReleaseSound(sound);
}

TEST(NullDevice, DoesNothingAndSaysSo) {
    ISndDevice* device = SndNullDevice();
    EXPECT_EQ(device->CreateSound(0, MONO_44K, 100, nullptr), nullptr);
    EXPECT_EQ(device->DuplicateSound(nullptr), nullptr);
    EXPECT_STREQ(device->GetDeviceName(), "Unknown Device");
    EXPECT_STREQ(device->GetVendorName(), "Unknown Vendor");
    EXPECT_STREQ(SndMuteDevice()->GetDeviceName(), "Unknown Device");
    unsigned position = 7;
    void* first = nullptr;
    unsigned firstBytes = 0;
    const unsigned answers[] = {
        device->Init(),          device->HasFailed(),      device->GetDeviceCaps(),
        device->GetEaxLevel(),   device->Get2dChannels(),  device->Get3dChannels(),
        device->GetSpeakerMode(), device->IsPlaying(nullptr), device->GetPlayPosition(nullptr, &position),
        device->LockSound(nullptr, 0, 16, &first, &firstBytes, nullptr, nullptr),
    };
    for (unsigned answer : answers)
        EXPECT_EQ(answer, 0u);
}

}  // namespace
