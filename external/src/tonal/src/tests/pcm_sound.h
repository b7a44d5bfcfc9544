/*
 * Gives tests a system that renders into a WAV file and 16-bit sounds to play on it.
 * CreatePcmSound describes the data through Pcm16Info, creates a silent sound and then writes the
 * samples into its locked buffer. A test deriving from MixedSystem stores its sound in sound_, and
 * TearDown releases it before the system.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/hostrun/hostfolder.h"

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_output.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace soundtest {

// The extended information of `bytes` of 16-bit PCM in `channels` at 48000 Hz.
inline TonalCreateSoundExInfo Pcm16Info(int32_t channels, uint32_t bytes) {
    TonalCreateSoundExInfo info = {};
    info.size = sizeof(info);
    info.length = bytes;
    info.numChannels = channels;
    info.defaultFrequency = 48000;
    info.format = 2;
    return info;
}

// A 16-bit 48000 Hz memory sound made from zeros and filled through lock and unlock.
inline TonalSound CreatePcmSound(TonalSystem system, const std::vector<int16_t>& pcm, int32_t channels,
                                 uint32_t mode) {
    // The size counts samples of all channels, so 480 stereo frames are 960 values and 1920 bytes.
    TonalCreateSoundExInfo info = Pcm16Info(channels, uint32_t(pcm.size() * 2));
    // Creating from silence means that any non-zero audio can only have come through the lock.
    const std::vector<int16_t> zeros(pcm.size(), 0);
    TonalSound sound = nullptr;
    EXPECT_EQ(TonalSystemCreateSound(system, reinterpret_cast<const char*>(zeros.data()), mode, &info, &sound),
              RESULT_OK);
    // EXPECT_EQ records a failure but carries on, so a null sound has to stop here.
    if (!sound)
        return nullptr;
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    EXPECT_EQ(TonalSoundLock(sound, 0, info.length, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(firstLength, info.length);
    // The copy is bounded by both lengths, so a shorter or longer lock than expected never
    // overruns pcm.
    if (first)
        std::memcpy(first, pcm.data(), firstLength < info.length ? firstLength : info.length);
    EXPECT_EQ(TonalSoundUnlock(sound, first, second, firstLength, secondLength), RESULT_OK);
    return sound;
}

// A system that mixes one block into a WAV file per update, and the sound it plays.
class MixedSystem : public testing::Test {
protected:
    explicit MixedSystem(const char* folder) : folder_(folder), file_(folder_.Win("mix.wav")) {}
    void SetUp() override {
        ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
        ASSERT_EQ(TonalSystemSetOutput(system_, tonal::OUTPUT_WAVWRITER_NRT), RESULT_OK);
        ASSERT_EQ(TonalSystemInit(system_, 8, tonal::INIT_STREAM_FROM_UPDATE, const_cast<char*>(file_.c_str())),
                  RESULT_OK);
    }
    void TearDown() override {
        if (sound_) {
            EXPECT_EQ(TonalSoundRelease(sound_), RESULT_OK);
        }
        EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
    }

    // Must stay declared before file_, whose initializer calls folder_.Win.
    HostFolder folder_;
    std::string file_;
    TonalSystem system_ = nullptr;
    TonalSound sound_ = nullptr;
};

}  // namespace soundtest
