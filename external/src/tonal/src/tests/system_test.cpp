/*
 * Tests the system object through the public TonalSystem, TonalSound and TonalChannel calls, and
 * reads SystemI fields directly to check the state those calls leave behind. Most tests use a
 * fixture that creates a system, registers silent fake outputs with its plugin factory and selects
 * one, so init reaches the fake callbacks and not an audio device. What the callbacks saw is kept
 * in static fields, which the tests then compare. The system list, the globals, the memory pool
 * and those static fields are shared by the whole process, so a test that leaves a system alive or
 * a debug callback set can upset later ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "external/src/tonal/src/tests/pcm_sound.h"
#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_globals.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_output_select.h"
#include "external/src/tonal/src/tonal_plugin.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"

using namespace tonal;

namespace {

// Types no built-in output carries.
constexpr int32_t OUTPUT_TEST = 1, OUTPUT_TEST_OTHER = 11, OUTPUT_TEST_FAILING = 12;

// A silent back-end with one driver that records what the system asked.
struct TestOutput {
    // Static because the callbacks are plain functions without a test object to write to. Nothing
    // resets these between tests: the init values hold the latest init, and closes keeps growing,
    // so compare it with a value taken earlier.
    static int32_t initRate, initChannels, initBlockLength, initBlockCount, closes;

    // One driver makes 0 the valid index; the driver test counts on index 1 and index -1 being
    // refused.
    static TonalResult NumDrivers(OutputState*, int32_t* count) {
        *count = 1;
        return RESULT_OK;
    }
    static TonalResult DriverInfo(OutputState*, int32_t, char* name, int32_t length, void*) {
        // strncpy adds no terminator when the text fills the space, so the last byte is set by
        // hand. With length 128, the 20 characters are copied, zeros pad up to byte 126, and byte
        // 127 is written below. The length must be at least 1.
        strncpy(name, "Primary Sound Driver", size_t(length - 1));
        name[length - 1] = 0;
        return RESULT_OK;
    }
    // The values differ from one another, so two out parameters passed in the wrong order would
    // show up in the driver test.
    static TonalResult Caps(OutputState*, int32_t, uint32_t* caps, int32_t* low, int32_t* high, int32_t* mode,
                            int32_t* two, int32_t* three, int32_t* total) {
        *caps = 0x400;
        *low = 100;
        *high = 200000;
        *mode = SPEAKERMODE_5POINT1;
        *two = 2;
        *three = 3;
        *total = 5;
        return RESULT_OK;
    }
    // The rate arrives by pointer, so an output can change it; this one leaves it alone and
    // accepts whatever it is given. The block values recorded here show whether the buffer
    // settings reached the output.
    static TonalResult Init(OutputState*, int32_t, uint32_t, int32_t* rate, int32_t channels, int32_t*,
                            int32_t blockLength, int32_t blockCount, void*) {
        initRate = *rate;
        initChannels = channels;
        initBlockLength = blockLength;
        initBlockCount = blockCount;
        return RESULT_OK;
    }
    static TonalResult Close(OutputState*) {
        ++closes;
        return RESULT_OK;
    }

    // The type is a parameter so that the same callbacks can be registered several times under
    // different types. Callbacks not set here stay null through the empty initialiser.
    static OutputDescription Description(int32_t type) {
        OutputDescription d = {};
        d.name = "Tonal Test Output";
        d.version = OUTPUT_VERSION;
        d.type = type;
        d.getNumDrivers = NumDrivers;
        d.getDriverInfo = DriverInfo;
        d.getDriverCapsEx2 = Caps;
        d.init = Init;
        d.close = Close;
        return d;
    }
};
int32_t TestOutput::initRate, TestOutput::initChannels, TestOutput::initBlockLength, TestOutput::initBlockCount,
    TestOutput::closes;

// Outlives each test, so a test that reads it has to clear it first.
std::vector<std::string> s_threadNames;
void RecordThreads(SystemI*, int kind, void*, uintptr_t value) {
    // For kind 2 the value is a pointer to a name. Storing it as std::string copies the
    // characters, so the list does not depend on how long the caller keeps them.
    if (kind == 2)
        s_threadNames.push_back(reinterpret_cast<const char*>(value));
}

// Gives each test a fresh system with the silent output selected but not yet initialised, so a
// test can still change the configuration before it calls init.
class System : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TonalSystemCreate(&system_), RESULT_OK);
        PluginFactory* factory;
        ASSERT_EQ(system_->getPluginFactory(&factory), RESULT_OK);
        OutputDescription silent = TestOutput::Description(OUTPUT_TEST);
        OutputDescription other = TestOutput::Description(OUTPUT_TEST_OTHER);
        PluginFactoryRegisterOutput(factory, &silent, nullptr, nullptr);
        // Registered last on purpose: the output test expects this type at the final plugin index.
        PluginFactoryRegisterOutput(factory, &other, nullptr, nullptr);
        ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_TEST), RESULT_OK);
    }
    void TearDown() override {
        // A test that releases the system itself must set system_ to null afterwards. Otherwise
        // this second release answers RESULT_INVALID_HANDLE and the test fails.
        if (system_) {
            EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
        }
    }

    TonalSystem system_ = nullptr;
};

// A sound kind whose sample memory is not lockable.
class PlainSound : public SoundI {
public:
    using SoundI::SoundI;
    // Constructed in place in memory from the library's allocator, so it has to be let go with
    // TonalSoundRelease and not with delete.
    static PlainSound* Make(SystemI* system) {
        return new (TonalMemAlloc(sizeof(PlainSound), "test", 1, 0, true)) PlainSound(system);
    }
};

// Lists the speaker indexes in the system's order and skips null entries, so the result is as long
// as the number of speakers in use.
std::vector<int32_t> Order(SystemI* system) {
    std::vector<int32_t> order;
    for (Speaker* speaker : system->speakerOrder)
        if (speaker)
            order.push_back(speaker->index);
    return order;
}

}  // namespace

// Ids run from 1 to 15, which fits the four bits a channel handle has for them above bit 28. The
// first expectation holds only if no earlier test left a system alive.
TEST(SystemList, FifteenSystemsAtMostAndIdsAreReused) {
    TonalSystem systems[15];
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(TonalSystemCreate(&systems[i]), RESULT_OK);
        EXPECT_EQ(systems[i]->id, i + 1);
    }
    // Starts as a non-null value, so finding null afterwards proves that the failed create cleared
    // it.
    TonalSystem extra = reinterpret_cast<TonalSystem>(1);
    EXPECT_EQ(TonalSystemCreate(&extra), RESULT_MEMORY);
    EXPECT_EQ(extra, nullptr);
    // Entry 6 holds id 7. Once it is released, that is the one free id, so the next create must
    // hand out 7 again.
    EXPECT_EQ(TonalSystemRelease(systems[6]), RESULT_OK);
    ASSERT_EQ(TonalSystemCreate(&systems[6]), RESULT_OK);
    EXPECT_EQ(systems[6]->id, 7);
    for (TonalSystem system : systems)
        EXPECT_EQ(TonalSystemRelease(system), RESULT_OK);
    EXPECT_EQ(TonalSystemCreate(nullptr), RESULT_INVALID_PARAM);
}

TEST(SystemList, ReleasedOrUnknownHandlesAnswerInvalidHandle) {
    TonalSystem system;
    ASSERT_EQ(TonalSystemCreate(&system), RESULT_OK);
    ASSERT_EQ(TonalSystemRelease(system), RESULT_OK);
    // The pointer is used as a handle here: after the release it must be refused by a lookup, not
    // followed.
    EXPECT_EQ(TonalSystemRelease(system), RESULT_INVALID_HANDLE);
    EXPECT_EQ(TonalSystemRelease(nullptr), RESULT_INVALID_HANDLE);
    EXPECT_EQ(TonalSystemUpdate(system), RESULT_INVALID_HANDLE);
    SystemI* out;
    TonalSystem live;
    ASSERT_EQ(TonalSystemCreate(&live), RESULT_OK);
    // The handle is live in this call, so the error can only come from the null out pointer.
    EXPECT_EQ(TonalValidateSystem(live, nullptr), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalValidateSystem(live, &out), RESULT_OK);
    TonalSystemRelease(live);
}

// A system's sounds go with it: released after it, each answers the
// invalid-handle code instead of reaching into the system that is no more.
TEST(SystemList, ReleasingASystemReleasesItsSounds) {
    TonalSystem system = nullptr;
    ASSERT_EQ(TonalSystemCreate(&system), RESULT_OK);
    // There is no fixture here, so the fake outputs are not registered with this system and a
    // built-in type is selected.
    ASSERT_EQ(TonalSystemSetOutput(system, OUTPUT_NOSOUND_NRT), RESULT_OK);
    ASSERT_EQ(TonalSystemInit(system, 8, 0, nullptr), RESULT_OK);
    TonalCreateSoundExInfo info = soundtest::Pcm16Info(2, 48000 * 4);
    std::vector<TonalSound> sounds;
    // Two modes times two subsound counts give four sounds: plain and streamed, each without
    // subsounds and with three. The first one, plain and without subsounds, is played below.
    for (uint32_t mode : {0u, uint32_t(MODE_STREAM)}) {
        for (int32_t subsounds : {0, 3}) {
            info.numSubsounds = subsounds;
            TonalSound sound = nullptr;
            ASSERT_EQ(TonalSystemCreateSound(system, nullptr, mode | MODE_USER | MODE_SOFTWARE | MODE_2D, &info, &sound),
                      RESULT_OK);
            sounds.push_back(sound);
        }
    }
    TonalChannel channel = 0;
    // Leaves a channel playing, so the release also has to deal with a sound that is in use.
    ASSERT_EQ(TonalSystemPlaySound(system, -1, sounds[0], false, &channel), RESULT_OK);
    ASSERT_EQ(TonalSystemRelease(system), RESULT_OK);
    for (TonalSound sound : sounds)
        EXPECT_EQ(TonalSoundRelease(sound), RESULT_INVALID_HANDLE);
    // The pool is shared by the process, so this also fails if an earlier test left memory
    // allocated.
    EXPECT_EQ(TonalMemGetPool()->bytesInUse, 0);
}

TEST_F(System, ConstructorDefaults) {
    int32_t rate, format, channels, maxInput, resampler;
    uint32_t bits, length;
    int32_t count;
    system_->getSoftwareFormat(&rate, &format, &channels, &maxInput, &resampler, &bits);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(format, 2);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(maxInput, 6);
    EXPECT_EQ(resampler, 1);
    EXPECT_EQ(bits, 16u);
    system_->getDspBufferSize(&length, &count);
    EXPECT_EQ(length, 1024u);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(system_->softwareChannels, 64);
    EXPECT_EQ(system_->speakerMode, 2);
    const int32_t reserved[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 0, 1, 0, 1, 0, 1};
    EXPECT_EQ(memcmp(system_->reserved4, reserved, sizeof(reserved)), 0);
}

// The orders follow the speaker angles upwards. In quad, speaker 1 is at 45, 5 at 135, 4 at 225
// and 0 at 315, which gives 1, 5, 4, 0. Speaker 3 is in none of the expected orders, so 5.1 has
// six channels but five entries, and 7.1 has eight channels but seven.
TEST_F(System, SpeakerAnglesAndOrders) {
    struct Case {
        int32_t mode, channels;
        std::vector<int32_t> order;
    } cases[] = {
        {SPEAKERMODE_QUAD, 4, {1, 5, 4, 0}},
        {SPEAKERMODE_STEREO, 2, {1, 0}},
        {SPEAKERMODE_MONO, 1, {0}},
        {SPEAKERMODE_SURROUND, 5, {2, 1, 5, 4, 0}},  // the five speakers round from the centre
        {SPEAKERMODE_5POINT1, 6, {2, 1, 5, 4, 0}},
        {SPEAKERMODE_7POINT1, 8, {2, 1, 7, 5, 4, 6, 0}},
        {SPEAKERMODE_PROLOGIC, 2, {2, 1, 5, 4, 0}},
    };
    // One system goes through all the modes in turn, so each change must rebuild the order
    // completely: stereo after quad has to end with two entries, not four.
    for (const Case& c : cases) {
        ASSERT_EQ(TonalSystemSetSpeakerMode(system_, c.mode), RESULT_OK);
        EXPECT_EQ(system_->outputChannels, c.channels) << c.mode;
        EXPECT_EQ(Order(system_), c.order) << c.mode;
    }
    TonalSystemSetSpeakerMode(system_, SPEAKERMODE_QUAD);
    const int32_t quadAngles[] = {315, 45, 0, 0, 225, 135};
    for (int i = 0; i < 6; ++i) {
        // Speaker 3 is left out of the check; its zero in the table only keeps the positions lined
        // up.
        if (i != 3) {
            EXPECT_EQ(system_->speakers[i].angle, quadAngles[i]) << i;
        }
    }
    TonalSystemSetSpeakerMode(system_, SPEAKERMODE_STEREO);
    EXPECT_EQ(system_->speakers[0].angle, 270);
    EXPECT_EQ(system_->speakers[1].angle, 90);
    EXPECT_EQ(system_->speakers[7].angle, 90);  // placed by the constructor

    // Raw keeps the channel count and the order.
    TonalSystemSetSpeakerMode(system_, SPEAKERMODE_QUAD);
    // Quad is set just before, so there are four channels and a known order for raw to keep.
    TonalSystemSetSpeakerMode(system_, SPEAKERMODE_RAW);
    EXPECT_EQ(system_->outputChannels, 4);
    EXPECT_EQ(Order(system_), (std::vector<int32_t>{1, 5, 4, 0}));
}

TEST_F(System, ConfigurationChecksAndInitialisedRefusals) {
    EXPECT_EQ(TonalSystemSetDspBufferSize(system_, 1024, 1), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalSystemSetDspBufferSize(system_, 0, 4), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalSystemSetDspBufferSize(system_, 1024, 6), RESULT_OK);
    // The ring covers all blocks: 1024 samples times 6 blocks is 6144.
    EXPECT_EQ(system_->ringLength, 6144);
    EXPECT_EQ(TonalSystemSetSoftwareChannels(system_, -1), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalSystemSetSoftwareChannels(system_, 128), RESULT_OK);
    EXPECT_EQ(TonalSystemInit(system_, 4096, 0, nullptr), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalSystemInit(system_, -1, 0, nullptr), RESULT_INVALID_PARAM);
    // The two refused inits above must leave the system uninitialised, and update reports that.
    EXPECT_EQ(TonalSystemUpdate(system_), RESULT_UNINITIALIZED);

    ASSERT_EQ(TonalSystemInit(system_, 128, 0, nullptr), RESULT_OK);
    // The fake output saw the length and count set before init, so the settings were passed on
    // unchanged.
    EXPECT_EQ(TestOutput::initBlockLength, 1024);
    EXPECT_EQ(TestOutput::initBlockCount, 6);
    // These values are valid in themselves, and a block count of 4 is the default. They are
    // refused purely because the system is now initialised.
    EXPECT_EQ(TonalSystemSetDspBufferSize(system_, 1024, 4), RESULT_INITIALIZED);
    EXPECT_EQ(TonalSystemSetSoftwareChannels(system_, 32), RESULT_INITIALIZED);
    EXPECT_EQ(TonalSystemSetSpeakerMode(system_, 2), RESULT_INITIALIZED);
    EXPECT_EQ(TonalSystemSetOutput(system_, OUTPUT_WINMM), RESULT_INITIALIZED);
    EXPECT_EQ(TonalSystemGetDriverCaps(system_, 0, nullptr, nullptr, nullptr, nullptr), RESULT_INITIALIZED);
    EXPECT_EQ(TonalSystemUpdate(system_), RESULT_OK);
}

// Runs entirely before init, because the driver caps call answers RESULT_INITIALIZED afterwards.
TEST_F(System, DriversThroughTheOutput) {
    int32_t count = -1;
    EXPECT_EQ(TonalSystemGetNumDrivers(system_, nullptr), RESULT_INVALID_PARAM);
    ASSERT_EQ(TonalSystemGetNumDrivers(system_, &count), RESULT_OK);
    EXPECT_EQ(count, 1);
    char name[128];
    ASSERT_EQ(TonalSystemGetDriverInfo(system_, 0, name, sizeof(name), nullptr), RESULT_OK);
    EXPECT_STREQ(name, "Primary Sound Driver");
    EXPECT_EQ(TonalSystemGetDriverInfo(system_, 1, name, sizeof(name), nullptr), RESULT_INVALID_PARAM);
    uint32_t caps = 0;
    int32_t low, high, mode;
    ASSERT_EQ(TonalSystemGetDriverCaps(system_, 0, &caps, &low, &high, &mode), RESULT_OK);
    EXPECT_EQ(caps, 0x400u);
    EXPECT_EQ(mode, SPEAKERMODE_5POINT1);
    EXPECT_EQ(TonalSystemGetDriverCaps(system_, -1, &caps, &low, &high, &mode), RESULT_INVALID_PARAM);
    int32_t two, three, total;
    // These three numbers come from the last out parameters of the fake Caps callback.
    ASSERT_EQ(TonalSystemGetHardwareChannels(system_, &two, &three, &total), RESULT_OK);
    EXPECT_EQ(two, 2);
    EXPECT_EQ(three, 3);
    EXPECT_EQ(total, 5);
    int32_t driver = -1;
    EXPECT_EQ(TonalSystemGetOutputInfo(system_, nullptr), RESULT_INVALID_PARAM);
    // No driver was chosen, so the answer is the default, driver 0.
    EXPECT_EQ(TonalSystemGetOutputInfo(system_, &driver), RESULT_OK);
    EXPECT_EQ(driver, 0);
}

TEST_F(System, SetOutputKeepsTheSameTypeAndRefusesMissingOnes) {
    PluginFactory* factory;
    ASSERT_EQ(system_->getPluginFactory(&factory), RESULT_OK);
    int32_t outputs = 0;
    PluginFactoryGetNumOutputs(factory, &outputs);
    ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_TEST_OTHER), RESULT_OK);
    Output* first = system_->output;
    // The count was taken after the fixture registered its two outputs, so the last index belongs
    // to OUTPUT_TEST_OTHER.
    EXPECT_EQ(system_->outputPluginIndex, outputs - 1);
    EXPECT_EQ(TonalSystemSetOutput(system_, OUTPUT_TEST_OTHER), RESULT_OK);
    // Selecting the type already in use must keep the same object. If it were made anew, pointers
    // held to the old one would go stale.
    EXPECT_EQ(system_->output, first);
    EXPECT_EQ(TonalSystemSetOutput(system_, 3), RESULT_PLUGIN_MISSING);
    EXPECT_EQ(TonalSystemSetOutput(system_, OUTPUT_SOFTWARE), RESULT_PLUGIN_MISSING);
    // Type 0 is the platform's default, found by its type like any other.
    int32_t platform = 0;
    ASSERT_EQ(OutputDefaultType(&platform), RESULT_OK);
    // Registers the silent callbacks under the platform's own type, so that a plugin of that type
    // is present when type 0 is looked up.
    OutputDescription standIn = TestOutput::Description(platform);
    PluginFactoryRegisterOutput(factory, &standIn, nullptr, nullptr);
    EXPECT_EQ(TonalSystemSetOutput(system_, 0), RESULT_OK);
    EXPECT_EQ(system_->outputType, platform);
}

TEST_F(System, InitStartsTheStreamThreadAndCloseStopsIt) {
    s_threadNames.clear();
    // Must be set before init, or the thread's name would go by unrecorded. It is removed again
    // below so that later tests do not add to the list.
    TonalGetGlobals()->debugCallback = RecordThreads;
    ASSERT_EQ(TonalSystemInit(system_, 16, 0, nullptr), RESULT_OK);
    EXPECT_EQ(s_threadNames, std::vector<std::string>{"Tonal stream thread"});
    EXPECT_EQ(system_->streamThreadRunning, 1);
    // The count is global, so a value of 1 also relies on earlier tests having closed their
    // systems.
    EXPECT_EQ(TonalGetGlobals()->initialisedSystems, 1);
    // A second init is a partial close and init: the stream thread stays.
    ASSERT_EQ(TonalSystemInit(system_, 16, 0, nullptr), RESULT_OK);
    EXPECT_EQ(s_threadNames.size(), 1u);
    EXPECT_EQ(system_->numChannels, 16);
    EXPECT_EQ(TonalGetGlobals()->initialisedSystems, 1);
    TonalGetGlobals()->debugCallback = nullptr;

    // Taken after the second init, so a close made by that init is not counted and the release
    // must add exactly one.
    int closes = TestOutput::closes;
    EXPECT_EQ(TonalSystemRelease(system_), RESULT_OK);
    system_ = nullptr;
    EXPECT_EQ(TestOutput::closes, closes + 1);
    EXPECT_EQ(TonalGetGlobals()->initialisedSystems, 0);
}

TEST_F(System, AFailedInitLeavesAClosedSystem) {
    PluginFactory* factory;
    system_->getPluginFactory(&factory);
    OutputDescription failing = TestOutput::Description(OUTPUT_TEST_FAILING);
    // Only init is replaced; the other callbacks still succeed, so the failure comes at that one
    // step. A lambda without captures converts to the plain function pointer needed here.
    failing.init = [](OutputState*, int32_t, uint32_t, int32_t*, int32_t, int32_t*, int32_t, int32_t, void*) {
        return RESULT_OUTPUT_INIT;
    };
    PluginFactoryRegisterOutput(factory, &failing, nullptr, nullptr);
    ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_TEST_FAILING), RESULT_OK);
    // The output's own error code must come back to the caller unchanged, while the checks below
    // show that init took down whatever it had set up.
    EXPECT_EQ(TonalSystemInit(system_, 32, 0, nullptr), RESULT_OUTPUT_INIT);
    EXPECT_EQ(system_->initialised, 0);
    EXPECT_EQ(system_->output, nullptr);
    EXPECT_EQ(system_->channels, nullptr);
    EXPECT_EQ(system_->streamThreadRunning, 0);
    EXPECT_EQ(TonalGetGlobals()->initialisedSystems, 0);
    EXPECT_EQ(TonalSystemUpdate(system_), RESULT_UNINITIALIZED);
    // Configuration is open again, and another output initialises.
    EXPECT_EQ(TonalSystemSetOutput(system_, OUTPUT_TEST), RESULT_OK);
    EXPECT_EQ(TonalSystemInit(system_, 32, 0, nullptr), RESULT_OK);
}

TEST_F(System, StreamsFromUpdateStartNoThread) {
    // Zero channels is a valid count for init. The flag alone decides here that no stream thread
    // is started.
    ASSERT_EQ(TonalSystemInit(system_, 0, INIT_STREAM_FROM_UPDATE, nullptr), RESULT_OK);
    EXPECT_EQ(system_->streamThreadRunning, 0);
}

TEST_F(System, SoftwareMixerBuffersAndLocks) {
    TonalSystemSetSpeakerMode(system_, SPEAKERMODE_7POINT1);
    ASSERT_EQ(TonalSystemInit(system_, 4, 0, nullptr), RESULT_OK);
    EXPECT_EQ(system_->maxInputChannels, 8);  // raised to the output's channels
    // The input limit starts at 6 and 7.1 has eight channels, so each buffer must hold 8 times
    // 1024 floats. Writing to index 8191, the last of them, lets a memory checker catch a buffer
    // sized for six.
    for (float* buffer : system_->mixBuffers) {
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 16, 0u);
        buffer[8 * 1024 - 1] = 1.0f;  // the whole block fits
    }
    EXPECT_NE(system_->dspLock, nullptr);
    // Nothing is being recorded, and stopping must still succeed.
    EXPECT_EQ(system_->stopRecording(), RESULT_OK);
    ChannelGroupI* group = nullptr;
    EXPECT_EQ(system_->getMasterChannelGroup(&group), RESULT_OK);
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->name, "Tonal master group");
    EXPECT_NE(group->headUnit, nullptr);
}

TEST_F(System, WithoutTheSoftwareMixerNoBuffersAreMade) {
    ASSERT_EQ(TonalSystemInit(system_, 4, INIT_SOFTWARE_DISABLE, nullptr), RESULT_OK);
    // Counterpart of the test above: with the mixer disabled neither the buffers nor the lock
    // exist, so code that uses them has to allow for null.
    EXPECT_EQ(system_->mixBuffers[0], nullptr);
    EXPECT_EQ(system_->dspLock, nullptr);
    // Six is the constructor's default, which the stereo output's two channels give no reason to
    // raise.
    EXPECT_EQ(system_->maxInputChannels, 6);
    ASSERT_EQ(TonalSystemRelease(system_), RESULT_OK);
    system_ = nullptr;
}

TEST_F(System, ChannelHandles) {
    ASSERT_EQ(TonalSystemInit(system_, 8, 0, nullptr), RESULT_OK);
    TonalChannel handle = 0;
    ASSERT_EQ(TonalSystemGetChannel(system_, 5, &handle), RESULT_OK);
    // A handle holds the system id from bit 28, the slot from bit 16 and a play count in the low
    // 16 bits. Slot 5 of system 1 with count 0 is 0x10050000.
    EXPECT_EQ(handle, (uint32_t(system_->id) << 28) | (5u << 16));
    EXPECT_EQ(TonalSystemGetChannel(system_, 8, &handle), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalSystemGetChannel(system_, -1, &handle), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalSystemGetChannel(system_, 0, nullptr), RESULT_INVALID_PARAM);

    ChannelI* slot = nullptr;
    EXPECT_EQ(TonalValidateChannel(ChannelHandle(system_->id, 5, 0), nullptr), RESULT_INVALID_PARAM);
    ASSERT_EQ(TonalValidateChannel(ChannelHandle(system_->id, 5, 0), &slot), RESULT_OK);
    EXPECT_EQ(slot, &system_->channels[5]);
    // A fresh slot starts at count 1, yet the handle with count 0 found it: count 0 matches
    // whatever the slot holds.
    EXPECT_EQ(slot->handle, ChannelHandle(system_->id, 5, 1));

    // The slot is now on its fourth play.
    slot->handle = ChannelHandle(system_->id, 5, 4);
    struct Case {
        uint32_t count;
        TonalResult result;
    } cases[] = {{4, RESULT_OK}, {3, RESULT_INVALID_HANDLE}, {2, RESULT_CHANNEL_STOLEN},
                 {1, RESULT_CHANNEL_STOLEN}, {0, RESULT_OK}, {5, RESULT_CHANNEL_STOLEN}};
    for (const Case& c : cases)
        EXPECT_EQ(TonalValidateChannel(ChannelHandle(system_->id, 5, c.count), &slot), c.result) << c.count;
    // Init made eight slots, 0 to 7, so slot 8 is past the end. The out pointer must come back
    // null, not still pointing at an earlier slot.
    EXPECT_EQ(TonalValidateChannel(ChannelHandle(system_->id, 8, 0), &slot), RESULT_INVALID_HANDLE);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(TonalValidateChannel(ChannelHandle(15, 0, 0), &slot), RESULT_INVALID_HANDLE);

    // Stale handles clear the out values of the two getters.
    uint8_t playing = 1;
    // Both out values start non-zero, so the zeros checked below can only have been written by the
    // failing calls. Count 2 covers the stolen answer and count 3 the invalid one.
    uint32_t position = 7;
    EXPECT_EQ(TonalChannelIsPlaying(ChannelHandle(system_->id, 5, 2), &playing), RESULT_CHANNEL_STOLEN);
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(TonalChannelGetPosition(ChannelHandle(system_->id, 5, 3), &position, 2), RESULT_INVALID_HANDLE);
    EXPECT_EQ(position, 0u);
    // Nothing plays on the slot: no real channel behind it.
    TonalChannel live = ChannelHandle(system_->id, 5, 4);
    // The count matches, so the handle itself passes the lookup. The refusal comes later, because
    // no sound is playing on the slot.
    EXPECT_EQ(TonalChannelStop(live), RESULT_INVALID_HANDLE);
    EXPECT_EQ(TonalChannelSetPaused(live, false), RESULT_INVALID_HANDLE);
    EXPECT_EQ(TonalChannelSetVolume(live, 0.5f), RESULT_INVALID_HANDLE);
    // The same handle with a null out pointer gives a different code, so the pointer is checked
    // before the missing channel.
    EXPECT_EQ(TonalChannelIsPlaying(live, nullptr), RESULT_INVALID_PARAM);
}

TEST_F(System, WithoutChannelsHandlesAnswerUninitialized) {
    TonalChannel handle = ChannelHandle(system_->id, 0, 0);
    EXPECT_EQ(TonalChannelStop(handle), RESULT_UNINITIALIZED);
    ASSERT_EQ(TonalSystemInit(system_, 0, 0, nullptr), RESULT_OK);
    // Still uninitialised after a successful init: the answer depends on whether there are channel
    // slots, and zero channels makes none.
    EXPECT_EQ(TonalChannelStop(handle), RESULT_UNINITIALIZED);
    EXPECT_EQ(system_->channels, nullptr);
}

TEST_F(System, ThreeDSettingsRejectNaN) {
    // Comparisons with NaN are false, so a range check written as "less than zero" would let it
    // through.
    const float nan = std::nanf("");
    EXPECT_EQ(TonalSystemSet3DSettings(system_, nan, 1, 1), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalSystemSet3DSettings(system_, 1, 0, 1), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalSystemSet3DSettings(system_, 1, 1, -1), RESULT_INVALID_PARAM);
    // The first and third settings may be zero, but the second, the distance factor, must be above
    // zero.
    EXPECT_EQ(TonalSystemSet3DSettings(system_, 0, 2, 0), RESULT_OK);
    EXPECT_EQ(system_->distanceFactor, 2.0f);
    // Index 4 is refused, while index 0 is accepted even with every vector null.
    EXPECT_EQ(TonalSystemSet3DListener(system_, 4, nullptr, nullptr, nullptr, nullptr), RESULT_INVALID_PARAM);
    EXPECT_EQ(TonalSystemSet3DListener(system_, 0, nullptr, nullptr, nullptr, nullptr), RESULT_OK);
}

TEST_F(System, SoundHandlesAreLookedUp) {
    PlainSound* sound = PlainSound::Make(system_);
    void *first, *second;
    uint32_t firstLength, secondLength;
    // The sound is ready here, so this code comes from the sound kind itself, which offers no
    // lock.
    EXPECT_EQ(TonalSoundLock(sound, 0, 4, &first, &second, &firstLength, &secondLength), RESULT_BAD_COMMAND);
    sound->openState = OPENSTATE_LOADING;
    // The same call now gives another code, which shows that the open state is checked before the
    // sound kind gets its say.
    EXPECT_EQ(TonalSoundLock(sound, 0, 4, &first, &second, &firstLength, &secondLength), RESULT_NOT_READY);
    EXPECT_EQ(TonalSoundUnlock(sound, first, second, 0, 0), RESULT_NOT_READY);
    sound->openState = OPENSTATE_READY;  // a release waits for the loader to let go
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
    // Released: answered from the handle registry, the freed memory is not read.
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_INVALID_HANDLE);
    EXPECT_EQ(TonalSoundLock(sound, 0, 4, &first, &second, &firstLength, &secondLength), RESULT_INVALID_HANDLE);
    EXPECT_EQ(TonalSoundRelease(nullptr), RESULT_INVALID_HANDLE);
    // Both arguments are null, and the answer is about the out pointer, so that is checked ahead
    // of the handle.
    EXPECT_EQ(TonalValidateSound(nullptr, nullptr), RESULT_INVALID_PARAM);
}

TEST_F(System, SoundsNeedAnInitialisedSystem) {
    TonalSound sound = reinterpret_cast<TonalSound>(1);
    // The system's state is what gets reported, so the file name does not have to exist.
    EXPECT_EQ(TonalSystemCreateSound(system_, "x.wav", 0, nullptr, &sound), RESULT_UNINITIALIZED);
    // Starts at 5 to show that a failed play clears the channel handle, so a caller cannot go on
    // using an old one by mistake.
    TonalChannel channel = 5;
    EXPECT_EQ(TonalSystemPlaySound(system_, -1, nullptr, true, &channel), RESULT_INVALID_PARAM);
    EXPECT_EQ(channel, 0u);
}
