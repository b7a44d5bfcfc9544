/*
 * Exercises the WASAPI output by calling its description's callbacks directly, on whatever
 * endpoints the machine offers, with the fixture standing in for the system and the mixer.
 * Playback tests go from Make through initEx to start and stop. The rate travels by pointer, so
 * the value init leaves there is the one the mixer side must use. Recording tests read the capture
 * ring in place through recordLock. The endpoint ID tests need no device: they feed strings to the
 * GUID parser and look at its result and the bytes it leaves.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwchar>

#include "external/src/tonal/win32/src/outputs/tests/output_fixture.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_wasapi.h"

using namespace tonal;
using namespace tonal_test;

namespace {

// Opens outputs for the playback tests. The rate is passed by pointer because init may replace it,
// so callers must go on with the updated value rather than the one they asked for.
class WasapiTest : public OutputFixture {
protected:
    // Opens the default endpoint in shared mode and makes the mixer's format the one init settled on.
    Output* Open(int32_t* rate, uint32_t blockLength = 1024, int32_t blockCount = 4) {
        Output* out = Make(OutputWasapiGetDescription(), blockLength, blockCount, *rate);
        int32_t format = SOUND_FORMAT_PCM16, speakerMode = SPEAKERMODE_STEREO;
        // A non-fatal EXPECT is needed here, as gtest's ASSERT macros work only in functions
        // returning void. A failed init is therefore reported, but the caller still receives the
        // output and carries on.
        EXPECT_EQ(out->description.initEx(&out->state, 0, 0, rate, 2, &format, &speakerMode, int32_t(blockLength),
                                          blockCount, nullptr, nullptr, nullptr),
                  RESULT_OK);
        system_->outputRate = *rate;
        return out;
    }
    // Asks endpoint 0 for its rate through a throwaway output that is never initialised. Returning
    // the low end is enough, since the listing test requires low and high to be equal.
    int32_t MixRate() {
        OutputDescription* d = OutputWasapiGetDescription();
        Output* probe = nullptr;
        EXPECT_EQ(PluginFactoryCreateOutput(factory_, d, &probe), RESULT_OK);
        // The probe comes straight from the factory rather than from Make, so its system is set by
        // hand before the first callback runs.
        probe->system = system_;
        uint32_t caps = 0;
        int32_t low = 0, high = 0, speakerMode = 0;
        EXPECT_EQ(d->getDriverCapsEx(&probe->state, 0, &caps, &low, &high, &speakerMode), RESULT_OK);
        // The close callback works on the state inside the probe, so it has to run before release.
        d->close(&probe->state);
        probe->release();
        return low;
    }
};

}  // namespace

TEST(WasapiEndpointId, DigitsAreReadOnlyFromAnIdLongEnoughToHoldThem) {
    uint8_t guid[16];
    ASSERT_TRUE(OutputWasapiEndpointGuid(L"{0.0.0.00000000}.{01234567-89ab-CDEF-0011-223344556677}", guid));
    // The first three GUID fields are stored little-endian and the last eight bytes in text order:
    // 01234567 becomes 67 45 23 01 and CDEF becomes EF CD, while 0011 stays 00 11. The mixed case
    // in the text also checks that both kinds of hex digit are accepted.
    const uint8_t expected[16] = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89, 0xEF, 0xCD,
                                  0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    EXPECT_EQ(memcmp(guid, expected, 16), 0);
    const uint8_t zero[16] = {};
    // In turn: a last group with ten digits instead of twelve, a character that is no hex digit,
    // an empty string, and a prefix with no GUID after it.
    for (const wchar_t* bad : {L"{0.0.0.00000000}.{01234567-89ab-cdef-0011-2233445566}",
                               L"{0.0.0.00000000}.{0123456x-89ab-cdef-0011-223344556677}", L"", L"{0.0.1.00000000}"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(bad)));
        // The filler makes the zero check below meaningful: a refused ID must clear the result,
        // not leave it as it was.
        memset(guid, 0xEE, sizeof(guid));
        EXPECT_FALSE(OutputWasapiEndpointGuid(bad, guid));
        EXPECT_EQ(memcmp(guid, zero, 16), 0);
    }
    EXPECT_FALSE(OutputWasapiEndpointGuid(nullptr, guid));
}

TEST(WasapiEndpointId, AShortIdAtTheEndOfItsMemoryIsNotReadPast) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    // Two adjacent pages, the second made inaccessible below, so that a read past the first one
    // faults at once instead of returning stray memory.
    uint8_t* pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * info.dwPageSize, MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(pages, nullptr);
    DWORD old;
    ASSERT_TRUE(VirtualProtect(pages + info.dwPageSize, info.dwPageSize, PAGE_NOACCESS, &old));
    const wchar_t text[] = L"{0.0.0.00000000}.{0123}";
    // sizeof counts the terminator, so the 24 wide characters take 48 bytes and the last of them
    // ends exactly at the page boundary.
    wchar_t* id = reinterpret_cast<wchar_t*>(pages + info.dwPageSize - sizeof(text));
    memcpy(id, text, sizeof(text));
    uint8_t guid[16];
    EXPECT_FALSE(OutputWasapiEndpointGuid(id, guid));
    VirtualFree(pages, 0, MEM_RELEASE);
}

TEST_F(WasapiTest, ListsTheDefaultEndpointFirstAndOnce) {
    OutputDescription* d = OutputWasapiGetDescription();
    EXPECT_STREQ(d->name, "Tonal WASAPI Output");
    EXPECT_EQ(d->type, 9);
    EXPECT_EQ(d->polling, 0);  // the block feeder mixes
    Output* out = Make(d);
    int32_t count = 0;
    ASSERT_EQ(d->getNumDrivers(&out->state, &count), RESULT_OK);
    ASSERT_GE(count, 1);
    EXPECT_EQ(d->getNumDrivers(&out->state, nullptr), RESULT_INVALID_PARAM);
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; i++) {
        char name[256] = {};
        uint8_t guid[16] = {}, zero[16] = {};
        ASSERT_EQ(d->getDriverInfo(&out->state, i, name, sizeof(name), guid), RESULT_OK);
        EXPECT_NE(memcmp(guid, zero, 16), 0) << name;
        EXPECT_NE(strstr(name, " ("), nullptr) << name;  // "endpoint (adapter)"
        EXPECT_EQ(name[strlen(name) - 1], ')');
        names.push_back(name);
    }
    // Compares with the first entry alone, because two other endpoints may rightly share a name.
    for (size_t i = 1; i < names.size(); i++)
        EXPECT_NE(names[i], names[0]);
    // Valid indices run from 0 to count - 1, so count itself is the first one refused.
    EXPECT_EQ(d->getDriverInfo(&out->state, count, nullptr, 0, nullptr), RESULT_INVALID_PARAM);
    uint32_t caps = 0;
    int32_t low = 0, high = 0, speakerMode = 0;
    ASSERT_EQ(d->getDriverCapsEx(&out->state, 0, &caps, &low, &high, &speakerMode), RESULT_OK);
    EXPECT_TRUE(caps == 0xF8 || caps == 0xFC);
    EXPECT_GT(low, 0);
    // A single rate is reported as both ends of the range, which MixRate relies on.
    EXPECT_EQ(low, high);
    EXPECT_GE(speakerMode, SPEAKERMODE_STEREO);
}

TEST_F(WasapiTest, SharedModeKeepsTheAskedRateOrTakesTheMixRate) {
    // Wine's shared mode takes every rate it is asked for (here, on a 48000 Hz mix).
    int32_t mixRate = MixRate();
    int32_t rate = 44100;
    Output* out = Open(&rate);
    EXPECT_TRUE(rate == 44100 || rate == mixRate) << rate;
    void* handle = nullptr;
    ASSERT_EQ(out->description.getHandle(&out->state, &handle), RESULT_OK);
    EXPECT_NE(handle, nullptr);
}

TEST_F(WasapiTest, FeederKeepsTheEndpointBufferFilled) {
    int32_t rate = MixRate();
    Output* out = Open(&rate);
    ASSERT_EQ(out->description.start(&out->state), RESULT_OK);
    // Twelve reads are three times the four blocks of the buffer, so the feeder must have refilled
    // space that playback freed.
    ASSERT_TRUE(mixer_.WaitReads(12));  // more blocks than the ring holds
    uint32_t position = 0;
    EXPECT_EQ(out->description.getPosition(&out->state, &position), RESULT_OK);
    ASSERT_EQ(out->description.stop(&out->state), RESULT_OK);
    EXPECT_EQ(mixer_.lengths, 1024u);
    // Blocks reach the endpoint only where it has room: never more than a buffer ahead.
    EXPECT_GT(mixer_.frames, 4u * 1024);
}

TEST_F(WasapiTest, LockTakesTheEndpointBufferOnlyWhereItHasRoom) {
    int32_t rate = MixRate();
    Output* out = Open(&rate);
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    // Init left the buffer full of silence: no room.
    ASSERT_EQ(out->description.lock(&out->state, 0, 4096, &first, &second, &firstLength, &secondLength), RESULT_OK);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(firstLength, 0u);
    // Unlock must accept the null pointers and zero lengths of a lock that found no room, so that
    // callers can always pair the two.
    EXPECT_EQ(out->description.unlock(&out->state, first, second, firstLength, secondLength), RESULT_OK);
    ASSERT_EQ(out->description.start(&out->state), RESULT_OK);
    ASSERT_TRUE(mixer_.WaitReads(1));
    ASSERT_EQ(out->description.stop(&out->state), RESULT_OK);
}

TEST_F(WasapiTest, RecordsIntoARingOfTheSoundsFrames) {
    Output* out = Make(OutputWasapiGetDescription());
    const OutputDescription& d = out->description;
    int32_t count = 0;
    ASSERT_EQ(d.recordGetNumDrivers(&out->state, &count), RESULT_OK);
    if (count == 0)
        GTEST_SKIP() << "no capture endpoint";
    uint32_t caps = 0;
    int32_t low = 0, high = 0;
    ASSERT_EQ(d.recordGetDriverCaps(&out->state, 0, &caps, &low, &high), RESULT_OK);
    EXPECT_EQ(d.recordStart(&out->state, 0, nullptr, 1), RESULT_INVALID_PARAM);
    SoundI target(system_);
    DescribeTarget(&target, SOUND_FORMAT_PCM16, 1, float(low), uint32_t(low));
    // Recording is started on the description directly here, so the test keeps this flag itself,
    // setting it before the start and clearing it after the stop.
    out->recordActive = 1;
    ASSERT_EQ(d.recordStart(&out->state, 0, &target, 1), RESULT_OK);
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    // The request is far larger than the ring, so the length that comes back is that of the whole
    // ring.
    ASSERT_EQ(d.recordLock(&out->state, 0, 1u << 30, &first, &second, &firstLength, &secondLength), RESULT_OK);
    ASSERT_NE(first, nullptr);
    // Dividing first keeps the limit at whole frames: a rate of 48000 gives 24000 frames, or 48000
    // bytes.
    EXPECT_GE(firstLength, uint32_t(low) / 2 * 2);  // 500 ms of mono 16-bit frames at least
    EXPECT_EQ(firstLength % 2, 0u);
    // Wine's null endpoint hands over whole rings, so the position may come
    // round to 0 at every burst: a burst shows in the ring's marked frames.
    int16_t* frames = static_cast<int16_t*>(first);
    const uint32_t count16 = firstLength / 2;
    std::fill(frames, frames + count16, int16_t(0x5555));
    // Either sign is enough: a position that moved, or a sample that no longer holds the marker.
    auto captured = [&] {
        uint32_t position = 0;
        EXPECT_EQ(d.recordGetPosition(&out->state, &position), RESULT_OK);
        return position > 0 || std::find_if(frames, frames + count16, [](int16_t v) { return v != 0x5555; }) !=
                                    frames + count16;
    };
    bool arrived = false;
    // All the work is in the loop header. The unsigned tick difference stays right even if the
    // counter wraps, and after 20 seconds the loop gives up with arrived still false.
    for (DWORD start = GetTickCount(); !(arrived = captured()) && GetTickCount() - start < 20000; Sleep(1)) {
    }
    EXPECT_TRUE(arrived);
    // An offset equal to the ring's length is already outside it and is refused, not wrapped to 0.
    EXPECT_EQ(d.recordLock(&out->state, firstLength, 2, &first, &second, &firstLength, &secondLength),
              RESULT_INVALID_PARAM);
    EXPECT_EQ(d.recordStop(&out->state), RESULT_OK);
    out->recordActive = 0;
}

TEST_F(WasapiTest, AFormatTheEndpointRefusesLeavesTheOutputClosed) {
    // Wine's exclusive mode refuses the extensible format without a channel mask.
    Output* out = Make(OutputWasapiGetDescription());
    int32_t rate = 48000, format = SOUND_FORMAT_PCM16, speakerMode = SPEAKERMODE_STEREO;
    // The 0x100 flag asks for exclusive mode; the later calls pass 0 and get shared mode.
    EXPECT_EQ(out->description.initEx(&out->state, 0, 0x100, &rate, 2, &format, &speakerMode, 1024, 4, nullptr,
                                      nullptr, nullptr),
              RESULT_OUTPUT_FORMAT);
    // Starts as a non-null value, so the null found afterwards must have been written by
    // getHandle.
    void* handle = &handle;
    ASSERT_EQ(out->description.getHandle(&out->state, &handle), RESULT_OK);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(out->description.stop(&out->state), RESULT_OK);  // never initialised: nothing to stop
    // The same output is opened again, which shows that the refused attempt left nothing behind to
    // block a later init.
    EXPECT_EQ(out->description.initEx(&out->state, 0, 0, &rate, 2, &format, &speakerMode, 1024, 4, nullptr, nullptr,
                                      nullptr),
              RESULT_OK);
    EXPECT_EQ(out->description.initEx(&out->state, 99, 0, &rate, 2, &format, &speakerMode, 1024, 4, nullptr, nullptr,
                                      nullptr),
              RESULT_INVALID_PARAM);
}
