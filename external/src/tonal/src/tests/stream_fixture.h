/*
 * Builds 16-bit WAV files in memory, plays them through a system whose output is itself a WAV
 * file, and compares that mix with the source sample by sample. A test calls Start, then Open,
 * then Play, which leaves the channel paused, and unpauses it before Mix runs the output one
 * update at a time. Written ends the run by releasing sound and system and hands back the mixed
 * frames, so pointers to the stream or its channel are dead after it. ExpectSource and
 * ExpectSilence then check stretches of those frames.
 */
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/hostrun/hostfolder.h"
#include "external/src/tonal/src/tests/mix_frames.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_stream.h"
#include "external/src/tonal/src/tonal_systemi.h"

// Sounds played into the WAV writer and read back frame by frame.
namespace streamtest {

using namespace tonal;

constexpr uint32_t STREAM_2D = MODE_STREAM | MODE_SOFTWARE | MODE_2D;
using mixtest::BLOCK;
using mixtest::FirstSound;
using mixtest::Frame;
using mixtest::RAMP;

// Appends the low `bytes` bytes of `value`, lowest first, as WAV fields are stored: 48000 in 4
// bytes becomes 80 BB 00 00.
inline void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline std::vector<uint8_t> WavFile(const std::vector<int16_t>& pcm, uint32_t channels, uint32_t rate) {
    std::vector<uint8_t> out;
    const uint32_t data = uint32_t(pcm.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size field counts what follows it: the other 36 bytes of the 44-byte header plus the
    // samples.
    Put(out, 36 + data, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, channels, 2);
    Put(out, rate, 4);
    Put(out, rate * channels * 2, 4);
    Put(out, channels * 2, 2);
    Put(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(out, data, 4);
    for (int16_t s : pcm)
        Put(out, uint16_t(s), 2);
    return out;
}

// A signal that never repeats within the test and is never 0.
inline std::vector<int16_t> Signal(uint32_t frames) {
    std::vector<int16_t> pcm(size_t(frames) * 2);
    // The low bit is forced on, so a computed 0 becomes 1 and no source sample can pass for
    // silence.
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(int32_t((i * 7919 + 13) % 60000) - 30000) | 1;
    return pcm;
}

// Sub-sound `index`'s own signal: no two sub-sounds alike.
inline std::vector<int16_t> SubsoundSignal(int32_t index, uint32_t frames) {
    std::vector<int16_t> pcm = Signal(frames);
    // The mask's low byte is zero (0x0F00 for index 0, 0x1E00 for index 1), so the samples stay
    // odd and never become 0.
    for (int16_t& s : pcm)
        s = int16_t(s ^ (index + 1) * 0x0F00);
    return pcm;
}

// The sub-sounds of `order` one after the other.
inline std::vector<int16_t> Concatenated(const std::vector<std::vector<int16_t>>& parts,
                                         std::initializer_list<int32_t> order) {
    std::vector<int16_t> out;
    for (int32_t i : order)
        out.insert(out.end(), parts[size_t(i)].begin(), parts[size_t(i)].end());
    return out;
}

class Streaming : public testing::Test {
protected:
    explicit Streaming(const char* folder = "tonal-stream") : folder_(folder), mix_(folder_.Win("mix.wav")) {}

    void Start(uint32_t flags) {
        ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
        ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_WAVWRITER_NRT), RESULT_OK);
        ASSERT_EQ(TonalSystemSetSoftwareChannels(system_, 16), RESULT_OK);
        ASSERT_EQ(TonalSystemInit(system_, 16, flags, const_cast<char*>(mix_.c_str())), RESULT_OK);
    }
    void TearDown() override {
        if (sound_) {
            EXPECT_EQ(TonalSoundRelease(sound_), RESULT_OK);
        }
        if (system_) {
            EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
        }
    }

    // The downcast is unchecked, so `mode` must ask for a stream. The sound goes into `sound_`,
    // which Play uses and Written or TearDown releases.
    Stream* Open(const std::vector<int16_t>& pcm, uint32_t mode, uint32_t rate = 48000) {
        const std::vector<uint8_t> bytes = WavFile(pcm, 2, rate);
        EXPECT_TRUE(folder_.Write("source.wav", bytes.data(), bytes.size()));
        TonalSound sound = nullptr;
        EXPECT_EQ(TonalSystemCreateSound(system_, folder_.Win("source.wav").c_str(), mode, nullptr, &sound),
                  RESULT_OK);
        sound_ = sound;
        return static_cast<Stream*>(static_cast<SoundI*>(sound));
    }

    // Starts paused so that a test can set loop count or volume before the first block. The
    // frequency makes source frames come out one for one, as ExpectSource needs.
    TonalChannel Play() {
        TonalChannel channel = 0;
        EXPECT_EQ(TonalSystemPlaySound(system_, -1, sound_, true, &channel), RESULT_OK);
        EXPECT_EQ(TonalChannelSetPan(channel, 0.0f), RESULT_OK);
        EXPECT_EQ(TonalChannelSetFrequency(channel, 48000.0f), RESULT_OK);
        return channel;
    }

    void Mix(int blocks) {
        for (int i = 0; i < blocks; ++i)
            ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    }

    std::vector<Frame> Written() {
        if (sound_) {
            EXPECT_EQ(TonalSoundRelease(sound_), RESULT_OK);
        }
        // Both handles are cleared so that TearDown does not release them again and Start can be
        // called anew.
        sound_ = nullptr;
        EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
        system_ = nullptr;
        return mixtest::ReadMix(folder_);
    }

    // Frames from `at` of the output equal `count` source frames from `from`.
    static void ExpectSource(const std::vector<Frame>& out, size_t at, const std::vector<int16_t>& pcm, size_t from,
                             size_t count) {
        ASSERT_GE(out.size(), at + count);
        for (size_t f = 0; f < count; ++f) {
            // The source index wraps, so a looped play is checked in one call: with 9000 source
            // frames, frame 9000 of the play is compared with frame 0. `pcm` must not be empty.
            const size_t s = (from + f) % (pcm.size() / 2);
            ASSERT_TRUE(out[at + f].left == pcm[2 * s] && out[at + f].right == pcm[2 * s + 1])
                << "frame " << f << " of " << count << " from " << from << ": " << out[at + f].left << ", source "
                << pcm[2 * s];
        }
    }

    // One block, then two passes of the stream thread begun after it.
    void MixAndWaitForTheStreamThread(const ChannelStream& voice) {
        ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
        // Counting two passes covers one already under way when the count is read. The unsigned
        // difference stays right if the counter wraps, and a finished voice ends the wait early.
        const uint32_t seen = voice.passes;
        for (int wait = 0; wait < 5000 && voice.passes - seen < 2 && !voice.finished; ++wait)
            Sleep(1);
        ASSERT_TRUE(voice.passes - seen >= 2 || voice.finished);
    }

    static void ExpectSilence(const std::vector<Frame>& out, size_t from) {
        for (size_t f = from; f < out.size(); ++f)
            ASSERT_TRUE(out[f].left == 0 && out[f].right == 0) << f;
    }

    // The system closed, its mix holds the first `frames` of the source once,
    // after the first ramp, and silence after it.
    void ExpectPlayedOnce(const std::vector<int16_t>& pcm, size_t frames) {
        const std::vector<Frame> out = Written();
        const size_t start = FirstSound(out);
        // The first RAMP frames are still being faded in and differ from the source, so they are
        // skipped on both sides. `frames` must be at least RAMP.
        ExpectSource(out, start + RAMP, pcm, RAMP, frames - RAMP);
        ExpectSilence(out, start + frames);
    }

    // Declared before `mix_`, whose initializer asks this folder for a path.
    HostFolder folder_;
    std::string mix_;
    TonalSystem system_ = nullptr;
    TonalSound sound_ = nullptr;
};

}  // namespace streamtest
