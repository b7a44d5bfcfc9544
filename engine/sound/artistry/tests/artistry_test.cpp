#include <gtest/gtest.h>

#include <windows.h>

#include <mmreg.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/os/win32/osfolder.h"
#include "base/os/win32/osreg.h"
#include "base/rtl/path.h"
#include "base/rtl/log.h"
#include "engine/sound/artistry/artistry.h"
#include "tools/standin/artistry/dsmisbehave.h"

namespace {

// Must be the key that ArtistryLoad ends up reading, or the loads in these tests would find no
// folder.
const wchar_t KEY[] = L"Software\\Quillmoor\\DirectSong";
const uint32_t PARAMS[ARTISTRY_PARAM_WORDS] = {1, 2, 3, 0, 0, 0};

// The registry value the bridge reads, in the local machine's key (read first).
class ArtistryTest : public testing::Test {
protected:
    // Runs after a failed assertion too, so neither a loaded module nor the registry value reaches
    // the next test. The unload also zeroes the stream id, which is why tests can expect their
    // first id to be 1.
    void TearDown() override {
        ArtistryUnload();
        OsRegDeleteKey(HKEY_LOCAL_MACHINE, KEY);
    }
    // Writing under the local machine's key normally needs administrator rights. A failed ASSERT
    // here leaves only this helper, and the calling test runs on.
    static void SetMusicPath(const std::wstring& folder) {
        HKEY key = OsRegCreateKey(HKEY_LOCAL_MACHINE, KEY, KEY_WRITE);
        ASSERT_TRUE(key);
        OsRegWriteString(key, L"MusicPath", folder.c_str());
        OsRegCloseKey(key);
    }
    // The stand-in add-on is built beside the test program.
    static std::wstring ExeDir() {
        wchar_t path[MAX_PATH];
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so needs a void
        // function.
        EXPECT_TRUE(OsPathGetExeFile(path, MAX_PATH));
        PathGetDirectory(path, path, MAX_PATH);
        std::wstring dir = path;
        // Callers append a backslash and a name, so a trailing one would be doubled.
        if (!dir.empty() && dir.back() == L'\\')
            dir.pop_back();
        return dir;
    }
};

TEST_F(ArtistryTest, WithoutTheRegistryValueItIsNotInstalled) {
    // A key left on the machine would otherwise supply a folder and change the status.
    OsRegDeleteKey(HKEY_LOCAL_MACHINE, KEY);
    EXPECT_EQ(0, ArtistryLoad());
    EXPECT_EQ(ARTISTRY_NOT_INSTALLED, ArtistryGetStatus());
    EXPECT_EQ(0u, ArtistryStartStream(PARAMS));
}

TEST_F(ArtistryTest, FoundButNotLoadedWhereTheLibraryIsMissingOrUntrusted) {
    // This folder lies below the program's own, so it passes the location check and the load fails
    // only because no library is there.
    SetMusicPath(ExeDir() + L"\\missing");
    EXPECT_EQ(0, ArtistryLoad());
    EXPECT_EQ(ARTISTRY_FOUND, ArtistryGetStatus());

    // A copy of the add-on in a folder any user may write is refused.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"qmartistry";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\" ARTISTRY_LIBRARY_NAME;
    // The copy is a real library, so the refusal below comes from its location and not from a
    // missing file. FALSE lets it overwrite one left by an earlier run.
    ASSERT_TRUE(CopyFileW((ExeDir() + L"\\" ARTISTRY_LIBRARY_NAME).c_str(), copy.c_str(), FALSE));
    SetMusicPath(folder);
    EXPECT_EQ(0, ArtistryLoad());
    EXPECT_EQ(ARTISTRY_FOUND, ArtistryGetStatus());
    // So is a relative folder.
    SetMusicPath(L".");
    // The full path differs from the relative one given, so the load is refused whatever the
    // current directory is.
    EXPECT_EQ(0, ArtistryLoad());
    EXPECT_EQ(ARTISTRY_FOUND, ArtistryGetStatus());
    // RemoveDirectoryW works only on an empty folder, so the file goes first.
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(ArtistryTest, LoadsFromTheProgramsFolderAndStreamsATone) {
    SetMusicPath(ExeDir());
    ASSERT_EQ(1, ArtistryLoad());
    EXPECT_EQ(ARTISTRY_LOADED, ArtistryGetStatus());

    const uint32_t id = ArtistryStartStream(PARAMS);
    EXPECT_EQ(1u, id);
    EXPECT_EQ(ARTISTRY_STREAMING, ArtistryGetStatus());
    WAVEFORMATEX format = {};
    ASSERT_EQ(1, ArtistryGetStreamFormat(id, &format));
    EXPECT_EQ(1, format.nChannels);
    EXPECT_EQ(22050u, format.nSamplesPerSec);
    EXPECT_EQ(-600, ArtistryGetStreamVolume(id));

    // The add-on gives a tenth of a second per call; the bridge asks until the whole is there.
    std::vector<int16_t> pcm(22050);
    // 22050 mono samples of 2 bytes are 44100 bytes, one second, so at 4410 bytes a call the
    // bridge needs ten calls.
    EXPECT_EQ(44100u, ArtistryReadStream(id, pcm.data(), 44100));
    // Checks 23 samples, from 0 to 21934, which reach into the tenth call's data, so a tone that
    // restarted or skipped between calls would show. The tolerance of 1 allows for rounding to
    // whole samples.
    for (size_t n = 0; n < pcm.size(); n += 997)
        EXPECT_NEAR(12000.0 * std::sin(2 * 3.14159265358979 * 440.0 * (double)n / 22050.0), pcm[n], 1.0);

    // A newer stream makes the old id stale.
    const uint32_t second = ArtistryStartStream(PARAMS);
    EXPECT_EQ(2u, second);
    EXPECT_EQ(0u, ArtistryReadStream(id, pcm.data(), 100));
    EXPECT_EQ(0, ArtistryGetStreamFormat(id, &format));
    EXPECT_EQ(0, ArtistryGetStreamVolume(id));
    // Stopping with the stale id must leave the second stream running, hence the status still
    // streaming.
    ArtistryStopStream(id);
    EXPECT_EQ(ARTISTRY_STREAMING, ArtistryGetStatus());
    ArtistryStopStream(second);
    EXPECT_EQ(ARTISTRY_LOADED, ArtistryGetStatus());
    EXPECT_EQ(1u, ArtistryStartStream(PARAMS));  // after a stop ids start again at 1

    // An add-on that declines gives no stream.
    const uint32_t declined[ARTISTRY_PARAM_WORDS] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0u, ArtistryStartStream(declined));

    // The stream started above is still current here, so this also covers unloading in the middle
    // of a stream.
    ArtistryUnload();
    EXPECT_EQ(ARTISTRY_NOT_INSTALLED, ArtistryGetStatus());
    EXPECT_EQ(0u, ArtistryStartStream(PARAMS));
}

// The add-on told to break its promises while a stream runs.
class ArtistryMisbehaving : public ArtistryTest {
protected:
    void SetUp() override {
        SetMusicPath(ExeDir());
        ASSERT_EQ(1, ArtistryLoad());
        // GetModuleHandleW finds only a module that is already loaded, so this has to follow
        // ArtistryLoad. It yields the same instance the bridge calls, and the pointer is good only
        // until the teardown unloads it.
        misbehave = (FDsAddonMisbehave)(void*)GetProcAddress(GetModuleHandleW(ARTISTRY_LIBRARY_NAME),
                                                           "DsAddonMisbehave");
        ASSERT_TRUE(misbehave);
        id = ArtistryStartStream(PARAMS);
        ASSERT_EQ(1u, id);
    }
    FDsAddonMisbehave misbehave = nullptr;
    uint32_t id = 0;
};

// The stand-in's own format: 16-bit mono at 22050 Hz.
WAVEFORMATEX ToneFormat() {
    WAVEFORMATEX f = {};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 22050;
    f.nAvgBytesPerSec = 44100;
    f.nBlockAlign = 2;
    f.wBitsPerSample = 16;
    return f;
}

TEST_F(ArtistryMisbehaving, AFormatTheDevicesCannotPlayIsRefused) {
    // Where possible a case keeps its other fields consistent, so that one rule alone can refuse
    // it. Three channels come with a block of 6 and 22050 * 6 = 132300 bytes a second, leaving
    // only the channel limit to fail; the excessive rate has 0x7fffffff * 2 = 0xfffffffe.
    const struct {
        const char* name;
        void (*change)(WAVEFORMATEX* f);
        int expected;
    } cases[] = {
        {"its own", [](WAVEFORMATEX*) {}, 1},
        {"stereo at 48000 Hz",
         [](WAVEFORMATEX* f) { f->nChannels = 2, f->nSamplesPerSec = 48000, f->nBlockAlign = 4, f->nAvgBytesPerSec = 192000; },
         1},
        {"not PCM", [](WAVEFORMATEX* f) { f->wFormatTag = 3; }, 0},
        {"no channels", [](WAVEFORMATEX* f) { f->nChannels = 0; }, 0},
        {"three channels", [](WAVEFORMATEX* f) { f->nChannels = 3, f->nBlockAlign = 6, f->nAvgBytesPerSec = 132300; }, 0},
        {"8 bits", [](WAVEFORMATEX* f) { f->wBitsPerSample = 8, f->nBlockAlign = 1, f->nAvgBytesPerSec = 22050; }, 0},
        {"0 bits", [](WAVEFORMATEX* f) { f->wBitsPerSample = 0; }, 0},
        {"rate 0", [](WAVEFORMATEX* f) { f->nSamplesPerSec = 0, f->nAvgBytesPerSec = 0; }, 0},
        {"rate past any card",
         [](WAVEFORMATEX* f) { f->nSamplesPerSec = 0x7fffffff, f->nAvgBytesPerSec = 0xfffffffe; }, 0},
        {"block of no bytes", [](WAVEFORMATEX* f) { f->nBlockAlign = 0; }, 0},
        {"block not the channels' samples", [](WAVEFORMATEX* f) { f->nBlockAlign = 3; }, 0},
        {"bytes a second past the rate", [](WAVEFORMATEX* f) { f->nAvgBytesPerSec = 0xffffffff; }, 0},
        {"bytes a second under the rate", [](WAVEFORMATEX* f) { f->nAvgBytesPerSec = 1; }, 0},
    };
    LogQueue* log = LogQueueCreate(0);
    for (const auto& c : cases) {
        DsAddonMisbehaviour m = {};
        m.replaceFormat = true;
        m.format = ToneFormat();
        c.change(&m.format);
        misbehave(&m);
        WAVEFORMATEX format = {};
        // A marker no accepted format can hold, so any write to the caller's struct on a refusal
        // shows up.
        format.wFormatTag = 0x5555;
        EXPECT_EQ(c.expected, ArtistryGetStreamFormat(id, &format)) << c.name;
        if (c.expected)
            EXPECT_EQ(0, memcmp(&format, &m.format, sizeof(format))) << c.name;
        else
            EXPECT_EQ(0x5555, format.wFormatTag) << c.name;  // nothing of it reaches the caller
        // Draining the queue in each case ties the count to that case. rfind with position 0
        // matches only at the start of the line, and each match adds 1.
        unsigned refusals = 0;
        int severity;
        while (const wchar_t* line = LogQueueGet(log, &severity))
            refusals += std::wstring(line).rfind(L"Music add-on stream refused: ", 0) == 0;
        EXPECT_EQ(c.expected ? 0u : 1u, refusals) << c.name;
    }
    LogQueueDestroy(log);
}

TEST_F(ArtistryMisbehaving, VolumesBeyondFullOrSilenceAreHeldThereAndDataNeverMoreThanAsked) {
    // Both limits are tried exactly and one step beyond, then the extremes of int.
    const struct {
        int given, expected;
    } volumes[] = {{0, 0}, {-10000, -10000}, {-2500, -2500}, {1, 0}, {0x7fffffff, 0}, {-10001, -10000}, {INT32_MIN, -10000}};
    for (const auto& v : volumes) {
        DsAddonMisbehaviour m = {};
        m.replaceVolume = true;
        m.volume = v.given;
        misbehave(&m);
        EXPECT_EQ(v.expected, ArtistryGetStreamVolume(id)) << v.given;
    }

    // Each call claims far more than it wrote: the read still ends at what was asked.
    DsAddonMisbehaviour m = {};
    m.claimExtra = 0x7fffffff;
    misbehave(&m);
    // The last 16 bytes are a guard: still 0xee after the read, they show nothing was written past
    // the 1000 asked for.
    std::vector<uint8_t> pcm(1000 + 16, 0xee);
    // The inflated first claim is cut to the 1000 bytes remaining, which fills the request and
    // ends the loop.
    EXPECT_EQ(1000u, ArtistryReadStream(id, pcm.data(), 1000));
    EXPECT_EQ(std::vector<uint8_t>(16, 0xee), std::vector<uint8_t>(pcm.begin() + 1000, pcm.end()));
    misbehave(nullptr);
}

}  // namespace
