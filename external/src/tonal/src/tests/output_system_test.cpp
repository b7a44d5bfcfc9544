#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/hostrun/hostfolder.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_dsp_soundcard.h"
#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_output_select.h"
#include "external/src/tonal/src/tonal_output_software.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_systemi.h"

using namespace tonal;

namespace {

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

int16_t S16At(const std::vector<uint8_t>& b, size_t at) {
    return int16_t(uint16_t(b[at] | b[at + 1] << 8));
}

// The mono oscillator as the soundcard unit writes it: panned to the centre
// (sqrt(0.5) on both sides) with the level ramped in from 0 over the first
// 64 samples, in the float steps the mix takes, then truncated to 16 bits.
std::vector<int16_t> ExpectedCentredSine(float hz, int32_t rate, size_t frames) {
    std::vector<int16_t> v(frames);
    const float twoPi = 6.28318530717958647692f, step = hz / float(rate), centre = std::sqrt(0.5f);
    float phase = 0.0f, level = 0.0f;
    for (size_t s = 0; s < frames; ++s) {
        const float x = std::sin(phase) * (s < 64 ? level : centre);
        v[s] = int16_t(int32_t(x * 32768.0f));
        level += centre / 64.0f;
        phase += twoPi * step;
        if (phase >= twoPi)
            phase -= twoPi;
    }
    return v;
}

class SystemStart : public testing::Test {
protected:
    void TearDown() override {
        if (system_) {
            EXPECT_EQ(Release(), RESULT_OK);
        }
        TonalGetGlobals()->debugCallback = nullptr;
    }

    TonalResult Start(int32_t type, uint32_t flags = INIT_STREAM_FROM_UPDATE, void* extra = nullptr) {
        TonalResult result = TonalSystemCreate(&system_);
        if (result == RESULT_OK)
            result = TonalSystemSetOutput(system_, type);
        return result == RESULT_OK ? TonalSystemInit(system_, 8, flags, extra) : result;
    }

    // A unit of one channel under the target unit, counting the samples it
    // gives; released with the system.
    DSPI* Counter() {
        DspDescription d = {};
        strcpy(d.name, "Counter");
        d.version = DSP_VERSION;
        d.channels = 1;
        d.read = [](DspState* state, float*, float* out, uint32_t length, int32_t, int32_t) {
            auto* count = static_cast<std::atomic<uint32_t>*>(DSPI::FromState(state)->userData);
            for (uint32_t i = 0; i < length; ++i)
                out[i] = 0.25f;
            *count += length;
            return RESULT_OK;
        };
        DSPI* unit = nullptr;
        EXPECT_EQ(system_->createDsp(&d, &unit), RESULT_OK);
        unit->userData = &counted_;
        unit->flags |= DSP_FLAG_ACTIVE;
        EXPECT_EQ(system_->targetUnit->addInput(unit, nullptr), RESULT_OK);
        counter_ = unit;
        return unit;
    }

    TonalResult Release() {
        if (counter_)
            counter_->release(true);
        counter_ = nullptr;
        TonalSystem system = system_;
        system_ = nullptr;
        return TonalSystemRelease(system);
    }

    // The mixed-sample clock as a mix leaves it.
    uint64_t Mixed() {
        system_->lockDsp();
        const uint64_t mixed = system_->mixedSamples;
        system_->unlockDsp();
        return mixed;
    }

    TonalSystem system_ = nullptr;
    DSPI* counter_ = nullptr;
    std::atomic<uint32_t> counted_ = 0;
};

std::vector<std::string> s_threads;
void RecordThreads(SystemI*, int kind, void*, uintptr_t value) {
    if (kind == 2)
        s_threads.push_back(reinterpret_cast<const char*>(value));
}

}  // namespace

TEST_F(SystemStart, BuiltInPluginsAreRegisteredOnceInTheirOrder) {
    ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
    PluginFactory* factory = nullptr;
    ASSERT_EQ(system_->getPluginFactory(&factory), RESULT_OK);
    int32_t outputs = 0, codecs = 0;
    PluginFactoryGetNumOutputs(factory, &outputs);
    PluginFactoryGetNumCodecs(factory, &codecs);
    // No platform outputs are installed in this program: the core's own follow them.
    const struct {
        const char* name;
        int32_t type;
    } ownOutputs[] = {{"Tonal WavWriter Output - Non real-time", 5},
                      {"Tonal NoSound Output", 2},
                      {"Tonal NoSound Output - Non real-time", 4}};
    ASSERT_EQ(outputs, 3);
    for (int32_t i = 0; i < outputs; ++i) {
        OutputDescription* d = nullptr;
        ASSERT_EQ(PluginFactoryGetOutput(factory, i, &d), RESULT_OK);
        EXPECT_STREQ(d->name, ownOutputs[i].name);
        EXPECT_EQ(d->type, ownOutputs[i].type);
    }
    const char* ownCodecs[] = {"Tonal Tag Reader Codec", "Tonal Wav Codec", "Tonal Raw Codec",
                               "Tonal User Reader Codec"};
    ASSERT_EQ(codecs, 4);
    for (int32_t i = 0; i < codecs; ++i) {
        CodecDescription* d = nullptr;
        ASSERT_EQ(PluginFactoryGetCodec(factory, i, &d), RESULT_OK);
        EXPECT_STREQ(d->name, ownCodecs[i]);
    }
    EXPECT_EQ(system_->wavCodecIndex, 1);

    // Choosing outputs again reuses the registry.
    ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_NOSOUND), RESULT_OK);
    EXPECT_EQ(system_->outputPluginIndex, 1);
    ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_WAVWRITER_NRT), RESULT_OK);
    PluginFactoryGetNumOutputs(factory, &outputs);
    PluginFactoryGetNumCodecs(factory, &codecs);
    EXPECT_EQ(outputs, 3);
    EXPECT_EQ(codecs, 4);
}

TEST_F(SystemStart, OutputSelection) {
    EXPECT_EQ(OutputDefaultTypeFor(5), OUTPUT_DSOUND);
    EXPECT_EQ(OutputDefaultTypeFor(6), OUTPUT_WASAPI);
    EXPECT_EQ(OutputDefaultTypeFor(10), OUTPUT_WASAPI);
    EXPECT_EQ(OutputDefaultType(nullptr), RESULT_INVALID_PARAM);
    int32_t type = 0;
    ASSERT_EQ(OutputDefaultType(&type), RESULT_OK);
    EXPECT_TRUE(type == OUTPUT_DSOUND || type == OUTPUT_WASAPI) << type;

    ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
    EXPECT_EQ(TonalSystemSetOutput(system_, 3), RESULT_PLUGIN_MISSING);
    EXPECT_EQ(TonalSystemSetOutput(system_, OUTPUT_SOFTWARE), RESULT_PLUGIN_MISSING);
    EXPECT_EQ(system_->output, nullptr);
    ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_NOSOUND_NRT), RESULT_OK);
    EXPECT_EQ(system_->outputType, OUTPUT_NOSOUND_NRT);
    EXPECT_STREQ(system_->output->description.name, "Tonal NoSound Output - Non real-time");
    EXPECT_EQ(system_->output->state.readFromMixer, OutputReadFromMixer);
}

// The network a system starts with: soundcard unit <- target unit, and the
// software output beside the chosen one.
TEST_F(SystemStart, WavWriterStartBuildsTheUnitChain) {
    HostFolder folder("tonal-start");
    const std::string file = folder.Win("chain.wav");
    ASSERT_EQ(Start(OUTPUT_WAVWRITER_NRT, INIT_STREAM_FROM_UPDATE, const_cast<char*>(file.c_str())), RESULT_OK);

    DSPSoundCard* card = system_->soundCard;
    ASSERT_NE(card, nullptr);
    char name[32] = {};
    int32_t channels = 0;
    card->getInfo(name, nullptr, &channels, nullptr, nullptr);
    EXPECT_STREQ(name, "Tonal SoundCard Unit");
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(card->description.category, DSP_CATEGORY_SOUNDCARD);
    EXPECT_EQ(card->description.format, SOUND_FORMAT_PCM16);
    EXPECT_EQ(card->treeLevel, 0);
    EXPECT_NE(card->conversion, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(card->conversion) % 16, 0u);
    EXPECT_TRUE(card->flags & DSP_FLAG_ACTIVE);

    DSPI* target = system_->targetUnit;
    ASSERT_NE(target, nullptr);
    target->getInfo(name, nullptr, &channels, nullptr, nullptr);
    EXPECT_STREQ(name, "Tonal ChannelGroup Target Unit");
    EXPECT_EQ(channels, 0);
    EXPECT_TRUE(target->flags & DSP_FLAG_ACTIVE);
    float frequency = 0, volume = 0, pan = 0;
    int32_t priority = 0;
    target->getDefaults(&frequency, &volume, &pan, &priority);
    EXPECT_EQ(frequency, 48000.0f);
    EXPECT_EQ(volume, 0.0f);  // the defaults are clamped
    EXPECT_EQ(pan, -1.0f);
    EXPECT_EQ(priority, 0);
    DSPI* input = nullptr;
    int32_t inputs = 0;
    ASSERT_EQ(card->getNumInputs(&inputs, true), RESULT_OK);
    EXPECT_EQ(inputs, 1);
    ASSERT_EQ(card->getInput(0, &input, nullptr, true), RESULT_OK);
    EXPECT_EQ(input, target);
    EXPECT_EQ(target->treeLevel, 1);

    OutputSoftware* software = system_->softwareOutput;
    ASSERT_NE(software, nullptr);
    EXPECT_STREQ(software->description.name, "Tonal Software Output");
    EXPECT_EQ(software->description.type, OUTPUT_SOFTWARE);
    EXPECT_EQ(software->description.polling, 0);
    EXPECT_EQ(software->description.version, OUTPUT_VERSION);
    for (uint32_t mode : {0u, 0x10u, 0x20000000u})
        for (int32_t format : {SOUND_FORMAT_PCM8, SOUND_FORMAT_PCMFLOAT, SOUND_FORMAT_BYTES2})
            EXPECT_EQ(software->description.sampleMaxChannels(&software->state, mode, format), 16);
    EXPECT_STREQ(system_->output->description.name, "Tonal WavWriter Output - Non real-time");
}

// Ten updates of the oscillator, exactly as computed here, and the silent
// block of the release's own update; sox on this host reads the same.
TEST_F(SystemStart, WavWriterWritesTheOscillatorExactly) {
    HostFolder folder("tonal-wavwriter");
    const std::string file = folder.Win("mix.wav");
    ASSERT_EQ(Start(OUTPUT_WAVWRITER_NRT, INIT_STREAM_FROM_UPDATE, const_cast<char*>(file.c_str())), RESULT_OK);
    DSPI* oscillator = nullptr;
    ASSERT_EQ(system_->createDspByType(DSP_TYPE_OSCILLATOR, &oscillator), RESULT_OK);
    ASSERT_EQ(oscillator->setParameter(1, 440.0f), RESULT_OK);
    oscillator->flags |= DSP_FLAG_ACTIVE;
    ASSERT_EQ(system_->targetUnit->addInput(oscillator, nullptr), RESULT_OK);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_EQ(system_->mixedSamples, 10u * 1024u);
    ASSERT_EQ(oscillator->release(true), RESULT_OK);
    ASSERT_EQ(Release(), RESULT_OK);

    const uint32_t frames = 11 * 1024, data = frames * 4;
    const std::vector<uint8_t> bytes = folder.Read("mix.wav");
    ASSERT_EQ(bytes.size(), 68u + data);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(U32At(bytes, 4), data + 60);
    EXPECT_EQ(std::memcmp(&bytes[60], "data", 4), 0);
    EXPECT_EQ(U32At(bytes, 64), data);
    EXPECT_EQ(U32At(bytes, 24), 48000u);
    std::vector<int16_t> expected = ExpectedCentredSine(440.0f, 48000, 10 * 1024);
    expected.resize(frames);
    int wrong = 0;
    for (uint32_t s = 0; s < frames && wrong < 5; ++s) {
        const int16_t left = S16At(bytes, 68 + 4 * s), right = S16At(bytes, 70 + 4 * s);
        if (left != expected[s] || right != expected[s]) {
            ADD_FAILURE() << "sample " << s << ": " << left << "/" << right << ", expected " << expected[s];
            ++wrong;
        }
    }

    if (!HostFolder::HaveTool("/usr/bin/sox"))
        GTEST_SKIP() << "no /usr/bin/sox on this host";
    ASSERT_TRUE(folder.Run("/usr/bin/sox " + folder.Unix("mix.wav") + " -t raw -e signed-integer -b 16 " +
                           folder.Unix("sox.raw") + " 2> " + folder.Unix("sox.err") + "\nfor f in c r s; do /usr/bin/soxi -$f " +
                           folder.Unix("mix.wav") + "; done > " + folder.Unix("info.txt")));
    const std::vector<uint8_t> raw = folder.Read("sox.raw");
    ASSERT_EQ(raw.size(), data);
    EXPECT_EQ(std::memcmp(raw.data(), bytes.data() + 68, data), 0);
    const std::vector<uint8_t> info = folder.Read("info.txt");
    EXPECT_EQ(std::string(info.begin(), info.end()), "2\n48000\n11264\n");
}

TEST_F(SystemStart, NonRealTimeNoSoundMixesOneBlockPerUpdate) {
    s_threads.clear();
    TonalGetGlobals()->debugCallback = RecordThreads;
    ASSERT_EQ(Start(OUTPUT_NOSOUND_NRT), RESULT_OK);
    Counter();
    EXPECT_EQ(system_->mixedSamples, 0u);
    const uint64_t before = TonalGetGlobals()->mixTime;
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
        EXPECT_EQ(system_->mixedSamples, uint64_t(i) * 1024u);
        EXPECT_EQ(counted_, uint32_t(i) * 1024u);
    }
    // 1024 samples at 48 kHz: 21.333 ms in 32.32 fixed point per block.
    EXPECT_EQ(TonalGetGlobals()->mixTime - before, 5 * uint64_t(1024.0 / 48000.0 * 1000.0 * 4294967296.0));
    EXPECT_TRUE(s_threads.empty());
}

// The ring is "played" by the clock: the mixer thread keeps it filled without
// any update, and never runs ahead of the clock by more than the ring.
TEST_F(SystemStart, RealTimeNoSoundMixesOnItsOwnThreadAtTheClock) {
    s_threads.clear();
    TonalGetGlobals()->debugCallback = RecordThreads;
    uint32_t startMs = 0;
    TonalTimeGetMs(&startMs);
    ASSERT_EQ(Start(OUTPUT_NOSOUND), RESULT_OK);
    Counter();
    EXPECT_EQ(s_threads, std::vector<std::string>{"Tonal mixer thread"});
    const uint64_t wanted = Mixed() + 8 * 1024;
    for (int waited = 0; Mixed() < wanted && waited < 20000; ++waited)
        TonalSleep(1);
    uint32_t nowMs = 0;
    TonalTimeGetMs(&nowMs);
    const uint64_t mixed = Mixed();
    ASSERT_GE(mixed, wanted);
    EXPECT_EQ(mixed % 1024, 0u);
    EXPECT_LE(mixed, uint64_t(nowMs - startMs + 2) * 48 + 4 * 1024);
    EXPECT_GT(counted_, 0u);
}

int s_allocationsLeft = -1;
bool s_refused = false;

// Every allocation after the first `s_allocationsLeft` fails.
void* FailingFrom(uint32_t size, uint32_t) {
    if (s_allocationsLeft == 0) {
        s_refused = true;
        return nullptr;
    }
    if (s_allocationsLeft > 0)
        --s_allocationsLeft;
    return malloc(size);
}

// A mixer thread driven by the update whose start fails, at whichever
// allocation, leaves no thread running (it would mix an output being torn
// down) and nothing of its own allocated.
TEST_F(SystemStart, AMixerThreadThatCannotBeFullyMadeIsNotLeftRunning) {
    ASSERT_EQ(Start(OUTPUT_NOSOUND, INIT_STREAM_FROM_UPDATE | INIT_MIX_FROM_UPDATE), RESULT_OK);
    Output* output = system_->output;
    ASSERT_EQ(OutputStopMixerThread(output), RESULT_OK);
    for (int k = 0;; ++k) {
        SCOPED_TRACE(k);
        const int32_t before = TonalMemGetPool()->bytesInUse;
        s_allocationsLeft = k;
        s_refused = false;
        TonalMemSetRoutines(FailingFrom, nullptr, nullptr);
        const TonalResult result = OutputStartMixerThread(output);
        TonalMemSetRoutines(nullptr, nullptr, nullptr);
        s_allocationsLeft = -1;
        if (!s_refused) {
            ASSERT_EQ(result, RESULT_OK);
            EXPECT_EQ(output->mixerThread.started, 1);
            break;
        }
        EXPECT_EQ(result, RESULT_MEMORY);
        EXPECT_EQ(output->mixerThread.started, 0);
        EXPECT_EQ(output->mixed, nullptr);
        EXPECT_EQ(TonalMemGetPool()->bytesInUse, before);
        if (output->mixerThread.started)
            OutputStopMixerThread(output);
    }
}

// Driven by the update, the mixer thread makes one pass per update and
// none between two updates.
TEST_F(SystemStart, MixerThreadDrivenByTheUpdateMixesOnlyInUpdates) {
    ASSERT_EQ(Start(OUTPUT_NOSOUND, INIT_STREAM_FROM_UPDATE | INIT_MIX_FROM_UPDATE), RESULT_OK);
    EXPECT_TRUE(system_->output->signalDriven);
    TonalSleep(50);
    EXPECT_EQ(system_->mixedSamples, 0u);
    // A pass fills up to the block the clock plays, which may be the first one.
    for (int updates = 0; system_->mixedSamples == 0 && updates < 2000; ++updates) {
        ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
        if (system_->mixedSamples == 0)
            TonalSleep(5);
    }
    const uint64_t first = system_->mixedSamples;
    ASSERT_GT(first, 0u);
    TonalSleep(50);
    EXPECT_EQ(system_->mixedSamples, first);
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    // The update wakes the mixer thread, whose pass comes a moment later under load.
    for (int waits = 0; system_->mixedSamples == first && waits < 2000; ++waits)
        TonalSleep(5);
    EXPECT_GT(system_->mixedSamples, first);  // 50 ms are more than a block
}

TEST(MixerThread, IntervalFollowsTheBlockDuration) {
    EXPECT_EQ(OutputMixerInterval(1024, 48000), 10u);  // 21.3 ms
    EXPECT_EQ(OutputMixerInterval(960, 48000), 10u);   // exactly 20 ms
    EXPECT_EQ(OutputMixerInterval(512, 48000), 3u);    // 10.7 ms
    EXPECT_EQ(OutputMixerInterval(32, 48000), 1u);     // 0.67 ms
}

namespace {

// A ring the test plays by hand: its position is set by the test, and
// every lock is recorded.
struct HandRing {
    static uint32_t position;
    static bool lost;
    static size_t room;  // blocks the device takes before it is full
    static std::vector<uint32_t> locks;
    static std::vector<uint8_t> ring;

    static TonalResult Position(OutputState*, uint32_t* out) {
        *out = position;
        return lost ? RESULT_OUTPUT_DRIVER_CALL : RESULT_OK;
    }
    static TonalResult Lock(OutputState*, uint32_t offset, uint32_t length, void** first, void** second,
                            uint32_t* firstLength, uint32_t* secondLength) {
        locks.push_back(offset);
        const bool full = locks.size() > room;
        *first = full ? nullptr : ring.data() + offset;
        *second = nullptr;
        *firstLength = full ? 0 : length;
        *secondLength = 0;
        return RESULT_OK;
    }
    static TonalResult Start(OutputState*) { return RESULT_OK; }  // the test runs the passes itself
};
uint32_t HandRing::position;
bool HandRing::lost;
size_t HandRing::room = SIZE_MAX;
std::vector<uint32_t> HandRing::locks;
std::vector<uint8_t> HandRing::ring;

// A system on the hand ring; with its own start the core starts no mixer thread.
class HandRingSystem : public SystemStart {
protected:
    TonalResult StartHandRing(bool ownStart, uint32_t flags) {
        TonalResult result = TonalSystemCreate(&system_);
        PluginFactory* factory = nullptr;
        if (result == RESULT_OK)
            result = system_->getPluginFactory(&factory);
        if (result != RESULT_OK)
            return result;
        OutputDescription d = {};
        d.name = "Hand ring";
        d.polling = 1;
        d.type = 13;
        d.getPosition = HandRing::Position;
        d.lock = HandRing::Lock;
        d.start = ownStart ? HandRing::Start : nullptr;
        PluginFactoryRegisterOutput(factory, &d, nullptr, nullptr);
        result = TonalSystemSetOutput(system_, 13);
        return result == RESULT_OK ? TonalSystemInit(system_, 0, flags, nullptr) : result;
    }
};

}  // namespace

TEST_F(HandRingSystem, PolledPassFillsUpToThePlayBlockBehindTheExtraBlocks) {
    HandRing::lost = false;
    ASSERT_EQ(StartHandRing(true, INIT_STREAM_FROM_UPDATE), RESULT_OK);
    Output* output = system_->output;
    output->extraBlocks = 2;  // six blocks in all
    const uint32_t block = 1024 * 4;
    HandRing::ring.assign(6 * block, 0);

    HandRing::locks.clear();
    HandRing::position = 4 * 1024 + 17;
    ASSERT_EQ(OutputPolledMix(output), RESULT_OK);
    // Fill 0 writes block 4, fill 3 writes block 1.
    EXPECT_EQ(HandRing::locks, (std::vector<uint32_t>{4 * block, 5 * block, 0, 1 * block}));
    EXPECT_EQ(output->nextFill, 4u);
    EXPECT_EQ(system_->mixedSamples, 4u * 1024u);

    HandRing::locks.clear();
    ASSERT_EQ(OutputPolledMix(output), RESULT_OK);
    EXPECT_TRUE(HandRing::locks.empty());  // the play position has not moved

    HandRing::position += 3 * 1024;  // play block 7 mod 6 = 1: fills 4, 5 and 0
    ASSERT_EQ(OutputPolledMix(output), RESULT_OK);
    EXPECT_EQ(HandRing::locks, (std::vector<uint32_t>{2 * block, 3 * block, 4 * block}));
    EXPECT_EQ(output->nextFill, 1u);
}

// A device without room hands out nothing: the pass ends there, and the block
// is filled by a later pass.
TEST_F(HandRingSystem, PolledPassStopsAtADeviceWithoutRoom) {
    HandRing::lost = false;
    ASSERT_EQ(StartHandRing(true, INIT_STREAM_FROM_UPDATE), RESULT_OK);
    Output* output = system_->output;
    const uint32_t block = 1024 * 4;
    HandRing::ring.assign(4 * block, 0);
    HandRing::locks.clear();
    HandRing::room = 1;
    HandRing::position = 3 * 1024;
    EXPECT_EQ(OutputPolledMix(output), RESULT_OK);
    EXPECT_EQ(HandRing::locks, (std::vector<uint32_t>{0, block}));
    EXPECT_EQ(output->nextFill, 1u);
    EXPECT_EQ(system_->mixedSamples, 1024u);
    HandRing::locks.clear();
    HandRing::room = SIZE_MAX;
    EXPECT_EQ(OutputPolledMix(output), RESULT_OK);
    EXPECT_EQ(HandRing::locks, (std::vector<uint32_t>{block, 2 * block}));
    EXPECT_EQ(output->nextFill, 3u);
    EXPECT_EQ(system_->mixedSamples, 3u * 1024u);
}

TEST_F(SystemStart, ReadFromMixerRefusesEmptyRequestsAndAMissingNetwork) {
    ASSERT_EQ(Start(OUTPUT_NOSOUND_NRT), RESULT_OK);
    uint8_t buffer[64] = {};
    OutputState* state = &system_->output->state;
    EXPECT_EQ(OutputReadFromMixer(state, buffer, 0), RESULT_INVALID_PARAM);
    EXPECT_EQ(OutputReadFromMixer(state, nullptr, 16), RESULT_INVALID_PARAM);
    EXPECT_EQ(system_->mixedSamples, 0u);
    EXPECT_EQ(OutputReadFromMixer(state, buffer, 16), RESULT_OK);
    EXPECT_EQ(system_->mixedSamples, 16u);
    ASSERT_EQ(Release(), RESULT_OK);

    ASSERT_EQ(Start(OUTPUT_NOSOUND_NRT, INIT_STREAM_FROM_UPDATE | INIT_SOFTWARE_DISABLE), RESULT_OK);
    EXPECT_EQ(system_->soundCard, nullptr);
    EXPECT_EQ(system_->softwareOutput, nullptr);
    EXPECT_EQ(OutputReadFromMixer(&system_->output->state, buffer, 16), RESULT_INVALID_PARAM);
}

// A float output takes the mix as it is; a longer request than one block is
// mixed block by block.
TEST_F(SystemStart, FloatOutputTakesTheMixWithoutConversion) {
    ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
    system_->softwareFormat = SOUND_FORMAT_PCMFLOAT;
    ASSERT_EQ(TonalSystemSetDspBufferSize(system_, 256, 4), RESULT_OK);
    ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_NOSOUND_NRT), RESULT_OK);
    ASSERT_EQ(TonalSystemInit(system_, 8, INIT_STREAM_FROM_UPDATE, nullptr), RESULT_OK);
    EXPECT_EQ(system_->soundCard->conversion, nullptr);
    Counter();
    std::vector<float> mix(2 * 600, -1.0f);
    ASSERT_EQ(OutputReadFromMixer(&system_->output->state, mix.data(), 600), RESULT_OK);
    EXPECT_EQ(counted_, 600u);
    const float centre = std::sqrt(0.5f);
    for (size_t s = 64; s < 600; ++s) {
        ASSERT_EQ(mix[2 * s], 0.25f * centre) << s;
        ASSERT_EQ(mix[2 * s + 1], 0.25f * centre) << s;
    }
}

// A second init closes the running output first: its mixer thread no longer
// runs while the network is taken down, and its ring is not made twice.
TEST_F(SystemStart, InitAgainRestartsTheOutputInsteadOfMixingUnderIt) {
    s_threads.clear();
    TonalGetGlobals()->debugCallback = RecordThreads;
    ASSERT_EQ(Start(OUTPUT_NOSOUND), RESULT_OK);
    DSPI* firstHead = nullptr;
    ASSERT_EQ(system_->getDspHead(&firstHead), RESULT_OK);
    EXPECT_EQ(firstHead, system_->soundCard);
    // The master group's head is connected by a queued command, which the
    // mixer thread may or may not have run yet: run it before each count.
    int32_t groups = 0;
    ASSERT_EQ(system_->targetUnit->getNumInputs(&groups, true), RESULT_OK);
    const int32_t before = TonalMemGetPool()->bytesInUse;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(TonalSystemInit(system_, 8, INIT_STREAM_FROM_UPDATE, nullptr), RESULT_OK);
    ASSERT_EQ(system_->targetUnit->getNumInputs(&groups, true), RESULT_OK);
    EXPECT_EQ(TonalMemGetPool()->bytesInUse, before);
    EXPECT_EQ(s_threads, std::vector<std::string>(4, "Tonal mixer thread"));
    int32_t inputs = 0;
    ASSERT_EQ(system_->soundCard->getNumInputs(&inputs, true), RESULT_OK);
    EXPECT_EQ(inputs, 1);
    const uint64_t wanted = Mixed() + 4 * 1024;
    for (int waited = 0; Mixed() < wanted && waited < 20000; ++waited)
        TonalSleep(1);
    EXPECT_GE(Mixed(), wanted);
}

TEST_F(SystemStart, WithoutTheSoftwareMixerThereIsNoNetwork) {
    ASSERT_EQ(Start(OUTPUT_NOSOUND_NRT, INIT_STREAM_FROM_UPDATE | INIT_SOFTWARE_DISABLE), RESULT_OK);
    DSPI* head = reinterpret_cast<DSPI*>(uintptr_t(1));
    EXPECT_EQ(system_->getDspHead(nullptr), RESULT_INVALID_PARAM);
    EXPECT_EQ(system_->getDspHead(&head), RESULT_INTERNAL);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(system_->lockDsp(), RESULT_OK);
    EXPECT_EQ(system_->unlockDsp(), RESULT_OK);
    DSPI* unit = nullptr;
    EXPECT_EQ(system_->createDspByType(DSP_TYPE_OSCILLATOR, &unit), RESULT_NEEDS_SOFTWARE);
    EXPECT_EQ(system_->createChannelGroupHead("music", &unit), RESULT_OK);
    EXPECT_EQ(unit, nullptr);
}

TEST_F(SystemStart, ChannelGroupHeadsFeedTheTargetUnit) {
    ASSERT_EQ(Start(OUTPUT_NOSOUND_NRT), RESULT_OK);
    struct Case {
        const char* name;
        const char* unit;
    } cases[] = {
        {nullptr, "ChannelGroup"},
        {"music", "ChannelGroup:music"},
        {"abcdefghijklmnopqrstuvwxyz0123", "ChannelGroup:abcdefghijklmnopqr"},  // 30 bytes: 18 kept
    };
    int32_t before = 0;  // the master group's head is there already
    ASSERT_EQ(system_->targetUnit->getNumInputs(&before, true), RESULT_OK);
    std::vector<DSPI*> heads;
    for (const Case& c : cases) {
        DSPI* head = nullptr;
        ASSERT_EQ(system_->createChannelGroupHead(c.name, &head), RESULT_OK);
        ASSERT_NE(head, nullptr);
        char name[32] = {};
        head->getInfo(name, nullptr, nullptr, nullptr, nullptr);
        EXPECT_STREQ(name, c.unit);
        EXPECT_TRUE(head->flags & DSP_FLAG_ACTIVE);
        heads.push_back(head);
    }
    EXPECT_EQ(strlen("ChannelGroup:abcdefghijklmnopqr"), 31u);
    int32_t inputs = 0;
    ASSERT_EQ(system_->targetUnit->getNumInputs(&inputs, true), RESULT_OK);  // runs the queued connects
    EXPECT_EQ(inputs, before + 3);
    for (DSPI* head : heads) {
        EXPECT_EQ(head->treeLevel, 2);
        EXPECT_EQ(head->release(true), RESULT_OK);
    }
    EXPECT_EQ(system_->createChannelGroupHead("x", nullptr), RESULT_INVALID_PARAM);
}

// An update that drives the mixer thread returns even when the pass fails.
TEST_F(HandRingSystem, UpdateDrivenPassThatFailsStillEndsTheUpdate) {
    HandRing::ring.assign(4 * 1024 * 4, 0);
    HandRing::position = 2 * 1024;
    HandRing::lost = true;
    ASSERT_EQ(StartHandRing(false, INIT_STREAM_FROM_UPDATE | INIT_MIX_FROM_UPDATE), RESULT_OK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_EQ(Mixed(), 0u);
    HandRing::lost = false;
    EXPECT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_EQ(Mixed(), 2u * 1024u);
}

// A WAV file that cannot be made fails the init and leaves a closed system
// behind, although the writer's stop then has no file to finish.
TEST_F(SystemStart, WavWriterThatCannotOpenItsFileFailsTheInitCleanly) {
    const int32_t before = TonalMemGetPool()->bytesInUse;
    EXPECT_EQ(Start(OUTPUT_WAVWRITER_NRT, INIT_STREAM_FROM_UPDATE, const_cast<char*>("no_such_dir\\x.wav")),
              RESULT_FILE_NOT_FOUND);
    EXPECT_EQ(system_->initialised, 0);
    EXPECT_EQ(system_->output, nullptr);
    EXPECT_EQ(system_->soundCard, nullptr);
    EXPECT_EQ(system_->dspLock, nullptr);
    EXPECT_EQ(TonalSystemUpdate(system_), RESULT_UNINITIALIZED);
    ASSERT_EQ(Release(), RESULT_OK);
    EXPECT_EQ(TonalMemGetPool()->bytesInUse, before);
}
