// The start block and the installation check, in this process.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/os/win32/install/tests/intest.h"
#include "qm/main/maincli.h"
#include "qm/main/maininst.h"
#include "qm/param/param.h"

namespace {

std::wstring ExePath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

std::wstring ArchiveBesideExe() {
    const std::wstring exe = ExePath();
    return exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Qm.dat";
}

std::wstring Upper(std::wstring text) {
    CharUpperW(text.data());
    return text;
}

}  // namespace

TEST(ClientStartInfo, OptionsFillTheBlockAndTheCharacterIsCutTo19) {
    ParamTestParse(L"-email player@example.com -password secret -character AbcdefghijKlmnopqrstUvwxyz");
    ClientStartInfo info;
    memset(&info, 0xcc, sizeof(info));
    ClientFillStartInfo(&info);
    EXPECT_STREQ(info.email, L"player@example.com");
    EXPECT_STREQ(info.password, L"secret");
    EXPECT_STREQ(info.characterName, L"AbcdefghijKlmnopqrs");
    EXPECT_EQ(info.flags, 0u);        // its option flags have no names
    EXPECT_EQ(info.modifierChord, 0u);  // nobody holds Alt, Ctrl and Shift here
    ParamTestParse(L"");
}

TEST(ClientStartInfo, WithoutOptionsTheTextsAreEmptyAndTerminated) {
    ParamTestParse(L"");
    ClientStartInfo info;
    memset(&info, 0xcc, sizeof(info));
    ClientFillStartInfo(&info);
    EXPECT_STREQ(info.email, L"");
    EXPECT_STREQ(info.password, L"");
    EXPECT_STREQ(info.characterName, L"");
}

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
        unsigned result;
        unsigned installedCopy;
    };
    const Case cases[] = {
        {"not installed: the run goes on from here", L"", 0, false, 1, 0},
        {"the installed program itself", L"", 1, false, 1, 1},
        {"another copy with the archive beside it", L"", 2, true, 1, 1},
        // Without the splash window its choice is the closed window's: quit.
        {"another copy without the archive", L"", 2, false, 0, 0},
        {"the installed program asked to uninstall", L"-uninstall", 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParamTestParse(c.args);
        MainInstallTestReset();
        if (c.installPath)
            SetInstallPath(c.installPath == 1 ? Upper(ExePath()) : m_dir + L"Quillmoor\\Qm.exe");
        if (c.archiveBeside)
            TestWriteFile(ArchiveBesideExe(), std::string("archive"));
        EXPECT_EQ(MainInstallCheck(0), c.result);
        EXPECT_EQ(MainIsInstalledCopy(), c.installedCopy);
        DeleteFileW(ArchiveBesideExe().c_str());
    }
}
