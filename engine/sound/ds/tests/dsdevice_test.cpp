// The DirectSound device under Wine's ALSA null device: sounds decoded by the
// data path are read back from their DirectSound buffers and judged against
// mpg123's decoding of the same file.
#include <windows.h>

#include "engine/sound/ds/dsdevice.h"
#include "engine/sound/sndcacheint.h"
#include "engine/sound/tests/sndfixtures.h"

namespace {

class DsDevice : public SndDataTest {
protected:
    ISndDevice* Device() override { return DsDeviceGet(); }
    void SetUp() override {
        m_window = CreateWindowExW(0, L"STATIC", L"ds test", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr,
                                   nullptr);
        ASSERT_TRUE(m_window);
        SndSetWindow(m_window);
        SndDataTest::SetUp();
        if (!IsSkipped() && SndIsNullDevice())
            GTEST_SKIP() << "no DirectSound here";
    }
    void TearDown() override {
        SndDataTest::TearDown();
        SndSetWindow(nullptr);
        DestroyWindow(m_window);
    }
    // What a device sound holds, read through a lock of the whole buffer.
    static mp3test::Pcm ReadBack(SndDeviceSound* sound, unsigned bytes) {
        void *first = nullptr, *second = nullptr;
        unsigned firstBytes = 0, secondBytes = 0;
        EXPECT_TRUE(DsDeviceGet()->LockSound(sound, 0, bytes, &first, &firstBytes, &second, &secondBytes));
        mp3test::Pcm pcm(static_cast<int16_t*>(first), static_cast<int16_t*>(first) + firstBytes / 2);
        DsDeviceGet()->UnlockSound(sound, first, firstBytes, second, secondBytes);
        return pcm;
    }
    HWND m_window = nullptr;
};

TEST(DsDeviceInit, FailsWithoutAWindow) {
    SndSetWindow(nullptr);
    EXPECT_EQ(0u, DsDeviceGet()->Init());
}

TEST_F(DsDevice, AOneShotIsHeardAsDecoded) {
    HSound sound = PlayAndWait("short.mp3", SND_TYPE_EFFECT);
    ASSERT_TRUE(SndIsPlaying(sound));
    SndDeviceSound* copy = SoundOf(sound)->GetBuffer();
    EXPECT_TRUE(DsDeviceGet()->IsPlaying(copy));
    const mp3test::Pcm& ref = s_fixtures->shortRef;
    const mp3test::Comparison c = mp3test::Compare(ReadBack(copy, (unsigned)ref.size() * 2), ref);
    EXPECT_EQ(0u, c.lengthDiff) << mp3test::Describe(c);
    EXPECT_LE(c.maxDiff, 1) << mp3test::Describe(c);
    Close(sound);
}

// Every kind of buffer the data path asks for can be made: 2D with pan and
// pitch, 3D, and streams, whose rings are refilled as the cursor moves.
TEST_F(DsDevice, BuffersOfEveryKindPlay) {
    SndInfo info;
    info.flags = SND_TYPE_EFFECT | SND_FLAG_PAN | SND_FLAG_PITCH;
    info.pan = 0.5f;
    info.pitch = 1.5f;
    HSound panned = SndCreateHandle(s_fixtures->Path("a.mp3").c_str(), info);
    EXPECT_TRUE(WaitFor([&] { return !SoundOf(panned) || SoundOf(panned)->GetBuffer(); }));
    EXPECT_TRUE(SndIsPlaying(panned));
    HSound placed = SndPlay3d(s_fixtures->Path("b.mp3").c_str(), SND_TYPE_EFFECT, {10, 0, 0}, 100);
    EXPECT_TRUE(WaitFor([&] { return !SoundOf(placed) || SoundOf(placed)->GetBuffer(); }));
    EXPECT_TRUE(SndIsPlaying(placed));
    HSound stream = PlayAndWait("long.mp3", SND_TYPE_MUSIC);
    ASSERT_TRUE(SndIsPlaying(stream));
    EXPECT_EQ(1u, SndGetDeviceCounter(1));
    SndDeviceSound* ring = SoundOf(stream)->GetBuffer();
    unsigned start = 0, later = 0;
    EXPECT_TRUE(DsDeviceGet()->GetPlayPosition(ring, &start));
    EXPECT_TRUE(WaitFor([&] { return DsDeviceGet()->GetPlayPosition(ring, &later) && later != start; }));
    for (HSound sound : {panned, placed, stream})
        Close(sound);
}

// Every kind of buffer is made, in the software and in the hardware mix mode
// (where Wine has no hardware buffers, so 3D sounds fall back to software).
TEST_F(DsDevice, BuffersAreMadeInEveryMixMode) {
    for (unsigned hardware : {0u, 1u}) {
        SndSetHardwareMix(hardware);
        ASSERT_FALSE(SndIsNullDevice());
        const SndWaveFormat wave = {1, 1, 44100, 88200, 2, 16, 0};
        for (uint32_t flags : {SND_FLAG_STREAMING, SND_FLAG_STREAMING | SND_FLAG_PAN, SND_FLAG_PAN, SND_FLAG_3D, 0u}) {
            SndDeviceSound* sound = DsDeviceGet()->CreateSound(flags, wave, 4096, nullptr);
            EXPECT_TRUE(sound) << hardware << " " << flags;
            if (sound)
                DsDeviceGet()->ReleaseSound(sound);
        }
        HSound sound = PlayAndWait("short.mp3", SND_TYPE_EFFECT);
        EXPECT_TRUE(SndIsPlaying(sound)) << hardware;
        Close(sound);
    }
    SndSetHardwareMix(0);
}

}  // namespace
