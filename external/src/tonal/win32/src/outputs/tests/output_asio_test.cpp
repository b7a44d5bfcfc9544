/*
 * Drives the ASIO output against a fake driver DLL whose shared state each test can set up and
 * read back. The suite registers the driver classes with COM and in private registry keys once,
 * and each test then starts from freshly reset driver records. Tests reach the code through the
 * driver list, through the output's description functions, or through a whole system, and they
 * play the sound card themselves by calling the driver's `bufferSwitch` callback. What they check
 * is the fake's call log, the samples in its channel buffers, the mixer's counters and the
 * contents of recorded sounds. The tests at the end need no driver and check the message replies
 * and the sample conversions directly.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "external/src/tonal/src/tonal_codec.h"
#include "external/src/tonal/src/tonal_sample_software.h"
#include "external/src/tonal/win32/src/outputs/tests/asiodriver/test_asio_driver.h"
#include "external/src/tonal/win32/src/outputs/tests/output_fixture.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_asio.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_asio_list.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_asio_list_test.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_install.h"

using namespace tonal;
using namespace tonal_test;

namespace {

// The test's own keys, one set per process: the 32- and 64-bit programs (and two
// runs side by side) share the prefix's registry.
const std::string kTestKey = "Software\\QmTonalTest-" + std::to_string(GetCurrentProcessId());
// Both lists sit below `kTestKey`, so deleting that one tree removes them together. The strings
// are built at startup in the order written, so `kTestKey` has to stay above these two.
const std::string kDriversKey = kTestKey + "\\asio";
const std::string kClassesKey = kTestKey + "\\clsid";
// With its ending zero the name needs 41 bytes, which is where the 40 and 41 byte cases of the
// cutting test come from.
const char kLongName[] = "Studio Interface With A Rather Long Name";  // 40 characters

// Gives the braced text form of a class id, which is 38 characters and a zero and so fits both
// buffers. It is narrowed because the registry helpers here use the ANSI calls.
std::string ClassText(const CLSID& clsid) {
    wchar_t wide[64];
    StringFromGUID2(clsid, wide, 64);
    char text[64];
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), nullptr, nullptr);
    return text;
}

// Places the DLL beside the running test program, whatever the working directory is. The + 1 keeps
// the separator; if there were none, npos + 1 wraps to 0 and only the bare DLL name is left.
std::string TestDllPath() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    return s.substr(0, s.find_last_of("\\/") + 1) + "tonal_test_asio.dll";
}

// Creates the key with any missing parents and writes one text value; a null `value` writes the
// key's default value. The ASSERT leaves only this helper, so a caller carries on after a failure
// here.
void SetString(HKEY root, const std::string& key, const char* value, const std::string& data) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    // The size counts the ending zero, which REG_SZ data is expected to hold.
    RegSetValueExA(k, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), DWORD(data.size() + 1));
    RegCloseKey(k);
}

// Registers a class for the list's check of the driver's DLL.
void RegisterClass(const CLSID& clsid, const std::string& dll) {
    std::string key = kClassesKey + "\\" + ClassText(clsid);
    SetString(HKEY_CURRENT_USER, key, nullptr, "test ASIO driver");
    SetString(HKEY_CURRENT_USER, key + "\\InprocServer32", nullptr, dll);
    SetString(HKEY_CURRENT_USER, key + "\\InprocServer32", "ThreadingModel", "Both");
}

// With a null description the value is not written at all, which is how the "3 Plain Key" entry
// comes to be listed under its key's name.
void RegisterDriver(const char* subkey, const CLSID& clsid, const char* description) {
    std::string key = kDriversKey + "\\" + subkey;
    SetString(HKEY_CURRENT_USER, key, "clsid", ClassText(clsid));
    if (description)
        SetString(HKEY_CURRENT_USER, key, "description", description);
}

// Four drivers in registry order: a card, one whose DLL is missing, one listed
// under its key's name, one with a long name, and one whose class COM cannot make.
class AsioTest : public OutputFixture {
protected:
    // The order matters: the DLL must be loaded before its state and factories can be fetched, and
    // the registry must be filled before its keys are opened and handed to the list.
    static void SetUpTestSuite() {
        dll_ = LoadLibraryA(TestDllPath().c_str());
        ASSERT_NE(dll_, nullptr);
        state_ = reinterpret_cast<TestAsioGetStateFn>(reinterpret_cast<void*>(GetProcAddress(dll_, "TestAsioGetState")))();
        // COM makes the test driver's classes from its factories, registered in this
        // process only: the machine's class registry is left alone. Class 9 stays
        // unknown to COM.
        CoInitialize(nullptr);
        using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
        auto getClassObject = reinterpret_cast<GetClassObjectFn>(reinterpret_cast<void*>(GetProcAddress(dll_, "DllGetClassObject")));
        // Class 1 gets a factory too, so what keeps it out of the list is its registered DLL path
        // and not COM.
        for (int n = 0; n < 4; n++) {
            IUnknown* factory = nullptr;
            ASSERT_EQ(getClassObject(TestAsioClass(n), IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
            ASSERT_EQ(CoRegisterClassObject(TestAsioClass(n), factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                            &cookies_[n]),
                      S_OK);
        }
        // Process ids are reused, so an earlier run that ended early may have left keys under this
        // same name.
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey.c_str());
        RegisterClass(TestAsioClass(0), TestDllPath());
        RegisterClass(TestAsioClass(1), TestDllPath() + ".missing");
        RegisterClass(TestAsioClass(2), TestDllPath());
        RegisterClass(TestAsioClass(3), TestDllPath());
        // The path names a DLL that exists, so this driver passes the list's check and gets a
        // number; it fails only when something tries to load it.
        RegisterClass(TestAsioClass(9), TestDllPath());
        RegisterDriver("1 card", TestAsioClass(0), "Alpha Card");
        RegisterDriver("2 missing", TestAsioClass(1), "Gone");
        RegisterDriver("3 Plain Key", TestAsioClass(2), nullptr);
        RegisterDriver("4 long", TestAsioClass(3), kLongName);
        RegisterDriver("5 broken", TestAsioClass(9), "Broken");
        // The handles stay open for the whole suite because the list is given the handles
        // themselves, not paths. That also lets tests add keys below them later and see them in
        // the next list.
        RegOpenKeyExA(HKEY_CURRENT_USER, kDriversKey.c_str(), 0, KEY_READ, &drivers_);
        RegOpenKeyExA(HKEY_CURRENT_USER, kClassesKey.c_str(), 0, KEY_READ, &classes_);
        AsioDriverListSetRoots(drivers_, classes_);
        OutputWin32Install();  // the systems made from here on offer the output
    }
    // Undoes the setup from the outside in: the list drops the key handles before they are closed,
    // and the class objects are revoked while COM is still initialized on this thread.
    static void TearDownTestSuite() {
        AsioDriverListSetRoots(nullptr, nullptr);
        RegCloseKey(drivers_);
        RegCloseKey(classes_);
        for (DWORD cookie : cookies_)
            CoRevokeClassObject(cookie);
        CoUninitialize();
        RegDeleteTreeA(HKEY_CURRENT_USER, kTestKey.c_str());
    }
    // Rebuilds every driver record, so the call log, the callbacks and any misbehaviour a test
    // switched on do not reach the next test.
    void SetUp() override {
        OutputFixture::SetUp();
        // This index is the class number, not the list number. The entry with the missing DLL
        // takes no list number, so list entry 1 is `drivers[2]` and list entry 2 is `drivers[3]`.
        for (int n = 0; n < 4; n++) {
            TestAsioDriver& d = state_->drivers[n];
            d = TestAsioDriver{};
            strcpy(d.name, n == 3 ? kLongName : n == 2 ? "3 Plain Key" : "Alpha Card");
            d.inputs = 1;
            d.outputs = 3;
            // One type per channel with the input first: a 16-bit input, then outputs of 16-bit,
            // float and big-endian 32-bit samples. Tests cast the channel buffers to match, so a
            // change here must be carried into those casts.
            const int32_t types[4] = {ASIO_INT16_LSB, ASIO_INT16_LSB, ASIO_FLOAT32_LSB, ASIO_INT32_MSB};
            memcpy(d.types, types, sizeof(types));
            d.preferred = 256;
            // Differs from the 44100 that `Open` asks for, so a test can tell the driver's rate
            // from the requested one.
            d.rate = 48000.0;
            d.initSucceeds = 1;
        }
    }
    // Inits the output on `driver`, with the float mixer below.
    TonalResult Open(int32_t driver, int32_t* rate, int32_t* format) {
        // The requested rate and format are deliberately not what the driver leads to: `init` must
        // overwrite 44100 and PCM16 through the pointers. The counters are cleared first, so they
        // hold only what this output pulls.
        Output* out = Make(OutputAsioGetDescription(), 1024, 4, 44100);
        out->state.readFromMixer = FloatMixer;
        reads_ = 0;
        pulled_ = 0;
        *rate = 44100;
        *format = SOUND_FORMAT_PCM16;
        return out->description.init(&out->state, driver, 0, rate, 2, format, 1024, 4, system_);
    }
    // Frame i of channel c is (c + 1) / 4 - i / 65536.
    static TonalResult FloatMixer(OutputState*, void* buffer, uint32_t length) {
        // `length` counts frames, so two floats are written for each. As a worked value, frame 128
        // of channel 1 is 0.5 - 128 / 65536 = 0.498046875, which is 16320 in 16 bits.
        float* out = static_cast<float*>(buffer);
        for (uint32_t i = 0; i < length; i++)
            for (int c = 0; c < 2; c++)
                *out++ = float(c + 1) / 4.0f - float(i) / 65536.0f;
        reads_++;
        pulled_ += length;
        return RESULT_OK;
    }
    static std::string Calls(int n) { return state_->drivers[n].calls; }

    // Static because the suite setup and the mixer callback run without a test object.
    static inline HMODULE dll_;
    static inline TestAsioState* state_;
    static inline HKEY drivers_;
    static inline DWORD cookies_[4];
    static inline HKEY classes_;
    static inline int reads_;
    static inline uint32_t pulled_;
};

}  // namespace

TEST_F(AsioTest, ListsDriversWithAnExistingDllNumberedWithoutGaps) {
    AsioDriverList* list = nullptr;
    ASSERT_EQ(AsioDriverListCreate(&list), RESULT_OK);
    ASSERT_EQ(list->count, 4);
    const char* expected[4] = {"Alpha Card", "3 Plain Key", kLongName, "Broken"};
    for (int32_t i = 0; i < 4; i++) {
        char name[128];
        ASSERT_EQ(AsioDriverListGetName(list, i, name, sizeof(name)), 0);
        EXPECT_STREQ(name, expected[i]);
    }
    // The null buffer is reported ahead of the bad index: entry 4 does not exist either, yet only
    // the call with a real buffer gets ASIO_LIST_NO_DRIVER.
    EXPECT_EQ(AsioDriverListGetName(list, 4, nullptr, 32), ASIO_LIST_BAD_ARGUMENT);
    char name[32];
    EXPECT_EQ(AsioDriverListGetName(list, 4, name, 32), ASIO_LIST_NO_DRIVER);
    AsioDriverListDestroy(list);
}

TEST_F(AsioTest, RegistryValuesThatDoNotFitOrAreNotTextListNoDriverOrFallBackToTheKeyName) {
    const std::string hostile = kDriversKey + "\\0 hostile";
    // A description too long for the entry: the key's name is used.
    RegisterDriver("0 hostile", TestAsioClass(0), std::string(200, 'd').c_str());
    // A class id that is not text, or too long to be one: not listed.
    HKEY key = nullptr;
    const DWORD number = 7;
    // The suffix extends the key's own name, so this makes a sibling called "0 hostilex" and not a
    // subkey of "0 hostile".
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (hostile + "x").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "clsid", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    RegCloseKey(key);
    SetString(HKEY_CURRENT_USER, hostile + "y", "clsid", std::string(300, '{'));
    // A class whose DLL path is longer than a path may be: not listed.
    const CLSID longPath = TestAsioClass(5);
    SetString(HKEY_CURRENT_USER, kClassesKey + "\\" + ClassText(longPath) + "\\InprocServer32", nullptr,
              std::string(600, 'p'));
    RegisterDriver("0 hostilez", longPath, "Long Path");

    AsioDriverList* list = nullptr;
    ASSERT_EQ(AsioDriverListCreate(&list), RESULT_OK);
    // The usual four and "0 hostile" itself; the x, y and z entries add nothing. The leading 0
    // puts the new entry ahead of "1 card", so Alpha Card moves to number 1.
    EXPECT_EQ(list->count, 5);
    char name[128];
    ASSERT_EQ(AsioDriverListGetName(list, 0, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "0 hostile");
    ASSERT_EQ(AsioDriverListGetName(list, 1, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "Alpha Card");
    AsioDriverListDestroy(list);
    // The registry keys are shared by the whole suite, and other tests count on exactly four
    // drivers with Alpha Card first.
    for (const char* suffix : {"", "x", "y", "z"})
        RegDeleteTreeA(HKEY_CURRENT_USER, (hostile + suffix).c_str());
    RegDeleteTreeA(HKEY_CURRENT_USER, (kClassesKey + "\\" + ClassText(longPath)).c_str());
}

TEST_F(AsioTest, ANameThatDoesNotFitIsCutWithDotsAndShortBuffersNeverOverrun) {
    AsioDriverList* list = nullptr;
    ASSERT_EQ(AsioDriverListCreate(&list), RESULT_OK);
    struct Case {
        int32_t length;
        const char* name;
    };
    // `length` includes the ending zero. With 32 bytes there is room for 31 characters, 28 of the
    // name and three dots; with 4 only the dots fit. Below 4 there is no room for the dots, so the
    // name is simply cut.
    const Case cases[] = {{32, "Studio Interface With A Rath..."}, {41, kLongName}, {40, "Studio Interface With A Rather Long ..."},
                          {4, "..."},  {3, "St"},  {2, "S"},  {1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        char name[64];
        // The filler makes `name[c.length]`, the first byte past the stated length, show any write
        // beyond it.
        memset(name, 'x', sizeof(name));
        ASSERT_EQ(AsioDriverListGetName(list, 2, name, c.length), 0);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(name[c.length], 'x');
    }
    char name[8] = "kept";
    // With no bytes at all not even the ending zero fits, so the call must refuse and leave the
    // buffer as it was.
    EXPECT_EQ(AsioDriverListGetName(list, 2, name, 0), ASIO_LIST_BAD_ARGUMENT);
    EXPECT_STREQ(name, "kept");
    AsioDriverListDestroy(list);
}

TEST_F(AsioTest, AFailedLoadBringsBackTheDriverThatWasCurrent) {
    AsioDriverList* list = nullptr;
    ASSERT_EQ(AsioDriverListCreate(&list), RESULT_OK);
    ASSERT_TRUE(AsioDriverListLoad(list, "Alpha Card"));
    EXPECT_EQ(list->current, 0);
    // "Broken" is listed, so its name is found and the load fails in COM. The driver loaded before
    // must then be current and alive again, not just remembered by number.
    EXPECT_FALSE(AsioDriverListLoad(list, "Broken"));
    EXPECT_EQ(list->current, 0);
    char current[32];
    AsioDriverListCurrentName(list, current);
    EXPECT_STREQ(current, "Alpha Card");
    EXPECT_EQ(state_->drivers[0].alive, 1);
    EXPECT_FALSE(AsioDriverListLoad(list, "Nobody"));
    AsioExit(list);
    EXPECT_EQ(state_->drivers[0].alive, 0);
    AsioDriverInfo info = {};
    // With no driver loaded the calls still fill their results with placeholders, so a caller that
    // ignores the error does not read stale values; the nines below show that the sizes really are
    // overwritten.
    EXPECT_EQ(AsioInit(&info), ASIO_NOT_PRESENT);
    EXPECT_STREQ(info.name, "No ASIO Driver");
    int32_t a = 9, b = 9, c = 9, d = 9;
    EXPECT_EQ(AsioGetBufferSize(&a, &b, &c, &d), ASIO_NOT_PRESENT);
    EXPECT_EQ(a + b + c + d, 0);
    AsioChannelInfo channel = {};
    EXPECT_EQ(AsioGetChannelInfo(&channel), ASIO_NOT_PRESENT);
    EXPECT_EQ(channel.channelGroup, -1);
    EXPECT_STREQ(channel.name, "None");
    AsioDriverListDestroy(list);
}

TEST_F(AsioTest, ADriverWithALongNameLoads) {
    int32_t rate = 0, format = 0;
    // List entry 2 is the class 3 driver, hence the check on `drivers[3]`.
    EXPECT_EQ(Open(2, &rate, &format), RESULT_OK);
    EXPECT_EQ(state_->drivers[3].alive, 1);
}

TEST_F(AsioTest, InitTakesTheDriversRateInFloatAndMixesOneDriverBufferPerCall) {
    int32_t rate = 0, format = 0;
    // Driver -1 stands for the default and ends up on the first entry of the list.
    ASSERT_EQ(Open(-1, &rate, &format), RESULT_OK);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(format, SOUND_FORMAT_PCMFLOAT);
    EXPECT_EQ(Calls(0),
              "init;getDriverName;getDriverVersion;getBufferSize;getSampleRate;outputReady;getChannels;createBuffers;"
              "getChannelInfo;getChannelInfo;getChannelInfo;getChannelInfo;");
    TestAsioDriver& d = state_->drivers[0];
    // One input and three outputs, inputs first, so `infos[n]` for n from 1 holds output n - 1.
    ASSERT_EQ(d.infoCount, 4);
    EXPECT_EQ(d.infos[0].isInput, 1);
    EXPECT_EQ(d.infos[1].isInput, 0);
    EXPECT_EQ(d.infos[3].channel, 2);

    // Output 0 sends mix channel 1; output 1 has no source; output 2 is beyond the mix.
    system_->reserved4[0] = 1;
    // A mix channel of 8 does not exist in a two-channel mix, so output 1 must be filled with
    // silence, whereas output 2 lies past the mix and must keep its bytes.
    system_->reserved4[1] = 8;
    // A nonzero pattern tells written silence from a buffer that was never touched. Both channels
    // have 4-byte samples, so one half of 256 frames is 1024 bytes.
    memset(d.infos[2].buffers[1], 0x55, 256 * 4);
    memset(d.infos[3].buffers[1], 0x55, 256 * 4);
    ASSERT_EQ(output_->description.start(&output_->state), RESULT_OK);
    // Ending the log at its first byte empties it, so the next check sees only the calls made by
    // this one buffer switch.
    d.calls[0] = 0;
    d.callbacks->bufferSwitch(1, 1);
    EXPECT_EQ(Calls(0), "getSamplePosition;outputReady;");
    EXPECT_EQ(reads_, 1);
    // The pull follows the driver's 256 frames and not the 1024 frames the output was opened with.
    EXPECT_EQ(pulled_, 256u);
    const int16_t* out0 = static_cast<const int16_t*>(d.infos[1].buffers[1]);
    EXPECT_EQ(out0[0], 16384);  // 0.5
    EXPECT_EQ(out0[128], int16_t(32768.0f * (0.5f - 128.0f / 65536.0f)));
    const float* out1 = static_cast<const float*>(d.infos[2].buffers[1]);
    EXPECT_EQ(out1[0], 0.0f);
    EXPECT_EQ(out1[255], 0.0f);
    const uint8_t* out2 = static_cast<const uint8_t*>(d.infos[3].buffers[1]);
    EXPECT_EQ(out2[0], 0x55);
    EXPECT_EQ(out2[1023], 0x55);
    ASSERT_EQ(output_->description.stop(&output_->state), RESULT_OK);
    void* handle = nullptr;
    ASSERT_EQ(output_->description.getHandle(&output_->state, &handle), RESULT_OK);
    EXPECT_NE(handle, nullptr);
    d.calls[0] = 0;
    ASSERT_EQ(output_->description.close(&output_->state), RESULT_OK);
    EXPECT_EQ(Calls(0), "disposeBuffers;");
    EXPECT_EQ(d.alive, 0);
}

// What the driver reports sizes the host's arrays and the mixer's pull: counts,
// buffer sizes and rates no card has are refused before anything is made.
TEST_F(AsioTest, ADriverReportingImpossibleSizesOrRatesIsRefused) {
    // NaN compares false with every bound, so a check that only asks whether the rate is too small
    // or too large would let it through.
    const double nan = std::nan("");
    // In the overflow case 0x40000000 frames of two 4-byte floats are 2^33 bytes, which wraps to 0
    // in 32 bits.
    const struct {
        const char* name;
        int32_t inputs, outputs, preferred;
        double rate;
    } cases[] = {
        {"inputs past any card", 0x7fffffff, 1, 256, 48000.0},
        {"outputs past any card", 1, 0x7fffffff, 256, 48000.0},
        {"negative inputs", -1, 3, 256, 48000.0},
        {"negative outputs", 1, INT32_MIN, 256, 48000.0},
        {"counts one past the limit", 1025, 0, 256, 48000.0},
        {"buffer of no samples", 1, 3, 0, 48000.0},
        {"negative buffer", 1, 3, -256, 48000.0},
        {"buffer whose mix overflows 32 bits", 1, 3, 0x40000000, 48000.0},
        {"buffer one past the limit", 1, 3, 65537, 48000.0},
        {"rate of zero", 1, 3, 256, 0.0},
        {"negative rate", 1, 3, 256, -48000.0},
        {"rate that is no number", 1, 3, 256, nan},
        {"rate past a 32-bit integer", 1, 3, 256, 1e12},
    };
    TestAsioDriver& d = state_->drivers[0];
    for (const auto& c : cases) {
        d.calls[0] = 0;
        d.inputs = c.inputs;
        d.outputs = c.outputs;
        d.preferred = c.preferred;
        d.rate = c.rate;
        int32_t rate = 0, format = 0;
        EXPECT_EQ(Open(0, &rate, &format), RESULT_OUTPUT_INIT) << c.name;
        // The refusal has to come before the driver is asked for buffers, and the driver must be
        // released again, not left loaded after the failed init.
        EXPECT_EQ(Calls(0).find("createBuffers"), std::string::npos) << c.name;
        EXPECT_EQ(d.alive, 0) << c.name;
        output_->release();
        output_ = nullptr;
    }
}

// A driver that switches buffers once more while it disposes of them finds
// the output already closed: nothing is mixed into them.
TEST_F(AsioTest, ABufferSwitchDuringCloseServesNothing) {
    TestAsioDriver& d = state_->drivers[0];
    d.switchOnDispose = 1;
    int32_t rate = 0, format = 0;
    ASSERT_EQ(Open(0, &rate, &format), RESULT_OK);
    ASSERT_EQ(output_->description.start(&output_->state), RESULT_OK);
    // Cleared after the start, so any count left at the end was pulled during the close.
    reads_ = 0;
    ASSERT_EQ(output_->description.close(&output_->state), RESULT_OK);
    // The positions agree when the last disposal in the log is directly followed by
    // `getSamplePosition`, the call a buffer switch makes. The late switch thus reaches the
    // output, and the zero counters show it stops before mixing.
    EXPECT_EQ(Calls(0).find("disposeBuffers;getSamplePosition;"), Calls(0).rfind("disposeBuffers;"));
    EXPECT_EQ(d.servedAfterDispose, 0);
    EXPECT_EQ(reads_, 0);
    EXPECT_EQ(d.alive, 0);
}

// The buffer entries go through the driver, which may write into them: the
// output keeps its own channel numbers, so input 0 still records into the
// ring's channel 0 and output 0 still plays mix channel 0 (frame i is
// 1/4 - i/65536, 8192 at first in 16 bits).
TEST_F(AsioTest, ChannelNumbersTheDriverWritesIntoItsBuffersAreNotTaken) {
    TestAsioDriver& d = state_->drivers[0];
    // One number below and one far above any real channel, so either would index outside the
    // arrays if it were used.
    for (int32_t rewritten : {-5, 0x7fffffff}) {
        d.rewriteChannels = 1;
        d.rewrittenChannel = rewritten;
        int32_t rate = 0, format = 0;
        ASSERT_EQ(Open(0, &rate, &format), RESULT_OK) << rewritten;
        SoundI target(system_);
        DescribeTarget(&target, SOUND_FORMAT_PCM16, 1, 48000.0f, 4096);
        ASSERT_EQ(output_->description.recordStart(&output_->state, 0, &target, 1), RESULT_OK);
        // `recordStart` is called directly here, without the system's `startRecording`, so the
        // test attaches the sound and marks the recording active itself.
        output_->recordSound = &target;
        output_->recordActive = 1;
        int16_t* in = static_cast<int16_t*>(d.infos[0].buffers[0]);
        for (int i = 0; i < 256; i++)
            in[i] = int16_t(i * 16);
        system_->reserved4[0] = 0;
        d.callbacks->bufferSwitch(0, 1);

        void *first = nullptr, *second = nullptr;
        uint32_t firstLength = 0, secondLength = 0;
        // The ring holds mono floats at the driver's rate, so one driver buffer of 256 frames is
        // 1024 bytes, even though the target sound is 16-bit.
        ASSERT_EQ(output_->description.recordLock(&output_->state, 0, 256 * 4, &first, &second, &firstLength,
                                                  &secondLength),
                  RESULT_OK);
        ASSERT_EQ(firstLength, 256u * 4);
        const float* ring = static_cast<const float*>(first);
        for (int i = 0; i < 256; i++)
            ASSERT_EQ(ring[i], float(i * 16) / 32768.0f) << rewritten << " " << i;
        const int16_t* out0 = static_cast<const int16_t*>(d.infos[1].buffers[0]);
        EXPECT_EQ(out0[0], 8192) << rewritten;

        // `target` is a local that ends with this pass, so the output must let go of it before it
        // is closed and released.
        output_->recordActive = 0;
        output_->recordSound = nullptr;
        output_->description.close(&output_->state);
        output_->release();
        output_ = nullptr;
    }
}

TEST_F(AsioTest, ARefusingDriverFailsInitAndAMissingListGivesNoCapabilities) {
    state_->drivers[0].initSucceeds = 0;
    int32_t rate = 0, format = 0;
    EXPECT_EQ(Open(0, &rate, &format), RESULT_OUTPUT_INIT);
    // Nothing is asked of the driver after its refusal except the error text.
    EXPECT_EQ(Calls(0), "init;getErrorMessage;");
    EXPECT_EQ(state_->drivers[0].alive, 0);
    // The call succeeds without touching the value, so the earlier bit must survive. The driver
    // count below still comes back as 4 after the failed init.
    uint32_t caps = 0x10;
    EXPECT_EQ(output_->description.getDriverCaps(&output_->state, 0, &caps), RESULT_OK);
    EXPECT_EQ(caps, 0x10u);
    int32_t count = 0;
    EXPECT_EQ(output_->description.getNumDrivers(&output_->state, &count), RESULT_OK);
    EXPECT_EQ(count, 4);
}

// Through the system: the driver's input reaches the ring, and the mix pumps it
// into the sound. Without the loop flag the ring's two driver buffers are all
// that is recorded; the update then stops the recording.
TEST_F(AsioTest, RecordingWithoutLoopStopsAfterTwoDriverBuffers) {
    ASSERT_EQ(system_->setOutput(OUTPUT_ASIO), RESULT_OK);
    ASSERT_EQ(system_->init(8, INIT_STREAM_FROM_UPDATE, nullptr), RESULT_OK);
    Output* out = system_->output;
    TestAsioDriver& d = state_->drivers[0];
    ASSERT_NE(d.callbacks, nullptr);

    CodecWaveFormat wave = {};
    wave.format = SOUND_FORMAT_PCM16;
    wave.channels = 1;
    wave.frequency = 48000;
    wave.lengthPcm = 4096;
    Sample* sample = nullptr;
    ASSERT_EQ(SampleSoftware::Create(system_, MODE_LOOP_OFF | MODE_2D | MODE_SOFTWARE, &wave, &sample), RESULT_OK);
    sample->defaultFrequency = 48000.0f;
    sample->attach();
    auto* sound = static_cast<SampleSoftware*>(sample);
    int16_t* data = reinterpret_cast<int16_t*>(sound->data);
    // 0x5555 is not a multiple of 16 and every ramp value below is, so a frame that was never
    // written cannot pass for a recorded one.
    std::fill(data, data + 4096, int16_t(0x5555));

    EXPECT_EQ(out->description.recordStart(&out->state, 0, nullptr, 0), RESULT_INVALID_PARAM);
    ASSERT_EQ(system_->startRecording(0, sound, false), RESULT_OK);
    // The ring is two driver buffers of float at the driver's rate.
    EXPECT_EQ(out->recordFormat, SOUND_FORMAT_PCMFLOAT);
    EXPECT_EQ(out->recordRate, 48000);
    EXPECT_EQ(out->recordRingLength, 512u);
    EXPECT_FALSE(out->recordResample);
    for (int b = 0; b < 2; b++) {
        int16_t* in = static_cast<int16_t*>(d.infos[0].buffers[b]);
        // The ramp runs on from one buffer to the next and peaks at 511 * 16 = 8176, well inside
        // 16 bits.
        for (int i = 0; i < 256; i++)
            in[i] = int16_t((b * 256 + i) * 16);
    }
    d.callbacks->bufferSwitch(0, 1);
    EXPECT_EQ(out->recordActive, 1);
    uint32_t position = 0;
    EXPECT_EQ(out->description.recordGetPosition(&out->state, &position), RESULT_OK);
    EXPECT_EQ(position, 256u);
    EXPECT_EQ(out->recordWrite, 256u);
    void *first = nullptr, *second = nullptr;
    uint32_t firstLength = 0, secondLength = 0;
    // The ring is 512 floats, or 2048 bytes, so an offset of 4096 lies outside it.
    EXPECT_EQ(out->description.recordLock(&out->state, 4096, 4, &first, &second, &firstLength, &secondLength),
              RESULT_INVALID_PARAM);
    d.callbacks->bufferSwitch(1, 1);
    // The second buffer fills the ring, and without looping that ends the recording inside the
    // callback. The sound stays attached until the update, which is why `recordSound` is checked
    // only after it.
    EXPECT_EQ(out->recordActive, 0);
    EXPECT_EQ(out->recordWrite, 512u);  // the second buffer reached the sound before the end
    ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
    EXPECT_EQ(out->recordSound, nullptr);
    EXPECT_EQ(out->description.recordLock(&out->state, 0, 4, &first, &second, &firstLength, &secondLength),
              RESULT_INTERNAL);
    // A third buffer records nothing.
    d.callbacks->bufferSwitch(0, 1);

    // 16-bit input to float and back into a 16-bit sound: the same numbers.
    for (int i = 0; i < 512; i++)
        ASSERT_EQ(data[i], int16_t(i * 16)) << i;
    // Nothing may be written past the 512 recorded frames.
    EXPECT_EQ(std::count(data + 512, data + 4096, int16_t(0x5555)), 4096 - 512);
    EXPECT_EQ(sound->release(true), RESULT_OK);
}

// The driver's input is a ramp of 16-bit steps (frame n is 2n / 32768), which
// the linear resampler reproduces at any rate: sound frame j is the ramp at
// j x 48000 / rate. One input step is 6.1e-5; the tolerance is 1e-6.
TEST_F(AsioTest, RecordingIntoASoundOfAnyRateHoldsTheInputResampled) {
    struct Case {
        int32_t rate;
        bool loop;
    };
    const Case cases[] = {{48000, true}, {44100, true}, {22050, true}, {44100, false}};
    // The ramp's last value is 12287 * 2 = 24574, so it never wraps in 16 bits.
    constexpr int kBuffers = 48;  // 12288 input frames, 256 per driver buffer
    // Holds the longest case, 12288 frames at 48000, with room left over, so the end of the
    // recording can be found by its filler.
    constexpr uint32_t kLength = 16384;
    constexpr float kUntouched = 9.0f;
    ASSERT_EQ(system_->setDspBufferSize(1024, 4), RESULT_OK);
    ASSERT_EQ(system_->setOutput(OUTPUT_ASIO), RESULT_OK);
    ASSERT_EQ(system_->init(8, INIT_STREAM_FROM_UPDATE, nullptr), RESULT_OK);
    Output* out = system_->output;
    TestAsioDriver& d = state_->drivers[0];
    ASSERT_NE(d.callbacks, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << (c.loop ? " looping" : " once"));
        CodecWaveFormat wave = {};
        wave.format = SOUND_FORMAT_PCMFLOAT;
        wave.channels = 1;
        wave.frequency = c.rate;
        wave.lengthPcm = kLength;
        Sample* sample = nullptr;
        ASSERT_EQ(SampleSoftware::Create(system_, MODE_LOOP_OFF | MODE_2D | MODE_SOFTWARE, &wave, &sample), RESULT_OK);
        sample->defaultFrequency = float(c.rate);
        sample->attach();
        auto* sound = static_cast<SampleSoftware*>(sample);
        float* data = reinterpret_cast<float*>(sound->data);
        std::fill(data, data + kLength, kUntouched);

        ASSERT_EQ(system_->startRecording(0, sound, c.loop), RESULT_OK);
        // A sound at the driver's own rate skips the resampler, which is why that case must match
        // frame for frame.
        EXPECT_EQ(out->recordResample, c.rate != 48000);
        for (int b = 0; b < kBuffers; b++) {
            int16_t* in = static_cast<int16_t*>(d.infos[0].buffers[b & 1]);
            for (int i = 0; i < 256; i++)
                in[i] = int16_t((b * 256 + i) * 2);
            d.callbacks->bufferSwitch(b & 1, 1);
        }
        ASSERT_EQ(TonalSystemUpdate(system_), RESULT_OK);
        EXPECT_EQ(out->recordSound != nullptr, c.loop);
        ASSERT_EQ(system_->stopRecording(), RESULT_OK);

        // Samples of the ramp stay below 1, so the first 9.0 marks where the recording ended; the
        // count further down makes sure nothing was written after that point.
        const uint32_t recorded = uint32_t(std::find(data, data + kLength, kUntouched) - data);
        // Input frames per sound frame. At 44100 this is about 1.0884, so sound frame 100 sits at
        // input frame 108.84 and should be close to 0.006643.
        const double step = 48000.0 / c.rate;
        for (uint32_t j = 0; j < recorded; j++)
            ASSERT_NEAR(data[j], 2.0 * j * step / 32768.0, 1e-6) << j;
        EXPECT_EQ(std::count(data + recorded, data + kLength, kUntouched), int32_t(kLength - recorded));
        // Worked at 44100: looping must give at least (12288 - 4096) / 1.0884, cut to 7526 frames,
        // and the single pass exactly 2048 / 1.0884, cut to 1881.
        if (c.rate == 48000) {
            EXPECT_EQ(recorded, kBuffers * 256u);  // nothing held back
        } else if (c.loop) {
            // The pump holds back less than four resampler blocks of input.
            EXPECT_GE(recorded, uint32_t((kBuffers * 256 - 4 * 1024) / step)) << recorded;
        } else {
            // Once: the ring of 13 buffers (3328 frames) filled and ended the
            // recording; the pump had read two resampler blocks of it.
            EXPECT_EQ(recorded, uint32_t(2 * 1024 / step));
        }
        EXPECT_EQ(sound->release(true), RESULT_OK);
    }
}

TEST(AsioMessage, AnswersTheSelectorsThisHostSupports) {
    // Selector 1 asks whether the selector in `value` is supported. The range runs past 9 so that
    // the refusals above the supported block are checked as well.
    for (int32_t value = 0; value < 12; value++)
        EXPECT_EQ(OutputAsioMessage(1, value), value == 2 || value == 3 || (value >= 5 && value <= 9)) << value;
    EXPECT_EQ(OutputAsioMessage(2, 0), 2);
    for (int32_t selector : {3, 5, 6, 7})
        EXPECT_EQ(OutputAsioMessage(selector, 0), 1);
    // Selectors 8 and 9 answer 0 even though selector 1 reports them as supported, so the two
    // replies have to be kept apart when either is changed.
    for (int32_t selector : {0, 4, 8, 9})
        EXPECT_EQ(OutputAsioMessage(selector, 0), 0);
}

TEST(AsioSamples, EveryKindConvertsHalfScaleToItsOwnBytes) {
    struct Case {
        int32_t type;
        uint8_t bytes[8];
        int width;
    };
    // Half scale has a single nonzero byte in the integer kinds, so a wrong byte order shows at
    // once: 0.5 is 0x4000 in 16 bits and 0x400000 in 24. The last two kinds are expected to give
    // zeros.
    const Case cases[] = {
        {ASIO_INT16_LSB, {0x00, 0x40}, 2},
        {ASIO_INT16_MSB, {0x40, 0x00}, 2},
        {ASIO_INT24_LSB, {0x00, 0x00, 0x40}, 3},
        {ASIO_INT24_MSB, {0x40, 0x00, 0x00}, 3},
        {ASIO_INT32_LSB, {0x00, 0x00, 0x00, 0x40}, 4},
        {ASIO_INT32_MSB, {0x40, 0x00, 0x00, 0x00}, 4},
        {ASIO_FLOAT32_LSB, {0x00, 0x00, 0x00, 0x3F}, 4},
        {ASIO_FLOAT32_MSB, {0x3F, 0x00, 0x00, 0x00}, 4},
        {ASIO_FLOAT64_LSB, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}, 8},
        {ASIO_FLOAT64_MSB, {0x3F, 0xE0, 0, 0, 0, 0, 0, 0}, 8},
        {ASIO_INT32_LSB24, {0, 0, 0, 0}, 4},
        {ASIO_INT32_MSB16, {0, 0, 0, 0}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The source is read as one channel of a two-channel mix, so the -1.0 beside the half must
        // not be converted.
        const float half[2] = {0.5f, -1.0f};
        // Two bytes more than the widest sample; the 0xEE after each sample shows a kind that
        // writes more than its width.
        uint8_t bytes[10];
        memset(bytes, 0xEE, sizeof(bytes));
        OutputAsioFromFloat(c.type, half, 2, bytes, 1);
        EXPECT_EQ(memcmp(bytes, c.bytes, size_t(c.width)), 0);
        EXPECT_EQ(bytes[c.width], 0xEE);
        float back[2] = {9.0f, 9.0f};
        OutputAsioToFloat(c.type, c.bytes, back, 1, 2);
        // These two kinds read back as zero like they are written, but the result is still stored:
        // `back[0]` changes from 9 to 0.
        bool aligned = c.type == ASIO_INT32_LSB24 || c.type == ASIO_INT32_MSB16;
        EXPECT_EQ(back[0], aligned ? 0.0f : 0.5f);
        EXPECT_EQ(back[1], 9.0f);
    }
    uint8_t untouched[4] = {1, 2, 3, 4};
    const float one = 1.0f;
    // For a type number that is no known kind the sample width is unknown too, so both the
    // conversion and the silence must leave the buffer alone.
    OutputAsioFromFloat(5, &one, 1, untouched, 1);
    OutputAsioSilence(21, untouched, 1);
    EXPECT_EQ(untouched[0], 1);
}
