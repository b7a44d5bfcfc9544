/*
 * Runs the OpenAL output, its voices, samples and channels against the tests' own openal32.dll,
 * which plays nothing and keeps its sources, buffers and a text log of calls in one shared state
 * block. A test sets the extensions or a source's played count in that block, calls the output,
 * then reads back queues, source properties or the log. The state outlives a test, so the fixture
 * wipes it before each one and checks device and context counts afterwards. The later fixtures add
 * real samples and a whole system with its mixer thread, so work on a channel is done there under
 * the mixer's locks.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "external/src/tonal/win32/src/outputs/tests/openal/test_openal.h"
#include "external/src/tonal/win32/src/outputs/tests/output_fixture.h"
#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_channelpool.h"
#include "external/src/tonal/src/tonal_fft.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_eax.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_install.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_openal.h"
#include "external/src/tonal/win32/src/outputs/tonal_channel_openal.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_openal_private.h"
#include "external/src/tonal/win32/src/outputs/tonal_sample_openal.h"

using namespace tonal;
using namespace tonal_test;

namespace {

// The last written zero ends the fourth name, and the literal's own terminator then stands as the
// empty name that closes the list. Copying by sizeof takes both along with the zeros between
// names, where strcpy would stop after "Broken Device". The repeated "Test Device" is there to be
// listed once.
const char kDevices[] = "Broken Device\0Old Device\0Test Device\0Test Device\0";  // and the empty name

// The local static loads the library a single time and keeps the pointer for the life of the
// process. The library handle is not freed, so the state block stays mapped for later tests and
// for the references they hold into it. Without the export the result is null, which SetUp turns
// into a failure.
TestAlState* State() {
    static TestAlState* s_state = [] {
        HMODULE library = LoadLibraryA("openal32.dll");
        EXPECT_NE(library, nullptr);
        auto get = reinterpret_cast<TestAlGetStateFn>(reinterpret_cast<void*>(GetProcAddress(library, "TestAlGetState")));
        EXPECT_NE(get, nullptr) << "openal32.dll is not the tests' own";
        return get ? get() : nullptr;
    }();
    return s_state;
}

// Gives a test a freshly wiped OpenAL state and helpers to open the output at a chosen size. The
// default extensions include EAX2.0 to EAX4.0, so a test that doesn't change them runs at the EAX4
// level.
class OpenALTest : public OutputFixture {
protected:
    void SetUp() override {
        OutputFixture::SetUp();
        state_ = State();
        ASSERT_NE(state_, nullptr);
        // This has to come before the wipe: the memset would clear the live marks and hide a
        // source that an earlier test failed to delete.
        for (TestAlSource& s : state_->sources)
            ASSERT_FALSE(s.live) << "a source was left over";
        memset(state_, 0, sizeof(*state_));
        memcpy(state_->devices, kDevices, sizeof(kDevices));
        strcpy(state_->broken, "Broken Device");
        strcpy(state_->old, "Old Device");
        strcpy(state_->extensions, "EAX2.0 EAX3.0 EAX4.0 EAX-RAM");
        // The largest budget expected in these tests is 128 sources, so 160 leaves the driver out
        // of the way and the limits seen are the output's own.
        state_->maxSources = 160;
    }
    // The base fixture tears down first, so that what it closes is already gone when the counts
    // are read. The check on badEaxSizes applies to the property calls of whichever test just ran,
    // even if that test looks at no sizes itself.
    void TearDown() override {
        OutputFixture::TearDown();
        EXPECT_EQ(state_->openDevices, 0);
        EXPECT_EQ(state_->liveContexts, 0);
        EXPECT_EQ(state_->badEaxSizes, 0);
    }
    // Makes the output without calling its init, which is enough for the driver queries: they open
    // the devices they need themselves.
    Output* New() {
        Output* out = Make(OutputOpenALGetDescription(), 1024, 4, 44100);
        return out;
    }
    // Opens the output as a system would, but returns the result so that a test can also expect a
    // failure. Rate and format go in as 48000 and float and must come back as 44100 and 16-bit. A
    // test that calls this again first closes and releases the earlier output and clears output_.
    TonalResult Init(int32_t channels, uint32_t blockLength = 1024, int32_t blockCount = 4) {
        Output* out = Make(OutputOpenALGetDescription(), blockLength, blockCount, 44100);
        int32_t rate = 48000, format = SOUND_FORMAT_PCMFLOAT;
        TonalResult result = out->description.init(&out->state, 0, 0, &rate, channels, &format, int32_t(blockLength),
                                                   blockCount, nullptr);
        if (result == RESULT_OK) {
            EXPECT_EQ(rate, 44100);
            EXPECT_EQ(format, SOUND_FORMAT_PCM16);
            // No system init runs here, so the values that the output settled on are handed to the
            // system by hand.
            system_->outputRate = rate;
            system_->softwareFormat = format;
            system_->outputChannels = channels;
        }
        return result;
    }
    OpenALOutput* Al() { return static_cast<OpenALOutput*>(output_); }
    // OpenAL names count from 1 and the array from 0, so name 1 is sources[0] and name 0 must not
    // be passed. The reference points into the library's block and shows later changes, which is
    // why tests take it once and read it after several calls.
    TestAlSource& SourceOf(uint32_t name) { return state_->sources[name - 1]; }
    std::string Log() { return state_->log; }
    // The log from here on.
    void ClearLog() { state_->log[0] = 0; }
    // A system on the OpenAL output, as a program makes one.
    static TonalSystem NewSystem() {
        OutputWin32Install();
        TonalSystem system = nullptr;
        EXPECT_EQ(TonalSystemCreate(&system), RESULT_OK);
        EXPECT_EQ(TonalSystemSetOutput(system, OUTPUT_OPENAL), RESULT_OK);
        EXPECT_EQ(TonalSystemInit(system, 8, 0, nullptr), RESULT_OK);
        return system;
    }
    // A hardware sound of the system made from 16-bit frames in memory.
    static TonalSound NewSound(TonalSystem system, const std::vector<int16_t>& pcm, int32_t channels, float rate,
                               uint32_t loop = 0) {
        // Raw data has no header, so size, channels, rate and format must all come from this
        // record. The length is in bytes: 4096 samples give 8192 bytes, which are 2048 stereo
        // frames. The caller releases the sound.
        TonalCreateSoundExInfo info = {};
        info.size = sizeof(info);
        info.length = uint32_t(pcm.size() * 2);
        info.numChannels = channels;
        info.defaultFrequency = rate;
        info.format = SOUND_FORMAT_PCM16;
        TonalSound sound = nullptr;
        EXPECT_EQ(TonalSystemCreateSound(system, reinterpret_cast<const char*>(pcm.data()),
                                         MODE_MEMORY | MODE_RAW | MODE_HARDWARE | MODE_2D | loop, &info, &sound),
                  RESULT_OK);
        return sound;
    }

    TestAlState* state_ = nullptr;
};

}  // namespace

// Of the four names, the broken one fails to open, the old one opens but is dropped after its
// context is made, and the two equal ones count once, which leaves one driver.
TEST_F(OpenALTest, ListsEachDeviceOfVersion1Point1OnceAndSkipsThoseThatFailToOpen) {
    Output* out = New();
    int32_t count = 0;
    ASSERT_EQ(out->description.getNumDrivers(&out->state, &count), RESULT_OK);
    EXPECT_EQ(count, 1);
    // A find result of 0 means that the log begins with this text, so the order of the calls is
    // checked too.
    EXPECT_EQ(Log().find("alcOpenDevice Broken Device;alcOpenDevice Old Device;alcCreateContext;"), 0u) << Log();
    // Eight bytes hold seven characters and the terminator, so "Test Device" must be cut to "Test
    // De" and still be ended.
    char name[8];
    ASSERT_EQ(out->description.getDriverName(&out->state, 0, name, sizeof(name)), RESULT_OK);
    EXPECT_STREQ(name, "Test De");
    EXPECT_EQ(out->description.getDriverName(&out->state, 1, name, sizeof(name)), RESULT_INVALID_PARAM);
    EXPECT_EQ(out->description.getNumDrivers(&out->state, nullptr), RESULT_INVALID_PARAM);
}

TEST_F(OpenALTest, CapabilitiesFollowTheNewestEaxExtension) {
    struct Case {
        const char* extensions;
        uint32_t caps;
        int32_t sources;
        int32_t speakerMode;
    };
    // Rows with two extensions must follow the newer one. The capability values share 0x11, and
    // the EAX level adds one bit: 0x100, 0x200, 0x400 or 0x800. A speaker mode of -1 equals the
    // value that the variable starts with below.
    const Case cases[] = {{"EAX5.0 EAX4.0", 0x811, 128, SPEAKERMODE_5POINT1},
                          {"EAX4.0 EAX3.0", 0x411, 64, -1},
                          {"EAX3.0 EAX2.0", 0x211, 64, -1},
                          {"EAX2.0", 0x111, 32, -1},
                          {"", 0x11, 8, -1}};
    Output* out = New();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        // The same output object answers each row, so the test passes only if the extensions are
        // looked up again on each query and not kept from the first.
        strcpy(state_->extensions, c.extensions);
        uint32_t caps = 0;
        int32_t low = 0, high = 0, mode = -1, c2 = 0, c3 = 0, total = 0;
        ASSERT_EQ(out->description.getDriverCapsEx2(&out->state, 0, &caps, &low, &high, &mode, &c2, &c3, &total),
                  RESULT_OK);
        EXPECT_EQ(caps, c.caps);
        EXPECT_EQ(low, 44100);
        EXPECT_EQ(high, 44100);
        EXPECT_EQ(c2, c.sources);
        EXPECT_EQ(c3, c.sources);
        EXPECT_EQ(total, c.sources);
        EXPECT_EQ(mode, c.speakerMode);
    }
}

// The budget is 60 sources: indexes 0 to 57 serve hardware channels, and 58 and 59 are set aside
// for the mix.
TEST_F(OpenALTest, Eax4WithStereoMakesSixtySourcesOfWhichTwoPlayTheMix) {
    ASSERT_EQ(Init(2), RESULT_OK);
    OpenALOutput* al = Al();
    EXPECT_EQ(al->eaxLevel, OPENAL_EAX4);
    EXPECT_EQ(al->sourceCount, 60);
    EXPECT_EQ(al->hardwareChannels, 58);
    EXPECT_EQ(al->firstMixSource, 58);
    // 0x1103 is AL_FORMAT_STEREO16. The channels' buffers use 0x1101, AL_FORMAT_MONO16, because a
    // channel has one mono source per signal it places.
    EXPECT_EQ(al->mixFormat, 0x1103);
    EXPECT_NE(Log().find("alSpeedOfSound 340;"), std::string::npos);
    // The text also fixes the order: the buffer's mode is set before its data is loaded. The size
    // is one mono block, 1024 frames of 2 bytes.
    EXPECT_NE(Log().find("EAXSetBufferMode 1 131075;alBufferData 1 0x1101 2048 44100;"), std::string::npos);
    const TestAlBuffer& buffer = state_->buffers[0];
    EXPECT_EQ(buffer.format, 0x1101);
    EXPECT_EQ(buffer.size, 2048);
}

TEST_F(OpenALTest, SourceBudgetFollowsTheEaxLevelAndTheSystemsLimit) {
    struct Case {
        const char* extensions;
        int32_t limit;
        int32_t sources;
    };
    // These counts can be lower than the ones reported as capabilities: EAX3.0 reports 64 but
    // opens 60, and EAX2.0 reports 32 but opens 30. The last row shows the system's limit winning,
    // 20 instead of 60.
    const Case cases[] = {{"EAX5.0", 1000, 128}, {"EAX3.0", 1000, 60}, {"EAX2.0", 1000, 30}, {"", 1000, 8},
                          {"EAX4.0", 20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        strcpy(state_->extensions, c.extensions);
        system_->hardwareLimits[3] = c.limit;
        ASSERT_EQ(Init(2), RESULT_OK);
        EXPECT_EQ(Al()->sourceCount, c.sources);
        // Close comes before release, and the pointer is cleared so that the next Init starts
        // without an output and the fixture's teardown doesn't release this one again.
        output_->description.close(&output_->state);
        output_->release();
        output_ = nullptr;
    }
    // A stereo mix sets two sources aside, so a limit of one can't be met and init reports it
    // instead of opening with too few.
    system_->hardwareLimits[3] = 1;
    EXPECT_EQ(Init(2), RESULT_OUTPUT_INIT);
}

TEST_F(OpenALTest, ThreeOutputChannelsFailWithTheDriverCallResult) {
    // A failed init leaves the output object in place, so its fields can still be read, but
    // whatever it had opened must be closed.
    EXPECT_EQ(Init(3), RESULT_OUTPUT_DRIVER_CALL);
    EXPECT_EQ(Al()->sourceCount, 0);  // closed again
}

TEST_F(OpenALTest, StartQueuesEveryBlockOnTheMixSourceAndStopDetachesThem) {
    ASSERT_EQ(Init(2, 512, 4), RESULT_OK);
    OpenALOutput* al = Al();
    // Sources are listed by index in the output but addressed by OpenAL name, so the name is
    // fetched once for the lookups below.
    uint32_t mix = al->sources[al->firstMixSource].name;
    // The comparison below expects the start's calls at the very beginning of the log, so the
    // calls made by init have to go first.
    ClearLog();
    ASSERT_EQ(output_->description.start(&output_->state), RESULT_OK);
    EXPECT_EQ(SourceOf(mix).queued, 4);
    EXPECT_EQ(SourceOf(mix).state, 0x1012);
    // Both sources of the mix are marked as taken although the stereo queue goes to the first
    // alone. Index firstMixSource - 1 belongs to the channels and must stay free.
    EXPECT_TRUE(al->sources[al->firstMixSource].inUse);
    EXPECT_TRUE(al->sources[al->firstMixSource + 1].inUse);
    EXPECT_FALSE(al->sources[al->firstMixSource - 1].inUse);
    // Builds the log of a start: for each block its data is loaded and the buffer is then queued,
    // before the next block is touched. 512 frames of 4 bytes make the 2048.
    std::string expected;
    for (int b = 0; b < 4; b++)
        expected += "alBufferData " + std::to_string(al->sources[al->firstMixSource].buffers[b]) +
                    " 0x1103 2048 44100;alSourceQueueBuffers " + std::to_string(mix) + " 1;";
    EXPECT_EQ(Log().find(expected), 0u) << Log();
    ASSERT_EQ(output_->description.stop(&output_->state), RESULT_OK);
    EXPECT_EQ(SourceOf(mix).state, 0x1014);
    EXPECT_EQ(SourceOf(mix).queued, 0);
    EXPECT_FALSE(al->sources[al->firstMixSource].inUse);
}

TEST_F(OpenALTest, TheFeederRefillsEachBlockTheMixSourceHasPlayed) {
    // State() has already loaded the library, so asking for its module handle is enough here. The
    // entry lets the test tell a source that some of its buffers have been played.
    auto played = reinterpret_cast<TestAlPlayedFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("openal32.dll"), "TestAlPlayed")));
    ASSERT_NE(played, nullptr);
    ASSERT_EQ(Init(2, 256, 4), RESULT_OK);
    OpenALOutput* al = Al();
    uint32_t mix = al->sources[al->firstMixSource].name;
    ASSERT_EQ(output_->description.start(&output_->state), RESULT_OK);
    // The names are taken before anything plays, because refilling moves a buffer from the front
    // of the queue to its end and index 0 then means another buffer.
    uint32_t first = SourceOf(mix).queue[0], second = SourceOf(mix).queue[1];
    played(mix, 1);
    // The refill happens on the feeder's timer thread, so the test waits for the mixer to be read
    // before it reports the next played block.
    ASSERT_TRUE(mixer_.WaitReads(1));
    played(mix, 1);
    ASSERT_TRUE(mixer_.WaitReads(2));
    // Stopping the feeder before the checks keeps a later tick from changing the counts while they
    // are read.
    ASSERT_EQ(output_->description.stop(&output_->state), RESULT_OK);
    EXPECT_EQ(mixer_.reads, 2);
    EXPECT_EQ(mixer_.lengths, 256u);
    // Each played buffer went back to the end of the queue with the next block of the mix.
    EXPECT_EQ(state_->buffers[first - 1].first, 0);
    // The test mixer numbers its frames, so the second block of 256 frames starts with 256. Its
    // size is 256 frames of 4 bytes, 1024.
    EXPECT_EQ(state_->buffers[second - 1].first, 256);
    EXPECT_EQ(state_->buffers[second - 1].size, 1024);
    EXPECT_EQ(state_->buffers[second - 1].format, 0x1103);
}

TEST_F(OpenALTest, UnlockRequeuesPlayedBlocksAndADrySourceStartsOver) {
    ASSERT_EQ(Init(2, 256, 4), RESULT_OK);
    OpenALOutput* al = Al();
    uint32_t mix = al->sources[al->firstMixSource].name;
    // Queue the blocks as start does, without the feeder's timer.
    for (int b = 0; b < 4; b++)
        al->al.alSourceQueueBuffers(mix, 1, &al->sources[al->firstMixSource].buffers[b]);
    al->al.alSourcePlay(mix);
    // Marks two buffers as played by hand. The position follows from that count: 2 blocks of 256
    // frames are 512.
    SourceOf(mix).processed = 2;
    uint32_t position = 0;
    ASSERT_EQ(output_->description.getPosition(&output_->state, &position), RESULT_OK);
    EXPECT_EQ(position, 512u);

    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    // The lock works in bytes: 2048 is two blocks of 256 stereo 16-bit frames. It starts at 0 and
    // doesn't pass the end of the ring, so there is no second part.
    ASSERT_EQ(output_->description.lock(&output_->state, 0, 2048, &first, &second, &firstLength, &secondLength),
              RESULT_OK);
    EXPECT_EQ(firstLength, 2048u);
    EXPECT_EQ(second, nullptr);
    int16_t* data = static_cast<int16_t*>(first);
    data[0] = 111;
    // Index 512 counts 16-bit values: 256 stereo frames come before it, so this is the first value
    // of the second block.
    data[512] = 222;
    uint32_t played0 = SourceOf(mix).queue[0], played1 = SourceOf(mix).queue[1];
    // The unlock is what hands the data on: the two played buffers are taken off the queue, loaded
    // from the locked memory and queued again behind the two still waiting. That moves them from
    // places 0 and 1 to 2 and 3 in the same order.
    ASSERT_EQ(output_->description.unlock(&output_->state, first, second, firstLength, secondLength), RESULT_OK);
    EXPECT_EQ(al->writePosition, 512u);
    EXPECT_EQ(SourceOf(mix).queued, 4);
    EXPECT_EQ(SourceOf(mix).queue[2], played0);
    EXPECT_EQ(SourceOf(mix).queue[3], played1);
    EXPECT_EQ(state_->buffers[played0 - 1].first, 111);
    EXPECT_EQ(state_->buffers[played1 - 1].first, 222);
    // The ring is 4 blocks of 1024 bytes, so 4096 is the first offset outside it and is refused
    // even for a single byte.
    EXPECT_EQ(output_->description.lock(&output_->state, 4096, 1, &first, &second, &firstLength, &secondLength),
              RESULT_INVALID_PARAM);

    // Every block played: the source stopped and plays its queue again.
    SourceOf(mix).processed = 4;
    // 0x1014 is AL_STOPPED, the state a source falls into when its queue runs out.
    SourceOf(mix).state = 0x1014;
    ASSERT_EQ(output_->description.getPosition(&output_->state, &position), RESULT_OK);
    // Four more blocks of 256 frames are one whole turn of the 1024-frame ring, so the position is
    // 512 again. Asking for it is also what restarts the stopped source, so getPosition is more
    // than a read.
    EXPECT_EQ(position, 512u);
    EXPECT_EQ(SourceOf(mix).state, 0x1012);
}

TEST_F(OpenALTest, ListenerReverbMutesTheMixSourcesOnceAndWritesRecordsOfTheirSize) {
    struct Case {
        const char* extensions;
        const char* mute;      // the mix sources' room, muted the first time
        const char* load;      // the reverb effect into the slot, once per process
        const char* listener;  // the listener record
    };
    // The numbers 29 and 30, or 59 and 60, are the names of the last two sources, the ones that
    // carry the mix: EAX2.0 opens 30 sources and the other rows 60. The last number of an entry is
    // the record's size in bytes.
    const Case cases[] = {
        {"EAX2.0", "EAXSet 0306A6A7 4 29 4;EAXSet 0306A6A7 4 30 4;", "", "EAXSet 0306A6A8 1 0 56;"},
        {"EAX3.0", "EAXSet A8FA6881 7 59 4;EAXSet A8FA6881 7 60 4;", "", "EAXSet A8FA6882 1 0 112;"},
        {"EAX4.0", "EAXSet 1B86B823 7 59 4;EAXSet 1B86B823 7 60 4;", "", "EAXSet C4D79F1E 1 0 112;"},
        {"EAX5.0", "EAXSet 5EDF82F0 7 59 4;EAXSet 5EDF82F0 7 60 4;",
         "EAXGet 91F9590F 65540 0 4;EAXSet 91F9590F 65537 0 36;", "EAXSet 91F9590F 1 0 112;"},
    };
    // Static so that it survives a repeated run of the test in one process, where the EAX5.0
    // effect is already loaded and its calls must be missing from the log.
    static bool s_loaded = false;  // the slot keeps the effect for the rest of the process
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        strcpy(state_->extensions, c.extensions);
        // EAX5.0 alone would open 128 sources. With the limit at 60 its mix sources get the same
        // names, 59 and 60, as in the EAX3.0 and EAX4.0 rows.
        system_->hardwareLimits[3] = 60;
        ASSERT_EQ(Init(2), RESULT_OK);
        ReverbProperties p = {};
        p.room = -1000;
        ClearLog();
        ASSERT_EQ(OpenALSetReverbProperties(&output_->state, &p), RESULT_OK);
        // Compares the whole log, so one extra call or another order fails. The mute comes first,
        // then the effect where one is loaded, then the listener record.
        EXPECT_EQ(Log(), std::string(c.mute) + (s_loaded ? "" : c.load) + c.listener);
        ClearLog();
        ASSERT_EQ(OpenALSetReverbProperties(&output_->state, &p), RESULT_OK);
        // The second call on the same output finds the sources muted and the effect loaded, which
        // leaves the listener record alone.
        EXPECT_EQ(Log(), c.listener);
        output_->description.close(&output_->state);
        output_->release();
        output_ = nullptr;
    }
    s_loaded = true;
}

TEST_F(OpenALTest, Eax4ReverbInstancesLoadTheReverbEffectOncePerProcess) {
    // Kept apart from the flag of the listener test, since instance 2 goes to another slot with an
    // effect of its own to load.
    static bool s_loaded = false;
    ASSERT_EQ(Init(2), RESULT_OK);
    ReverbProperties p = {};
    p.instance = 2;
    ASSERT_EQ(OpenALSetReverbProperties(&output_->state, &p), RESULT_OK);
    const char* load = s_loaded ? "" : "EAXGet EFFF08EA 65540 0 4;EAXSet EFFF08EA 65537 0 28;";
    // The log still holds the calls made by init, so the text is searched for here. After the
    // clearing below, the second call is compared in full.
    EXPECT_NE(Log().find(std::string(load) + "EAXSet EFFF08EA 1 0 112;"), std::string::npos) << Log();
    s_loaded = true;
    ClearLog();
    ASSERT_EQ(OpenALSetReverbProperties(&output_->state, &p), RESULT_OK);
    EXPECT_EQ(Log(), "EAXSet EFFF08EA 1 0 112;");
}

TEST_F(OpenALTest, Eax4SendFlagsReadBackAsTheyWereSet) {
    ASSERT_EQ(Init(2), RESULT_OK);
    OpenALVoice& channel = Al()->channels[0].voice;
    system_->speakerMode = SPEAKERMODE_STEREO;
    ASSERT_EQ(channel.allocate(2, SPEAKERMODE_STEREO), RESULT_OK);
    ASSERT_EQ(channel.start(true, 2), RESULT_OK);
    ASSERT_EQ(channel.writeDefaultReverb(), RESULT_OK);
    struct Case {
        uint32_t sends;
        const GUID* slots[2];
    };
    // Bits 0x8, 0x10 and 0x20 choose the slots 0, 1 and 2. Two bits give two slots in rising
    // order: 0x18 is 0x8 and 0x10, so slots 0 and 1.
    const Case cases[] = {{0x8, {&kEax4Slots[0], nullptr}},
                          {0x10, {&kEax4Slots[1], nullptr}},
                          {0x20, {&kEax4Slots[2], nullptr}},
                          {0x18, {&kEax4Slots[0], &kEax4Slots[1]}},
                          {0x30, {&kEax4Slots[1], &kEax4Slots[2]}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sends);
        ReverbChannelProperties set = {};
        set.room = -500;
        // The low bits 0x3 choose no slot. They are set along with the sends to show that reading
        // back returns them too and doesn't rebuild the flags from the slots alone.
        set.flags = c.sends | 0x3;
        ASSERT_EQ(channel.setReverbProperties(&set), RESULT_OK);
        Eax4ActiveSlots active = {};
        // Reads the channel's second source, which shows that the record reached more than the
        // first one. A place with no send must hold the zero GUID, not the slot of the case
        // before.
        Al()->eaxGet(&kEax4Source, EAX4_ACTIVE_SLOTS, channel.sources[1]->name, &active, sizeof(active));
        EXPECT_TRUE(IsEqualGUID(active.slots[0], *c.slots[0]));
        EXPECT_TRUE(IsEqualGUID(active.slots[1], c.slots[1] ? *c.slots[1] : GUID{}));
        ReverbChannelProperties got = {};
        ASSERT_EQ(channel.getReverbProperties(&got), RESULT_OK);
        EXPECT_EQ(got.flags, c.sends | 0x3);
        EXPECT_EQ(got.room, -500);
    }
    ReverbChannelProperties three = {};
    // 0x38 sets all three send bits, 0x8, 0x10 and 0x20, but a source has two places for active
    // slots, so the request is refused as a whole.
    three.flags = 0x38;
    EXPECT_EQ(channel.setReverbProperties(&three), RESULT_UNSUPPORTED);
    channel.stop();
}

TEST_F(OpenALTest, ChannelDefaultsAndSpeakerLevelsWriteEveryRecordAtItsSize) {
    struct Case {
        const char* extensions;
        const char* defaults;  // per source
    };
    // The channel is mono, so each text is what a single source, name 1, receives. Newer levels
    // write more records before the channel's own, and the record with property 1 comes last.
    const Case cases[] = {
        {"EAX2.0", "EAXSet 0306A6A7 1 1 52;"},
        {"EAX3.0", "EAXSet A8FA6881 1 1 72;"},
        {"EAX4.0", "EAXSet 1B86B823 27 1 32;EAXSet 1B86B823 1 1 72;"},
        {"EAX5.0", "EAXSet 5EDF82F0 29 1 64;EAXSet 5EDF82F0 27 1 64;EAXSet 5EDF82F0 1 1 76;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        strcpy(state_->extensions, c.extensions);
        ASSERT_EQ(Init(2), RESULT_OK);
        OpenALVoice& channel = Al()->channels[0].voice;
        ASSERT_EQ(channel.allocate(1, SPEAKERMODE_STEREO), RESULT_OK);
        ClearLog();
        ASSERT_EQ(channel.writeDefaultReverb(), RESULT_OK);
        EXPECT_EQ(Log(), c.defaults);
        ReverbChannelProperties p = {};
        p.flags = 0x10;
        ASSERT_EQ(channel.setReverbProperties(&p), RESULT_OK);
        ASSERT_EQ(channel.getReverbProperties(&p), RESULT_OK);
        const float levels[8] = {1.0f, 0.1f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        // Levels per speaker exist from EAX5.0 on. The older levels must say that they don't
        // support them, not accept and drop the values.
        EXPECT_EQ(channel.setSpeakerLevels(levels), Al()->eaxLevel == OPENAL_EAX5 ? RESULT_OK : RESULT_UNSUPPORTED);
        channel.stop();
        output_->description.close(&output_->state);
        output_->release();
        output_ = nullptr;
    }
    Eax5SpeakerLevel record[8];
    // The record written for the speakers is eight entries of 8 bytes, which is the 64 that the
    // EAX5.0 text above expects.
    EXPECT_EQ(sizeof(record), 64u);
}

TEST_F(OpenALTest, AStereoSoundOnFivePointOneTakesTwoSourcesPlacedAheadAndPanMovesThem) {
    ASSERT_EQ(Init(2), RESULT_OK);
    OpenALVoice& channel = Al()->channels[0].voice;
    // The speaker mode given here decides how many sources are taken, not the two channels the
    // output was opened with.
    ASSERT_EQ(channel.allocate(2, SPEAKERMODE_5POINT1), RESULT_OK);
    ASSERT_EQ(channel.sourceCount, 2);
    ASSERT_EQ(channel.start(false, 2), RESULT_OK);
    const TestAlSource& left = SourceOf(channel.sources[0]->name);
    const TestAlSource& right = SourceOf(channel.sources[1]->name);
    // The pair stands on the unit circle, 30 degrees to either side: sin 30 is 0.5 and cos 30 is
    // 0.866. OpenAL looks along negative z, so a negative z lies ahead of the listener.
    EXPECT_EQ(left.position[0], -0.5f);
    EXPECT_EQ(left.position[2], -0.866f);
    EXPECT_EQ(right.position[0], 0.5f);
    EXPECT_EQ(left.relative, 1);
    EXPECT_EQ(left.maxDistance, 1.0f);
    // Full right pan brings both sources to the right one's place at x 0.5. The angle changes and
    // the distance doesn't, so the pan alters no loudness through distance.
    ASSERT_EQ(channel.setPan(1.0f), RESULT_OK);
    EXPECT_NEAR(left.position[0], 0.5f, 1e-6);
    EXPECT_NEAR(right.position[2], -0.866f, 1e-3);
    ASSERT_EQ(channel.setFrequency(22050.0f, 2.0f, 44100.0f), RESULT_OK);
    // The pitch is the first two values multiplied and divided by the third: 22050 * 2 / 44100 =
    // 1.
    EXPECT_EQ(right.pitch, 1.0f);
    // The voice was started with false, and such a voice takes no distances for 3D.
    EXPECT_EQ(channel.set3DMinMaxDistance(1.0f, 2.0f), RESULT_INVALID_PARAM);
    channel.stop();

    OpenALVoice& mono = Al()->channels[1].voice;
    ASSERT_EQ(mono.allocate(1, SPEAKERMODE_5POINT1), RESULT_OK);
    EXPECT_EQ(mono.sourceCount, 1);
    ASSERT_EQ(mono.start(false, 1), RESULT_OK);
    // A single source isn't placed ahead like the pair: it sits at the listener's own position.
    EXPECT_EQ(SourceOf(mono.sources[0]->name).position[0], 0.0f);
    EXPECT_EQ(SourceOf(mono.sources[0]->name).position[2], 0.0f);
    mono.stop();
}

TEST(OpenALPlaces, SpreadFactorsAndSpeakerPositionsByCount) {
    EXPECT_EQ(OpenALSpreadFactor(2, 0), -0.5f);
    EXPECT_EQ(OpenALSpreadFactor(8, 6), -0.33f);
    EXPECT_EQ(OpenALSpreadFactor(6, 4), -0.5f);
    // A count of three has no spread table entry to show and gives 0, which leaves the source
    // where it is.
    EXPECT_EQ(OpenALSpreadFactor(3, 0), 0.0f);
    // Starts from 9, a value that no speaker position has, so an output that isn't written would
    // show.
    float x = 9, z = 9;
    OpenALSpeakerPosition(4, 3, &x, &z);
    EXPECT_EQ(x, 0.5f);
    // Positive z is behind the listener: speaker 3 of four is the right one at the back, and
    // speaker 7 of eight stands level with the listener at the right.
    EXPECT_EQ(z, 0.866f);
    OpenALSpeakerPosition(8, 7, &x, &z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(z, 0.0f);
    OpenALSpeakerPosition(6, 2, &x, &z);
    EXPECT_EQ(z, -1.0f);
}

namespace {

// In spite of its name this fills a channel with one constant, (c + 1) / 8, so a buffer shows
// which channel it came from. The user pointer counts the calls. The length is in frames and the
// buffer is interleaved.
TonalResult Ramp(void* user, float* buffer, uint32_t length, int32_t channels) {
    int* calls = static_cast<int*>(user);
    ++*calls;
    for (uint32_t i = 0; i < length; i++)
        for (int32_t c = 0; c < channels; c++)
            buffer[i * uint32_t(channels) + uint32_t(c)] = float(c + 1) / 8.0f;
    return RESULT_OK;
}

}  // namespace

TEST_F(OpenALTest, AChannelFillsEveryBlockFirstThenWhatPlayedAndRestartsWhenDry) {
    ASSERT_EQ(Init(2, 256, 4), RESULT_OK);
    OpenALVoice& channel = Al()->channels[0].voice;
    int renders = 0;
    channel.render = Ramp;
    channel.renderUser = &renders;
    ASSERT_EQ(channel.allocate(2, SPEAKERMODE_STEREO), RESULT_OK);
    ASSERT_EQ(channel.start(true, 2), RESULT_OK);
    ASSERT_EQ(channel.feed(), RESULT_OK);
    // One render call yields a block for both sources, so four blocks take four calls, not eight.
    EXPECT_EQ(renders, 4);
    TestAlSource& a = SourceOf(channel.sources[0]->name);
    TestAlSource& b = SourceOf(channel.sources[1]->name);
    EXPECT_EQ(a.queued, 4);
    EXPECT_EQ(b.queued, 4);
    EXPECT_EQ(a.state, 0x1012);
    // As 16-bit values, 1/8 of 32768 is 4096 and 2/8 is 8192: the interleaved block was split,
    // with the first channel going to the first source and the second to the other.
    EXPECT_EQ(state_->buffers[a.queue[0] - 1].first, 4096);  // 1/8
    EXPECT_EQ(state_->buffers[b.queue[3] - 1].first, 8192);  // 2/8
    EXPECT_EQ(state_->buffers[b.queue[3] - 1].size, 512);

    // The smallest count played over the sources is refilled.
    a.processed = 2;
    // The sources must stay in step, so a block is rendered only when both have played one. With
    // counts of 2 and 1 the smaller decides, and the calls go from 4 to 5.
    b.processed = 1;
    ClearLog();
    ASSERT_EQ(channel.feed(), RESULT_OK);
    EXPECT_EQ(renders, 5);
    EXPECT_EQ(Log().find("alSourcePlayv"), std::string::npos);

    // Dry: every block again, and both sources start together.
    a.processed = a.queued;
    b.processed = b.queued;
    // Both sources are stopped with nothing left to play, so the feed renders four blocks again, 5
    // + 4 = 9, and must also start them.
    a.state = b.state = 0x1014;
    ClearLog();
    ASSERT_EQ(channel.feed(), RESULT_OK);
    EXPECT_EQ(renders, 9);
    // The two starts stand next to each other in the log. A buffer loaded between them would let
    // one source run ahead of the other.
    EXPECT_NE(Log().find("alSourcePlayv " + std::to_string(channel.sources[0]->name) + ";alSourcePlayv " +
                         std::to_string(channel.sources[1]->name) + ";"),
              std::string::npos);
    ASSERT_EQ(channel.setPaused(true), RESULT_OK);
    EXPECT_EQ(a.state, 0x1013);
    // A paused voice isn't fed: the empty log shows that the feed makes no OpenAL call, not even
    // to ask for the played count.
    ClearLog();
    ASSERT_EQ(channel.feed(), RESULT_OK);
    EXPECT_EQ(Log(), "");
    channel.stop();
    EXPECT_EQ(channel.sourceCount, 0);
    EXPECT_EQ(a.queued, 0);
}

// The output keeps the listener values it sent last and compares against them. Unchanged values
// cost no calls, and a change also has to reach the channels placed relative to the listener.
TEST_F(OpenALTest, UpdateSendsTheListenerOnlyWhenItsValuesChange) {
    ASSERT_EQ(Init(2), RESULT_OK);
    // The values last sent are the process's: start from a known one.
    system_->distanceFactor = 3.0f;
    // This update leaves 3.0 as the last value sent, whatever ran before in the process, so the
    // 2.0 set further down is sure to be a change.
    ASSERT_EQ(output_->description.update(&output_->state), RESULT_OK);
    // A channel placed relative to the listener, and one placed as it is.
    const OpenALListener listener = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1, false};
    OpenAL3D placement = {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, 5.0f, 1.0f, 100.0f, 0.0f, true, false};
    OpenALVoice* channels[2] = {&Al()->channels[0].voice, &Al()->channels[1].voice};
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(channels[i]->allocate(1, SPEAKERMODE_STEREO), RESULT_OK);
        ASSERT_EQ(channels[i]->start(true, 1), RESULT_OK);
        // Channel 0 is placed relative to the listener and channel 1 isn't, with everything else
        // equal, so a difference in the log comes from this flag.
        placement.listenerRelative = i == 0;
        ASSERT_EQ(channels[i]->set3DAttributes(placement, listener, 1.0f), RESULT_OK);
    }
    system_->dopplerScale = 0.5f;
    system_->distanceFactor = 2.0f;
    ClearLog();
    ASSERT_EQ(output_->description.update(&output_->state), RESULT_OK);
    // 0x1004 is AL_POSITION. The changed update has to send the position of the relative channel
    // again and must leave the other one untouched.
    EXPECT_NE(Log().find("alSource3f " + std::to_string(channels[0]->sources[0]->name) + " 0x1004;"),
              std::string::npos);
    EXPECT_EQ(Log().find("alSource3f " + std::to_string(channels[1]->sources[0]->name) + " 0x1004;"),
              std::string::npos);
    channels[0]->stop();
    channels[1]->stop();
    // The speed of sound is scaled by the distance factor: 340 * 2 = 680.
    EXPECT_EQ(state_->speedOfSound, 680.0f);
    EXPECT_EQ(state_->doppler, 0.5f);
    EXPECT_EQ(state_->listener[2][2], -1.0f);
    EXPECT_EQ(SourceOf(1).rolloff, 1.0f);
    ClearLog();
    ASSERT_EQ(output_->description.update(&output_->state), RESULT_OK);
    // Nothing has changed since the update before, so the whole call must pass without touching
    // OpenAL.
    EXPECT_EQ(Log(), "");
}

TEST_F(OpenALTest, SamplesKeepAlignedDataWithAGuardOfFourFrames) {
    ASSERT_EQ(Init(2), RESULT_OK);
    struct Case {
        OpenALSampleDesc desc;
        uint32_t bytes;
        uint32_t guard;
        bool ownGuard;
    };
    // The guard is four frames: 4 * 4 = 16 bytes for 16-bit stereo, 4 for 8-bit mono, 16 for mono
    // float. The data size is frames times frame size, 100 * 4 = 400 in the first row. ADPCM64
    // takes its size, 36, from the description and has no guard.
    const Case cases[] = {{{SOUND_FORMAT_PCM16, 2, 100, 0}, 400, 16, false},
                          {{SOUND_FORMAT_PCM8, 1, 100, 0}, 100, 4, true},
                          {{SOUND_FORMAT_PCMFLOAT, 1, 10, 0}, 40, 16, false},
                          {{SOUND_FORMAT_ADPCM64, 1, 64, 36}, 36, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc.format);
        SampleOpenAL* sample = nullptr;
        ASSERT_EQ(OpenALCreateSample(Al(), 0, &c.desc, &sample), RESULT_OK);
        EXPECT_EQ(sample->size, c.bytes);
        EXPECT_EQ(sample->guardBytes, c.guard);
        // The small guards, 4 and 0 bytes, are saved in room inside the sample object. The 16-byte
        // ones have their place elsewhere.
        EXPECT_EQ(sample->guardSave == sample->guardInline, c.ownGuard);
        // Both conditions hold together: the data starts on a 16-byte boundary and still has at
        // least a guard's length of the block in front of it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(sample->data) % 16, 0u);
        EXPECT_GE(sample->data - static_cast<uint8_t*>(sample->allocation), ptrdiff_t(c.guard));
        // Writes the very last guard byte. If the block were too short, this write or the release
        // that follows would trip a checking heap.
        sample->data[c.bytes + c.guard - 1] = 1;  // the guard after the data is inside the block
        sample->release(true);
    }
    // Covers known formats that OpenAL samples don't take as well as two numbers, 11 and -1, that
    // pass as formats here only to be refused. After a refusal the caller's pointer must still be
    // null.
    for (int32_t format : {int32_t(SOUND_FORMAT_ADPCM14), int32_t(SOUND_FORMAT_ADPCM28), int32_t(SOUND_FORMAT_BYTES1), 11, -1}) {
        OpenALSampleDesc desc = {format, 1, 100, 100};
        SampleOpenAL* sample = nullptr;
        EXPECT_EQ(OpenALCreateSample(Al(), 0, &desc, &sample), RESULT_FORMAT) << format;
        EXPECT_EQ(sample, nullptr);
    }
    EXPECT_EQ(OpenALCreateSample(Al(), 0, nullptr, nullptr), RESULT_INVALID_PARAM);
}

TEST_F(OpenALTest, ASampleLockWrapsToTheStartAndRefusesAnOffsetPastTheEnd) {
    ASSERT_EQ(Init(2), RESULT_OK);
    OpenALSampleDesc desc = {SOUND_FORMAT_PCM16, 1, 200, 0};
    SampleOpenAL* sample = nullptr;
    ASSERT_EQ(OpenALCreateSample(Al(), 0, &desc, &sample), RESULT_OK);
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    // The sample is 200 mono frames, 400 bytes. A lock of 200 bytes from 300 gets the 100 up to
    // the end and then 100 from the start.
    ASSERT_EQ(sample->lock(300, 200, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(first, sample->data + 300);
    EXPECT_EQ(firstLength, 100u);
    EXPECT_EQ(second, sample->data);
    EXPECT_EQ(secondLength, 100u);
    // 400 is the first offset past the data. The refusal also clears the outputs, so the pointers
    // of the lock before can't be used by mistake.
    EXPECT_EQ(sample->lock(400, 4, &first, &second, &firstLength, &secondLength), RESULT_INVALID_PARAM);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(firstLength, 0u);
    sample->release(true);

    SampleOpenAL* user = nullptr;
    // In this mode the sample allocates nothing and owns nothing: the memory set below must
    // outlive it, and its release must leave that memory to the vector.
    ASSERT_EQ(OpenALCreateSample(Al(), OPENAL_MODE_USER_DATA, &desc, &user), RESULT_OK);
    EXPECT_EQ(user->allocation, nullptr);
    // The caller's memory is the data: locks reach it.
    std::vector<int16_t> memory(200, 7);
    ASSERT_EQ(user->setData(memory.data()), RESULT_OK);
    ASSERT_EQ(user->lock(0, 400, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(first, memory.data());
    EXPECT_EQ(firstLength, 400u);
    user->release(true);
}

TEST_F(OpenALTest, SpreadTurnsAStereoChannelsSourcesApartAboutTheListener) {
    ASSERT_EQ(Init(2), RESULT_OK);
    OpenALVoice& channel = Al()->channels[0].voice;
    ASSERT_EQ(channel.allocate(2, SPEAKERMODE_STEREO), RESULT_OK);
    ASSERT_EQ(channel.start(true, 2), RESULT_OK);
    const OpenALListener listener = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1, false};
    // Read against the checks below, the values 2 and 50 are the nearest and farthest distance and
    // 90 is the spread in degrees.
    OpenAL3D placement = {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 2.0f}, 1.0f, 2.0f, 50.0f, 90.0f, false, false};
    ASSERT_EQ(channel.set3DAttributes(placement, listener, 1.0f), RESULT_OK);
    const TestAlSource& left = SourceOf(channel.sources[0]->name);
    const TestAlSource& right = SourceOf(channel.sources[1]->name);
    // A spread of 90 degrees puts the sources 45 degrees to either side, where sine and cosine are
    // both the root of 0.5, about 0.707. The channel stands at z 1, which becomes a negative z for
    // OpenAL.
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(left.position[0], -h, 1e-5);
    EXPECT_NEAR(left.position[2], -h, 1e-5);
    EXPECT_NEAR(right.position[0], h, 1e-5);
    EXPECT_NEAR(right.position[2], -h, 1e-5);
    EXPECT_EQ(left.referenceDistance, 2.0f);
    EXPECT_EQ(left.maxDistance, 50.0f);

    // Listener-relative: one unit towards the channel, the volume carries the distance.
    placement.position[2] = 10.0f;
    placement.spread = 0.0f;
    placement.listenerRelative = true;
    // The channel is now 10 away, but the source goes to a distance of 1 in the same direction.
    // The last argument, 0.25, becomes the gain as it is, so OpenAL must not weaken the source for
    // distance again.
    ASSERT_EQ(channel.set3DAttributes(placement, listener, 0.25f), RESULT_OK);
    EXPECT_NEAR(left.position[2], -1.0f, 1e-6);
    EXPECT_EQ(left.maxDistance, 1.0f);
    EXPECT_EQ(left.gain, 0.25f);

    // Several listeners: the channel's distance straight ahead.
    const OpenALListener two = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 2, true};
    placement.listenerRelative = false;
    // The source's z of 1 comes from the distance stored in the placement, which is still 1, not
    // from the position, whose z was changed to 10 above.
    ASSERT_EQ(channel.set3DAttributes(placement, two, 1.0f), RESULT_OK);
    EXPECT_EQ(left.position[0], 0.0f);
    EXPECT_EQ(left.position[2], 1.0f);
    channel.stop();
}

TEST_F(OpenALTest, OcclusionGoesToTheDirectAndRoomLevelsWithEaxAndToTheVolumeWithout) {
    ASSERT_EQ(Init(2), RESULT_OK);
    OpenALVoice& channel = Al()->channels[0].voice;
    ASSERT_EQ(channel.allocate(1, SPEAKERMODE_STEREO), RESULT_OK);
    ASSERT_EQ(channel.start(true, 1), RESULT_OK);
    ASSERT_EQ(channel.set3DOcclusion(0.5f, 1.0f, 1.0f, 1.0f, 0.8f), RESULT_OK);
    ReverbChannelProperties p = {};
    ASSERT_EQ(channel.getReverbProperties(&p), RESULT_OK);
    // Levels are in hundredths of a decibel: 2000 * log10(1 - 0.5) is -602. The direct level gets
    // a quarter of that, about -151. The second argument is 1, which lets nothing through, so the
    // room level falls to its floor of -10000.
    EXPECT_EQ(p.directHF, -602);
    EXPECT_EQ(p.direct, -151);
    EXPECT_EQ(p.room, -10000);
    channel.stop();
    // The output must be opened again for the empty extension list to count, since the EAX level
    // is settled when it opens.
    output_->description.close(&output_->state);
    output_->release();
    output_ = nullptr;

    strcpy(state_->extensions, "");
    ASSERT_EQ(Init(2), RESULT_OK);
    OpenALVoice& plain = Al()->channels[0].voice;
    ASSERT_EQ(plain.allocate(1, SPEAKERMODE_STEREO), RESULT_OK);
    ASSERT_EQ(plain.set3DOcclusion(0.5f, 1.0f, 1.0f, 1.0f, 0.8f), RESULT_OK);
    // Without EAX there is no record to hold the occlusion. The last argument, 0.8, is set as the
    // source's gain.
    EXPECT_EQ(SourceOf(plain.sources[0]->name).gain, 0.8f);
    ReverbChannelProperties none = {};
    EXPECT_EQ(plain.setReverbProperties(&none), RESULT_NEEDS_3D);
    plain.stop();
}

TEST_F(OpenALTest, EachPostMixFeedsEverySecondChannelInTurn) {
    ASSERT_EQ(Init(2, 256, 2), RESULT_OK);
    int renders[4] = {};
    for (int i = 0; i < 4; i++) {
        OpenALVoice& channel = Al()->channels[i].voice;
        channel.render = Ramp;
        channel.renderUser = &renders[i];
        ASSERT_EQ(channel.allocate(1, SPEAKERMODE_STEREO), RESULT_OK);
        ASSERT_EQ(channel.start(true, 1), RESULT_OK);
    }
    // One post-mix serves half of the channels, those with even or those with odd numbers, which
    // spreads the work over two mixes. The test accepts either half first, hence the comparison of
    // 0 with 2 and of 1 with 3.
    ASSERT_EQ(output_->description.postMix(&output_->state), RESULT_OK);
    int fed = renders[0] + renders[1] + renders[2] + renders[3];
    EXPECT_EQ(fed, 4);  // two channels, two blocks each
    EXPECT_EQ(renders[0], renders[2]);
    EXPECT_EQ(renders[1], renders[3]);
    ASSERT_EQ(output_->description.postMix(&output_->state), RESULT_OK);
    for (int i = 0; i < 4; i++) {
        // After the second post-mix the other half has had its turn: each channel has its two
        // blocks, and none was fed twice.
        EXPECT_EQ(renders[i], 2) << i;
        Al()->channels[i].voice.stop();
    }
}

TEST_F(OpenALTest, ASystemPlaysAHardwareSoundOnAChannelOfTheOutputsPool) {
    // This is a system of the test's own, apart from the fixture's. It has to be released before
    // the test ends, or the teardown would find its device open.
    TonalSystem system = NewSystem();
    ASSERT_NE(system, nullptr);
    auto* al = static_cast<OpenALOutput*>(system->output);
    ASSERT_NE(al->pool, nullptr);
    // 2D and 3D sounds share one pool, so a channel taken for one kind is gone for the other. The
    // pool holds the sources left after the mix has its share.
    EXPECT_EQ(al->pool2D, al->pool3D);
    EXPECT_EQ(al->pool->count, al->hardwareChannels);

    std::vector<int16_t> pcm(4096, 0);
    TonalSound sound = NewSound(system, pcm, 2, 22050.0f);
    ASSERT_NE(dynamic_cast<SampleOpenAL*>(sound), nullptr);
    TonalChannel handle = 0;
    ASSERT_EQ(TonalSystemPlaySound(system, -1, sound, false, &handle), RESULT_OK);
    ChannelI* channel = nullptr;
    ASSERT_EQ(TonalValidateChannel(handle, &channel), RESULT_OK);
    ASSERT_EQ(channel->realCount, 1);
    auto* voice = dynamic_cast<ChannelOpenAL*>(channel->real[0]);
    ASSERT_NE(voice, nullptr);
    // The distance from the start of the array shows that the voice is one of the output's own
    // channels and not an object made for this play.
    EXPECT_GE(voice - al->channels, 0);
    EXPECT_LT(voice - al->channels, al->hardwareChannels);
    ASSERT_EQ(voice->voice.sourceCount, 2);  // a stereo sound on a stereo system
    TestAlSource& left = SourceOf(voice->voice.sources[0]->name);
    TestAlSource& right = SourceOf(voice->voice.sources[1]->name);
    EXPECT_EQ(left.relative, 1);
    EXPECT_FLOAT_EQ(left.position[0], -0.5f);
    EXPECT_FLOAT_EQ(right.position[0], 0.5f);
    EXPECT_FLOAT_EQ(left.pitch, 1.0f);  // the sound's own frequency

    ASSERT_EQ(TonalChannelSetVolume(handle, 0.5f), RESULT_OK);
    EXPECT_FLOAT_EQ(left.gain, 0.5f);
    EXPECT_FLOAT_EQ(right.gain, 0.5f);
    ASSERT_EQ(TonalChannelSetFrequency(handle, 44100.0f), RESULT_OK);
    // The pitch is measured against the sound's own rate, not the output's: 44100 / 22050 = 2,
    // while 22050 gave 1 on an output of 44100.
    EXPECT_FLOAT_EQ(left.pitch, 2.0f);
    EXPECT_FLOAT_EQ(right.pitch, 2.0f);
    ASSERT_EQ(TonalChannelSetPan(handle, 1.0f), RESULT_OK);
    for (const TestAlSource* s : {&left, &right}) {
        EXPECT_NEAR(s->position[0], 0.5f, 1e-6f);
        EXPECT_NEAR(s->position[2], -0.866025f, 1e-6f);
    }
    ASSERT_EQ(TonalChannelSetPaused(handle, true), RESULT_OK);
    EXPECT_EQ(left.state, 0x1013);
    EXPECT_EQ(right.state, 0x1013);

    // Stopping empties the voice's list of sources, so the pointer is saved beforehand to see
    // afterwards that the source was given back.
    OpenALSource* taken = voice->voice.sources[0];
    ASSERT_EQ(TonalChannelStop(handle), RESULT_OK);
    EXPECT_EQ(voice->voice.sourceCount, 0);
    EXPECT_EQ(taken->inUse, 0);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
    EXPECT_EQ(TonalSystemRelease(system), RESULT_OK);
}

namespace {

// A sample of a channel's pool memory and the voice that plays it, as a
// channel handle arranges them, on a system with the software mixer whose
// engine runs the voices' DSP chains.
class OpenALPlayTest : public OpenALTest {
protected:
    // The constructor of a derived fixture may have cleared mixer_, so the flag is already settled
    // here. Without the mixer the bare output is opened. Otherwise the fixture's system goes
    // through its real init, with the block size set before it because the output is opened at
    // that size.
    void SetUp() override {
        OpenALTest::SetUp();
        if (!mixer_) {
            ASSERT_EQ(Init(2, 256, 4), RESULT_OK);
            return;
        }
        OutputWin32Install();
        ASSERT_EQ(system_->setDspBufferSize(256, 4), RESULT_OK);
        ASSERT_EQ(TonalSystemSetOutput(system_, OUTPUT_OPENAL), RESULT_OK);
        ASSERT_EQ(TonalSystemInit(system_, 8, 0, nullptr), RESULT_OK);
        ASSERT_EQ(system_->speakerMode, SPEAKERMODE_STEREO);
    }
    // Hides the base version: with the mixer the output belongs to the system, and output_ isn't
    // the one in use.
    OpenALOutput* Al() { return static_cast<OpenALOutput*>(mixer_ ? system_->output : output_); }
    // What the mixer's thread would otherwise run beside: under the locks it holds.
    template <typename F>
    auto Mixing(F work) {
        // The two locks nest, dspLock outside and dspNetworkLock inside, and are left in reverse.
        // Keep this order: two threads taking them in opposite orders could wait for each other
        // forever. The work must return a value, since the result is stored before the locks are
        // left.
        TonalCritSectionEnter(system_->dspLock);
        TonalCritSectionEnter(system_->dspNetworkLock);
        auto result = work();
        TonalCritSectionLeave(system_->dspNetworkLock);
        TonalCritSectionLeave(system_->dspLock);
        return result;
    }
    // A post-mix's share for one channel.
    TonalResult Feed(ChannelOpenAL& channel) {
        // Goes straight to the voice, so the channel is fed at once instead of waiting for the
        // post-mix that serves its half.
        return Mixing([&] { return channel.voice.feed(); });
    }
    SampleOpenAL* MakeSample(int32_t channels, uint32_t frames, float rate, int16_t (*value)(uint32_t, int32_t)) {
        // The zero leaves the size to be worked out from the frame count. The samples are then
        // written straight into the sample's data through the callback, which gets the frame and
        // the channel. The caller releases the sample.
        OpenALSampleDesc desc = {SOUND_FORMAT_PCM16, channels, frames, 0};
        SampleOpenAL* sample = nullptr;
        EXPECT_EQ(OpenALCreateSample(Al(), 0, &desc, &sample), RESULT_OK);
        auto* pcm = reinterpret_cast<int16_t*>(sample->data);
        for (uint32_t f = 0; f < frames; f++)
            for (int32_t c = 0; c < channels; c++)
                pcm[f * uint32_t(channels) + uint32_t(c)] = value(f, c);
        sample->defaultFrequency = rate;
        return sample;
    }
    ChannelOpenAL& Play(SampleOpenAL* sample, uint32_t mode, uint32_t loopStart, uint32_t loopLength) {
        // Uses channel 0 each time, so a test has to stop it before playing another sample. The
        // loop is given as start and length, not start and end. The fields are filled in before
        // prepareSound and start, which rely on them.
        ChannelOpenAL& channel = Al()->channels[0];
        sample->mode = mode;
        channel.sound = sample;
        channel.mode = mode;
        channel.loopStart = loopStart;
        channel.loopLength = loopLength;
        channel.loopCount = -1;
        channel.length = sample->length;
        EXPECT_EQ(channel.prepareSound(sample), RESULT_OK);
        EXPECT_EQ(channel.start(), RESULT_OK);
        return channel;
    }
    // What the source's queue holds, in the order it plays.
    std::vector<int16_t> Queued(uint32_t name) {
        // Joins the queued buffers from front to back. A block is 256 mono samples, 512 bytes, so
        // four of them give 1024 samples. A size is in bytes, hence the half for the end of the
        // data.
        std::vector<int16_t> out;
        const TestAlSource& source = SourceOf(name);
        for (int32_t q = 0; q < source.queued; q++) {
            const TestAlBuffer& buffer = state_->buffers[source.queue[q] - 1];
            EXPECT_EQ(buffer.format, 0x1101);  // mono, 16-bit
            EXPECT_EQ(buffer.frequency, 44100);
            EXPECT_EQ(buffer.size, 512);
            out.insert(out.end(), buffer.data, buffer.data + buffer.size / 2);
        }
        return out;
    }
    // The source's queue, from the stream's sample `from` on.
    template <typename Expected>
    void ExpectQueued(uint32_t name, const Expected& expected, uint32_t from = 0) {
        // Needs a full queue of four blocks. After two blocks were refilled, the queue begins at
        // stream sample 512, which is what `from` is for. A failed assertion here leaves this
        // helper but not the test that called it.
        std::vector<int16_t> played = Queued(name);
        ASSERT_EQ(played.size(), 1024u);
        for (uint32_t i = 0; i < played.size(); i++)
            ASSERT_EQ(played[i], expected(from + i)) << from + i;
    }

    bool mixer_ = true;
};

// Neighbouring frames differ by 29, so a stream that is off by one frame fails the comparison. The
// second channel is the first negated, so swapped channels fail too. Frame 0 is -14000 and frame
// 1000 is 15000; the values fit 16 bits up to frame 1612.
int16_t Ramp16(uint32_t frame, int32_t channel) { return int16_t((channel ? -1 : 1) * (int32_t(frame) * 29 - 14000)); }

}  // namespace

TEST_F(OpenALPlayTest, QueuedBlocksHoldTheSamplesFramesAndSilenceAfterTheEnd) {
    SampleOpenAL* sample = MakeSample(1, 1000, 44100.0f, Ramp16);
    ChannelOpenAL& channel = Play(sample, MODE_LOOP_OFF | MODE_2D | MODE_HARDWARE, 0, 1000);
    ASSERT_EQ(channel.voice.sourceCount, 1);
    ASSERT_EQ(Feed(channel), RESULT_OK);
    // The queue takes 1024 samples and the sound has 1000, so the last 24 must be silence and not
    // what lies behind the data.
    ExpectQueued(channel.voice.sources[0]->name, [](uint32_t i) { return i < 1000 ? Ramp16(i, 0) : int16_t(0); });
    channel.stop(true, true);
    sample->release(true);
}

// Four channels: a ramp each way and two constants, whose share shows in a downmix.
int16_t Quad16(uint32_t frame, int32_t channel) {
    static const int16_t kConstant[4] = {0, 0, 1000, -2000};
    return channel == 0 ? Ramp16(frame, 0) : channel == 1 ? int16_t(frame * 3) : kConstant[channel];
}

TEST_F(OpenALPlayTest, EachSourceStreamsItsChannelOfTheHeadUnitsMix) {
    // What a source gets from the frame, and from which frame on: a head that
    // mixes down ramps its levels in over 64 samples first.
    struct Case {
        const char* what;
        int32_t speakers, channels, sources;
        // The first sample to compare. Streams that are mixed down start at 64, after the levels
        // have reached their full value.
        uint32_t from;
        float (*expected)(uint32_t frame, int32_t source);
    };
    const Case cases[] = {
        {"stereo on stereo, frame for frame", SPEAKERMODE_STEREO, 2, 2, 0,
         [](uint32_t f, int32_t s) { return float(Quad16(f, s)); }},
        {"stereo on mono speakers: the sum", SPEAKERMODE_MONO, 2, 1, 64,
         [](uint32_t f, int32_t) { return float(Quad16(f, 0) + Quad16(f, 1)); }},
        {"four channels on stereo: the back pair folded in", SPEAKERMODE_STEREO, 4, 2, 64,
         [](uint32_t f, int32_t s) {
             // The back channels hold constants, so their share is the same in each frame: 0.707 *
             // 1000 + 0.707 * 2000 = 2121, added to the left and the right ramp alike.
             return float(Quad16(f, s)) + 0.707f * float(Quad16(f, 2)) - 0.707f * float(Quad16(f, 3));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mode is set on the running system, since it is read when the channel is prepared and
        // decides the number of sources and the way channels are mixed down. It is put back after
        // the loop.
        system_->speakerMode = c.speakers;
        SampleOpenAL* sample = MakeSample(c.channels, 1024, 44100.0f, Quad16);
        ChannelOpenAL& channel = Play(sample, MODE_LOOP_OFF | MODE_2D | MODE_HARDWARE, 0, 1024);
        ASSERT_EQ(channel.voice.sourceCount, c.sources);
        ASSERT_EQ(Feed(channel), RESULT_OK);
        for (int32_t s = 0; s < c.sources; s++) {
            std::vector<int16_t> played = Queued(channel.voice.sources[s]->name);
            ASSERT_EQ(played.size(), 1024u);
            for (uint32_t f = c.from; f < played.size(); f++) {
                // A stream that passes frame for frame must match exactly. A mixdown goes through
                // float levels and may differ by one step of rounding.
                if (c.from == 0)
                    ASSERT_EQ(played[f], int16_t(c.expected(f, s))) << s << " " << f;
                else
                    ASSERT_NEAR(played[f], c.expected(f, s), 1.0f) << s << " " << f;
            }
        }
        channel.stop(true, true);
        sample->release(true);
    }
    system_->speakerMode = SPEAKERMODE_STEREO;
}

TEST_F(OpenALPlayTest, ALoopingSoundWrapsToItsLoopStartAcrossRefills) {
    SampleOpenAL* sample = MakeSample(1, 400, 44100.0f, Ramp16);
    ChannelOpenAL& channel = Play(sample, MODE_LOOP_NORMAL | MODE_2D | MODE_HARDWARE, 100, 200);
    ASSERT_EQ(Feed(channel), RESULT_OK);
    TestAlSource& source = SourceOf(channel.voice.sources[0]->name);
    // The loop runs from frame 100 to 299. Sample 300 is frame 100 again, and sample 512 is 100 +
    // 212 % 200 = frame 112.
    auto expected = [](uint32_t i) { return Ramp16(i < 300 ? i : 100 + (i - 300) % 200, 0); };
    ExpectQueued(channel.voice.sources[0]->name, expected);

    // Two blocks played: they come back at the end of the queue, going on.
    source.processed = 2;
    ASSERT_EQ(Feed(channel), RESULT_OK);
    ASSERT_EQ(source.queued, 4);
    // The two blocks still waiting start at sample 512 and the two new ones continue from 1024, so
    // the loop has to be carried over from one feed to the next.
    ExpectQueued(channel.voice.sources[0]->name, expected, 512);
    channel.stop(true, true);
    sample->release(true);
}

TEST_F(OpenALPlayTest, ASoundAtHalfTheRateIsReadAtHalfSpeedAndStopEndsTheFeeding) {
    SampleOpenAL* sample = MakeSample(1, 1000, 22050.0f, Ramp16);
    ChannelOpenAL& channel = Play(sample, MODE_LOOP_OFF | MODE_2D | MODE_HARDWARE, 0, 1000);
    ASSERT_EQ(Feed(channel), RESULT_OK);
    TestAlSource& source = SourceOf(channel.voice.sources[0]->name);
    std::vector<int16_t> played = Queued(channel.voice.sources[0]->name);
    // Every second output sample is a frame; those between lie halfway.
    for (uint32_t i = 0; i + 2 < played.size(); i += 2) {
        // At 22050 on an output of 44100 the sound advances half a frame per sample: sample 10 is
        // frame 5 exactly, and sample 11 is the mean of frames 5 and 6.
        ASSERT_EQ(played[i], Ramp16(i / 2, 0)) << i;
        ASSERT_NEAR(played[i + 1], (Ramp16(i / 2, 0) + Ramp16(i / 2 + 1, 0)) / 2, 1) << i;
    }

    // Two played blocks would give a running channel something to refill, so the silent feed below
    // shows that the stop ended it. The log is cleared after the stop, whose own calls would
    // otherwise fill it.
    source.processed = 2;
    channel.stop(true, true);
    EXPECT_EQ(source.queued, 0);
    ClearLog();
    ASSERT_EQ(Feed(channel), RESULT_OK);
    EXPECT_EQ(Log(), "");
    sample->release(true);
}

TEST_F(OpenALPlayTest, ASoundReadToItsEndPlaysOutWhatIsQueuedThenEnds) {
    SampleOpenAL* sample = MakeSample(1, 300, 44100.0f, Ramp16);
    ChannelOpenAL& channel = Play(sample, MODE_LOOP_OFF | MODE_2D | MODE_HARDWARE, 0, 300);
    ASSERT_EQ(Feed(channel), RESULT_OK);
    TestAlSource& source = SourceOf(channel.voice.sources[0]->name);
    // The sample fits two blocks: only those are queued, and they play.
    EXPECT_EQ(source.queued, 2);
    EXPECT_EQ(source.state, 0x1012);
    // The first block takes frames 0 to 255 and the second the other 44, so index 43 holds frame
    // 299 and index 44 begins the silence.
    EXPECT_EQ(state_->buffers[source.queue[1] - 1].data[43], Ramp16(299, 0));
    EXPECT_EQ(state_->buffers[source.queue[1] - 1].data[44], 0);
    bool playing = false;
    ASSERT_EQ(channel.isPlaying(&playing), RESULT_OK);
    EXPECT_TRUE(playing);

    // Played out and dry: nothing is queued again and the channel has ended.
    source.processed = source.queued;
    source.state = 0x1014;
    ClearLog();
    ASSERT_EQ(Feed(channel), RESULT_OK);
    EXPECT_EQ(Log().find("alBufferData"), std::string::npos);
    EXPECT_EQ(Log().find("alSourcePlayv"), std::string::npos);
    ASSERT_EQ(channel.isPlaying(&playing), RESULT_OK);
    EXPECT_FALSE(playing);
    channel.stop(true, true);
    sample->release(true);
}

TEST_F(OpenALPlayTest, APositionSetMovesWhereTheNextBlockIsReadFrom) {
    SampleOpenAL* sample = MakeSample(1, 2000, 44100.0f, Ramp16);
    ChannelOpenAL& channel = Play(sample, MODE_LOOP_OFF | MODE_2D | MODE_HARDWARE, 0, 2000);
    ASSERT_EQ(channel.setPosition(500, TIMEUNIT_PCM), RESULT_OK);
    ASSERT_EQ(Feed(channel), RESULT_OK);
    // The position takes effect in the first block read after it, so the queue holds frames 500 to
    // 1523.
    ExpectQueued(channel.voice.sources[0]->name, [](uint32_t i) { return Ramp16(i, 0); }, 500);
    uint32_t at = 0;
    ASSERT_EQ(channel.getPosition(&at, TIMEUNIT_PCM), RESULT_OK);
    // This is the place of the next read, not of what is heard: 500 + 4 * 256 = 1524, although the
    // source has played nothing yet.
    EXPECT_EQ(at, 1524u);

    // The sound has frames 0 to 1999, so its length is the first position refused. Neither this
    // call nor the unknown unit below may move the position, as the last check shows.
    EXPECT_EQ(channel.setPosition(2000, TIMEUNIT_PCM), RESULT_INVALID_PARAM);  // past the last sample
    EXPECT_EQ(channel.setPosition(10, 3), RESULT_FORMAT);
    ASSERT_EQ(channel.getPosition(&at, TIMEUNIT_PCM), RESULT_OK);
    EXPECT_EQ(at, 1524u);
    channel.stop(true, true);
    sample->release(true);
}

TEST_F(OpenALPlayTest, AResampledLoopReadsItsStartAfterItsEndThroughTheGuard) {
    SampleOpenAL* sample = MakeSample(1, 400, 22050.0f, Ramp16);
    sample->mode = MODE_LOOP_NORMAL | MODE_2D | MODE_HARDWARE;
    // The end of the loop is given as its last frame, so 0 to 399 is a loop of 400 frames, the
    // length passed to Play below.
    ASSERT_EQ(sample->setLoopPoints(0, TIMEUNIT_PCM, 399, TIMEUNIT_PCM), RESULT_OK);
    ChannelOpenAL& channel = Play(sample, sample->mode, 0, 400);
    ASSERT_EQ(Feed(channel), RESULT_OK);
    std::vector<int16_t> played = Queued(channel.voice.sources[0]->name);
    ASSERT_EQ(played.size(), 1024u);
    // Halfway from the last frame to the first, then the first again.
    EXPECT_NEAR(played[799], (Ramp16(399, 0) + Ramp16(0, 0)) / 2, 1);
    EXPECT_EQ(played[800], Ramp16(0, 0));
    EXPECT_NEAR(played[801], (Ramp16(0, 0) + Ramp16(1, 0)) / 2, 1);
    channel.stop(true, true);
    sample->release(true);
}

TEST_F(OpenALPlayTest, ASystemsHardwareSoundReachesItsSourceThroughThePostMix) {
    TonalSystem system = system_;
    std::vector<int16_t> pcm(8192);
    for (uint32_t i = 0; i < pcm.size(); i++)
        pcm[i] = int16_t(i * 7 - 28000);
    TonalSound sound = NewSound(system, pcm, 1, 44100.0f);
    ASSERT_NE(sound, nullptr);
    TonalChannel handle = 0;
    ASSERT_EQ(TonalSystemPlaySound(system, -1, sound, false, &handle), RESULT_OK);
    ChannelI* channel = nullptr;
    ASSERT_EQ(TonalValidateChannel(handle, &channel), RESULT_OK);
    auto* voice = dynamic_cast<ChannelOpenAL*>(channel->real[0]);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->voice.sourceCount, 1);
    const TestAlSource& source = SourceOf(voice->voice.sources[0]->name);
    // The mix source plays nothing until told, so the mixer thread waits: the
    // post-mixes it would run, one for each half of the channels, are ours.
    auto* al = static_cast<OpenALOutput*>(system->output);
    TonalCritSectionEnter(system->dspNetworkLock);
    for (int half = 0; half < 2; half++)
        EXPECT_EQ(al->description.postMix(&al->state), RESULT_OK);
    TonalCritSectionLeave(system->dspNetworkLock);
    ASSERT_EQ(source.queued, 4);
    const uint32_t block = al->blockLength;
    for (int32_t b = 0; b < 4; b++) {
        const TestAlBuffer& buffer = state_->buffers[source.queue[b] - 1];
        // Buffer b must begin at sample b * block of the sound, so the blocks are in order with
        // nothing lost or repeated between them.
        for (uint32_t i = 0; i < 256; i++)
            ASSERT_EQ(buffer.data[i], pcm[b * block + i]) << b << " " << i;
    }
    ASSERT_EQ(TonalChannelStop(handle), RESULT_OK);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

TEST_F(OpenALPlayTest, TheHeadUnitShowsTheSpectrumAndWaveDataOfAChannelAndFollowsItsPause) {
    // Exactly 32 periods of a sine in a loop of 1024 frames, the first fill's length.
    constexpr int32_t kPoints = 1024, kBin = 32;
    constexpr float kAmplitude = 0.5f;
    std::vector<int16_t> pcm(kPoints);
    // A whole number of periods fits the loop, so the sine joins up with itself, and without a
    // window its energy falls into bin 32 alone.
    for (int32_t i = 0; i < kPoints; i++)
        pcm[size_t(i)] = int16_t(std::lround(kAmplitude * 32768.0 * std::sin(6.283185307179586 * kBin * i / kPoints)));
    TonalSound sound = NewSound(system_, pcm, 1, 44100.0f, MODE_LOOP_NORMAL);
    ASSERT_NE(sound, nullptr);
    TonalChannel handle = 0;
    ASSERT_EQ(TonalSystemPlaySound(system_, -1, sound, false, &handle), RESULT_OK);
    ChannelI* played = nullptr;
    ASSERT_EQ(TonalValidateChannel(handle, &played), RESULT_OK);
    auto* voice = dynamic_cast<ChannelOpenAL*>(played->real[0]);
    ASSERT_NE(voice, nullptr);
    DSPI* head = voice->headUnit;
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->description.name, "Tonal Channel DSPHead Unit");
    EXPECT_EQ(head->description.category, DSP_CATEGORY_SOUNDCARD);
    EXPECT_TRUE(head->flags & DSP_FLAG_ACTIVE);

    // The first query starts the capture; what it holds comes with the next blocks.
    std::vector<float> spectrum(kPoints / 2), wave(256);
    // Nothing has been captured yet, so the values of this first call aren't looked at. The feed
    // after it renders four blocks of 256, which fill the 1024 points needed.
    ASSERT_EQ(TonalChannelGetSpectrum(handle, spectrum.data(), kPoints / 2, 0, FFT_WINDOW_RECT), RESULT_OK);
    ASSERT_EQ(Feed(*voice), RESULT_OK);
    ASSERT_EQ(TonalChannelGetSpectrum(handle, spectrum.data(), kPoints / 2, 0, FFT_WINDOW_RECT), RESULT_OK);
    int32_t peak = 0;
    for (int32_t i = 1; i < kPoints / 2; i++)
        if (spectrum[size_t(i)] > spectrum[size_t(peak)])
            peak = i;
    EXPECT_EQ(peak, kBin);
    // A sine of amplitude 0.5 shows half of that in its bin, 0.25, and the spectrum is scaled by
    // 2.5, which gives 0.625.
    EXPECT_NEAR(spectrum[kBin], 2.5f * 0.5f * kAmplitude, 0.002f);
    EXPECT_EQ(TonalChannelGetSpectrum(handle, spectrum.data(), kPoints / 2, 1, FFT_WINDOW_RECT),
              RESULT_INVALID_PARAM);  // one source, one channel
    // The newest samples: the last quarter of the loop.
    ASSERT_EQ(TonalChannelGetWaveData(handle, wave.data(), 256, 0), RESULT_OK);
    // The capture holds 1024 frames and 256 are asked for, so the newest begin at 1024 - 256 =
    // 768.
    for (uint32_t i = 0; i < 256; i++)
        ASSERT_EQ(wave[i], float(pcm[768 + i]) / 32768.0f) << i;

    const TestAlSource& source = SourceOf(voice->voice.sources[0]->name);
    ASSERT_EQ(TonalChannelSetPaused(handle, true), RESULT_OK);
    // The pause must reach both sides: the head unit, so that the chain isn't run, and the OpenAL
    // source. A stop further down also marks the unit as finished, which a pause doesn't.
    EXPECT_FALSE(head->flags & DSP_FLAG_ACTIVE);
    EXPECT_EQ(source.state, 0x1013);
    ASSERT_EQ(TonalChannelSetPaused(handle, false), RESULT_OK);
    EXPECT_TRUE(head->flags & DSP_FLAG_ACTIVE);
    EXPECT_EQ(source.state, 0x1012);
    uint8_t playing = 0;
    ASSERT_EQ(TonalChannelIsPlaying(handle, &playing), RESULT_OK);
    EXPECT_TRUE(playing);
    ASSERT_EQ(TonalChannelStop(handle), RESULT_OK);
    EXPECT_FALSE(head->flags & DSP_FLAG_ACTIVE);
    EXPECT_TRUE(head->flags & DSP_FLAG_FINISHED);
    EXPECT_EQ(TonalSoundRelease(sound), RESULT_OK);
}

namespace {

// A unit of two channels that counts its frames out as a ramp each way.
uint32_t s_unitFrames;
// Takes no input and carries on from s_unitFrames at each call, so a block that was skipped or
// read twice shows as a jump in the ramp. A 16-bit value divided by 32768 is exact in float, so
// the stream can be compared for equality.
TonalResult RampUnit(DspState*, float*, float* out, uint32_t length, int32_t, int32_t channels) {
    for (uint32_t f = 0; f < length; f++)
        for (int32_t c = 0; c < channels; c++)
            out[f * uint32_t(channels) + uint32_t(c)] = float(Ramp16(s_unitFrames + f, c)) / 32768.0f;
    s_unitFrames += length;
    return RESULT_OK;
}

}  // namespace

TEST_F(OpenALPlayTest, AUnitStreamsThroughTheResamplerUnitIntoASourcePerChannel) {
    DspDescription d = {};
    strcpy(d.name, "ramp");
    d.version = DSP_VERSION;
    d.channels = 2;
    d.read = RampUnit;
    DSPI* unit = nullptr;
    ASSERT_EQ(system_->createDsp(&d, &unit), RESULT_OK);
    // The counter is shared by the whole process, so it starts at 0 again before the unit is read.
    s_unitFrames = 0;
    // As a channel handle arranges a play of a unit.
    ChannelOpenAL& channel = Al()->channels[0];
    channel.sound = nullptr;
    channel.dsp = unit;
    channel.mode = MODE_2D;
    channel.loopStart = 0;
    // A unit has no length of its own, so the loop gets the largest one possible and doesn't end
    // the stream.
    channel.loopLength = 0xFFFFFFFFu;
    channel.loopCount = -1;
    // The mixer's thread reads the unit's network once it is joined: the
    // channel changes under its locks, as the channel handle's calls do.
    ASSERT_EQ(Mixing([&] { return channel.prepareDsp(unit); }), RESULT_OK);
    ASSERT_NE(channel.resampler, nullptr);
    EXPECT_STREQ(channel.resampler->description.name, "Tonal Resampler Unit");
    ASSERT_EQ(channel.voice.sourceCount, 2);
    ASSERT_EQ(Mixing([&] { return channel.start(); }), RESULT_OK);
    ASSERT_EQ(Feed(channel), RESULT_OK);
    for (int32_t s = 0; s < 2; s++)
        ExpectQueued(channel.voice.sources[s]->name, [s](uint32_t i) { return Ramp16(i, s); });
    bool playing = false;
    ASSERT_EQ(channel.isPlaying(&playing), RESULT_OK);
    EXPECT_TRUE(playing);
    // The unit's loop settings reach the resampler, which plays them.
    ASSERT_EQ(Mixing([&] { return channel.setLoopCount(3); }), RESULT_OK);
    // The channel passes the count on to the resampler unit, because with a unit as its source
    // there is no sample whose loop could be followed.
    EXPECT_EQ(channel.resampler->loopCount, 3);

    // Two blocks played: the ramp goes on where the queues end.
    for (int32_t s = 0; s < 2; s++)
        SourceOf(channel.voice.sources[s]->name).processed = 2;
    ASSERT_EQ(Feed(channel), RESULT_OK);
    for (int32_t s = 0; s < 2; s++)
        ExpectQueued(channel.voice.sources[s]->name, [s](uint32_t i) { return Ramp16(i, s); }, 512);
    Mixing([&] { return channel.stop(true, true); });
    channel.dsp = nullptr;  // the handle lets go of what it played, or closing the channel would stop it again
    EXPECT_EQ(channel.resampler, nullptr);
    ASSERT_EQ(channel.isPlaying(&playing), RESULT_OK);
    EXPECT_FALSE(playing);
    // The unit is released under the same locks, and after the channel has let go of it, so the
    // mixer thread can't be reading it meanwhile.
    EXPECT_EQ(Mixing([&] { return unit->release(true); }), RESULT_OK);
}

namespace {

// A system without the software mixer: no engine runs the chains.
class OpenALNoMixerTest : public OpenALPlayTest {
protected:
    // Set in the constructor because gtest builds the fixture before it calls SetUp, which reads
    // the flag to choose between the bare output and the whole system.
    OpenALNoMixerTest() { mixer_ = false; }
};

}  // namespace

TEST_F(OpenALNoMixerTest, WithoutTheMixerAChannelReadsItsSampleStraight) {
    // The first channel is the ramp and the second rises by 3 a frame. Their sum at frame 1023 is
    // 15667 + 3069 = 18736, which still fits 16 bits, so the mono case needs no clipping.
    auto pair = [](uint32_t frame, int32_t channel) { return channel ? int16_t(frame * 3) : Ramp16(frame, 0); };
    // Mono speakers take one source: it streams the sum of the channels.
    for (int32_t speakers : {int32_t(SPEAKERMODE_STEREO), int32_t(SPEAKERMODE_MONO)}) {
        SCOPED_TRACE(speakers);
        system_->speakerMode = speakers;
        SampleOpenAL* sample = MakeSample(2, 1024, 44100.0f, pair);
        ChannelOpenAL& channel = Play(sample, MODE_LOOP_OFF | MODE_2D | MODE_HARDWARE, 0, 1024);
        // No chain of units stands between the sample and the voice here. That is why the mono sum
        // can be compared exactly and from the first sample on, where the mix of a head unit needs
        // 64 samples to settle and a tolerance of one.
        EXPECT_FALSE(channel.chained());
        const bool mono = speakers == SPEAKERMODE_MONO;
        ASSERT_EQ(channel.voice.sourceCount, mono ? 1 : 2);
        ASSERT_EQ(Feed(channel), RESULT_OK);
        for (int32_t s = 0; s < channel.voice.sourceCount; s++)
            ExpectQueued(channel.voice.sources[s]->name, [&](uint32_t i) {
                return mono ? int16_t(pair(i, 0) + pair(i, 1)) : pair(i, s);
            });
        channel.stop(true, true);
        sample->release(true);
    }
}
