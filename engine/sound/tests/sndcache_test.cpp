// The data path end to end: files on disk encoded by this host's lame, found,
// decoded once or streamed by the decode thread, cached, evicted and heard on
// a device that keeps what it is given; the decoded PCM is judged by mpg123.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/rtl/exe/file.h"
#include "engine/sound/artistry/artistry.h"
#include "engine/sound/mp3/tests/mp3testutil.h"
#include "engine/sound/sndcacheint.h"
#include "engine/sound/snddecodeint.h"
#include "engine/sound/tests/capturedevice.h"
#include "engine/sound/tests/sndfixtures.h"
#include "engine/sound/tests/sndasm.h"
#include "engine/sound/tests/sndtest.h"
#include "engine/sound/sndcachetest.h"

using mp3test::Bytes;
using mp3test::Pcm;

namespace {

const unsigned RING_BYTES = SND_STREAM_RING_FRAMES * 1152 * 2;  // mono frames

class SndCache : public SndDataTest {
protected:
    ISndDevice* Device() override { return &m_capture; }
    void EndAll() {
        m_capture.StopAll();
        Advance(20);
    }
    CCaptureDevice m_capture;
};

void ExpectSamePcm(const Pcm& ours, const Pcm& reference) {
    const mp3test::Comparison c = mp3test::Compare(ours, reference);
    EXPECT_EQ(0u, c.lengthDiff) << mp3test::Describe(c);
    EXPECT_LE(c.maxDiff, 1) << mp3test::Describe(c);
}

Pcm Slice(const Pcm& pcm, size_t from, size_t count) {
    return Pcm(pcm.begin() + from, pcm.begin() + from + count);
}

TEST_F(SndCache, AOneShotIsDecodedOnceAsTheReferenceDecodesIt) {
    HSound first = PlayAndWait("short.mp3", SND_TYPE_EFFECT);
    ASSERT_EQ(1u, m_capture.Created());
    const std::vector<uint8_t> master = m_capture.CreatedData(0);
    ExpectSamePcm(mp3test::PcmFromBytes(master), s_fixtures->shortRef);
    EXPECT_EQ(master.size(), SndGetDeviceCounter(3));
    EXPECT_TRUE(WaitFor([] { return SndGetDeviceCounter(4) == 0; }));  // the task goes at a later collect

    // The second play copies the master: no second decode.
    HSound second = PlayAndWait("short.mp3", SND_TYPE_EFFECT);
    EXPECT_EQ(1u, m_capture.Created());
    EXPECT_EQ(2u, m_capture.Duplicated());
    EXPECT_TRUE(SoundOf(second)->GetBuffer());
    Close(first);
    Close(second);
}

TEST_F(SndCache, EntriesAreOnePerFileAndVariant) {
    HSound a = PlayAndWait("short.mp3", SND_TYPE_EFFECT);
    HSound b = PlayAndWait("short.mp3", SND_TYPE_EFFECT);
    EXPECT_EQ(1u, SndCacheTestEntryCount());
    HSound c = SndPlay3d(s_fixtures->Path("short.mp3").c_str(), SND_TYPE_EFFECT, {10, 0, 0}, 100);
    EXPECT_EQ(2u, SndCacheTestEntryCount());

    // A unique sound does not start beside one of its own, but once they ended it plays.
    const unsigned copies = m_capture.Duplicated();
    HSound unique = SndPlay(s_fixtures->Path("short.mp3").c_str(), SND_TYPE_EFFECT | SND_FLAG_UNIQUE);
    EXPECT_FALSE(SndIsPlaying(unique));
    EXPECT_EQ(copies, m_capture.Duplicated());
    EndAll();
    Close(unique);
    unique = PlayAndWait("short.mp3", SND_TYPE_EFFECT | SND_FLAG_UNIQUE);
    EXPECT_TRUE(SndIsPlaying(unique));
    for (HSound sound : {a, b, c, unique})
        Close(sound);
}

TEST_F(SndCache, AMissingFileGivesAHandleWithoutSound) {
    HSound sound = SndPlay(s_fixtures->Path("missing.mp3").c_str(), SND_TYPE_EFFECT);
    Advance(20);
    EXPECT_FALSE(SndIsPlaying(sound));
    EXPECT_EQ(1u, SndCacheTestEntryCount());  // kept, so that the next play is refused at once
    HSound again = SndPlay(s_fixtures->Path("missing.mp3").c_str(), SND_TYPE_EFFECT);
    EXPECT_FALSE(SndIsPlaying(again));
    EXPECT_EQ(0u, m_capture.Created());
    Close(sound);
    Close(again);
}

// Idle entries are evicted oldest first while the bytes are at or above the
// budget; an entry with a playing instance stays whatever the budget.
TEST_F(SndCache, TheBudgetEvictsIdleEntriesOldestFirst) {
    for (const char* file : {"a.mp3", "b.mp3", "c.mp3"}) {
        Close(PlayAndWait(file, SND_TYPE_EFFECT));
        EndAll();  // idle from now on, in this order
    }
    const unsigned entryBytes = (unsigned)s_fixtures->shortRef.size() * 2;
    ASSERT_EQ(3 * entryBytes, SndCacheGetBytes());
    SndCacheTestSetBudget(2 * entryBytes + 1);
    Advance(20);
    EXPECT_EQ(2u, SndCacheTestEntryCount());
    EXPECT_EQ(2 * entryBytes, SndCacheGetBytes());
    // a went: it is decoded again; b stayed: it is only copied.
    Close(PlayAndWait("b.mp3", SND_TYPE_EFFECT));
    EXPECT_EQ(3u, m_capture.Created());
    Close(PlayAndWait("a.mp3", SND_TYPE_EFFECT));
    EXPECT_EQ(4u, m_capture.Created());

    SndCacheTestSetBudget(1);
    HSound loop = PlayAndWait("c.mp3", SND_TYPE_EFFECT | SND_FLAG_LOOPING);
    EndAll();
    EXPECT_EQ(1u, SndCacheTestEntryCount());  // the looping one, still playing
    Close(loop);
    Advance(20);
    EXPECT_EQ(0u, SndCacheTestEntryCount());
    EXPECT_EQ(0u, SndCacheGetBytes());
}

// With its type silent a short sound is not decoded at all; loops, music and
// dialog are. A sound skipped so is loaded by its next play.
TEST_F(SndCache, SilentTypesSkipShortSoundsUntilTheyAreHeardAgain) {
    struct Case {
        unsigned type;
        uint32_t flags;
        bool decoded;
    };
    const Case cases[] = {
        {SND_TYPE_BACKGROUND, 0, false},           {SND_TYPE_EFFECT, 0, false},
        {SND_TYPE_UI, 0, false},                   {SND_TYPE_EFFECT, SND_FLAG_LOOPING, true},
        {SND_TYPE_MUSIC, 0, true},                 {SND_TYPE_DIALOG, 0, true},
    };
    // An entry keeps the flags of its first play: one file per case.
    for (const Case& c : cases) {
        const std::string file = "silent" + std::to_string(&c - cases) + ".mp3";
        SCOPED_TRACE(file);
        ASSERT_TRUE(s_fixtures->folder.Write(file, s_fixtures->shortMp3.data(), s_fixtures->shortMp3.size()));
        const unsigned created = m_capture.Created();
        SndSetTypeVolume(c.type, 0.0f);
        HSound sound = SndPlay(s_fixtures->Path(file).c_str(), c.type | c.flags);
        WaitFor([&] { return !SoundOf(sound) || SoundOf(sound)->GetBuffer(); });
        EXPECT_EQ(c.decoded, m_capture.Created() > created);
        Close(sound);
        SndSetTypeVolume(c.type, 0.8f);
    }
    EndAll();
    SndSetTypeVolume(SND_TYPE_EFFECT, 0.0f);
    Close(SndPlay(s_fixtures->Path("a.mp3").c_str(), SND_TYPE_EFFECT));
    Advance(20);
    SndSetTypeVolume(SND_TYPE_EFFECT, 0.8f);
    const unsigned created = m_capture.Created();
    HSound heard = PlayAndWait("a.mp3", SND_TYPE_EFFECT);
    EXPECT_EQ(created + 1, m_capture.Created());
    EXPECT_TRUE(SndIsPlaying(heard));
    Close(heard);
}

// The "AMP" header's trims drop whole samples at both ends; trims longer than
// the sound leave nothing, and the sound does not play.
TEST_F(SndCache, TrimsDropSamplesAndTooLongTrimsLeaveNothing) {
    const Pcm& ref = s_fixtures->shortRef;
    struct Case {
        const char* file;
        uint32_t lead, tail;
        size_t samples;
    };
    const Case cases[] = {
        {"trim.mp3", 1000, 500, ref.size() - 1500},
        {"overtrim.mp3", 0xFFFFFFF0u, 7, 0},
        {"tailtrim.mp3", 5, 0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Bytes file = {'A', 'M', 'P'};
        for (uint32_t v : {c.lead, c.tail})
            for (int i = 0; i < 4; ++i)
                file.push_back((uint8_t)(v >> (8 * i)));
        file.insert(file.end(), s_fixtures->shortMp3.begin(), s_fixtures->shortMp3.end());
        ASSERT_TRUE(s_fixtures->folder.Write(c.file, file.data(), file.size()));
        const unsigned created = m_capture.Created();
        HSound sound = PlayAndWait(c.file, SND_TYPE_EFFECT);
        if (c.samples) {
            ASSERT_EQ(created + 1, m_capture.Created());
            ExpectSamePcm(mp3test::PcmFromBytes(m_capture.CreatedData(created)), Slice(ref, c.lead, c.samples));
        } else {
            EXPECT_EQ(created, m_capture.Created());
            EXPECT_FALSE(SndIsPlaying(sound));
        }
        Close(sound);
    }
}

// A long file streams: its ring starts full, is refilled behind the play
// cursor in whole frames and, once the file has ended, plays out and stops.
TEST_F(SndCache, ALongFileStreamsThroughARing) {
    HSound sound = PlayAndWait("long.mp3", SND_TYPE_EFFECT);
    ASSERT_TRUE(SndIsPlaying(sound));
    EXPECT_EQ(1u, SndGetDeviceCounter(1));
    EXPECT_EQ(RING_BYTES, SndGetDeviceCounter(3));
    const Pcm& ref = s_fixtures->longRef;
    const size_t ringSamples = RING_BYTES / 2;
    ExpectSamePcm(mp3test::PcmFromBytes(m_capture.CreatedData(0)), Slice(ref, 0, ringSamples));

    // Half the ring played: 75 frames follow, keeping 32 bytes clear of the cursor.
    m_capture.SetPosition(0, RING_BYTES / 2);
    const unsigned refill = (RING_BYTES / 2 - SND_STREAM_GUARD_BYTES) / 2304 * 2304;
    ASSERT_TRUE(WaitFor([&] {  // our decoder and the reference may differ by one step
        return std::abs(mp3test::PcmFromBytes(m_capture.CreatedData(0))[refill / 2 - 1] -
                        ref[ringSamples + refill / 2 - 1]) <= 1;
    }));
    ExpectSamePcm(Slice(mp3test::PcmFromBytes(m_capture.CreatedData(0)), 0, refill / 2),
                  Slice(ref, ringSamples, refill / 2));

    // Around the ring until the file is spent.
    unsigned position = RING_BYTES / 2;
    EXPECT_TRUE(WaitFor([&] {
        position = (position + RING_BYTES / 2) % RING_BYTES;
        m_capture.SetPosition(0, position);
        Sleep(170);
        return m_capture.LoopEnded(0);
    }));
    Close(sound);
    EndAll();
    EXPECT_EQ(0u, SndGetDeviceCounter(1));
    EXPECT_EQ(0u, SndGetDeviceCounter(3));
}

// A stream that does not loop plays to the last byte of its file, heard over
// a device that plays its ring exactly, when the file ends just past a turn
// of the ring: the refill that writes the end reaches round to the ring's
// start (the cursor is moved so the refills fall there).
TEST_F(SndCache, AStreamPlaysToTheLastByteWhenItsFileEndsPastATurnOfTheRing) {
    HSound sound = PlayAndWait("long.mp3", SND_TYPE_EFFECT);
    ASSERT_TRUE(SndIsPlaying(sound));
    const Pcm& ref = s_fixtures->longRef;
    const uint64_t CHUNK = 2304, length = 2 * (uint64_t)ref.size();
    ASSERT_EQ(length % CHUNK, 0u);
    const uint64_t turn = length / RING_BYTES * RING_BYTES, past = (length - turn) / CHUNK;  // chunks past the turn
    ASSERT_GT(turn, 0u);
    ASSERT_TRUE(past > 0 && past + 4 < RING_BYTES / CHUNK) << past;
    uint64_t played = 0, written = m_capture.Unlocked(0);
    ASSERT_EQ(written, RING_BYTES);
    // The cursor moved so the next refill writes chunks whole chunks, and the refill.
    auto refill = [&](uint64_t chunks) {
        const uint64_t to = written + 32 + chunks * CHUNK - RING_BYTES;
        ASSERT_GT(to, played);
        ASSERT_TRUE(m_capture.Play(0, (unsigned)(to - played)));
        played = to;
        const uint64_t expected = written + chunks * CHUNK;
        ASSERT_TRUE(WaitFor([&] { return m_capture.Unlocked(0) == expected; })) << m_capture.Unlocked(0);
        written = expected;
    };
    // Up to a chunk before the turn, then a refill reaching a chunk past the file's end.
    while (written < turn - CHUNK) {
        const uint64_t chunks = std::min<uint64_t>(RING_BYTES / 2 / CHUNK, (turn - CHUNK - written) / CHUNK);
        refill(chunks);
        if (HasFatalFailure())
            return;
    }
    refill(past + 2);
    if (HasFatalFailure())
        return;
    // Played out: a quarter ring at a time, kept behind what is written
    // while it loops, until the device stops at the ring's end.
    for (unsigned i = 0; i < 40 && m_capture.Playing(0); ++i) {
        const uint64_t step = std::min<uint64_t>(RING_BYTES / 4, written - 32 - played);
        m_capture.Play(0, (unsigned)step);
        played += step;
        const uint64_t before = written;
        WaitFor([&] { return m_capture.LoopEnded(0) || m_capture.Unlocked(0) > before; });
        written = m_capture.Unlocked(0);
        if (m_capture.LoopEnded(0))
            m_capture.Play(0, RING_BYTES);  // to the ring's end
    }
    EXPECT_FALSE(m_capture.Playing(0));
    const Pcm heard = mp3test::PcmFromBytes(m_capture.Played(0));
    ASSERT_GE(heard.size(), ref.size());
    ExpectSamePcm(Slice(heard, 0, ref.size()), ref);
    for (size_t i = ref.size(); i < heard.size(); ++i)
        ASSERT_EQ(heard[i], 0) << i;
    Close(sound);
    EndAll();
}

// A stream's play position is its place in the whole file over the file's
// length (the reference decoder's), on past the ring's turns.
TEST_F(SndCache, AStreamsPlayPositionIsItsPlaceInTheWholeFile) {
    HSound sound = PlayAndWait("long.mp3", SND_TYPE_DIALOG);
    ASSERT_TRUE(SndIsPlaying(sound));
    const Pcm& ref = s_fixtures->longRef;
    const double length = 2.0 * (double)ref.size();
    ASSERT_GT(length, 2.0 * RING_BYTES);
    EXPECT_EQ(SndGetTime(sound), 0);
    m_capture.SetPosition(0, RING_BYTES / 2);
    EXPECT_FLOAT_EQ(SndGetTime(sound), (float)(RING_BYTES / 2 / length));

    // The decode has seen the cursor there once it refilled the half played;
    // then the cursor turns the ring.
    const size_t ringSamples = RING_BYTES / 2;
    const unsigned refill = (RING_BYTES / 2 - SND_STREAM_GUARD_BYTES) / 2304 * 2304;
    ASSERT_TRUE(WaitFor([&] {
        return std::abs(mp3test::PcmFromBytes(m_capture.CreatedData(0))[refill / 2 - 1] -
                        ref[ringSamples + refill / 2 - 1]) <= 1;
    }));
    m_capture.SetPosition(0, RING_BYTES / 4);
    EXPECT_FLOAT_EQ(SndGetTime(sound), (float)((RING_BYTES + RING_BYTES / 4) / length));
    Close(sound);
    EndAll();
}

TEST_F(SndCache, AFadeLowersTheVolumeToSilenceThenLetsGo) {
    HSound sound = PlayAndWait("short.mp3", SND_TYPE_EFFECT);
    SndDeviceSound* copy = SoundOf(sound)->GetBuffer();
    ASSERT_TRUE(copy);
    const unsigned live = m_capture.Live();
    SndStopFade(sound, 200);
    EXPECT_FALSE(SndIsPlaying(sound));
    EXPECT_EQ(live, m_capture.Live());  // the fade holds the copy
    EXPECT_TRUE(WaitFor([&] { return m_capture.Live() == live - 1; }));
    const std::vector<int> volumes = m_capture.Volumes(copy);
    ASSERT_GE(volumes.size(), 3u);
    for (size_t i = 2; i < volumes.size(); ++i)
        EXPECT_LE(volumes[i], volumes[i - 1]);
    EXPECT_EQ(SND_MILLIBELS_SILENT, volumes.back());
    Close(sound);
}

// Stopping everything fades every playing sound out on the decode thread.
TEST_F(SndCache, StopAllFadesEverySound) {
    HSound first = PlayAndWait("short.mp3", SND_TYPE_EFFECT);
    HSound second = PlayAndWait("a.mp3", SND_TYPE_DIALOG);
    SndDeviceSound* copies[] = {SoundOf(first)->GetBuffer(), SoundOf(second)->GetBuffer()};
    ASSERT_TRUE(copies[0] && copies[1]);
    const unsigned live = m_capture.Live();
    SndStopAll(200);
    EXPECT_FALSE(SndIsPlaying(first));
    EXPECT_FALSE(SndIsPlaying(second));
    EXPECT_TRUE(WaitFor([&] { return m_capture.Live() == live - 2; }));
    for (SndDeviceSound* copy : copies) {
        const std::vector<int> volumes = m_capture.Volumes(copy);
        ASSERT_GE(volumes.size(), 3u);
        EXPECT_EQ(SND_MILLIBELS_SILENT, volumes.back());
    }
    Close(first);
    Close(second);
}

// A script file is compiled once and plays the sounds it names beside it; a
// device change keeps its code, and it plays on the new device.
TEST_F(SndCache, AScriptFilePlaysItsSoundsAndOutlivesADeviceChange) {
    const std::vector<uint8_t> script = CSndAsm()
                                            .Sound(L"short.mp3")
                                            .Label("loop")
                                            .Push(0)
                                            .Op(SND_OP_PLAY)
                                            .Push(300)
                                            .Op(SND_OP_WAIT)
                                            .Jump(SND_OP_JUMP, "loop")
                                            .Container();
    ASSERT_TRUE(s_fixtures->folder.Write("amb.scr", script.data(), script.size()));
    HSound amb = SndPlay(s_fixtures->Path("amb.scr").c_str(), SND_TYPE_BACKGROUND);
    ASSERT_TRUE(WaitFor([&] { return m_capture.Duplicated() >= 1; }));
    EXPECT_TRUE(SndIsPlaying(amb));
    EXPECT_EQ(1u, SndGetDeviceCounter(2));
    EXPECT_EQ(2u, SndCacheTestEntryCount());

    SndSetHardwareMix(1);  // the device is made again: the decoded entry goes, the script stays
    EXPECT_EQ(1u, SndCacheTestEntryCount());
    EXPECT_EQ(script.size(), SndGetDeviceCounter(3));
    EXPECT_TRUE(SndIsPlaying(amb));
    const unsigned copies = m_capture.Duplicated();
    EXPECT_TRUE(WaitFor([&] { return m_capture.Duplicated() > copies; }));
    Close(amb);
}

TEST_F(SndCache, AFilteredSoundReportsItsLevel) {
    HSound sound = PlayAndWait("short.mp3", SND_TYPE_DIALOG | SND_FLAG_FILTER);
    Advance(20);
    Advance(20);
    const float level = SndGetLevel(sound);
    EXPECT_GT(level, 0.05f);  // a sweep at half of full scale: 0.45 targeted, held at 0.4
    EXPECT_LE(level, 0.4f);
    Close(sound);
}

// The music add-on's stream: the stand-in add-on's tone fills the ring, and
// closing the handle ends the stream.
TEST_F(SndCache, TheMusicAddonStreamsItsTone) {
    ASSERT_TRUE(SndInstallStandInAddon());

    const uint32_t params[ARTISTRY_PARAM_WORDS] = {1, 0, 0, 0, 0, 0};
    HDecodeTask task = SndDecodeCreateAddonTask(ArtistryStartStream(params));
    SndDeviceSound* ring = nullptr;
    unsigned bytes = 0;
    SndWaveFormat format = {};
    ASSERT_TRUE(WaitFor([&] { return SndDecodePoll(&task, &ring, &bytes, &format) != 0; }));
    ASSERT_TRUE(ring);
    EXPECT_EQ(22050u, format.samplesPerSec);
    EXPECT_EQ(22050u * 2 * 4, bytes);  // four seconds
    const Pcm tone = mp3test::PcmFromBytes(m_capture.CreatedData(0));
    ASSERT_EQ(bytes / 2, tone.size());
    for (size_t n = 0; n < tone.size(); n += 4999)
        EXPECT_NEAR(12000.0 * std::sin(2 * 3.14159265358979 * 440.0 * (double)n / 22050.0), tone[n], 1.0) << n;

    HandleClose(HandleToRec(task));
    EXPECT_TRUE(WaitFor([] { return ArtistryGetStatus() == ARTISTRY_LOADED; }));  // the task stopped the stream
    SndGetDevice()->ReleaseSound(ring);
    SndRemoveStandInAddon();
}

TEST(SndDecode, LongFilesStreamUnlessALoopNeedsItsTrims) {
    struct Case {
        unsigned bytes;
        uint32_t flags;
        bool trimmed;
        bool streams;
    };
    const Case cases[] = {
        {200 * 1024, 0, false, false},
        {256 * 1024, 0, false, false},
        {256 * 1024 + 1, 0, false, true},
        {300 * 1024, 0, true, true},
        {300 * 1024, SND_FLAG_LOOPING, true, false},
        {300 * 1024, SND_FLAG_LOOP_COUNT, true, false},
        {300 * 1024, SND_FLAG_LOOPING, false, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data(c.bytes);
        if (c.trimmed)
            data = {'A', 'M', 'P', 0, 1, 0, 0, 0, 0, 0, 0}, data.resize(c.bytes);
        EXPECT_EQ(c.streams, SndDecodeShouldStream(data.data(), c.bytes, c.flags)) << c.bytes << " " << c.flags;
    }
}

}  // namespace
