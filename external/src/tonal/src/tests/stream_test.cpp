/*
 * Plays streams through the WAV writer and compares the mix with the source frames, covering ring
 * sizes, loops, seeks, sentences of sub-sounds, failing files and sounds filled by callbacks. With
 * INIT_STREAM_FROM_UPDATE a test refills within its own update calls and needs no waiting; without
 * it the stream thread refills, and the test waits for that thread's passes between blocks. The
 * later tests race that thread against seeks, stops and releases to check the order in which locks
 * are taken. Callbacks get at their data through globals such as `s_failing` and `s_source`, which
 * a test must set up before it creates the sound.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "external/src/tonal/src/tests/pcm_sound.h"
#include "external/src/tonal/src/tests/stream_fixture.h"
#include "external/src/tonal/src/tests/watchdog.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_stream.h"
#include "external/src/tonal/src/tonal_systemi.h"

// WAV files streamed into the WAV writer and read back frame by frame.
namespace {

using namespace tonal;
using namespace streamtest;

// The wanted block is the smallest multiple of the codec block that reaches 256 frames, and the
// ring is the decode size rounded down to whole blocks, but no less than two of them. For a codec
// block of 100 that gives 300, and 17640 / 300 = 58 blocks, or 17400 frames. For 4096 with a
// decode size of 1000 not even one block fits, so the ring is 2 * 4096 = 8192.
TEST(StreamRing, IsTheDecodeSizeInWholeBlocks) {
    struct Case {
        uint32_t block, decode, wantBlock, wantRing;
    } cases[] = {
        {1, 17640, 256, 17408},    // one frame per block at 44100 Hz, 400 ms
        {0, 17640, 17640, 35280},  // no codec block: twice the decode size
        {1024, 17640, 1024, 17408},
        {100, 17640, 300, 17400},
        {4096, 1000, 4096, 8192},
    };
    for (const Case& c : cases) {
        uint32_t block = 0, ring = 0;
        StreamRingSize(c.block, c.decode, &block, &ring);
        EXPECT_EQ(block, c.wantBlock) << c.block;
        EXPECT_EQ(ring, c.wantRing) << c.block;
    }
}

// At 44100 Hz the decode size of 400 ms is 17640 frames. With no codec block the refill block is
// that whole size and the ring holds two of them, 35280 frames.
TEST_F(Streaming, AWavFileGetsTheRingOfItsDecodeBuffer) {
    Start(INIT_STREAM_FROM_UPDATE);
    Stream* stream = Open(Signal(2000), STREAM_2D | MODE_LOOP_OFF, 44100);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->isStream());
    EXPECT_EQ(stream->length, 2000u);
    // The codec reads PCM in no blocks of its own.
    EXPECT_EQ(stream->streamSample->length, 35280u);
    EXPECT_EQ(stream->refillBlock, 17640);
}

TEST_F(Streaming, AStreamLongerThanItsRingPlaysToTheEndAndStops) {
    Start(INIT_STREAM_FROM_UPDATE);
    const uint32_t frames = 40000;  // more than twice the ring
    const std::vector<int16_t> pcm = Signal(frames);
    Stream* stream = Open(pcm, STREAM_2D | MODE_LOOP_OFF);
    ASSERT_NE(stream, nullptr);
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    // The division drops a partial block, so the spare blocks cover the stream's tail and give the
    // channel time to be retired.
    Mix(frames / BLOCK + 4);
    // The handle of a channel that has ended is no longer valid, so the call reports that instead
    // of writing "not playing"; the variable only serves as the out parameter.
    uint8_t playing = 1;
    EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);  // ended and retired
    ExpectPlayedOnce(pcm, frames);
}

// The loop count is the number of repeats after the first play, so 2 gives 3 * 9000 = 27000
// frames. It is set while the channel is still paused, before anything is mixed.
TEST_F(Streaming, ALoopCountOfTwoPlaysTheStreamThreeTimes) {
    Start(INIT_STREAM_FROM_UPDATE);
    const uint32_t frames = 9000;
    const std::vector<int16_t> pcm = Signal(frames);
    ASSERT_NE(Open(pcm, STREAM_2D | MODE_LOOP_NORMAL), nullptr);
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetLoopCount(channel, 2), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(3 * frames / BLOCK + 4);
    uint8_t playing = 1;
    EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    // One comparison runs across both loop seams, with the source index wrapping at 9000, so a
    // gap, a repeated frame or a new ramp at a seam would fail it.
    ExpectSource(out, start + RAMP, pcm, RAMP, 3 * frames - RAMP);
    ExpectSilence(out, start + 3 * frames);
}

// Two blocks are played from the start, then the stream jumps to frame 96000 and plays its last
// 4000 frames. The jump must show at the very next block, with no old frames left over from the
// ring.
TEST_F(Streaming, ASeekGoesOnFromTheNewPositionAndReportsIt) {
    Start(INIT_STREAM_FROM_UPDATE);
    const uint32_t frames = 100000;
    const std::vector<int16_t> pcm = Signal(frames);
    ASSERT_NE(Open(pcm, STREAM_2D | MODE_LOOP_OFF), nullptr);
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(2);
    const uint32_t to = 96000;  // beyond the ring, two seconds in
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    ASSERT_EQ(object->setPosition(to, 2), RESULT_OK);
    // The new position is reported before anything more is mixed: 96000 frames at 48000 a second
    // are the 2000 expected in this unit.
    uint32_t position = 0;
    ASSERT_EQ(TonalChannelGetPosition(channel, &position, 1), RESULT_OK);
    EXPECT_EQ(position, 2000u);
    // The stream's length is already out of range, the last valid position being frames - 1. The
    // refused seek must not disturb the one before it.
    EXPECT_EQ(object->setPosition(frames, 2), RESULT_INVALID_PARAM);
    Mix(8);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, pcm, RAMP, 2 * BLOCK - RAMP);
    // Compared from the first frame after the jump, without skipping RAMP frames, so a seek may
    // not fade the sound in again.
    ExpectSource(out, start + 2 * BLOCK, pcm, to, frames - to);
    ExpectSilence(out, start + 2 * BLOCK + (frames - to));
}

// 500 ms at 48000 Hz is frame 24000. The paused channel already reports it, and the first frame
// heard must come from there, leaving 40000 - 24000 = 16000 frames until the end.
TEST_F(Streaming, AnInitialPositionIsWhereTheFirstPlayBegins) {
    Start(INIT_STREAM_FROM_UPDATE);
    const uint32_t frames = 40000, from = 24000;  // half a second in, at 48 kHz
    const std::vector<int16_t> pcm = Signal(frames);
    const std::vector<uint8_t> bytes = WavFile(pcm, 2, 48000);
    ASSERT_TRUE(folder_.Write("source.wav", bytes.data(), bytes.size()));
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    info.initialPosition = 500;
    info.initialPositionUnit = TIMEUNIT_MS;
    ASSERT_EQ(TonalSystemCreateSound(system_, folder_.Win("source.wav").c_str(), STREAM_2D | MODE_LOOP_OFF, &info,
                                     &sound_),
              RESULT_OK);
    TonalChannel channel = Play();
    uint32_t position = 0;
    ASSERT_EQ(TonalChannelGetPosition(channel, &position, TIMEUNIT_PCM), RESULT_OK);
    EXPECT_EQ(position, from);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(int((frames - from) / BLOCK) + 2);
    uint8_t playing = 1;
    EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);  // it ended at the stream's end
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, pcm, from + RAMP, frames - from - RAMP);
    ExpectSilence(out, start + frames - from);
}

// INIT_VOL0_BECOMES_VIRTUAL lets a channel at volume 0 give up its real voice, but a stream must
// keep its own, since that voice is part of the stream. Its time also has to run on while silent,
// so that it ends after its 3000 frames.
TEST_F(Streaming, ASilencedStreamKeepsItsStreamVoiceAndEnds) {
    Start(INIT_STREAM_FROM_UPDATE | INIT_VOL0_BECOMES_VIRTUAL);
    const uint32_t frames = 3000;
    Stream* stream = Open(Signal(frames), STREAM_2D | MODE_LOOP_OFF);
    ASSERT_NE(stream, nullptr);
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    // Set before the first block is mixed, so the whole output can be expected to be silent.
    ASSERT_EQ(TonalChannelSetVolume(channel, 0.0f), RESULT_OK);
    Mix(1);
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    EXPECT_EQ(object->real[0], &stream->channel);
    Mix(frames / BLOCK + 3);
    uint8_t playing = 1;
    EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);
    ExpectSilence(Written(), 0);
}

// A stream from a file that cannot seek, as a net stream's.
TEST_F(Streaming, AStreamThatCannotSeekGoesBackToItsStartOnlyBeforeItStreamed) {
    Start(INIT_STREAM_FROM_UPDATE);
    const uint32_t frames = 40000;
    const std::vector<int16_t> pcm = Signal(frames);
    Stream* stream = Open(pcm, STREAM_2D | MODE_LOOP_OFF);
    ASSERT_NE(stream, nullptr);
    // The flag is cleared only after opening, so the codec could still seek freely while it read
    // the header and filled the ring.
    stream->codec->file->flags &= ~uint32_t(FILE_SEEKABLE);
    TonalChannel channel = Play();
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    // Nothing has been mixed yet, so the ring still begins with frame 0 and going there needs no
    // file seek. Frame 100 is refused even now, and after two blocks frame 0 is refused as well.
    EXPECT_EQ(object->setPosition(0, 2), RESULT_OK);
    EXPECT_EQ(object->setPosition(100, 2), RESULT_FILE_COULD_NOT_SEEK);
    Mix(2);
    EXPECT_EQ(object->setPosition(0, 2), RESULT_FILE_COULD_NOT_SEEK);
    Mix(frames / BLOCK + 2);
    // The refused seeks must leave the playback untouched: the source is still heard once, whole
    // and without a break.
    ExpectPlayedOnce(pcm, frames);
}

// A file with a bad stretch, as a broken disk would have; the tags at its end
// are read as usual.
struct FailingFile {
    std::vector<uint8_t> bytes;
    uint32_t at = 0;
    uint32_t failFrom = 0;
    uint32_t failTo = 0;
};
// The open callback finds its file here, whatever name it is asked for, so this must point to a
// live FailingFile before the sound is created. The other callbacks work from the handle.
FailingFile* s_failing;

TonalResult FailingOpen(const void*, int, uint32_t* size, void** handle, void**) {
    *size = uint32_t(s_failing->bytes.size());
    *handle = s_failing;
    return RESULT_OK;
}
// Leaves the handle alone: TearDown closes the sound after the test body has ended, when the
// FailingFile on its stack no longer exists.
TonalResult FailingClose(void*, void*) {
    return RESULT_OK;
}
// Fails when the requested range touches [failFrom, failTo), without moving the cursor or handing
// out a part. With failFrom at 160000, 2000 bytes from 158000 still succeed and 2001 fail. With
// both bounds left at 0 no read fails.
TonalResult FailingRead(void* handle, void* buffer, uint32_t bytes, uint32_t* bytesRead, void*) {
    auto* file = static_cast<FailingFile*>(handle);
    *bytesRead = 0;
    if (file->at + bytes > file->failFrom && file->at < file->failTo)
        return RESULT_FILE_BAD;
    // A request past the end hands out what is left and reports the end of file: 100 bytes asked
    // with 44 left copies 44 and returns RESULT_FILE_EOF.
    const uint32_t left = uint32_t(file->bytes.size()) - file->at;
    *bytesRead = bytes < left ? bytes : left;
    std::memcpy(buffer, file->bytes.data() + file->at, *bytesRead);
    file->at += *bytesRead;
    return *bytesRead < bytes ? RESULT_FILE_EOF : RESULT_OK;
}
TonalResult FailingSeek(void* handle, uint32_t offset, void*) {
    static_cast<FailingFile*>(handle)->at = offset;
    return RESULT_OK;
}

// A stream whose sub-sounds are streams of the given lengths, each its own signal.
class Sentences : public Streaming {
protected:
    // Opens an ordinary stream as the parent, gives it a sub-sound table by hand and fills each
    // slot with a stream from a file of its own. Must follow Start. Returns null if the parent
    // cannot be opened.
    Stream* OpenWithSubsounds(std::initializer_list<uint32_t> lengths, uint32_t mode) {
        Stream* parent = Open(Signal(500), mode);
        if (!parent)
            return nullptr;
        // The parent's own 500 frames are not expected in the mix; once a sentence is set, its
        // entries decide what is heard.
        parent->subsounds = static_cast<SoundI**>(
            TonalMemAlloc(uint32_t(lengths.size() * sizeof(SoundI*)), "test", 1, 0, true));
        parent->numSubsounds = int32_t(lengths.size());
        int32_t index = 0;
        for (uint32_t frames : lengths) {
            const std::vector<int16_t> pcm = SubsoundSignal(index, frames);
            const std::string name = "sub" + std::to_string(index) + ".wav";
            const std::vector<uint8_t> bytes = WavFile(pcm, 2, 48000);
            EXPECT_TRUE(folder_.Write(name.c_str(), bytes.data(), bytes.size()));
            // Kept in a local and not in `sound_`, so the fixture releases only the parent.
            TonalSound sub = nullptr;
            EXPECT_EQ(TonalSystemCreateSound(system_, folder_.Win(name.c_str()).c_str(), mode, nullptr, &sub),
                      RESULT_OK);
            EXPECT_EQ(parent->setSubsound(index, static_cast<SoundI*>(sub)), RESULT_OK);
            // Kept by sub-sound index, so Concatenated can build the expected signal for whatever
            // order a test plays. It is only appended to, so a test that opens twice has to clear
            // it first.
            pcm_.push_back(pcm);
            ++index;
        }
        return parent;
    }
    std::vector<std::vector<int16_t>> pcm_;
};

// An entry may occur more than once. The order 1, 0, 1 makes 5000 + 3000 + 5000 = 13000 frames,
// and the seams at 5000 and 8000 must show neither a gap nor a ramp.
TEST_F(Sentences, ASentencePlaysItsEntriesBackToBack) {
    Start(INIT_STREAM_FROM_UPDATE);
    Stream* stream = OpenWithSubsounds({3000, 5000}, STREAM_2D | MODE_LOOP_OFF);
    ASSERT_NE(stream, nullptr);
    const int32_t order[] = {1, 0, 1};
    ASSERT_EQ(stream->setSubsoundSentence(order, 3), RESULT_OK);
    EXPECT_EQ(stream->length, 13000u);
    const std::vector<int16_t> pcm = Concatenated(pcm_, {1, 0, 1});
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(13000 / BLOCK + 4);
    uint8_t playing = 1;
    EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);
    ExpectPlayedOnce(pcm, 13000);
}

// The loop covers the whole sentence and not its last entry: 2500 + 4000 = 6500 frames, played
// twice for a loop count of 1. Frame 6500 of the play must be frame 0 of the first entry again.
TEST_F(Sentences, ALoopingSentenceStartsAgainAtItsFirstEntry) {
    Start(INIT_STREAM_FROM_UPDATE);
    Stream* stream = OpenWithSubsounds({2500, 4000}, STREAM_2D | MODE_LOOP_NORMAL);
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(stream->setSubsoundSentence(nullptr, 0), RESULT_OK);  // every sub-sound in order
    const std::vector<int16_t> pcm = Concatenated(pcm_, {0, 1});
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetLoopCount(channel, 1), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(2 * 6500 / BLOCK + 4);
    uint8_t playing = 1;
    EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, pcm, RAMP, 2 * 6500 - RAMP);
    ExpectSilence(out, start + 2 * 6500);
}

// The entries begin at frames 0, 3000 and 8000. Entry 2 therefore leaves 12000 - 8000 = 4000
// frames to play, while frame 4000 is frame 1000 of the second entry and leaves 8000.
TEST_F(Sentences, ASeekPlaysOnFromItsEntry) {
    struct Case {
        uint32_t position, unit, from;
    } cases[] = {
        {2, TIMEUNIT_SENTENCE, 8000},  // the start of the last entry
        {4000, TIMEUNIT_PCM, 4000},    // within the second entry
    };
    for (const Case& c : cases) {
        // Each case runs a system of its own. Written has released the previous one by then, but
        // the expected signals of the last round would still be here.
        pcm_.clear();
        Start(INIT_STREAM_FROM_UPDATE);
        Stream* stream = OpenWithSubsounds({3000, 5000, 4000}, STREAM_2D | MODE_LOOP_OFF);
        ASSERT_NE(stream, nullptr);
        ASSERT_EQ(stream->setSubsoundSentence(nullptr, 0), RESULT_OK);
        const std::vector<int16_t> pcm = Concatenated(pcm_, {0, 1, 2});
        TonalChannel channel = Play();
        ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
        Mix(2);
        ChannelI* object = nullptr;
        ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
        ASSERT_EQ(object->setPosition(c.position, c.unit), RESULT_OK);
        const uint32_t rest = 12000 - c.from;
        Mix(int(rest / BLOCK) + 4);
        const std::vector<Frame> out = Written();
        const size_t start = FirstSound(out);
        ExpectSource(out, start + RAMP, pcm, RAMP, 2 * BLOCK - RAMP);
        ExpectSource(out, start + 2 * BLOCK, pcm, c.from, rest);
        ExpectSilence(out, start + 2 * BLOCK + rest);
    }
}

// The order 2, 1, 0 puts the entries at frames 0, 300 and 500, so entry numbers and sub-sound
// numbers differ. A position is first set in frames and then read back in the unit under test.
TEST_F(Sentences, PositionsAndSeeksCountInEntries) {
    Start(INIT_STREAM_FROM_UPDATE);
    Stream* stream = OpenWithSubsounds({100, 200, 300}, STREAM_2D | MODE_LOOP_OFF);
    ASSERT_NE(stream, nullptr);
    const int32_t order[] = {2, 1, 0};
    ASSERT_EQ(stream->setSubsoundSentence(order, 3), RESULT_OK);  // lengths 300, 200, 100
    TonalChannel channel = Play();
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(1);
    ASSERT_EQ(TonalChannelSetPaused(channel, true), RESULT_OK);
    struct Case {
        // Frame 450 is frame 150 of entry 1, which is 600 bytes at 4 bytes a frame and 3 ms at
        // 48000 Hz, rounded down. Frames 299 and 300 lie on either side of a seam. Frame 599 is
        // the last one, in entry 2, which plays sub-sound 0, so it tells the two numberings apart.
        uint32_t at, unit, want;
    } cases[] = {
        {450, TIMEUNIT_SENTENCE, 1},          {450, TIMEUNIT_SENTENCE_SUBSOUND, 1},
        {450, TIMEUNIT_SENTENCE_PCM, 150},    {450, TIMEUNIT_SENTENCE_PCMBYTES, 600},
        {450, TIMEUNIT_SENTENCE_MS, 3},       {299, TIMEUNIT_SENTENCE, 0},
        {300, TIMEUNIT_SENTENCE, 1},          {599, TIMEUNIT_SENTENCE_SUBSOUND, 0},
        {599, TIMEUNIT_SENTENCE_PCM, 99},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(object->setPosition(c.at, TIMEUNIT_PCM), RESULT_OK);
        uint32_t position = 0;
        ASSERT_EQ(TonalChannelGetPosition(channel, &position, c.unit), RESULT_OK);
        EXPECT_EQ(position, c.want) << c.at << " in unit " << c.unit;
    }
    // Seeking to an entry starts it.
    ASSERT_EQ(object->setPosition(2, TIMEUNIT_SENTENCE), RESULT_OK);
    // Entry 2 begins after 300 + 200 = 500 frames. The stream's cursor moves to the entry too, and
    // entry 3 is refused because the sentence has only entries 0 to 2.
    uint32_t position = 0;
    ASSERT_EQ(TonalChannelGetPosition(channel, &position, TIMEUNIT_PCM), RESULT_OK);
    EXPECT_EQ(position, 500u);
    EXPECT_EQ(stream->sentenceCursor, 2);
    EXPECT_EQ(object->setPosition(3, TIMEUNIT_SENTENCE), RESULT_INVALID_PARAM);
}

// A stream without a sentence has no entries to count in, so both reading and setting a position
// in that unit are refused, even for position 0.
TEST_F(Streaming, SentenceUnitsNeedASentence) {
    Start(INIT_STREAM_FROM_UPDATE);
    Stream* stream = Open(Signal(3000), STREAM_2D | MODE_LOOP_OFF);
    ASSERT_NE(stream, nullptr);
    TonalChannel channel = Play();
    uint32_t position = 0;
    EXPECT_EQ(TonalChannelGetPosition(channel, &position, TIMEUNIT_SENTENCE), RESULT_INVALID_PARAM);
    EXPECT_EQ(stream->channel.setPosition(0, TIMEUNIT_SENTENCE), RESULT_INVALID_PARAM);
}

TEST_F(Streaming, ACodecFailingMidwayStopsTheChannelAndReportsTheErrorState) {
    Start(INIT_STREAM_FROM_UPDATE);
    FailingFile file;
    file.bytes = WavFile(Signal(60000), 2, 48000);
    // The header takes 44 bytes and a frame 4, so the bad stretch begins almost 39989 frames in.
    // Opening has to succeed first, so it must lie beyond what the first fill reads.
    file.failFrom = 160000;  // after the first ring, within the first refill
    // The last 4096 bytes stay readable for whatever is looked up at the end of the file while it
    // is opened.
    file.failTo = uint32_t(file.bytes.size()) - 4096;
    s_failing = &file;
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    info.fileOpen = FailingOpen;
    info.fileClose = FailingClose;
    info.fileRead = FailingRead;
    info.fileSeek = FailingSeek;
    ASSERT_EQ(TonalSystemCreateSound(system_, "broken", STREAM_2D | MODE_LOOP_OFF, &info, &sound_), RESULT_OK);
    auto* stream = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    // The error appears once a refill reaches the bad stretch. The limit of 40 updates makes the
    // test fail instead of hanging if it never does.
    for (int i = 0; i < 40 && stream->openState != OPENSTATE_ERROR; ++i)
        ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_EQ(stream->openState, OPENSTATE_ERROR);
    // One more update after the error state is seen, before the channel is expected to be gone.
    Mix(1);
    uint8_t playing = 1;
    EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);
    s_failing = nullptr;
}

// The stream thread refills the ring while the caller mixes: after each
// block the test waits for the thread to have made a pass after it.
TEST_F(Streaming, TheStreamThreadKeepsTheRingFilled) {
    Start(0);
    const uint32_t frames = 60000;
    const std::vector<int16_t> pcm = Signal(frames);
    Stream* stream = Open(pcm, STREAM_2D | MODE_LOOP_OFF);
    ASSERT_NE(stream, nullptr);
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    // Part of the stream, so it must not be used after ExpectPlayedOnce, which releases the sound.
    ChannelStream& voice = stream->channel;
    for (uint32_t i = 0; i < frames / BLOCK + 4; ++i)
        MixAndWaitForTheStreamThread(voice);
    ExpectPlayedOnce(pcm, frames);
}

}  // namespace

namespace {

// Called when the open is over, whether it succeeded or not. It ignores the result, so a test that
// cares has to look at openState afterwards.
TonalResult Opened(TonalSound sound, TonalResult) {
    SetEvent(static_cast<HANDLE>(sound->userData));
    return RESULT_OK;
}

// A stream of `pcm` made without blocking, once the loader has opened it.
class NonBlockingStreams : public Streaming {
protected:
    // Create returns before the stream is open, so the event passed as user data is waited for.
    // Callers wrap this in ASSERT_NO_FATAL_FAILURE because a failed ASSERT here leaves only this
    // helper and not the test.
    void OpenWithoutBlocking(const std::vector<int16_t>& pcm) {
        const std::vector<uint8_t> bytes = WavFile(pcm, 2, 48000);
        ASSERT_TRUE(folder_.Write("source.wav", bytes.data(), bytes.size()));
        HANDLE opened = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        TonalCreateSoundExInfo info = {};
        info.size = sizeof(info);
        info.nonBlockDone = Opened;
        // The callback receives nothing but the sound and a result, so the event travels in the
        // sound's user data. It has to be set before the create call, as the loader may finish at
        // any moment after it.
        info.userData = opened;
        ASSERT_EQ(TonalSystemCreateSound(system_, folder_.Win("source.wav").c_str(),
                                         STREAM_2D | MODE_LOOP_OFF | MODE_NONBLOCKING, &info, &sound_),
                  RESULT_OK);
        ASSERT_EQ(WaitForSingleObject(opened, 10000), WAIT_OBJECT_0);
        CloseHandle(opened);
    }
};

// A stream made without blocking: a seek asked on the caller's thread is left
// to the stream thread instead of waiting for its locks.
TEST_F(NonBlockingStreams, ASeekIsCarriedOutByTheStreamThread) {
    Start(0);
    const uint32_t frames = 100000;
    const std::vector<int16_t> pcm = Signal(frames);
    ASSERT_NO_FATAL_FAILURE(OpenWithoutBlocking(pcm));
    ASSERT_EQ(sound_->openState, OPENSTATE_READY);
    auto* stream = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    MixAndWaitForTheStreamThread(stream->channel);
    MixAndWaitForTheStreamThread(stream->channel);
    const uint32_t to = 90000;
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    // Returns at once with the target only noted in `pendingSeek`; -1 there means that no seek is
    // waiting.
    ASSERT_EQ(object->setPosition(to, 2), RESULT_OK);
    EXPECT_EQ(stream->channel.pendingSeek, int64_t(to));
    // No block is mixed while the thread carries out the seek, so the output goes straight from
    // the first two blocks to frame 90000.
    const uint32_t seen = stream->channel.passes;
    for (int wait = 0; wait < 5000 && stream->channel.passes - seen < 1; ++wait)
        Sleep(1);
    EXPECT_EQ(stream->channel.pendingSeek, -1);
    for (uint32_t i = 0; i < (frames - to) / BLOCK + 3; ++i)
        MixAndWaitForTheStreamThread(stream->channel);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, pcm, RAMP, 2 * BLOCK - RAMP);
    ExpectSource(out, start + 2 * BLOCK, pcm, to, frames - to);
    ExpectSilence(out, start + 2 * BLOCK + (frames - to));
}

// A stop takes the stream lock and then the update lock; the stream thread
// carrying out a pending seek takes them in the same order, so that a stop
// under way never waits for it.
struct UpdateLockTaker {
    SystemI* system;
    HANDLE taken;
};

// Sets the event only once it has the lock, so the test can see whether the lock was free by
// waiting with a time limit. Taking the lock on the test's own thread would hang it if the lock
// were held.
DWORD WINAPI TakeUpdateLock(void* data) {
    auto* taker = static_cast<UpdateLockTaker*>(data);
    TonalCritSectionEnter(taker->system->streamUpdateLock);
    SetEvent(taker->taken);
    TonalCritSectionLeave(taker->system->streamUpdateLock);
    return 0;
}

TEST_F(NonBlockingStreams, AStreamThreadSeekWaitingForTheStreamLockDoesNotHoldTheUpdateLock) {
    Start(0);
    ASSERT_NO_FATAL_FAILURE(OpenWithoutBlocking(Signal(100000)));
    auto* stream = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    MixAndWaitForTheStreamThread(stream->channel);
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);

    UpdateLockTaker taker = {system_, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    // With this lock held the stream thread can accept the seek but not finish it. setPosition
    // itself must return here, as the stream was made without blocking and leaves the work to that
    // thread.
    TonalCritSectionEnter(system_->streamLock);  // as a stop begins
    ASSERT_EQ(object->setPosition(50000, 2), RESULT_OK);
    for (int wait = 0; wait < 5000 && stream->channel.pendingSeek >= 0; ++wait)
        Sleep(1);
    EXPECT_EQ(stream->channel.pendingSeek, -1);  // the stream thread took it and waits for the lock
    // If the stream thread held the update lock while waiting for the stream lock, this thread
    // could not get it and the wait below would run into its 5 seconds.
    HANDLE thread = CreateThread(nullptr, 0, TakeUpdateLock, &taker, 0, nullptr);
    const DWORD got = WaitForSingleObject(taker.taken, 5000);
    // Released before the result is checked and the thread joined, so that even in the failing
    // case both threads can go on and the join ends.
    TonalCritSectionLeave(system_->streamLock);
    EXPECT_EQ(got, WAIT_OBJECT_0);
    // `taker` lives on this stack and the thread uses it, so the thread must have ended before the
    // test returns.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(taker.taken);
}

}  // namespace

namespace {

// The game's set-up: a real-time output with its mixer thread and the stream
// thread refilling while the caller plays, seeks and stops streams.
TEST(StreamsWhileMixing, PlaysSeeksAndStopsUnderTheMixerAndStreamThreads) {
    HostFolder folder("tonal-stream-mixing");
    const std::vector<uint8_t> bytes = WavFile(Signal(30000), 2, 44100);
    ASSERT_TRUE(folder.Write("a.wav", bytes.data(), bytes.size()));
    TonalSystem system = nullptr;
    ASSERT_EQ(TonalSystemCreate(&system), RESULT_OK);
    ASSERT_EQ(TonalSystemSetOutput(system, OUTPUT_NOSOUND), RESULT_OK);
    ASSERT_EQ(TonalSystemSetSoftwareChannels(system, 8), RESULT_OK);
    ASSERT_EQ(TonalSystemInit(system, 8, 0, nullptr), RESULT_OK);
    TonalSound sounds[3] = {};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(TonalSystemCreateSound(system, folder.Win("a.wav").c_str(),
                                         STREAM_2D | (i == 1 ? MODE_LOOP_NORMAL : MODE_LOOP_OFF), nullptr, &sounds[i]),
                  RESULT_OK);
    TonalChannel channels[3] = {};
    for (int round = 0; round < 150; ++round) {
        const int i = round % 3;
        // As 3 and 4 have no common factor, the stops go round all the streams: rounds 0, 4 and 8
        // hit streams 0, 1 and 2. The result is ignored, since the channel may have ended already
        // or never have been played.
        if (round % 4 == 0)
            TonalChannelStop(channels[i]);
        ChannelI* object = nullptr;
        // An invalid handle means the stream was stopped or reached its end, so it is played
        // afresh. Otherwise some rounds seek: round 11 goes to frame 11 * 97 = 1067, and the
        // modulus keeps the target within the 30000 frames.
        if (TonalValidateChannel(channels[i], &object) != RESULT_OK) {
            ASSERT_EQ(TonalSystemPlaySound(system, -1, sounds[i], false, &channels[i]), RESULT_OK);
        } else if (round % 5 == 1) {
            EXPECT_EQ(object->setPosition(uint32_t(round * 97 % 29000), 2), RESULT_OK);
        }
        ASSERT_EQ(TonalSystemUpdate(system), RESULT_OK);
        if (round % 10 == 0)
            Sleep(1);  // lets the stream thread come round between the calls
    }
    for (TonalSound sound : sounds)
        EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
    EXPECT_EQ(TonalSystemRelease(system), RESULT_OK);
}

// Sounds the caller fills: its routines hand out `pcm` from a cursor that seeks move.
struct UserSeek {
    int32_t subsound;
    uint32_t position, unit;
};
struct UserSource {
    std::vector<int16_t> pcm;
    size_t cursor = 0;  // in samples of all channels
    std::vector<uint32_t> reads;
    std::vector<UserSeek> seeks;
};
// Shared by the static callbacks and the tests without a lock. The UserSounds tests all start with
// INIT_STREAM_FROM_UPDATE, so no stream thread calls the routines behind their back.
UserSource s_source;

class UserSounds : public Streaming {
protected:

    // `length` is in bytes, two to a sample. Past the end of the signal it hands out zeros and
    // still succeeds, so a read too far shows up in the recorded lengths and not as an error.
    static TonalResult Read(TonalSound, void* data, uint32_t length) {
        s_source.reads.push_back(length);
        auto* out = static_cast<int16_t*>(data);
        for (uint32_t i = 0; i < length / 2; ++i, ++s_source.cursor)
            out[i] = s_source.cursor < s_source.pcm.size() ? s_source.pcm[s_source.cursor] : 0;
        return RESULT_OK;
    }
    static TonalResult SetPosition(TonalSound, int32_t subsound, uint32_t position, uint32_t unit) {
        s_source.seeks.push_back({subsound, position, unit});
        // Frames to samples, two channels each. The unit is only recorded, so the position is
        // taken as frames whatever it says; the seek test checks that it is TIMEUNIT_PCM.
        s_source.cursor = size_t(position) * 2;
        return RESULT_OK;
    }

    // Global state outlives a test, so reads and seeks recorded by the previous one are dropped
    // here.
    void SetUp() override { s_source = UserSource{}; }

    // The signal must be in place before the create call, since creating the sound already calls
    // Read. The length is in bytes: 2 channels of 2 bytes make 4 per frame.
    SoundI* OpenUser(uint32_t frames, uint32_t mode) {
        s_source.pcm = Signal(frames);
        TonalCreateSoundExInfo info = {};
        info.size = sizeof(info);
        info.length = frames * 4;
        info.numChannels = 2;
        info.defaultFrequency = 48000;
        info.format = SOUND_FORMAT_PCM16;
        info.pcmRead = Read;
        info.pcmSetPosition = SetPosition;
        TonalSound sound = nullptr;
        EXPECT_EQ(TonalSystemCreateSound(system_, nullptr, mode | MODE_USER, &info, &sound), RESULT_OK);
        sound_ = sound;
        return sound;
    }
};

// A sample takes all its data while it is created, in a single read of 1000 * 4 = 4000 bytes, and
// is then played from memory.
TEST_F(UserSounds, ASampleIsFilledByItsRoutineOnceAndPlaysIt) {
    Start(INIT_STREAM_FROM_UPDATE);
    const uint32_t frames = 1000;
    SoundI* sound = OpenUser(frames, MODE_SOFTWARE | MODE_2D | MODE_LOOP_OFF);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->isStream());
    EXPECT_EQ(s_source.reads, std::vector<uint32_t>{frames * 4});
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(frames / BLOCK + 3);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, s_source.pcm, RAMP, frames - RAMP);
    ExpectSilence(out, start + frames);
}

// The lengths asked for are added up twice: after creation they must equal the ring, and after
// playing the whole stream. A total of 40000 * 4 = 160000 bytes shows that no refill overlapped
// another or ran past the end.
TEST_F(UserSounds, AStreamCallsItsRoutineForEachRefillAndPlaysIt) {
    Start(INIT_STREAM_FROM_UPDATE);
    const uint32_t frames = 40000;  // more than twice the ring
    auto* stream = static_cast<Stream*>(OpenUser(frames, STREAM_2D | MODE_LOOP_OFF));
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->isStream());
    const uint32_t ring = stream->streamSample->length;
    // The first fill asks for the whole ring, in reads of at most 16 KB.
    uint32_t asked = 0;
    for (uint32_t length : s_source.reads) {
        EXPECT_LE(length, 16384u);
        EXPECT_EQ(length % 4, 0u);
        asked += length;
    }
    EXPECT_EQ(asked, ring * 4);
    const size_t firstFill = s_source.reads.size();

    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(frames / BLOCK + 4);
    EXPECT_GT(s_source.reads.size(), firstFill);
    asked = 0;
    for (uint32_t length : s_source.reads)
        asked += length;
    EXPECT_EQ(asked, frames * 4);  // every frame asked for once, nothing past the end
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, s_source.pcm, RAMP, frames - RAMP);
    ExpectSilence(out, start + frames);
}

TEST_F(UserSounds, ASeekOfAStreamCallsItsSetPositionRoutine) {
    Start(INIT_STREAM_FROM_UPDATE);
    const uint32_t frames = 100000;
    ASSERT_NE(OpenUser(frames, STREAM_2D | MODE_LOOP_OFF), nullptr);
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(2);
    const uint32_t to = 96000;
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    // Creating and playing the stream may have called the routine already; from here on only the
    // seek under test is counted.
    s_source.seeks.clear();
    // The routine is called before this returns, so the record can be checked without mixing
    // another block.
    ASSERT_EQ(object->setPosition(to, TIMEUNIT_PCM), RESULT_OK);
    ASSERT_EQ(s_source.seeks.size(), 1u);
    EXPECT_EQ(s_source.seeks[0].subsound, 0);
    EXPECT_EQ(s_source.seeks[0].position, to);
    EXPECT_EQ(s_source.seeks[0].unit, uint32_t(TIMEUNIT_PCM));
    Mix(8);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, s_source.pcm, RAMP, 2 * BLOCK - RAMP);
    ExpectSource(out, start + 2 * BLOCK, s_source.pcm, to, frames - to);
    ExpectSilence(out, start + 2 * BLOCK + (frames - to));
}

}  // namespace

namespace {

// The stream thread holds the streams list for a whole pass and takes the
// stream lock inside it (to decode, or to carry out a seek asked of a stream
// made without blocking); releasing a stream whose data was read off the
// system's thread lets its sub-sound stream leave the list and then holds the
// list and stream locks to the end. Rounds of such releases race passes that
// each carry out a seek the caller keeps asking for; each released stream
// carries some hundreds of sync points, so that its release holds the stream
// lock a while. Test builds check the lock order at every acquire, so an
// inversion on these paths ends the program in the first round; the rounds
// give a build without that check its chance to deadlock. Every round waits
// for passes that seek and refill a whole ring, so that the rounds' time grows
// with the machine's load: they are few enough to end well within the deadline
// on a loaded machine.
TonalResult Silence(TonalSound, void* data, uint32_t length) {
    std::memset(data, 0, length);
    return RESULT_OK;
}

TonalResult Anywhere(TonalSound, int32_t, uint32_t, uint32_t) {
    return RESULT_OK;
}

// Tells the Passes thread when to stop. It is atomic because the test writes it while that thread
// reads it.
std::atomic<bool> s_passing;

// Makes passes back to back on a thread of its own, besides those of the system's stream thread,
// so that nearly every release meets a pass in progress.
DWORD WINAPI Passes(void* system) {
    while (s_passing)
        StreamSystemPass(static_cast<SystemI*>(system));
    return 0;
}

TEST_F(NonBlockingStreams, ReleasesOfStreamsReadElsewhereNeverDeadlockTheStreamThread) {
    Start(0);
    const uint32_t frames = 48000;
    ASSERT_NO_FATAL_FAILURE(OpenWithoutBlocking(Signal(frames)));
    TonalChannel channel = Play();
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    ChannelI* seeking = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &seeking), RESULT_OK);
    // Set before the thread is created, or its loop could end before its first pass.
    s_passing = true;
    HANDLE passes = CreateThread(nullptr, 0, Passes, system_, 0, nullptr);
    ASSERT_NE(passes, nullptr);

    constexpr int ROUNDS = 200;
    // Declared outside the lambda so that it can be checked at the end: a failed ASSERT inside
    // returns only from the lambda, and the count then falls short of ROUNDS.
    int rounds = 0;
    uint32_t at = 0;
    watchdog::Within(
        30000, "releasing streams of sub-sounds while the stream thread seeks",
        [&] {
            for (; rounds < ROUNDS; ++rounds) {
                TonalCreateSoundExInfo info = soundtest::Pcm16Info(2, 48000 * 4);
                info.numSubsounds = 2;
                info.pcmRead = Silence;
                info.pcmSetPosition = Anywhere;
                TonalSound parent = nullptr;
                ASSERT_EQ(TonalSystemCreateSound(system_, nullptr, STREAM_2D | MODE_LOOP_OFF | MODE_USER, &info,
                                                 &parent),
                          RESULT_OK);
                auto* object = static_cast<SoundI*>(parent);
                for (uint32_t point = 0; point < 300; ++point)
                    ASSERT_EQ(object->addSyncPoint(point, TIMEUNIT_PCM, nullptr, nullptr, 0, false), RESULT_OK);
                // Read on this thread, which is not the system's.
                uint8_t data[64];
                uint32_t got = 0;
                ASSERT_EQ(object->readData(data, sizeof(data), &got), RESULT_OK);
                // The release takes the path under test only for a sound with this flag, so a
                // round without it would prove nothing.
                ASSERT_TRUE(object->flags & SOUND_FLAG_READ_OFF_THREAD);
                ASSERT_EQ(TonalSoundRelease(parent), RESULT_OK);
            }
        },
        [&] {
            // 4801 shares no factor with 48000, so the targets go through every frame before one
            // repeats, and the remainder keeps each within the stream.
            at = (at + 4801) % frames;
            seeking->setPosition(at, TIMEUNIT_PCM);
        });
    EXPECT_EQ(rounds, ROUNDS);
    // The passes use the system, so they must have ended and been joined before TearDown releases
    // it.
    s_passing = false;
    WaitForSingleObject(passes, INFINITE);
    CloseHandle(passes);
}

}  // namespace
