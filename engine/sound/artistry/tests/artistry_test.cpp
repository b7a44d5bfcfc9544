#include <gtest/gtest.h>

#include <windows.h>

#include <mmreg.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/os/win32/osfolder.h"
#include "base/os/win32/osreg.h"
#include "base/rtl/path.h"
#include "engine/sound/artistry/artistry.h"

namespace {

const wchar_t KEY[] = L"Software\\Quillmoor\\DirectSong";
const uint32_t PARAMS[ARTISTRY_PARAM_WORDS] = {1, 2, 3, 0, 0, 0};

// The registry value the bridge reads, in the local machine's key (read first).
class ArtistryTest : public testing::Test {
protected:
    void TearDown() override {
        ArtistryUnload();
        OsRegDeleteKey(HKEY_LOCAL_MACHINE, KEY);
    }
    static void SetMusicPath(const std::wstring& folder) {
        HKEY key = OsRegCreateKey(HKEY_LOCAL_MACHINE, KEY, KEY_WRITE);
        ASSERT_TRUE(key);
        OsRegWriteString(key, L"MusicPath", folder.c_str());
        OsRegCloseKey(key);
    }
    // The stand-in add-on is built beside the test program.
    static std::wstring ExeDir() {
        wchar_t path[MAX_PATH];
        EXPECT_TRUE(OsPathGetExeFile(path, MAX_PATH));
        PathGetDirectory(path, path, MAX_PATH);
        std::wstring dir = path;
        if (!dir.empty() && dir.back() == L'\\')
            dir.pop_back();
        return dir;
    }
};

TEST_F(ArtistryTest, WithoutTheRegistryValueItIsNotInstalled) {
    OsRegDeleteKey(HKEY_LOCAL_MACHINE, KEY);
    EXPECT_EQ(0, ArtistryLoad());
    EXPECT_EQ(ARTISTRY_NOT_INSTALLED, ArtistryGetStatus());
    EXPECT_EQ(0u, ArtistryStartStream(PARAMS));
}

TEST_F(ArtistryTest, FoundButNotLoadedWhereTheLibraryIsMissingOrUntrusted) {
    SetMusicPath(ExeDir() + L"\\missing");
    EXPECT_EQ(0, ArtistryLoad());
    EXPECT_EQ(ARTISTRY_FOUND, ArtistryGetStatus());

    // A copy of the add-on in a folder any user may write is refused.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + L"qmartistry";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\" ARTISTRY_LIBRARY_NAME;
    ASSERT_TRUE(CopyFileW((ExeDir() + L"\\" ARTISTRY_LIBRARY_NAME).c_str(), copy.c_str(), FALSE));
    SetMusicPath(folder);
    EXPECT_EQ(0, ArtistryLoad());
    EXPECT_EQ(ARTISTRY_FOUND, ArtistryGetStatus());
    // So is a relative folder.
    SetMusicPath(L".");
    EXPECT_EQ(0, ArtistryLoad());
    EXPECT_EQ(ARTISTRY_FOUND, ArtistryGetStatus());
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
    EXPECT_EQ(44100u, ArtistryReadStream(id, pcm.data(), 44100));
    for (size_t n = 0; n < pcm.size(); n += 997)
        EXPECT_NEAR(12000.0 * std::sin(2 * 3.14159265358979 * 440.0 * (double)n / 22050.0), pcm[n], 1.0);

    // A newer stream makes the old id stale.
    const uint32_t second = ArtistryStartStream(PARAMS);
    EXPECT_EQ(2u, second);
    EXPECT_EQ(0u, ArtistryReadStream(id, pcm.data(), 100));
    EXPECT_EQ(0, ArtistryGetStreamFormat(id, &format));
    EXPECT_EQ(0, ArtistryGetStreamVolume(id));
    ArtistryStopStream(id);
    EXPECT_EQ(ARTISTRY_STREAMING, ArtistryGetStatus());
    ArtistryStopStream(second);
    EXPECT_EQ(ARTISTRY_LOADED, ArtistryGetStatus());
    EXPECT_EQ(1u, ArtistryStartStream(PARAMS));  // after a stop ids start again at 1

    // An add-on that declines gives no stream.
    const uint32_t declined[ARTISTRY_PARAM_WORDS] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0u, ArtistryStartStream(declined));

    ArtistryUnload();
    EXPECT_EQ(ARTISTRY_NOT_INSTALLED, ArtistryGetStatus());
    EXPECT_EQ(0u, ArtistryStartStream(PARAMS));
}

}  // namespace
