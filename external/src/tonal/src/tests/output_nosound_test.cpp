/*
 * Exercises the silent outputs and the WAV writer directly through their description callbacks,
 * with no running system behind them. The fixture owns a system, a plugin factory and at most one
 * output, which the tests take through init, then lock, update or start and stop, and finally
 * close and release. Where a block is mixed, a stub in the output's state stands in for the mixer,
 * so the tests can count calls or recognise the bytes that arrive. The position arithmetic is
 * checked separately through free functions, with made-up times instead of a real clock.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_output_nosound.h"
#include "external/src/tonal/src/tonal_output_wavwriter.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_systemi.h"

using namespace tonal;

namespace {

class NoSoundOutputTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
        ASSERT_EQ(PluginFactoryCreate(&factory_), RESULT_OK);
    }
    // Closing comes before releasing, and the output goes before the factory and system it was
    // made from. A test that has already released its output must set output_ to null, or it would
    // be closed twice here.
    void TearDown() override {
        if (output_) {
            output_->description.close(&output_->state);
            output_->release();
        }
        PluginFactoryRelease(factory_);
        TonalSystemRelease(system_);
    }
    // Overwrites output_, so an earlier output has to be released first; TearDown only knows the
    // last one. The system is linked by hand because init may read its settings. EXPECT is used
    // since gtest's fatal assertions need a function returning void.
    Output* Make(OutputDescription* description) {
        EXPECT_EQ(PluginFactoryCreateOutput(factory_, description, &output_), RESULT_OK);
        output_->system = system_;
        return output_;
    }

    TonalSystem system_ = nullptr;
    PluginFactory* factory_ = nullptr;
    Output* output_ = nullptr;
};

// Written by a lambda that becomes a plain function pointer and so cannot capture; that is why
// these are not locals of the test.
int s_mixes;
uint32_t s_mixLength;

}  // namespace

TEST_F(NoSoundOutputTest, OneDriverWithItsNameAndCaps) {
    for (OutputDescription* d : {OutputNoSoundGetDescription(), OutputNoSoundNrtGetDescription()}) {
        int32_t count = 0;
        EXPECT_EQ(d->getNumDrivers(nullptr, &count), RESULT_OK);
        EXPECT_EQ(count, 1);
        char name[8] = "xxxxxxx";
        EXPECT_EQ(d->getDriverName(nullptr, 0, name, 5), RESULT_OK);
        // A length of 5 yields five characters and no terminator: the x bytes from index 5 on must
        // survive.
        EXPECT_EQ(std::memcmp(name, "NoSouxx", 7), 0);
        uint32_t caps = 0x1;
        EXPECT_EQ(d->getDriverCaps(nullptr, 0, &caps), RESULT_OK);
        EXPECT_EQ(caps, 0xFDu);
    }
    EXPECT_EQ(OutputNoSoundGetDescription()->type, 2);
    EXPECT_EQ(OutputNoSoundNrtGetDescription()->type, 4);
}

TEST_F(NoSoundOutputTest, RingLocksWrapIntoTheStart) {
    Output* out = Make(OutputNoSoundGetDescription());
    int32_t rate = 48000, format = SOUND_FORMAT_PCM16;
    ASSERT_EQ(out->description.init(&out->state, 0, 0, &rate, 2, &format, 1024, 4, nullptr), RESULT_OK);
    // In bytes: 1024 samples times 4 blocks times 4 bytes for a 16-bit stereo sample, 16384.
    const uint32_t ring = 1024 * 4 * 4;
    void *first = nullptr, *second = nullptr, *start = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    // This short lock at offset 0 only fetches the ring's base address, against which the later
    // pointers are compared.
    ASSERT_EQ(out->description.lock(&out->state, 0, 16, &start, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(out->description.lock(&out->state, ring - 200, 1000, &first, &second, &firstLength, &secondLength),
              RESULT_OK);
    EXPECT_EQ(first, static_cast<uint8_t*>(start) + ring - 200);
    EXPECT_EQ(second, start);
    EXPECT_EQ(firstLength, 200u);
    EXPECT_EQ(secondLength, 800u);
    // An offset equal to the ring length counts as offset 0, so the lock is one piece and the
    // second pointer is null.
    EXPECT_EQ(out->description.lock(&out->state, ring, 100, &first, &second, &firstLength, &secondLength),
              RESULT_OK);
    EXPECT_EQ(first, start);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(firstLength, 100u);
    EXPECT_EQ(secondLength, 0u);
}

TEST_F(NoSoundOutputTest, ClockPositionDoesNotWrapAfterMinutes) {
    EXPECT_EQ(OutputNoSoundClockPosition(48000, 1000, 0x40000000), 48000u);
    // 100 s at 48 kHz: 4.8e9 overflowed a 32-bit product.
    EXPECT_EQ(OutputNoSoundClockPosition(48000, 100000, 0x40000000), 4800000u);
}

// Every millisecond moves the position 48 samples on within the ring, also
// where the count of samples passes 2^32 (after 24.9 h at 48 kHz) and where
// the millisecond clock wraps, in rings whose lengths do and do not divide 2^32.
TEST_F(NoSoundOutputTest, ClockPositionMovesOnEvenlyOverEveryWrap) {
    const uint32_t sampleWrapMs = uint32_t((uint64_t(1) << 32) / 48);  // 89478485 ms
    for (uint32_t ring : {4096u, 3840u, 3000u}) {
        // The second start crosses 2^32 samples between steps 10 and 11 (4294967280 + 48); the
        // third wraps the millisecond count to 0 at step 16.
        for (uint32_t start : {0u, sampleWrapMs - 10, 0xFFFFFFF0u}) {
            SCOPED_TRACE(testing::Message() << ring << " samples from " << start << " ms");
            // The clock carries state from one advance to the next, so each run begins with a
            // zeroed one and advances it once per time, in order.
            OutputNoSoundClock clock = {};
            uint32_t before = OutputNoSoundClockPosition(48000, OutputNoSoundClockAdvance(&clock, start), ring);
            for (uint32_t step = 1; step <= 20; ++step) {
                const uint32_t now = start + step;
                const uint32_t at = OutputNoSoundClockPosition(48000, OutputNoSoundClockAdvance(&clock, now), ring);
                ASSERT_LT(at, ring);
                ASSERT_EQ(at, (before + 48) % ring) << now;
                before = at;
            }
        }
    }
}

TEST_F(NoSoundOutputTest, NonRealTimeMixesOneBlockPerUpdate) {
    Output* out = Make(OutputNoSoundNrtGetDescription());
    int32_t rate = 48000, format = SOUND_FORMAT_PCM16;
    ASSERT_EQ(out->description.init(&out->state, 0, 0, &rate, 2, &format, 512, 4, nullptr), RESULT_OK);
    s_mixes = 0;
    out->state.readFromMixer = [](OutputState*, void*, uint32_t length) {
        ++s_mixes;
        s_mixLength = length;
        return RESULT_OUTPUT_FORMAT;  // ignored
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out->description.update(&out->state), RESULT_OK);
    EXPECT_EQ(s_mixes, 3);
    EXPECT_EQ(s_mixLength, 512u);
}

namespace {

std::vector<uint8_t> Slurp(const char* name) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(name, "rb")) {
        uint8_t buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    // Assembles little-endian bytes, widening each before its shift so that the top byte never
    // shifts into an int's sign bit. There is no bounds check: callers verify the file size first.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t U16At(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }

}  // namespace

TEST_F(NoSoundOutputTest, WavWriterWritesTheMixWithItsSizes) {
    struct Case {
        int32_t format, channels;
        uint32_t tag, extension, blockAlign;
    } cases[] = {
        {SOUND_FORMAT_PCM16, 2, 1, 0, 4},
        {SOUND_FORMAT_PCMFLOAT, 6, 0xFFFE, 22, 24},
    };
    const char* name = "tonal_wavwriter_test.wav";
    // Format and channels are set on the system while init gets zeros, so the expected block align
    // (2 * 2 = 4, 6 * 4 = 24) shows that the writer follows the system.
    for (const Case& c : cases) {
        system_->softwareFormat = c.format;
        system_->outputChannels = c.channels;
        Output* out = Make(OutputWavWriterGetDescription());
        int32_t rate = 0, format = 0;
        ASSERT_EQ(out->description.init(&out->state, 0, 0, &rate, 0, &format, 1024, 4, const_cast<char*>(name)),
                  RESULT_OK);
        out->state.readFromMixer = [](OutputState*, void* buffer, uint32_t) {
            static_cast<uint8_t*>(buffer)[0] = 0x5A;
            return RESULT_OK;
        };
        ASSERT_EQ(out->description.start(&out->state), RESULT_OK);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(out->description.update(&out->state), RESULT_OK);
        ASSERT_EQ(out->description.stop(&out->state), RESULT_OK);
        // Closed and released before the file is read back; clearing output_ keeps TearDown away
        // from it and lets Make run again.
        out->description.close(&out->state);
        out->release();
        output_ = nullptr;

        std::vector<uint8_t> file = Slurp(name);
        // Removed before the assertions, so a failing one leaves no file behind.
        std::remove(name);
        uint32_t data = 10 * 1024 * c.blockAlign;
        // The header is 68 bytes: 12 for RIFF, 8 + 40 for the fmt chunk and 8 for the data chunk's
        // head. The RIFF size leaves out its own first 8 bytes, hence data + 60.
        ASSERT_EQ(file.size(), 68u + data);
        EXPECT_EQ(U32At(file, 4), data + 60);
        EXPECT_EQ(U32At(file, 16), 40u);
        EXPECT_EQ(U16At(file, 20), c.tag);
        EXPECT_EQ(U16At(file, 32), c.blockAlign);
        EXPECT_EQ(U16At(file, 36), c.extension);
        EXPECT_EQ(U32At(file, 64), data);
        EXPECT_EQ(file[68], 0x5A);
        // First byte of the sub-format: 3 marks float in the extensible header, while plain PCM
        // leaves the field zero although its chunk is just as long.
        EXPECT_EQ(file[44], c.tag == 0xFFFE ? 3 : 0);
    }
    Output* out = Make(OutputWavWriterGetDescription());
    int32_t rate = 0, format = 0;
    ASSERT_EQ(out->description.init(&out->state, 0, 0, &rate, 0, &format, 64, 4, nullptr), RESULT_OK);
    char driver[32] = {};
    out->description.getDriverName(&out->state, 0, driver, sizeof(driver));
    EXPECT_STREQ(driver, "tonaloutput.wav");
    out->description.close(&out->state);
    ASSERT_EQ(out->description.init(&out->state, 0, 0, &rate, 0, &format, 64, 4,
                                    const_cast<char*>("no_such_dir/x.wav")),
              RESULT_OK);
    // Init accepted the bad path; the file is opened only at start, so the error appears here.
    EXPECT_EQ(out->description.start(&out->state), RESULT_FILE_NOT_FOUND);
}
