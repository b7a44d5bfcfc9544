// The start block, the network settings and the installation check, in this
// process.
#include <gtest/gtest.h>

// Before the Windows headers, which name a function as the frame system names a type.
#include "qm/pref/pref.h"
#include "qm/ui/ui.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/os/win32/install/tests/intest.h"
#include "base/rtl/exe/file.h"
#include "base/services/profile.h"
#include "qm/main/maincli.h"
#include "qm/main/maininst.h"
#include "qm/main/maininsttest.h"
#include "qm/main/mainnet.h"
#include "qm/main/tests/qmrun.h"
#include "qm/param/param.h"
#include "qm/param/paramtest.h"

namespace {

// A null module handle makes Windows give the path of the running executable, here the test
// program itself, so the installation check compares against this same file.
std::wstring ExePath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// The cut falls just after the last backslash, so the separator stays: C:\t\x.exe gives
// C:\t\Qm.dat.
std::wstring ArchiveBesideExe() {
    const std::wstring exe = ExePath();
    return exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Qm.dat";
}

// CharUpperW changes the characters in place, and the parameter is a copy, so the caller's string
// keeps its case.
std::wstring Upper(std::wstring text) {
    CharUpperW(text.data());
    return text;
}

// The preferences load once per program, from the default archive: one made
// here with a local preference file naming an account and a character.
class PrefArchive : public testing::Environment {
public:
    // The order matters: the profile is saved as file 3, its handles are closed, the archive
    // becomes the default, and only then does PrefInit read it. A failed ASSERT returns from here
    // at once, so PrefInit is then not reached.
    void SetUp() override {
        W9xInstall();
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"qm-main-prefs-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
        unsigned error = 0;
        m_archive = FileArchiveOpen(m_path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(m_archive);
        HProfile profile = ProfileCreate();
        ProfileSetString(profile, L"Prefs", L"Email", L"pref@example.com");
        ProfileSetString(profile, L"Prefs", L"SecurityCharacterName", L"Prefhero");
        HFile file = FileOpen(m_archive, 3, 0, FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(file);
        ASSERT_TRUE(ProfileSaveFile(profile, file));
        HandleClose(HandleToRec(file));
        HandleClose(HandleToRec(profile));
        FileArchiveSetDefault(m_archive);
        PrefInit();
    }
    void TearDown() override {
        PrefShutdown();
        // The default archive cannot be unset: it closes at the end of every test.
        HandleClose(HandleToRec(m_archive));
        // Retries the delete about every millisecond until it succeeds or ten seconds pass, then
        // gives up without failing the run. The unsigned subtraction stays right even when the
        // tick count wraps past zero.
        for (DWORD start = GetTickCount(); GetTickCount() - start < 10000 && !DeleteFileW(m_path.c_str());)
            Sleep(1);
    }

private:
    std::wstring m_path;
    HArchive m_archive = nullptr;
};
// Registered during static initialization, so SetUp runs once before the first test of the
// program. Google Test owns the object and deletes it; nothing here may.
const testing::Environment* const s_prefArchive = testing::AddGlobalTestEnvironment(new PrefArchive);

}  // namespace

TEST(ClientStartBlock, OptionsFillTheBlockAndTheCharacterIsCutTo19) {
    ParamTestParse(L"-email player@example.com -password secret -character AbcdefghijKlmnopqrstUvwxyz");
    UiStartInfo info;
    // The 0xcc fill makes leftovers visible: the zeros expected below for flags and safeMode pass
    // only if the call writes those fields.
    memset(&info, 0xcc, sizeof(info));
    ClientFillStartInfo(&info);
    EXPECT_STREQ(info.email, L"player@example.com");
    EXPECT_STREQ(info.password, L"secret");
    // The option has 26 letters; the first 19 remain, ending at the s.
    EXPECT_STREQ(info.characterName, L"AbcdefghijKlmnopqrs");
    EXPECT_EQ(info.flags, 0u);        // its option flags have no names
    EXPECT_EQ(info.safeMode, 0u);  // nobody holds Alt, Ctrl and Shift here
    // Parsed options outlast the test, so an empty line is parsed to keep them from the tests that
    // follow.
    ParamTestParse(L"");
}

// An option left out and one given as an empty string must act alike: both fall back to the stored
// names. The password has no such fallback and comes out empty.
TEST(ClientStartBlock, WithoutOptionsTheNamesComeFromThePreferences) {
    for (const wchar_t* args : {L"", L"-email \"\" -character \"\""}) {
        SCOPED_TRACE(testing::Message() << args);
        ParamTestParse(args);
        UiStartInfo info;
        memset(&info, 0xcc, sizeof(info));
        ClientFillStartInfo(&info);
        EXPECT_STREQ(info.email, L"pref@example.com");
        EXPECT_STREQ(info.password, L"");
        EXPECT_STREQ(info.characterName, L"Prefhero");
    }
    ParamTestParse(L"");
}

// Closes the splash's choice window of this process as soon as it shows,
// as a player who closes it: the choice is then 3 (quit).
class CChoiceCloser {
public:
    CChoiceCloser()
        : m_thread([this] {
              while (!m_stop) {
                  // Posting does not wait for the window's thread, and the search repeats every 20
                  // ms, so it does not matter when the window appears.
                  if (HWND window = QmFindNativeWindow(QM_DIALOG_CLASS, GetCurrentProcessId()))
                      PostMessageA(window, WM_CLOSE, 0, 0);
                  Sleep(20);
              }
          }) {}
    // The flag must be set before the join, or the loop would never end. The wait is normally one
    // sleep of 20 ms at most.
    ~CChoiceCloser() {
        m_stop = true;
        m_thread.join();
    }

private:
    // Must stay declared before m_thread: members are built in this order, and the thread reads
    // the flag as soon as it starts.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class MainInstallCheckTest : public InstallTest {
protected:
    void TearDown() override {
        DeleteFileW(ArchiveBesideExe().c_str());
        MainInstallTestReset();
        ParamTestParse(L"");
        InstallTest::TearDown();
    }
    void SetInstallPath(const std::wstring& path) { TestSetRegString(m_user, ProductKey(), L"Path", path); }
};

TEST_F(MainInstallCheckTest, WhereTheProgramRunsFrom) {
    struct Case {
        const char* what;
        const wchar_t* args;
        int installPath;  // 0 none, 1 this program (in capitals), 2 elsewhere
        bool archiveBeside;
        // What MainInstallCheck returns: 1 when the run goes on, 0 when it ends here.
        unsigned result;
        unsigned installedCopy;
    };
    // The case without an install path comes first, before another case has written the Path
    // value.
    const Case cases[] = {
        {"not installed: the run goes on from here", L"", 0, false, 1, 0},
        {"the installed program itself", L"", 1, false, 1, 1},
        {"another copy with the archive beside it", L"", 2, true, 1, 1},
        // The splash's choice window is closed: quit.
        {"another copy without the archive", L"", 2, false, 0, 0},
        {"the installed program asked to uninstall", L"-uninstall", 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParamTestParse(c.args);
        MainInstallTestReset();
        // The program's own path is stored in capitals, so the second case passes only if the
        // comparison ignores case.
        if (c.installPath)
            SetInstallPath(c.installPath == 1 ? Upper(ExePath()) : m_dir + L"Quillmoor\\Qm.exe");
        if (c.archiveBeside)
            TestWriteFile(ArchiveBesideExe(), std::string("archive"));
        {
            // The closer runs in every case, so a choice window that shows unexpectedly is closed
            // too instead of holding up the run. The block's end joins its thread before the next
            // check.
            CChoiceCloser closer;
            EXPECT_EQ(MainInstallCheck(0), c.result);
        }
        EXPECT_EQ(MainIsInstalledCopy(), c.installedCopy);
        // The third case leaves an archive beside the program, and the fourth needs it gone.
        DeleteFileW(ArchiveBesideExe().c_str());
    }
}

// The deployment's network settings come from the archive: anything malformed
// is refused whole, never half used.
TEST(MainNetSettings, GroupAndStoreKeyFromTheSettingsProfile) {
    // Builds two digits per byte: first, three zero bytes, then the low byte of index times 7.
    // Byte 4 is 28, written 1c; byte 37 is 259, cut to 03.
    auto hex = [](unsigned bytes, unsigned first) {
        std::wstring text;
        for (unsigned i = 0; i < bytes; ++i) {
            wchar_t two[3];
            swprintf(two, 3, L"%02x", i < 4 ? (i == 0 ? first : 0) : (i * 7) & 0xff);
            text += two;
        }
        return text;
    };
    const std::wstring group = hex(MSG_GROUP_BYTES, MSG_GROUP_FORMAT);
    struct Case {
        const char* what;
        std::wstring group, storeKey, exponent;
        bool haveGroup;
        unsigned storeKeyBytes;
    };
    // The group has 136 bytes, so 272 digits; keeping 270 and adding zz spoils just the last byte.
    // Group and store key are judged apart: a 257-byte key, or one without its exponent, is
    // dropped while the group still counts.
    const Case cases[] = {
        {"both given", group, hex(256, 0x11), L"65537", true, 256},
        {"upper-case digits", L"01" + std::wstring(group.begin() + 2, group.end() - 2) + L"FE", L"", L"", true, 0},
        {"nothing given", L"", L"", L"", false, 0},
        {"another group format", hex(MSG_GROUP_BYTES, 2), L"", L"", false, 0},
        {"a byte short", group.substr(2), L"", L"", false, 0},
        {"a byte more", group + L"00", L"", L"", false, 0},
        {"an odd digit count", group + L"0", L"", L"", false, 0},
        {"not hexadecimal", group.substr(0, 270) + L"zz", L"", L"", false, 0},
        {"a store key without its exponent", group, hex(256, 0x11), L"", true, 0},
        {"a store key too long", group, hex(257, 0x11), L"3", true, 0},
    };
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"qm-main-net-" + std::to_wstring(GetCurrentProcessId()) + L".dat";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new archive, so no key of an earlier case can be read. On the
        // first pass there is usually nothing to delete, and that failure is ignored.
        DeleteFileW(path.c_str());
        unsigned error = 0;
        HArchive archive = FileArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(archive);
        HProfile profile = ProfileCreate();
        // Written in every case, so "nothing given" means a profile that exists without Net keys,
        // not an absent file.
        ProfileSetString(profile, L"File", L"ClientPort", L"6112");
        for (auto [key, value] : {std::pair{L"Group", &c.group}, std::pair{L"StoreKey", &c.storeKey},
                                  std::pair{L"StoreKeyExponent", &c.exponent}}) {
            // An empty value leaves its key out altogether; the missing exponent is thus an absent
            // key, not a blank one.
            if (!value->empty())
                ProfileSetString(profile, L"Net", key, value->c_str());
        }
        HFile file = FileOpen(archive, 1, 0, FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(file);
        ASSERT_TRUE(ProfileSaveFile(profile, file));
        HandleClose(HandleToRec(file));
        HandleClose(HandleToRec(profile));

        MainNetSettings settings;
        // With this fill, a refused group passes only if the reader clears all its bytes; leaving
        // them untouched would fail the count of zeros below.
        memset(&settings, 0xcc, sizeof(settings));
        MainNetReadSettings(archive, &settings);
        EXPECT_EQ(settings.haveGroup, c.haveGroup);
        if (c.haveGroup) {
            EXPECT_EQ(settings.group[0], MSG_GROUP_FORMAT);
            EXPECT_EQ(settings.group[4], (4 * 7) & 0xff);
            // The upper-case case ends in FE. Otherwise the last byte is 135 * 7 = 945, whose low
            // byte is 177.
            EXPECT_EQ(settings.group[MSG_GROUP_BYTES - 1], c.group.back() == L'E' ? 0xfe : (135 * 7) & 0xff);
        } else {
            EXPECT_EQ(std::count(settings.group, settings.group + MSG_GROUP_BYTES, 0), (long)MSG_GROUP_BYTES);
        }
        EXPECT_EQ(settings.storeKeyBytes, c.storeKeyBytes);
        // Only the first case keeps a store key, which is why its first byte and exponent can be
        // fixed numbers here.
        if (c.storeKeyBytes) {
            EXPECT_EQ(settings.storeKey[0], 0x11);
            EXPECT_EQ(settings.storeKeyExponent, 65537u);
        }
        // Closed before the next pass, so that its delete, or the last one after the loop, does
        // not meet a file still held open here.
        HandleClose(HandleToRec(archive));
    }
    DeleteFileW(path.c_str());
}
