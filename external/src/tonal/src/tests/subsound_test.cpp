/*
 * Checks sounds that hold several sub-sounds, both loaded whole as samples and streamed. PartsFile
 * builds a small file that the codec described by SubDescription reads back, and the fixture
 * registers that codec and keeps the same signals in pcm_. A typical test creates a sound, plays
 * it or a sub-sound through PlaySound, mixes a counted number of blocks and compares the written
 * frames with the source signal. Start must come before Create, and tests that call Start more
 * than once clear pcm_ first. The last test uses caller routines working on s_parts in place of
 * the codec.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "external/src/tonal/src/tests/stream_fixture.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/src/tonal_section_lock.h"
#include "external/src/tonal/src/tonal_stream.h"
#include "external/src/tonal/src/tonal_systemi.h"

// Sounds of several sub-sounds: from a codec that holds them in one file,
// and made by the caller; played into the WAV writer frame by frame.
namespace {

using namespace tonal;
using namespace streamtest;

// The test codec's file: "QSUB", a count, then per sub-sound a 16-byte name,
// frequency, channels, frames, loop start, loop end and the data's offset in
// the file, all 32-bit little-endian; the 16-bit PCM follows.
constexpr int32_t SUB_MAX = 8;
// The name takes 16 bytes and the six 32-bit fields 24. SubOpen reads this many bytes per entry
// and PartsFile counts on it for the data offsets, so a new field must change all three.
constexpr uint32_t ENTRY_BYTES = 40;

// Once opened, offsets[current] <= at <= end holds: SubSeek sets them together and SubRead moves
// at by no more than what is left. The waves live in the object itself, since state->waveFormat
// points at them.
struct SubCodec : Codec {
    CodecWaveFormat waves[SUB_MAX];
    uint32_t offsets[SUB_MAX];
    int32_t current;
    uint32_t at, end;  // file positions within the current sub-sound's data
};

SubCodec* SubOf(CodecState* state) {
    return static_cast<SubCodec*>(Codec::FromState(state));
}

// Building the value byte by byte gives the same result on any host byte order, and widening
// before the shift keeps a high top byte out of the sign bit of int. The bytes B8 0B 00 00 give
// 3000.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The position is in frames of the given sub-sound, the one unit SubDescription offers, so the
// unit argument is ignored. In the file of PARTS, frame 10 of sub-sound 1 lies at 12128 + 10 * 4 =
// 12168.
TonalResult SubSeek(CodecState* state, int32_t subsound, uint32_t position, uint32_t) {
    SubCodec* codec = SubOf(state);
    const CodecWaveFormat& wave = codec->waves[subsound];
    // The length itself is allowed: at then equals end, and the next SubRead reports the end of
    // the file.
    if (position > wave.lengthPcm)
        return RESULT_INVALID_PARAM;
    codec->current = subsound;
    codec->dataOffset = codec->offsets[subsound];
    codec->at = codec->offsets[subsound] + position * uint32_t(wave.blockAlign);
    codec->end = codec->offsets[subsound] + wave.lengthBytes;
    return state->fileSeek(state->fileHandle, codec->at, nullptr);
}

TonalResult SubOpen(CodecState* state, uint32_t, TonalCreateSoundExInfo*) {
    SubCodec* codec = SubOf(state);
    uint8_t head[8] = {};
    uint32_t got = 0;
    if (state->fileRead(state->fileHandle, head, 8, &got, nullptr) != RESULT_OK || got != 8 ||
        std::memcmp(head, "QSUB", 4) != 0)
        return RESULT_FORMAT;
    const uint32_t count = Le32(head + 4);
    if (count == 0 || count > SUB_MAX)
        return RESULT_FORMAT;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t entry[ENTRY_BYTES] = {};
        if (state->fileRead(state->fileHandle, entry, ENTRY_BYTES, &got, nullptr) != RESULT_OK || got != ENTRY_BYTES)
            return RESULT_FORMAT;
        CodecWaveFormat& wave = codec->waves[i];
        std::memcpy(wave.name, entry, 16);
        wave.name[16] = 0;
        wave.format = SOUND_FORMAT_PCM16;
        wave.frequency = int32_t(Le32(entry + 16));
        wave.channels = int32_t(Le32(entry + 20));
        wave.lengthPcm = Le32(entry + 24);
        wave.loopStart = int32_t(Le32(entry + 28));
        wave.loopEnd = int32_t(Le32(entry + 32));
        wave.blockAlign = wave.channels * 2;
        wave.lengthBytes = wave.lengthPcm * uint32_t(wave.blockAlign);
        // A loop end of 0 stands for no loop. Otherwise the mode carries the loop request that a
        // sound takes over when the caller sets no loop bits.
        wave.mode = wave.loopEnd > 0 ? uint32_t(MODE_LOOP_NORMAL) : 0u;
        codec->offsets[i] = Le32(entry + 36);
        // The data must end within the file, and ending exactly with it is accepted: with PARTS
        // the last sub-sound starts at 32128 and takes 16000 bytes, which makes the file size of
        // 48128.
        if (wave.channels < 1 || wave.channels > 2 || codec->offsets[i] + wave.lengthBytes > state->fileSize)
            return RESULT_FORMAT;
    }
    state->numSubsounds = int32_t(count);
    state->waveFormat = codec->waves;
    // Sets current, at and end for the first time, so that a read without an earlier seek delivers
    // sub-sound 0 from its start.
    return SubSeek(state, 0, 0, TIMEUNIT_PCM);
}

// Reading stops at the end of the current sub-sound, although the file goes on with the next one's
// data. The read that reaches the end delivers its bytes together with RESULT_FILE_EOF; a further
// one delivers none.
TonalResult SubRead(CodecState* state, void* buffer, uint32_t size, uint32_t* bytesRead) {
    SubCodec* codec = SubOf(state);
    const uint32_t left = codec->end - codec->at;
    const uint32_t want = size < left ? size : left;
    *bytesRead = 0;
    if (want == 0)
        return RESULT_FILE_EOF;
    TonalResult result = state->fileRead(state->fileHandle, buffer, want, bytesRead, nullptr);
    codec->at += *bytesRead;
    if (result != RESULT_OK && result != RESULT_FILE_EOF)
        return result;
    return codec->at >= codec->end ? RESULT_FILE_EOF : RESULT_OK;
}

// Turns the file position back into a frame of the current sub-sound: (12168 - 12128) / 4 gives
// frame 10 of sub-sound 1.
TonalResult SubPosition(CodecState* state, uint32_t* position, uint32_t) {
    SubCodec* codec = SubOf(state);
    *position = (codec->at - codec->offsets[codec->current]) / uint32_t(codec->waves[codec->current].blockAlign);
    return RESULT_OK;
}

TonalResult SubClose(CodecState*) {
    return RESULT_OK;
}

// The type set here comes back as the type of each sub-sound, which the sample test checks.
// objectSize must be that of SubCodec, as the callbacks use the fields it adds to Codec.
CodecDescription SubDescription() {
    CodecDescription d = {};
    d.name = "Test Sub-sound Codec";
    d.version = CODEC_VERSION;
    d.timeUnits = TIMEUNIT_PCM;
    d.open = SubOpen;
    d.close = SubClose;
    d.read = SubRead;
    d.setPosition = SubSeek;
    d.getPosition = SubPosition;
    d.type = 77;
    d.objectSize = sizeof(SubCodec);
    return d;
}

// loopEnd is the last frame of the loop, not the one after it: 100 to 3999 is a loop of 3900
// frames. A loopEnd of 0 means no loop, and ExpectDescribed then expects a loop range over the
// whole sound.
struct Part {
    const char* name;
    uint32_t frequency, frames;
    int32_t loopStart, loopEnd;
    uint32_t channels = 2;
};

// Stereo sub-sounds of different lengths, rates and loops, each its own signal.
const Part PARTS[] = {
    {"alpha", 48000, 3000, 0, 0},
    {"beta", 44100, 5000, 100, 3999},
    {"gamma", 22050, 4000, 0, 0},
};

// The test codec's file of `parts`, each holding its own signal.
std::vector<uint8_t> PartsFile(const std::vector<Part>& parts) {
    std::vector<uint8_t> file = {'Q', 'S', 'U', 'B'};
    Put(file, uint32_t(parts.size()), 4);
    // The data starts after the header and all entries: 8 + 3 * 40 = 128 for PARTS. Each part
    // moves the offset on by its size in bytes, which gives 128, 12128 and 32128.
    uint32_t offset = 8 + uint32_t(parts.size()) * ENTRY_BYTES;
    for (const Part& p : parts) {
        char name[16] = {};
        std::strncpy(name, p.name, sizeof(name));
        file.insert(file.end(), name, name + 16);
        for (uint32_t v : {p.frequency, p.channels, p.frames, uint32_t(p.loopStart), uint32_t(p.loopEnd), offset})
            Put(file, v, 4);
        offset += p.frames * p.channels * 2;
    }
    // The data must follow in the order in which the offsets were given out. The signal is chosen
    // by the index in the file, not by the part, so the same part at another index carries another
    // signal.
    for (int32_t i = 0; i < int32_t(parts.size()); ++i) {
        const std::vector<int16_t> pcm = SubsoundSignal(i, parts[size_t(i)].frames);
        for (size_t at = 0; at < size_t(parts[size_t(i)].frames) * parts[size_t(i)].channels; ++at)
            Put(file, uint16_t(pcm[at]), 2);
    }
    return file;
}

// Adds the test codec, its file and the expected signals to the streaming fixture. pcm_[i] matches
// sub-sound i of parts.qsub and serves as the reference for what is read or heard.
class Subsounds : public Streaming {
protected:
    Subsounds() : Streaming("tonal-subsound") {}

    // Hides the base Start and runs it first, since registering the codec needs system_. pcm_
    // grows by three signals per call, so a test that starts again has to clear it. A failed
    // ASSERT leaves this function but not the test that called it.
    void Start(uint32_t flags) {
        Streaming::Start(flags);
        PluginFactory* factory = nullptr;
        ASSERT_EQ(static_cast<SystemI*>(system_)->getPluginFactory(&factory), RESULT_OK);
        const CodecDescription d = SubDescription();
        ASSERT_EQ(PluginFactoryRegisterCodec(factory, &d, nullptr, nullptr), RESULT_OK);
        const std::vector<uint8_t> file = PartsFile({std::begin(PARTS), std::end(PARTS)});
        for (int32_t i = 0; i < int32_t(std::size(PARTS)); ++i)
            pcm_.push_back(SubsoundSignal(i, PARTS[i].frames));
        ASSERT_TRUE(folder_.Write("parts.qsub", file.data(), file.size()));
    }

    TonalResult Create(uint32_t mode, TonalCreateSoundExInfo* info = nullptr) {
        return TonalSystemCreateSound(system_, folder_.Win("parts.qsub").c_str(), mode, info, &sound_);
    }

    // An empty slot gives RESULT_OK and a null pointer, so callers that may meet one check for
    // null. On a stream the call has an effect: it moves the one sub-sound stream to the index, so
    // it belongs right before the use of that sub-sound.
    SoundI* Sub(int32_t index) {
        SoundI* sub = nullptr;
        EXPECT_EQ(static_cast<SoundI*>(sound_)->getSubsound(index, &sub), RESULT_OK);
        return sub;
    }

    // The channel starts paused so that pan and frequency are in force before the first frame is
    // mixed. The fixed 48000 overrides the sound's own rate, such as 44100 for beta, with which
    // the output could not match the source frame by frame.
    TonalChannel PlaySound(SoundI* sound) {
        TonalChannel channel = 0;
        EXPECT_EQ(TonalSystemPlaySound(system_, -1, sound, true, &channel), RESULT_OK);
        EXPECT_EQ(TonalChannelSetPan(channel, 0.0f), RESULT_OK);
        EXPECT_EQ(TonalChannelSetFrequency(channel, 48000.0f), RESULT_OK);  // frame for frame
        EXPECT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
        return channel;
    }

    std::vector<std::vector<int16_t>> pcm_;
};

// The expected values come from PARTS, so the index must be that of parts.qsub; the file with the
// mono part does not fit.
void ExpectDescribed(SoundI* sub, int32_t index) {
    const Part& p = PARTS[index];
    char name[32] = {};
    ASSERT_EQ(sub->getName(name, sizeof(name)), RESULT_OK);
    EXPECT_STREQ(name, p.name);
    EXPECT_EQ(sub->length, p.frames) << p.name;
    EXPECT_EQ(sub->defaultFrequency, float(p.frequency)) << p.name;
    EXPECT_EQ(sub->channels, 2);
    EXPECT_EQ(sub->format, SOUND_FORMAT_PCM16);
    EXPECT_EQ(sub->loopStart, uint32_t(p.loopStart)) << p.name;
    // loopLength counts frames, while the file names the last one: 100 + 3900 - 1 = 3999 for beta.
    // Without a loop the range covers the sound, 0 + 3000 - 1 = 2999 for alpha.
    EXPECT_EQ(sub->loopStart + sub->loopLength - 1, p.loopEnd ? uint32_t(p.loopEnd) : p.frames - 1) << p.name;
}

TEST_F(Subsounds, ASampleGetsOneLoadedSampleForEachSubsound) {
    Start(INIT_STREAM_FROM_UPDATE);
    // No loop bits are given, so each sub-sample takes its looping from the file.
    ASSERT_EQ(Create(MODE_SOFTWARE | MODE_2D), RESULT_OK);
    auto* parent = static_cast<SoundI*>(sound_);
    EXPECT_FALSE(parent->isStream());
    int32_t count = 0;
    ASSERT_EQ(parent->getNumSubsounds(&count), RESULT_OK);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(parent->codec, nullptr);  // the file is closed once the data is in
    for (int32_t i = 0; i < 3; ++i) {
        SoundI* sub = Sub(i);
        ASSERT_NE(sub, nullptr);
        EXPECT_FALSE(sub->isStream());
        EXPECT_EQ(sub->parent, parent);
        EXPECT_EQ(sub->subsoundIndex, i);
        EXPECT_EQ(sub->type, 77);
        ExpectDescribed(sub, i);
        // The file's loop asks for looping where the caller left it open.
        EXPECT_EQ(sub->mode & MODE_LOOP_BITS, PARTS[i].loopEnd ? MODE_LOOP_NORMAL : MODE_LOOP_OFF);
        void *first = nullptr, *second = nullptr;
        uint32_t firstLength = 0, secondLength = 0;
        ASSERT_EQ(sub->lock(0, PARTS[i].frames * 4, &first, &second, &firstLength, &secondLength), RESULT_OK);
        ASSERT_EQ(firstLength, PARTS[i].frames * 4);
        EXPECT_EQ(std::memcmp(first, pcm_[size_t(i)].data(), firstLength), 0) << i;
        ASSERT_EQ(sub->unlock(first, second, firstLength, secondLength), RESULT_OK);
    }
    SoundI* none = nullptr;
    EXPECT_EQ(parent->getSubsound(3, &none), RESULT_INVALID_PARAM);
    EXPECT_EQ(parent->getSubsound(-1, &none), RESULT_INVALID_PARAM);
    // The parent holds no data: it plays only through a sentence.
    TonalChannel channel = 0;
    EXPECT_EQ(TonalSystemPlaySound(system_, -1, sound_, true, &channel), RESULT_SUBSOUNDS);

    // One sub-sound plays like any sample, within its own loop.
    PlaySound(Sub(1));
    const uint32_t loopEnd = uint32_t(PARTS[1].loopEnd) + 1, loopStart = uint32_t(PARTS[1].loopStart);
    // The loop covers frames 100 to 3999, so a first pass of 4000 frames and one more round of
    // 3900 need 7900; the extra block makes up for the division rounding down.
    Mix(int((2 * loopEnd - loopStart) / BLOCK) + 1);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    // Here and below the first RAMP frames of a play are left out, as they are not expected to
    // equal the source.
    ExpectSource(out, start + RAMP, pcm_[1], RAMP, loopEnd - RAMP);
    ExpectSource(out, start + loopEnd, pcm_[1], loopStart, loopEnd - loopStart);
}

// A sample's sentence plays its sub-samples back to back, loops over the
// whole of it and seeks across its entries.
TEST_F(Subsounds, ASamplesSentencePlaysLoopsAndSeeksAcrossItsEntries) {
    // The sentence is 4000 + 3000 + 4000 = 11000 frames. With a loop count of 1 it is heard twice,
    // 22000 frames; a seek to 6000 leaves 5000.
    struct Case {
        uint32_t loop;
        int32_t loops;
        uint32_t seekTo;  // 0: no seek
    } cases[] = {{MODE_LOOP_OFF, 0, 0}, {MODE_LOOP_NORMAL, 1, 0}, {MODE_LOOP_OFF, 0, 6000}};
    for (const Case& c : cases) {
        pcm_.clear();
        Start(INIT_STREAM_FROM_UPDATE);
        ASSERT_EQ(Create(MODE_SOFTWARE | MODE_2D | c.loop), RESULT_OK);
        auto* parent = static_cast<SoundI*>(sound_);
        const int32_t order[] = {2, 0, 2};
        ASSERT_EQ(parent->setSubsoundSentence(order, 3), RESULT_OK);
        const std::vector<int16_t> pcm = Concatenated(pcm_, {2, 0, 2});
        const uint32_t total = uint32_t(pcm.size() / 2);
        ASSERT_EQ(parent->length, total);
        const TonalChannel channel = PlaySound(parent);
        ASSERT_EQ(TonalChannelSetLoopCount(channel, c.loops), RESULT_OK);
        const uint32_t before = c.seekTo ? 2 * BLOCK : 0;  // played before the seek
        if (c.seekTo) {
            Mix(2);
            ChannelI* object = nullptr;
            ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
            ASSERT_EQ(object->setPosition(c.seekTo, TIMEUNIT_PCM), RESULT_OK);
            // Frame 6000 lies 6000 - 4000 = 2000 frames into the second entry. That is entry 1,
            // which plays sub-sound 0, so the first two units must differ.
            struct Unit {
                uint32_t unit, want;
            } units[] = {{TIMEUNIT_SENTENCE, 1}, {TIMEUNIT_SENTENCE_SUBSOUND, 0}, {TIMEUNIT_SENTENCE_PCM, 2000}};
            for (const Unit& u : units) {
                uint32_t at = 99999;
                ASSERT_EQ(TonalChannelGetPosition(channel, &at, u.unit), RESULT_OK);
                EXPECT_EQ(at, u.want) << u.unit;
            }
        }
        const uint32_t rest = (total - c.seekTo) + uint32_t(c.loops) * total;
        Mix(int(rest / BLOCK) + 3);
        uint8_t playing = 1;
        EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);
        const std::vector<Frame> out = Written();
        const size_t start = FirstSound(out);
        if (c.seekTo) {
            ExpectSource(out, start + RAMP, pcm, RAMP, before - RAMP);
            // The jump leaves no gap and no ramp: the first frame after the two mixed blocks is
            // already frame 6000.
            ExpectSource(out, start + before, pcm, c.seekTo, rest);
        } else {
            ExpectSource(out, start + RAMP, pcm, RAMP, rest - RAMP);
        }
        ExpectSilence(out, start + before + rest);
    }
}

// The frames after a sub-sample's own loop end hold its loop guard while it
// loops alone; its parent's sentence plays the frames themselves.
TEST_F(Subsounds, ASentencePlaysTheFramesUnderASubsamplesLoopGuard) {
    Start(INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(Create(MODE_SOFTWARE | MODE_2D), RESULT_OK);  // the sub-samples loop as their file says
    auto* parent = static_cast<SoundI*>(sound_);
    auto* beta = static_cast<SampleSoftware*>(Sub(1));
    ASSERT_EQ(beta->mode & MODE_LOOP_BITS, MODE_LOOP_NORMAL);
    const uint32_t loopEnd = uint32_t(PARTS[1].loopEnd) + 1, loopStart = uint32_t(PARTS[1].loopStart);
    ASSERT_LT(loopEnd + 4, PARTS[1].frames);
    const int32_t without[] = {0, 2};
    ASSERT_EQ(parent->setSubsoundSentence(without, 2), RESULT_OK);
    ASSERT_TRUE(beta->guardApplied);
    // 16 bytes are four stereo frames: 4000 to 4003 hold copies of 100 to 103, so reading a little
    // past the loop end meets the loop's start. The sentence just set does not name sub-sound 1
    // and leaves this in place.
    EXPECT_EQ(std::memcmp(beta->data + loopEnd * 4, &pcm_[1][loopStart * 2], 16), 0);  // the loop's start

    // Now the sentence names sub-sound 1 and plays it through to frame 4999, so the guard has to
    // give way to the real frames 4000 to 4003, or the copies would be heard.
    const int32_t order[] = {1, 0};
    ASSERT_EQ(parent->setSubsoundSentence(order, 2), RESULT_OK);
    EXPECT_FALSE(beta->guardApplied);
    EXPECT_EQ(std::memcmp(beta->data + loopEnd * 4, &pcm_[1][loopEnd * 2], 16), 0);
    const std::vector<int16_t> pcm = Concatenated(pcm_, {1, 0});
    const uint32_t total = uint32_t(pcm.size() / 2);
    PlaySound(parent);
    Mix(int(total / BLOCK) + 2);
    ExpectPlayedOnce(pcm, total);
}

TEST_F(Subsounds, ASubsampleTakenOutOfTheSentenceLoopsWithItsGuardAgain) {
    Start(INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(Create(MODE_SOFTWARE | MODE_2D), RESULT_OK);
    auto* parent = static_cast<SoundI*>(sound_);
    auto* beta = static_cast<SampleSoftware*>(Sub(1));
    const int32_t order[] = {1, 0};
    ASSERT_EQ(parent->setSubsoundSentence(order, 2), RESULT_OK);
    ASSERT_FALSE(beta->guardApplied);
    // Emptying the slot also ends the sub-sound's part in the sentence, and with that its own loop
    // counts again. It now belongs to the test, which must release it.
    ASSERT_EQ(parent->setSubsound(1, nullptr), RESULT_OK);  // no longer the parent's
    EXPECT_TRUE(beta->guardApplied);
    EXPECT_EQ(beta->release(true), RESULT_OK);
}

TEST_F(Subsounds, ASamplesSentencePlaysBackwardsAcrossItsEntries) {
    Start(INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(Create(MODE_SOFTWARE | MODE_2D | MODE_LOOP_OFF), RESULT_OK);
    auto* parent = static_cast<SoundI*>(sound_);
    const int32_t order[] = {2, 0, 2};
    ASSERT_EQ(parent->setSubsoundSentence(order, 3), RESULT_OK);
    const std::vector<int16_t> pcm = Concatenated(pcm_, {2, 0, 2});
    const uint32_t total = uint32_t(pcm.size() / 2);
    TonalChannel channel = 0;
    // PlaySound is not used, since it would start the sound forwards; the position and the
    // negative rate must be set while the channel is still paused.
    ASSERT_EQ(TonalSystemPlaySound(system_, -1, sound_, true, &channel), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPan(channel, 0.0f), RESULT_OK);
    ChannelI* object = nullptr;
    ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
    ASSERT_EQ(object->setPosition(total - 1, TIMEUNIT_PCM), RESULT_OK);
    ASSERT_EQ(TonalChannelSetFrequency(channel, -48000.0f), RESULT_OK);
    ASSERT_EQ(TonalChannelSetPaused(channel, false), RESULT_OK);
    Mix(int(total / BLOCK) + 3);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ASSERT_GE(out.size(), start + total);
    // Backwards a sound ends on reaching its first frame.
    for (size_t f = RAMP; f + 1 < total; ++f) {
        const size_t s = total - 1 - f;
        ASSERT_TRUE(out[start + f].left == pcm[2 * s] && out[start + f].right == pcm[2 * s + 1]) << f;
    }
    ExpectSilence(out, start + total - 1);
}

// A sub-sound replaced while its sentence plays: the voice goes on from the
// same place, which the shorter entry before it has moved.
TEST_F(Subsounds, ReplacingASubsoundOfAPlayingSentenceKeepsItsPlace) {
    Start(INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(Create(MODE_SOFTWARE | MODE_2D | MODE_LOOP_OFF), RESULT_OK);
    auto* parent = static_cast<SoundI*>(sound_);
    const int32_t order[] = {2, 0, 2};
    ASSERT_EQ(parent->setSubsoundSentence(order, 3), RESULT_OK);
    const std::vector<int16_t> before = Concatenated(pcm_, {2, 0, 2});
    const TonalChannel channel = PlaySound(parent);
    Mix(6);  // into the second entry
    const uint32_t played = 6 * BLOCK;

    const uint32_t shorter = 1000;
    const std::vector<int16_t> replacement = SubsoundSignal(5, shorter);
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    info.length = shorter * 4;
    info.numChannels = 2;
    info.defaultFrequency = 48000;
    info.format = SOUND_FORMAT_PCM16;
    TonalSound other = nullptr;
    ASSERT_EQ(TonalSystemCreateSound(system_, nullptr, MODE_USER | MODE_SOFTWARE | MODE_2D | MODE_LOOP_OFF, &info,
                                     &other),
              RESULT_OK);
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    ASSERT_EQ(TonalSoundLock(other, 0, info.length, &first, &second, &firstLength, &secondLength), RESULT_OK);
    std::memcpy(first, replacement.data(), firstLength);
    ASSERT_EQ(TonalSoundUnlock(other, first, second, firstLength, secondLength), RESULT_OK);
    // Fetched before the swap, after which the slot no longer leads to it and the test could not
    // release it.
    SoundI* old = Sub(2);
    ASSERT_EQ(parent->setSubsound(2, other), RESULT_OK);
    EXPECT_EQ(parent->length, 2 * shorter + PARTS[0].frames);
    uint32_t at = 0;
    ASSERT_EQ(TonalChannelGetPosition(channel, &at, TIMEUNIT_PCM), RESULT_OK);
    // The first entry shrinks from 4000 frames to 1000, so every later place in the sentence moves
    // 3000 frames down. The voice stays at the same frame of sub-sound 0: played - 4000 before, at
    // - 1000 after.
    EXPECT_EQ(at, played - (PARTS[2].frames - shorter));

    std::vector<std::vector<int16_t>> parts = pcm_;
    parts[2] = replacement;
    const std::vector<int16_t> after = Concatenated(parts, {2, 0, 2});
    const uint32_t rest = parent->length - at;
    Mix(int(rest / BLOCK) + 2);
    EXPECT_EQ(old->release(true), RESULT_OK);  // no longer the parent's
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, before, RAMP, played - RAMP);
    ExpectSource(out, start + played, after, at, rest);
    ExpectSilence(out, start + played + rest);
}

// Opened only, the file stays with the parent and each sub-sound reads and
// seeks its own part of it.
TEST_F(Subsounds, OpenedOnlyEachSubsoundReadsItsPartOfTheFile) {
    Start(INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(Create(MODE_SOFTWARE | MODE_2D | MODE_OPEN_ONLY), RESULT_OK);
    auto* parent = static_cast<SoundI*>(sound_);
    ASSERT_NE(parent->codec, nullptr);
    // The order jumps about in the file, so a sub-sound that relied on the position its
    // predecessor left would read the wrong data.
    for (int32_t i : {2, 0, 1}) {
        SoundI* sub = Sub(i);
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->codec, parent->codec);
        ASSERT_EQ(sub->seekData(10), RESULT_OK);
        int16_t frames[20] = {};
        uint32_t read = 0;
        ASSERT_EQ(sub->readData(frames, sizeof(frames), &read), RESULT_OK);
        ASSERT_EQ(read, sizeof(frames));
        EXPECT_EQ(std::memcmp(frames, pcm_[size_t(i)].data() + 20, sizeof(frames)), 0) << i;
    }
}

TEST_F(Subsounds, AnInclusionListMakesOnlyTheSubsoundsItNames) {
    Start(INIT_STREAM_FROM_UPDATE);
    // The list's order does not number the sub-sounds: they keep the index they have in the file,
    // so slot 1 stays empty and slot 2 holds gamma.
    int32_t only[] = {2, 0};
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    info.inclusionList = only;
    info.inclusionListCount = 2;
    for (uint32_t mode : {uint32_t(MODE_SOFTWARE | MODE_2D), STREAM_2D}) {
        ASSERT_EQ(Create(mode, &info), RESULT_OK) << mode;
        auto* parent = static_cast<SoundI*>(sound_);
        EXPECT_EQ(parent->occupiedSubsounds, 2);
        EXPECT_EQ(Sub(1), nullptr);
        SoundI* sub = Sub(2);
        ASSERT_NE(sub, nullptr);
        ExpectDescribed(sub, 2);
        ASSERT_EQ(TonalSoundRelease(sound_), RESULT_OK);
        sound_ = nullptr;
    }
    struct Case {
        int32_t list[2];
        int32_t count;
    } cases[] = {
        {{0, 3}, 2},   // past the last sub-sound
        {{-1, 0}, 2},  // before the first
        {{0, 1}, 0},   // a list of nothing
        {{0, 1}, -1},
    };
    for (uint32_t mode : {uint32_t(MODE_SOFTWARE | MODE_2D), STREAM_2D}) {
        for (Case& c : cases) {
            info.inclusionList = c.list;
            info.inclusionListCount = c.count;
            // One bad index fails the whole creation, even beside a valid 0, and a list with a
            // count below 1 is refused too, rather than taken as no list.
            EXPECT_EQ(Create(mode, &info), RESULT_INVALID_PARAM) << mode << " " << c.list[0] << " " << c.count;
            EXPECT_EQ(sound_, nullptr);
        }
    }
    // Without the list, the initial sub-sound is the one bad field, one past the last index of 2.
    // It is put back to 0 before the unit is tried, so each refusal has a single cause.
    info.inclusionList = nullptr;
    info.inclusionListCount = 0;
    info.initialSubsound = 3;
    EXPECT_EQ(Create(STREAM_2D, &info), RESULT_INVALID_PARAM);
    EXPECT_EQ(sound_, nullptr);
    info.initialSubsound = 0;
    info.initialPositionUnit = 8;  // raw bytes: not a unit of the initial position
    EXPECT_EQ(Create(STREAM_2D, &info), RESULT_INVALID_PARAM);
    EXPECT_EQ(sound_, nullptr);
}

TEST_F(Subsounds, AStreamHandsOutOneSubsoundStreamMovedToTheSubsoundAsked) {
    Start(INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(Create(STREAM_2D | MODE_LOOP_OFF), RESULT_OK);
    auto* parent = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    ASSERT_TRUE(parent->isStream());
    EXPECT_EQ(parent->numSubsounds, 3);
    EXPECT_EQ(parent->streamSample->channels, 2);
    SoundI* first = Sub(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isStream());
    EXPECT_EQ(first->parent, parent);
    EXPECT_EQ(parent->subsoundStream, first);
    // Asking for an index changes the shared object, so a pointer from an earlier call describes
    // the sub-sound asked for last.
    for (int32_t i : {2, 1, 0}) {
        SoundI* sub = Sub(i);
        EXPECT_EQ(sub, first);  // one object stands for every sub-sound
        EXPECT_EQ(sub->subsoundIndex, i);
        ExpectDescribed(sub, i);
    }
    SoundI* none = nullptr;
    EXPECT_EQ(parent->getSubsound(3, &none), RESULT_INVALID_PARAM);
    EXPECT_EQ(parent->setSubsound(0, nullptr), RESULT_SUBSOUND_CANT_MOVE);
    TonalChannel channel = 0;
    EXPECT_EQ(TonalSystemPlaySound(system_, -1, sound_, true, &channel), RESULT_SUBSOUNDS);

    // One sub-sound to its end, then another on a new channel.
    PlaySound(Sub(2));
    // The extra blocks let the first play run out, since Sub(0) moves the very object that is
    // playing.
    const int played = int(PARTS[2].frames / BLOCK) + 2;
    Mix(played);
    PlaySound(Sub(0));
    Mix(int(PARTS[0].frames / BLOCK) + 2);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, pcm_[2], RAMP, PARTS[2].frames - RAMP);
    const size_t next = start + size_t(played) * BLOCK;
    for (size_t f = start + PARTS[2].frames; f < next; ++f)
        ASSERT_TRUE(out[f].left == 0 && out[f].right == 0) << f;
    ExpectSource(out, next + RAMP, pcm_[0], RAMP, PARTS[0].frames - RAMP);
    ExpectSilence(out, next + PARTS[0].frames);
}

// The parent's sentence and the sub-sound stream share one ring: playing the
// one stops the other, and the sub-sound chosen is the one that plays.
TEST_F(Subsounds, ASubsoundPlaysAsChosenAfterTheParentsSentence) {
    Start(INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(Create(STREAM_2D | MODE_LOOP_OFF), RESULT_OK);
    auto* parent = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    SoundI* sub = Sub(2);
    const int32_t order[] = {0, 1};
    ASSERT_EQ(parent->setSubsoundSentence(order, 2), RESULT_OK);
    // The sentence moves the shared ring to its own sub-sounds, although sub was asked for as 2
    // before. Playing sub must therefore bring the ring back to sub-sound 2.
    const TonalChannel sentence = PlaySound(parent);
    Mix(2);
    PlaySound(sub);
    uint8_t playing = 1;
    EXPECT_EQ(TonalChannelIsPlaying(sentence, &playing), RESULT_INVALID_HANDLE);
    Mix(int(PARTS[2].frames / BLOCK) + 2);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    // RAMP frames are left out at both ends here, as the sentence is cut off while it plays.
    ExpectSource(out, start + RAMP, Concatenated(pcm_, {0, 1}), RAMP, 2 * BLOCK - 2 * RAMP);
    ExpectSource(out, start + 2 * BLOCK + RAMP, pcm_[2], RAMP, PARTS[2].frames - RAMP);
    ExpectSilence(out, start + 2 * BLOCK + PARTS[2].frames);
}

TEST_F(Subsounds, TheSubsoundStreamReleasedAloneLeavesItsSlotsEmpty) {
    Start(INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(Create(STREAM_2D | MODE_LOOP_OFF), RESULT_OK);
    auto* parent = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    PlaySound(Sub(1));
    Mix(1);
    // Released while its channel plays. Sub(1) gives the same object again, and since it stood for
    // all three indices, its release empties every slot.
    ASSERT_EQ(TonalSoundRelease(Sub(1)), RESULT_OK);
    EXPECT_EQ(parent->subsoundStream, nullptr);
    EXPECT_EQ(parent->occupiedSubsounds, 0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Sub(i), nullptr);
    ASSERT_NE(parent->streamSample, nullptr);  // the ring stays the parent's
    Mix(1);
}

// A sample of sub-sounds made without blocking: the loader's sound becomes the parent.
TEST_F(Subsounds, ANonBlockingSampleGetsItsSubsoundsOnTheLoader) {
    Start(INIT_STREAM_FROM_UPDATE);
    // An auto-reset event that starts unsignalled. The callback reaches it through userData, as
    // the lambda captures nothing.
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    info.nonBlockDone = [](TonalSound sound, TonalResult result) {
        EXPECT_EQ(result, RESULT_OK);
        SetEvent(static_cast<HANDLE>(sound->userData));
        return RESULT_OK;
    };
    info.userData = done;
    ASSERT_EQ(Create(MODE_SOFTWARE | MODE_2D | MODE_NONBLOCKING, &info), RESULT_OK);
    // Until the callback has run, the loader may still be filling the sound, so nothing of it is
    // looked at before. The time limit turns a callback that does not come into a failure instead
    // of a hang.
    ASSERT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
    CloseHandle(done);
    auto* parent = static_cast<SoundI*>(sound_);
    EXPECT_EQ(parent->openState, OPENSTATE_READY);
    EXPECT_EQ(parent->occupiedSubsounds, 3);
    for (int32_t i = 0; i < 3; ++i)
        ExpectDescribed(Sub(i), i);
    PlaySound(Sub(2));
    Mix(int(PARTS[2].frames / BLOCK) + 2);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, pcm_[2], RAMP, PARTS[2].frames - RAMP);
    ExpectSilence(out, start + PARTS[2].frames);
}

// The ring holds the most channels of any sub-sound; one of fewer cannot play through it.
TEST_F(Subsounds, ASubsoundOfFewerChannelsThanTheRingDoesNotPlay) {
    Start(INIT_STREAM_FROM_UPDATE);
    // Both parts lie in one file, so the ring is made for two channels, and the mono sub-sound can
    // be fetched and described but not played.
    Part mono = {"mono", 48000, 1000, 0, 0};
    mono.channels = 1;
    const std::vector<uint8_t> file = PartsFile({mono, PARTS[0]});
    ASSERT_TRUE(folder_.Write("mixed.qsub", file.data(), file.size()));
    ASSERT_EQ(TonalSystemCreateSound(system_, folder_.Win("mixed.qsub").c_str(), STREAM_2D | MODE_LOOP_OFF, nullptr,
                                     &sound_),
              RESULT_OK);
    auto* parent = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    EXPECT_EQ(parent->streamSample->channels, 2);
    EXPECT_EQ(parent->channels, 2);
    SoundI* sub = Sub(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->channels, 1);
    TonalChannel channel = 0;
    EXPECT_EQ(TonalSystemPlaySound(system_, -1, sub, true, &channel), RESULT_FORMAT);
    EXPECT_EQ(Sub(1)->channels, 2);
    channel = PlaySound(Sub(1));
    Mix(int(PARTS[0].frames / BLOCK) + 2);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    // alpha is the second part of this file and so carries signal 1, not the pcm_[0] it has in
    // parts.qsub.
    ExpectSource(out, start + RAMP, SubsoundSignal(1, PARTS[0].frames), RAMP, PARTS[0].frames - RAMP);
}

TEST_F(Subsounds, AnInitialSubsoundIsReadyToPlay) {
    Start(INIT_STREAM_FROM_UPDATE);
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    info.initialSubsound = 1;
    info.initialPosition = 1000;
    info.initialPositionUnit = TIMEUNIT_PCM;
    ASSERT_EQ(Create(STREAM_2D | MODE_LOOP_OFF, &info), RESULT_OK);
    auto* parent = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    auto* sub = static_cast<Stream*>(parent->subsoundStream);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->subsoundIndex, 1);
    EXPECT_EQ(sub->decodePos, int32_t(PARTS[1].frames));  // the ring holds the rest of it
    EXPECT_FALSE(sub->atStart);
    // Asking for the sub-sound the stream already stands on must not rewind it; the comparison
    // below still starts from frame 1000.
    EXPECT_EQ(Sub(1), sub);
    const TonalChannel channel = PlaySound(sub);
    const uint32_t rest = PARTS[1].frames - 1000;
    Mix(int(rest / BLOCK) + 2);
    uint8_t playing = 1;
    EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, pcm_[1], 1000 + RAMP, rest - RAMP);
    ExpectSilence(out, start + rest);
}

TonalResult Done(TonalSound sound, TonalResult result);

// Made by the loader, the sub-sound stream and its parent share the ring
// filled from the initial position: a play of either starts where it was filled.
TEST_F(Subsounds, ANonBlockingInitialSubsoundPlaysFromItsInitialPosition) {
    // Played first, the sub-sound starts at 1000 and has 4000 frames left. Once the parent has
    // used the ring, the initial position is spent and the sub-sound plays all 5000 from 0.
    for (const bool parentFirst : {false, true}) {
        pcm_.clear();
        Start(INIT_STREAM_FROM_UPDATE);
        HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        TonalCreateSoundExInfo info = {};
        info.size = sizeof(info);
        info.initialSubsound = 1;
        info.initialPosition = 1000;
        info.initialPositionUnit = TIMEUNIT_PCM;
        info.nonBlockDone = Done;
        info.userData = done;
        ASSERT_EQ(Create(STREAM_2D | MODE_LOOP_OFF | MODE_NONBLOCKING, &info), RESULT_OK);
        ASSERT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
        CloseHandle(done);
        auto* parent = static_cast<Stream*>(static_cast<SoundI*>(sound_));
        auto* sub = static_cast<Stream*>(parent->subsoundStream);
        ASSERT_NE(sub, nullptr);
        if (parentFirst) {
            // The parent's sentence refills the ring from its start; the sub-sound is prepared again.
            const int32_t order[] = {1};
            ASSERT_EQ(parent->setSubsoundSentence(order, 1), RESULT_OK);
            TonalChannel first = 0;
            ASSERT_EQ(TonalSystemPlaySound(system_, -1, parent, true, &first), RESULT_OK);
            uint32_t at = 99;
            ASSERT_EQ(TonalChannelGetPosition(first, &at, TIMEUNIT_PCM), RESULT_OK);
            EXPECT_EQ(at, 0u);
            // Stopped while still paused, so the parent's play adds nothing to the output and
            // FirstSound finds the sub-sound.
            ASSERT_EQ(TonalChannelStop(first), RESULT_OK);
        }
        const TonalChannel channel = PlaySound(sub);
        uint32_t at = 99;
        ASSERT_EQ(TonalChannelGetPosition(channel, &at, TIMEUNIT_PCM), RESULT_OK);
        const uint32_t from = parentFirst ? 0 : 1000;
        EXPECT_EQ(at, from);
        const uint32_t rest = PARTS[1].frames - from;
        Mix(int(rest / BLOCK) + 2);
        uint8_t playing = 1;
        EXPECT_EQ(TonalChannelIsPlaying(channel, &playing), RESULT_INVALID_HANDLE);
        const std::vector<Frame> out = Written();
        const size_t start = FirstSound(out);
        ExpectSource(out, start + RAMP, pcm_[1], from + RAMP, rest - RAMP);
        ExpectSilence(out, start + rest);
    }
}

TEST_F(Subsounds, ASentenceRunsAcrossTheCodecsSubsounds) {
    Start(INIT_STREAM_FROM_UPDATE);
    ASSERT_EQ(Create(STREAM_2D | MODE_LOOP_OFF), RESULT_OK);
    auto* parent = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    const int32_t order[] = {1, 0, 1};
    ASSERT_EQ(parent->setSubsoundSentence(order, 3), RESULT_OK);
    const uint32_t total = 2 * PARTS[1].frames + PARTS[0].frames;
    EXPECT_EQ(parent->length, total);
    uint32_t entries = 0;
    ASSERT_EQ(parent->getLength(&entries, TIMEUNIT_SENTENCE_ENTRIES), RESULT_OK);
    EXPECT_EQ(entries, 3u);
    const int32_t outside[] = {0, 3};
    // Index 3 is one past the last. The refusal leaves the earlier sentence in force, which is
    // what plays below.
    EXPECT_EQ(parent->setSubsoundSentence(outside, 2), RESULT_INVALID_PARAM);
    const std::vector<int16_t> pcm = Concatenated(pcm_, {1, 0, 1});
    PlaySound(parent);
    Mix(int(total / BLOCK) + 4);
    ExpectPlayedOnce(pcm, total);
}

TEST_F(Subsounds, SeeksMoveWithinASubsoundAndAcrossTheSentence) {
    // Entry 2 starts after 5000 + 3000 = 8000 frames, and frame 6000 of the sentence is frame 1000
    // of sub-sound 0.
    struct Case {
        bool sentence;
        uint32_t position, unit;
        uint32_t from;  // in what plays: sub-sound 1 alone, or the sentence {1, 0, 1}
    } cases[] = {
        {false, 4000, TIMEUNIT_PCM, 4000},
        {true, 2, TIMEUNIT_SENTENCE, 8000},  // the start of the last entry
        {true, 6000, TIMEUNIT_PCM, 6000},    // within sub-sound 0
    };
    for (const Case& c : cases) {
        pcm_.clear();
        Start(INIT_STREAM_FROM_UPDATE);
        ASSERT_EQ(Create(STREAM_2D | MODE_LOOP_OFF), RESULT_OK);
        auto* parent = static_cast<Stream*>(static_cast<SoundI*>(sound_));
        const int32_t order[] = {1, 0, 1};
        if (c.sentence) {
            ASSERT_EQ(parent->setSubsoundSentence(order, 3), RESULT_OK);
        }
        const std::vector<int16_t> pcm = c.sentence ? Concatenated(pcm_, {1, 0, 1}) : pcm_[1];
        const uint32_t total = uint32_t(pcm.size() / 2);
        TonalChannel channel = PlaySound(c.sentence ? static_cast<SoundI*>(parent) : Sub(1));
        Mix(2);
        ChannelI* object = nullptr;
        ASSERT_EQ(TonalValidateChannel(channel, &object), RESULT_OK);
        ASSERT_EQ(object->setPosition(c.position, c.unit), RESULT_OK);
        const uint32_t rest = total - c.from;
        Mix(int(rest / BLOCK) + 3);
        const std::vector<Frame> out = Written();
        const size_t start = FirstSound(out);
        ExpectSource(out, start + RAMP, pcm, RAMP, 2 * BLOCK - RAMP);
        // The new position is heard right after the two mixed blocks, so data decoded ahead for
        // the old one must not be played.
        ExpectSource(out, start + 2 * BLOCK, pcm, c.from, rest);
        ExpectSilence(out, start + 2 * BLOCK + rest);
    }
}

// Called when the loader's work has ended, both after a creation and after a later switch, so
// userData must hold an event that stays open until the last such work is over.
TonalResult Done(TonalSound sound, TonalResult result) {
    EXPECT_EQ(result, RESULT_OK);
    SetEvent(static_cast<HANDLE>(sound->userData));
    return RESULT_OK;
}

// A non-blocking stream's switch is the loader's work: the sub-sound and its
// parent are being sought until it is done.
TEST_F(Subsounds, ANonBlockingSwitchIsCarriedOutByTheLoader) {
    Start(INIT_STREAM_FROM_UPDATE);
    HANDLE done = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    info.nonBlockDone = Done;
    info.userData = done;
    ASSERT_EQ(Create(STREAM_2D | MODE_LOOP_OFF | MODE_NONBLOCKING, &info), RESULT_OK);
    // This wait uses up the auto-reset event, so the later wait can be met only by the switch.
    ASSERT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
    auto* parent = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    EXPECT_EQ(parent->openState, OPENSTATE_READY);  // the loader may still be leaving its callback
    int32_t state = -1;
    // Creation left it at the start of sub-sound 0: nothing to seek.
    SoundI* sub = Sub(0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->openState, OPENSTATE_READY);

    {
        // The loader waits for the stream lock, so its work is seen pending.
        StreamLocks hold(static_cast<SystemI*>(system_), STREAM_LOCK_DECODE);
        EXPECT_EQ(Sub(2), sub);
        ASSERT_EQ(sub->getOpenState(&state, nullptr, nullptr), RESULT_OK);
        EXPECT_EQ(state, OPENSTATE_SEEKING);
        ASSERT_EQ(parent->getOpenState(&state, nullptr, nullptr), RESULT_OK);
        EXPECT_EQ(state, OPENSTATE_SEEKING);
        SoundI* again = nullptr;
        // A second switch is refused while one is pending. getSubsound is called directly, since
        // Sub expects RESULT_OK.
        EXPECT_EQ(parent->getSubsound(1, &again), RESULT_NOT_READY);
    }
    ASSERT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
    CloseHandle(done);
    EXPECT_EQ(sub->openState, OPENSTATE_READY);
    EXPECT_EQ(parent->openState, OPENSTATE_READY);
    ExpectDescribed(sub, 2);
    EXPECT_EQ(Sub(2), sub);  // standing at its start: asked again, nothing to do
    EXPECT_EQ(sub->openState, OPENSTATE_READY);

    PlaySound(sub);
    Mix(int(PARTS[2].frames / BLOCK) + 3);
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, pcm_[2], RAMP, PARTS[2].frames - RAMP);
    ExpectSilence(out, start + PARTS[2].frames);
}

// A user-created stream of sub-sounds: the caller's routines read and seek
// each sub-sound by the index of the sound they are handed.
struct UserParts {
    std::vector<std::vector<int16_t>> pcm;
    std::vector<size_t> cursor;  // samples of all channels
};
// Global because ReadPart and SeekPart are plain functions that get no pointer to the test's data.
// The test resets it before use.
UserParts s_parts;

// length is in bytes, so length / 2 values are written, over both channels. Past the end of the
// signal the buffer is filled with zeros while the cursor keeps counting, so a request is met in
// full.
TonalResult ReadPart(TonalSound sound, void* data, uint32_t length) {
    const auto index = size_t(static_cast<SoundI*>(sound)->subsoundIndex);
    const std::vector<int16_t>& pcm = s_parts.pcm[index];
    auto* out = static_cast<int16_t*>(data);
    for (uint32_t i = 0; i < length / 2; ++i, ++s_parts.cursor[index])
        out[i] = s_parts.cursor[index] < pcm.size() ? pcm[s_parts.cursor[index]] : 0;
    return RESULT_OK;
}

// Positions come in frames and the cursor counts values, so frame 1500 is value 3000. The index is
// an argument here, whereas ReadPart takes it from the sound.
TonalResult SeekPart(TonalSound, int32_t subsound, uint32_t position, uint32_t) {
    s_parts.cursor[size_t(subsound)] = size_t(position) * 2;
    return RESULT_OK;
}

TEST_F(Subsounds, AUserCreatedStreamPlaysASentenceOfItsSubsounds) {
    Start(INIT_STREAM_FROM_UPDATE);
    const uint32_t frames = 3000;
    s_parts = UserParts{};
    for (int32_t i = 0; i < 3; ++i) {
        s_parts.pcm.push_back(SubsoundSignal(i, frames));
        s_parts.cursor.push_back(0);
    }
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    // The one length, 12000 bytes, holds for every sub-sound, which is why all three signals get
    // 3000 frames.
    info.length = frames * 4;
    info.numChannels = 2;
    info.defaultFrequency = 48000;
    info.format = SOUND_FORMAT_PCM16;
    info.numSubsounds = 3;
    info.pcmRead = ReadPart;
    info.pcmSetPosition = SeekPart;
    ASSERT_EQ(TonalSystemCreateSound(system_, nullptr, STREAM_2D | MODE_LOOP_OFF | MODE_USER, &info, &sound_),
              RESULT_OK);
    auto* parent = static_cast<Stream*>(static_cast<SoundI*>(sound_));
    EXPECT_EQ(parent->numSubsounds, 3);
    SoundI* sub = Sub(2);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->length, frames);
    // Sub-sound 2 comes up twice, and its cursor is at or past 6000 after the first time, so the
    // last entry is right only if SeekPart is called to rewind it.
    const int32_t order[] = {2, 0, 2};
    ASSERT_EQ(parent->setSubsoundSentence(order, 3), RESULT_OK);
    EXPECT_EQ(parent->length, 3 * frames);
    PlaySound(parent);
    Mix(int(3 * frames / BLOCK) + 4);
    const std::vector<int16_t> pcm = Concatenated(s_parts.pcm, {2, 0, 2});
    const std::vector<Frame> out = Written();
    const size_t start = FirstSound(out);
    ExpectSource(out, start + RAMP, pcm, RAMP, 3 * frames - RAMP);
    ExpectSilence(out, start + 3 * frames);
}

}  // namespace
