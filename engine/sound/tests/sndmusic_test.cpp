// Music end to end: MP3 files by this host's lame and the stand-in add-on's
// tone, streamed by the decode thread to a device that keeps what it hears:
// the ring's samples and every volume it is given.
#include <cmath>

#include "base/rtl/tests/logcapture.h"
#include "engine/sound/artistry/artistry.h"
#include "engine/sound/sndmusic.h"
#include "engine/sound/sndmusicint.h"
#include "engine/sound/sndmusictest.h"
#include "engine/sound/sndutility.h"
#include "engine/sound/tests/capturedevice.h"
#include "engine/sound/tests/sndfixtures.h"

namespace {

const int MUSIC_VOLUME = -193;  // the music type's default 0.8
const int PLAYING = 2;

class SndMusic : public SndDataTest {
protected:
    ISndDevice* Device() override { return &m_capture; }
    void TearDown() override {
        for (HMusic music : m_music)
            HandleClose(HandleToRec(music));
        SndDataTest::TearDown();
    }
    HMusic Play(const std::string& file, uint32_t flags = SND_FLAG_FILE_MUSIC) {
        SndInfo info;
        info.flags = SND_TYPE_MUSIC | flags;
        m_music.push_back(SndMusicCreate(s_fixtures->Path(file).c_str(), info));
        return m_music.back();
    }
    bool WaitPlaying(unsigned created) {
        return WaitFor([&] { return SndMusicTestState() == PLAYING && m_capture.Created() == created; });
    }
    std::vector<int> Volumes(unsigned n) { return m_capture.Volumes(m_capture.CreatedSound(n)); }
    // The fade of the n-th sound from its volume number `from` on: every step lower, silence last.
    void ExpectFadedOut(unsigned n, size_t from = 0) {
        EXPECT_TRUE(WaitFor([&] { return !Volumes(n).empty() && Volumes(n).back() == SND_MILLIBELS_SILENT; }));
        const std::vector<int> volumes = Volumes(n);
        for (size_t i = from + 1; i < volumes.size(); ++i)
            EXPECT_LE(volumes[i], volumes[i - 1]) << i;
    }
    std::wstring Name(const std::string& file) const { return s_fixtures->Path(file); }

    CCaptureDevice m_capture;
    std::vector<HMusic> m_music;
};

TEST_F(SndMusic, AFileStreamsAtTheMusicVolume) {
    HMusic music = Play("long.mp3");
    ASSERT_TRUE(WaitPlaying(1));
    EXPECT_TRUE(SndMusicIsAlive(music));
    // The ring holds the file's start as the reference decodes it.
    const mp3test::Pcm ring = mp3test::PcmFromBytes(m_capture.CreatedData(0));
    const mp3test::Pcm ref(s_fixtures->longRef.begin(), s_fixtures->longRef.begin() + ring.size());
    EXPECT_LE(mp3test::Compare(ring, ref).maxDiff, 1);
    ASSERT_EQ(1u, Volumes(0).size());
    EXPECT_EQ(MUSIC_VOLUME, Volumes(0)[0]);

    SndSetTypeVolume(SND_TYPE_MUSIC, 0.5f);
    EXPECT_EQ(VolumeToMillibels(0.5f), Volumes(0).back());
    SndMusicSetVolume(music, 0.5f);
    EXPECT_EQ(2 * VolumeToMillibels(0.5f), Volumes(0).back());
    SndSetAppActive(0);
    EXPECT_EQ(SND_MILLIBELS_SILENT, Volumes(0).back());
    SndSetAppActive(1);

    // Closing the only handle stops the piece: its ring fades out and goes.
    const size_t fadeFrom = Volumes(0).size() - 1;
    HandleClose(HandleToRec(music));
    m_music.clear();
    ExpectFadedOut(0, fadeFrom);
    EXPECT_TRUE(WaitFor([&] { return m_capture.Live() == 0 && SndMusicTestCount() == 0; }));
}

// A new request fades the current piece out and starts once it is deleted,
// while the old ring still fades: the two overlap.
TEST_F(SndMusic, ANewPieceCrossFadesWithTheOld) {
    HMusic first = Play("long.mp3");
    ASSERT_TRUE(WaitPlaying(1));
    HMusic second = Play("short.mp3");
    EXPECT_EQ(2u, SndMusicTestCount());
    EXPECT_EQ(SND_MUSIC_FADE_MS, SndMusicTestFadeMs());
    ASSERT_TRUE(WaitPlaying(2));
    EXPECT_EQ(Name("short.mp3"), SndMusicTestName());
    EXPECT_FALSE(SndMusicIsAlive(first));
    EXPECT_TRUE(SndMusicIsAlive(second));
    // The old ring is still on its way down when the new one starts.
    EXPECT_GT(Volumes(0).back(), SND_MILLIBELS_SILENT);
    EXPECT_EQ(MUSIC_VOLUME, Volumes(1)[0]);
    ExpectFadedOut(0);
    EXPECT_TRUE(m_capture.Playing(1));
}

// An unbroken piece plays on; of the requests that waited, only the last follows it.
TEST_F(SndMusic, AnUnbrokenPieceKeepsPlayingAndTheLastRequestFollows) {
    Play("long.mp3", SND_FLAG_FILE_MUSIC | SND_FLAG_UNBROKEN);
    ASSERT_TRUE(WaitPlaying(1));
    HMusic superseded = Play("a.mp3");
    EXPECT_TRUE(SndMusicIsAlive(superseded));
    // A burst of requests leaves one waiting: the latest.
    for (int i = 0; i < 100; ++i)
        Play("b.mp3");
    EXPECT_FALSE(SndMusicIsAlive(superseded));
    HMusic waiting = m_music.back();
    Run(500);
    EXPECT_EQ(2u, SndMusicTestCount());
    EXPECT_EQ(Name("long.mp3"), SndMusicTestName());
    EXPECT_EQ(1u, Volumes(0).size());  // never faded
    EXPECT_TRUE(SndMusicIsAlive(waiting));

    m_capture.StopAll();  // the stream reached its end
    ASSERT_TRUE(WaitPlaying(2));
    EXPECT_EQ(1u, SndMusicTestCount());
    EXPECT_EQ(Name("b.mp3"), SndMusicTestName());
    EXPECT_TRUE(SndMusicIsAlive(waiting));
}

TEST_F(SndMusic, StoppingAndFadingAll) {
    Play("long.mp3");
    ASSERT_TRUE(WaitPlaying(1));
    Play("a.mp3", SND_FLAG_FILE_MUSIC);
    SndMusicFadeOut(10000);
    EXPECT_EQ(1u, SndMusicTestCount());  // the waiting piece is gone
    EXPECT_EQ(SND_MUSIC_MAX_FADE_MS, SndMusicTestFadeMs());
    EXPECT_TRUE(WaitFor([&] { return SndMusicTestCount() == 0; }));
    // A fade of 3.5 s: still well above silence once the piece itself has gone.
    EXPECT_GT(Volumes(0).back(), -1000);

    Play("short.mp3");
    ASSERT_TRUE(WaitPlaying(2));
    SndStopAll(100);
    ExpectFadedOut(1);
    EXPECT_TRUE(WaitFor([&] { return SndMusicTestCount() == 0; }));
}

TEST_F(SndMusic, WhatCannotPlayIsDeleted) {
    CLogCapture log;
    HMusic missing = Play("missing.mp3");
    Advance(20);
    EXPECT_EQ(0u, SndMusicTestCount());
    EXPECT_FALSE(SndMusicIsAlive(missing));
    EXPECT_TRUE(log.Saw((L"Music '" + Name("missing.mp3") + L"' failed to open (").c_str()));

    // A sound script is no music: deleted without a word.
    const uint8_t script[] = {'f', 'f', 'w', 'k', 8, 2, 0, 0, 0, 1, 0, 0, 0, 10};
    ASSERT_TRUE(s_fixtures->folder.Write("script.mp3", script, sizeof(script)));
    Play("script.mp3");
    EXPECT_TRUE(WaitFor([] { return SndMusicTestCount() == 0; }));
    EXPECT_EQ(0u, m_capture.Created());
}

// Without a file flag the add-on is asked first: its tone plays at its own volume.
TEST_F(SndMusic, TheAddonPlaysWhenItIsInstalled) {
    ASSERT_TRUE(SndInstallStandInAddon());
    SndSetMusicState(2, 0);
    Play("missing.mp3", 0);
    ASSERT_TRUE(WaitPlaying(1));
    EXPECT_EQ(ARTISTRY_STREAMING, ArtistryGetStatus());
    EXPECT_EQ(MUSIC_VOLUME - 600, Volumes(0)[0]);  // the stand-in's -600
    const mp3test::Pcm tone = mp3test::PcmFromBytes(m_capture.CreatedData(0));
    ASSERT_GT(tone.size(), 100u);
    EXPECT_NEAR(12000.0 * std::sin(2 * 3.14159265358979 * 440.0 * 99 / 22050.0), tone[99], 1.0);
    SndMusicStopAll();
    EXPECT_TRUE(WaitFor([] { return SndMusicTestCount() == 0 && ArtistryGetStatus() == ARTISTRY_LOADED; }));
    SndRemoveStandInAddon();
}

// Under the null device the handle is made, with no music behind it.
TEST(SndMusicNull, TheNullDeviceMakesNoPiece) {
    SndInfo info;
    info.flags = SND_TYPE_MUSIC | SND_FLAG_FILE_MUSIC;
    HMusic music = SndMusicCreate(L"any.mp3", info);
    ASSERT_TRUE(music);
    EXPECT_FALSE(SndMusicIsAlive(music));
    EXPECT_EQ(0u, SndMusicTestCount());
    SndMusicSetVolume(music, 0.5f);
    HandleClose(HandleToRec(music));
}

}  // namespace
