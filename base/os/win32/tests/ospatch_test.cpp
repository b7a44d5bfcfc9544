#include "base/os/win32/ospatch.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "base/os/win32/osfolder.h"
#include "base/os/win32/ospatchtest.h"
#include "base/os/win32/osreg.h"
#include "base/rtl/log.h"
#include "base/rtl/ospath.h"
#include "ostest.h"

namespace {
std::string ReadAll(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string data(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    if (!data.empty())
        ReadFile(file, data.data(), (DWORD)data.size(), &read, nullptr);
    CloseHandle(file);
    return data.substr(0, read);
}

void WriteAll(const std::wstring& path, const std::string& data) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written;
    WriteFile(file, data.data(), (DWORD)data.size(), &written, nullptr);
    CloseHandle(file);
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring Env(const wchar_t name[]) {
    wchar_t value[1024];
    DWORD chars = GetEnvironmentVariableW(name, value, 1024);
    return chars && chars < 1024 ? value : L"";
}

// The child program: this test program copied into a folder and started
// with the environment below. It logs what it does, one line at a time, into
// the file the parent named; every generation of one update appends there.
const wchar_t ENV_LOG[] = L"QM_PATCH_LOG";
const wchar_t ENV_CRASH[] = L"QM_PATCH_CRASH";      // "step role": ends the process there
const wchar_t ENV_INSTALL[] = L"QM_PATCH_INSTALL";  // the image the old program installs
const wchar_t ENV_POLICY[] = L"QM_PATCH_POLICY";    // the policy key to read
const char NEW_MARK[] = "QM-NEW-IMAGE";            // the end of the new image
const char* const STEP_NAMES[] = {"writing", "image-written", "staged", "moved-aside", "replaced", "clearing"};

std::string s_role;  // old, image or new

void ChildLog(const std::string& line) {
    HANDLE file = CreateFileW(Env(ENV_LOG).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, 0, nullptr);
    std::string text = line + "\n";
    DWORD written;
    WriteFile(file, text.data(), (DWORD)text.size(), &written, nullptr);
    CloseHandle(file);
}

void OnChildStep(EOsPatchStep step) {
    std::string name = std::string(STEP_NAMES[step]) + " " + s_role;
    if (step != OS_PATCH_STEP_WRITING)
        ChildLog(name);
    std::wstring crash = Env(ENV_CRASH);
    if (std::string(crash.begin(), crash.end()) == name) {
        ChildLog("crash " + name);
        TerminateProcess(GetCurrentProcess(), 3);
    }
}
}  // namespace

TEST(OsPatchChild, DISABLED_Main) {
    if (Env(ENV_LOG).empty())
        return;
    wchar_t exe[PATH_MAX_CHARS];
    ASSERT_TRUE(OsPathGetExeFile(exe, PATH_MAX_CHARS));
    std::string own = ReadAll(exe);
    size_t markLen = strlen(NEW_MARK);
    bool isNew = own.size() > markLen && own.compare(own.size() - markLen, markLen, NEW_MARK) == 0;
    s_role = _wcsicmp(OsPathGetExtension(exe), L".exe") ? "image" : isNew ? "new" : "old";
    std::string flag = wcsstr(GetCommandLineW(), L" -image") ? " -image" : "";
    ChildLog("start " + s_role + flag);
    if (!_wcsicmp(OsPathGetFileName(exe), L"ehshell.exe"))
        return;

    OsPatchTestSetStepProc(OnChildStep);
    std::wstring policy = Env(ENV_POLICY);
    OsPatchTestSetPolicyKey(policy.empty() ? nullptr : policy.c_str());
    if (!OsPatchOnStart()) {
        ChildLog("handover " + s_role);
        return;
    }
    ChildLog("running " + s_role + flag);
    std::wstring install = Env(ENV_INSTALL);
    if (!install.empty() && s_role == "old") {
        std::string image = ReadAll(install);
        if (OsPatchInstall(image.data(), (unsigned)image.size(), nullptr, true)) {
            ChildLog("installed");
            Sleep(100);  // the image must wait for this process to end
            ChildLog("exit " + s_role);
            return;
        }
        ChildLog("refused");
    }
    ChildLog("exit " + s_role);
}

namespace {
unsigned Read16(const std::string& data, size_t at) {
    return (unsigned char)data[at] | (unsigned char)data[at + 1] << 8;
}
unsigned Read32(const std::string& data, size_t at) {
    return Read16(data, at) | Read16(data, at + 2) << 16;
}
void Write32(std::string* data, size_t at, unsigned value) {
    for (int i = 0; i < 4; ++i)
        (*data)[at + i] = (char)(value >> (8 * i));
}

// A section's name. Names longer than eight letters are "/offset" into the
// string table behind the symbols: the 32-bit ".eh_frame" is one, and the
// program cannot throw, import or start its threads without what follows it.
std::string SectionName(const std::string& image, size_t pe, size_t header) {
    std::string name = image.substr(header, 8).c_str();
    if (name[0] != '/')
        return name;
    size_t at = Read32(image, pe + 12) + 18 * (size_t)Read32(image, pe + 16) + atoi(name.c_str() + 1);
    return at < image.size() ? image.c_str() + at : "";
}

// This program without its debugging sections (the last ones, named ".debug..."):
// a tenth of the bytes to copy per start.
std::string StripDebugSections(const std::string& image) {
    size_t pe = Read32(image, 0x3C);
    size_t optional = pe + 24;
    size_t sections = optional + Read16(image, pe + 20);
    unsigned count = Read16(image, pe + 6);
    unsigned alignment = Read32(image, optional + 32);
    unsigned kept = 0, imageEnd = 0, fileEnd = (unsigned)sections + 40 * count;
    for (; kept < count; ++kept) {
        size_t header = sections + 40 * kept;
        if (SectionName(image, pe, header).compare(0, 6, ".debug") == 0)
            break;
        imageEnd = Read32(image, header + 12) + Read32(image, header + 8);
        if (Read32(image, header + 16))
            fileEnd = std::max(fileEnd, Read32(image, header + 20) + Read32(image, header + 16));
    }
    std::string stripped = image.substr(0, fileEnd);
    stripped[pe + 6] = (char)kept;
    stripped[pe + 7] = (char)(kept >> 8);
    Write32(&stripped, pe + 12, 0);  // no symbol table
    Write32(&stripped, pe + 16, 0);
    Write32(&stripped, optional + 56, (imageEnd + alignment - 1) / alignment * alignment);
    return stripped;
}

// Starts a copy of this program as the child above, its output discarded.
HANDLE StartChild(const std::wstring& path) {
    std::wstring cmdLine = L"\"" + path + L"\" --gtest_also_run_disabled_tests --gtest_filter=OsPatchChild.*";
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION info = {};
    SetEnvironmentVariableW(L"GTEST_BRIEF", L"1");
    BOOL started = CreateProcessW(path.c_str(), cmdLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &info);
    SetEnvironmentVariableW(L"GTEST_BRIEF", nullptr);
    CloseHandle(nul);
    EXPECT_TRUE(started) << GetLastError();
    if (!started)
        return nullptr;
    CloseHandle(info.hThread);
    return info.hProcess;
}

// Runs copies of this program as the child above in a fresh folder.
class OsPatchProcess : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_suiteDir = new std::wstring(TestMakeTempDir());
        wchar_t exe[PATH_MAX_CHARS];
        ASSERT_TRUE(OsPathGetExeFile(exe, PATH_MAX_CHARS));
        s_oldImage = new std::string(StripDebugSections(ReadAll(exe)));
        s_newImage = new std::string(*s_oldImage + NEW_MARK);
        WriteAll(*s_suiteDir + L"new.bin", *s_newImage);
    }
    static void TearDownTestSuite() {
        TestRemoveTree(*s_suiteDir);
        delete s_suiteDir;
        delete s_oldImage;
        delete s_newImage;
    }
    void SetUp() override {
        m_dir = TestMakeTempDir();
        WriteAll(m_dir + L"Qm.exe", *s_oldImage);
        m_policyKey = L"Software\\Karnwork\\QmPatchTest" + std::to_wstring(GetCurrentProcessId());
        SetEnvironmentVariableW(ENV_POLICY, m_policyKey.c_str());
    }
    void TearDown() override {
        for (const wchar_t* name : {ENV_LOG, ENV_CRASH, ENV_INSTALL, ENV_POLICY})
            SetEnvironmentVariableW(name, nullptr);
        OsRegDeleteKey(HKEY_LOCAL_MACHINE, m_policyKey.c_str());
        // The last generation may still be ending.
        for (int i = 0; i < 50 && Exists(m_dir); ++i) {
            TestRemoveTree(m_dir);
            if (Exists(m_dir))
                Sleep(50);
        }
    }

    void SetPolicy(DWORD allow) {
        HKEY key = OsRegCreateKey(HKEY_LOCAL_MACHINE, m_policyKey.c_str(), KEY_ALL_ACCESS);
        ASSERT_TRUE(key);
        OsRegWriteDword(key, OS_PATCH_POLICY_VALUE, allow);
        OsRegCloseKey(key);
    }

    // Starts the program, waits until its log holds the line and returns the
    // log without the start lines (their order between generations is free).
    std::vector<std::string> Run(const wchar_t program[], const char* crash, bool install, const std::string& last) {
        std::wstring log = m_dir + L"log" + std::to_wstring(++m_runs) + L".txt";
        SetEnvironmentVariableW(ENV_LOG, log.c_str());
        std::wstring crashText = crash ? std::wstring(crash, crash + strlen(crash)) : L"";
        SetEnvironmentVariableW(ENV_CRASH, crash ? crashText.c_str() : nullptr);
        SetEnvironmentVariableW(ENV_INSTALL, install ? (*s_suiteDir + L"new.bin").c_str() : nullptr);

        if (HANDLE process = StartChild(m_dir + program)) {
            WaitForSingleObject(process, 20000);
            CloseHandle(process);
        }
        std::vector<std::string> lines;
        for (int i = 0; i < 400; ++i) {
            std::string text = ReadAll(log);
            if (text.find(last + "\n") != std::string::npos) {
                size_t pos = 0;
                while (pos < text.size()) {
                    size_t end = text.find('\n', pos);
                    std::string line = text.substr(pos, end - pos);
                    if (line.compare(0, 6, "start ") == 0)
                        m_starts.push_back(line);
                    else
                        lines.push_back(line);
                    pos = end + 1;
                }
                return lines;
            }
            Sleep(50);
        }
        ADD_FAILURE() << "no line '" << last << "' in:\n" << ReadAll(log);
        return lines;
    }

    std::string File(const wchar_t name[]) { return ReadAll(m_dir + name); }

    static std::wstring* s_suiteDir;
    static std::string* s_oldImage;
    static std::string* s_newImage;
    std::wstring m_dir;
    std::wstring m_policyKey;
    std::vector<std::string> m_starts;
    unsigned m_runs = 0;
};

std::wstring* OsPatchProcess::s_suiteDir;
std::string* OsPatchProcess::s_oldImage;
std::string* OsPatchProcess::s_newImage;
using Lines = std::vector<std::string>;
}  // namespace

TEST_F(OsPatchProcess, UpdateEndToEnd) {
    SetPolicy(1);  // this test program is not signed
    Lines lines = Run(L"Qm.exe", nullptr, true, "exit new");
    // The mutex orders the generations: each one's work follows the end of the one before.
    EXPECT_EQ(lines, (Lines{"clearing old", "running old", "image-written old", "installed", "exit old",
                            "staged image", "replaced image", "handover image", "clearing new",
                            "running new -image", "exit new"}));
    std::sort(m_starts.begin(), m_starts.end());
    EXPECT_EQ(m_starts, (Lines{"start image -image", "start new -image", "start old"}));
    EXPECT_TRUE(File(L"Qm.exe") == *s_newImage);
    EXPECT_EQ(File(L"Qm.tmp"), "");
    EXPECT_EQ(File(L"Qm.new"), "<missing>");
    EXPECT_EQ(File(L"Qm.000"), "<missing>");
}

TEST_F(OsPatchProcess, UnsignedImageIsRefused) {
    // Without the waiver the unsigned image never starts and the program goes on.
    SetPolicy(0);
    Lines lines = Run(L"Qm.exe", nullptr, true, "exit old");
    EXPECT_EQ(lines, (Lines{"clearing old", "running old", "image-written old", "refused", "exit old"}));
    EXPECT_TRUE(File(L"Qm.exe") == *s_oldImage);
    EXPECT_EQ(File(L"Qm.tmp"), "");
    // The refusal released the mutex: the next start does not wait.
    EXPECT_EQ(Run(L"Qm.exe", nullptr, false, "exit old"), (Lines{"clearing old", "running old", "exit old"}));
}

TEST_F(OsPatchProcess, CrashAtEachStepLeavesAProgramThatStarts) {
    SetPolicy(1);
    struct Case {
        const char* crash;
        const char* survivor;  // the program that starts afterwards
    };
    const Case cases[] = {
        {"writing old", "old"},         // the temporary image half written
        {"image-written old", "old"},   // written, never started
        {"writing image", "old"},       // the new executable half written beside the old one
        {"staged image", "old"},        // written beside the old one, not in its place
        {"replaced image", "new"},      // in place, never started
        {"clearing new", "new"},        // started, leftovers not cleared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crash);
        TearDown();
        SetUp();
        SetPolicy(1);
        Lines lines = Run(L"Qm.exe", c.crash, true, std::string("crash ") + c.crash);
        EXPECT_EQ(lines.empty() ? "" : lines.back(), std::string("crash ") + c.crash);

        std::string survivor = c.survivor;
        lines = Run(L"Qm.exe", nullptr, false, "exit " + survivor);
        EXPECT_EQ(lines, (Lines{"clearing " + survivor, "running " + survivor, "exit " + survivor}));
        EXPECT_TRUE(File(L"Qm.exe") == (survivor == "new" ? *s_newImage : *s_oldImage));
        EXPECT_EQ(File(L"Qm.tmp"), "");
        EXPECT_EQ(File(L"Qm.new"), "<missing>");
    }
}

TEST_F(OsPatchProcess, SecondStartWaitsForTheUpdate) {
    // A program that holds the mutex (here: this test) makes a start wait.
    OsPatchLock();
    std::wstring log = m_dir + L"log1.txt";
    SetEnvironmentVariableW(ENV_LOG, log.c_str());
    HANDLE process = StartChild(m_dir + L"Qm.exe");
    ASSERT_TRUE(process);
    // The child's start may be slow on a loaded machine: wait for its first line.
    for (DWORD start = GetTickCount(); ReadAll(log) == "<missing>" && GetTickCount() - start < 20000;)
        Sleep(10);
    EXPECT_EQ(WaitForSingleObject(process, 300), (DWORD)WAIT_TIMEOUT);
    EXPECT_EQ(ReadAll(log), "start old\n");
    OsPatchUnlock();
    EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
    CloseHandle(process);
    EXPECT_EQ(ReadAll(log), "start old\nclearing old\nrunning old\nexit old\n");
}

TEST_F(OsPatchProcess, MediaCenterShell) {
    // The shell stands in as a script that leaves a mark when it runs.
    std::wstring shell = m_dir + L"ehshell.cmd";
    std::wstring mark = m_dir + L"mark.txt";
    std::string markPath(mark.begin(), mark.end());
    WriteAll(shell, "@echo shell>\"" + markPath + "\"\r\n");

    // No Media Center here: nothing starts, whatever the file.
    OsTestSetMediaCenter(-1, shell.c_str());
    if (!GetSystemMetrics(SM_MEDIACENTER))
        OsRunMediaCenterShell();
    OsTestSetMediaCenter(0, shell.c_str());
    OsRunMediaCenterShell();
    // A missing shell is not started; a present one is, through the shell.
    OsTestSetMediaCenter(1, (m_dir + L"missing.exe").c_str());
    OsRunMediaCenterShell();
    Sleep(300);
    EXPECT_EQ(ReadAll(mark), "<missing>");

    OsTestSetMediaCenter(1, L"%QM_PATCH_SHELL%");
    SetEnvironmentVariableW(L"QM_PATCH_SHELL", shell.c_str());
    OsRunMediaCenterShell();
    for (int i = 0; i < 100 && ReadAll(mark).find('\n') == std::string::npos; ++i)
        Sleep(50);
    EXPECT_EQ(ReadAll(mark), "shell\r\n");
    SetEnvironmentVariableW(L"QM_PATCH_SHELL", nullptr);
    OsTestSetMediaCenter(-1, nullptr);
}

namespace {
class OsPatchFiles : public testing::Test {
protected:
    void SetUp() override { m_dir = TestMakeTempDir(); }
    void TearDown() override {
        OsPatchTestSetPolicyKey(nullptr);
        TestRemoveTree(m_dir);
    }
    std::wstring Path(const wchar_t name[]) { return m_dir + name; }
    std::string File(const wchar_t name[]) { return ReadAll(m_dir + name); }
    std::wstring m_dir;
};

// Holds a file open as a running program holds its image: readable, renamable, not writable.
HANDLE Hold(const std::wstring& path, DWORD share = FILE_SHARE_READ | FILE_SHARE_DELETE) {
    return CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
}
}  // namespace

TEST_F(OsPatchFiles, WritesInPiecesAndTruncates) {
    std::string big(200000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 7 + i / 256);
    WriteAll(Path(L"a.exe"), std::string(300000, 'x'));
    SetFileAttributesW(Path(L"a.exe").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    ASSERT_TRUE(OsPatch(Path(L"a.exe").c_str(), big.data(), (unsigned)big.size(), 0));
    EXPECT_TRUE(File(L"a.exe") == big);
    EXPECT_EQ(GetFileAttributesW(Path(L"a.exe").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    ASSERT_TRUE(OsPatch(Path(L"a.exe").c_str(), nullptr, 0, 0));
    EXPECT_EQ(File(L"a.exe"), "");
    ASSERT_TRUE(OsPatch(Path(L"new.tmp").c_str(), "abc", 3, 0));
    EXPECT_EQ(File(L"new.tmp"), "abc");
    EXPECT_FALSE(OsPatch(Path(L"nofolder\\x.tmp").c_str(), "abc", 3, 0));
}

// A null access list (present, but null) opens the object to everyone.
static bool HasNullAccessList(SECURITY_DESCRIPTOR* descriptor) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    EXPECT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
    LocalFree(descriptor);
    return present && !acl;
}

TEST_F(OsPatchFiles, NeitherFilesNorTheMutexAreOpenToEveryone) {
    ASSERT_TRUE(OsPatch(Path(L"Qm.tmp").c_str(), "MZ", 2, 0));
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(Path(L"Qm.tmp").c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, nullptr, nullptr, &descriptor),
              (DWORD)ERROR_SUCCESS);
    EXPECT_FALSE(HasNullAccessList((SECURITY_DESCRIPTOR*)descriptor));

    OsPatchLock();
    HANDLE mutex = OpenMutexW(READ_CONTROL, FALSE, L"KW-Mutex-OsPatch");
    ASSERT_TRUE(mutex);
    descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(mutex, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                              &descriptor),
              (DWORD)ERROR_SUCCESS);
    EXPECT_FALSE(HasNullAccessList((SECURITY_DESCRIPTOR*)descriptor));
    CloseHandle(mutex);
    OsPatchUnlock();

    // What the check tells apart: a mutex made with a null access list.
    SECURITY_DESCRIPTOR open;
    InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE);
    SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &open, FALSE};
    mutex = CreateMutexW(&attributes, FALSE, nullptr);
    ASSERT_TRUE(mutex);
    descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(mutex, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr, nullptr,
                              &descriptor),
              (DWORD)ERROR_SUCCESS);
    EXPECT_TRUE(HasNullAccessList((SECURITY_DESCRIPTOR*)descriptor));
    CloseHandle(mutex);
}

TEST_F(OsPatchFiles, FileInUseMovesAside) {
    WriteAll(Path(L"Qm.exe"), "old");
    HANDLE running = Hold(Path(L"Qm.exe"));
    ASSERT_NE(running, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(OsPatch(Path(L"Qm.exe").c_str(), "new", 3, 0));
    EXPECT_EQ(File(L"Qm.exe"), "new");
    EXPECT_EQ(File(L"Qm.000"), "old");

    // The next one in use goes to the first number that can be taken.
    HANDLE second = Hold(Path(L"Qm.exe"));
    ASSERT_TRUE(OsPatch(Path(L"Qm.exe").c_str(), "newer", 5, 0));
    EXPECT_EQ(File(L"Qm.exe"), "newer");
    EXPECT_EQ(File(L"Qm.000"), "old");
    EXPECT_EQ(File(L"Qm.001"), "new");
    CloseHandle(second);
    CloseHandle(running);
}

TEST_F(OsPatchFiles, SharingViolationsAreRetried) {
    // A holder that allows no rename: only waiting helps.
    WriteAll(Path(L"a.tmp"), "old");
    HANDLE held = Hold(Path(L"a.tmp"), FILE_SHARE_READ);
    EXPECT_FALSE(OsPatch(Path(L"a.tmp").c_str(), "new", 3, 0));
    EXPECT_EQ(OsPatchOpenFile(Path(L"a.tmp").c_str(), true, 100), INVALID_HANDLE_VALUE);
    std::thread release([held] {
        Sleep(200);
        CloseHandle(held);
    });
    EXPECT_TRUE(OsPatch(Path(L"a.tmp").c_str(), "new", 3, 3000));
    release.join();
    EXPECT_EQ(File(L"a.tmp"), "new");
    EXPECT_EQ(File(L"a.000"), "<missing>");

    // Reading a missing file moves nothing aside.
    WriteAll(Path(L"b.000"), "keep");
    EXPECT_EQ(OsPatchOpenFile(Path(L"b.exe").c_str(), false, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(File(L"b.000"), "keep");
}

TEST_F(OsPatchFiles, ReplaceFileNeverLeavesHalfAFile) {
    WriteAll(Path(L"Qm.exe"), "old");
    ASSERT_TRUE(OsPatchReplaceFile(Path(L"Qm.exe").c_str(), "new", 3, 0));
    EXPECT_EQ(File(L"Qm.exe"), "new");
    EXPECT_EQ(File(L"Qm.new"), "<missing>");

    // In use past the wait: the running file moves aside and the new one takes its name.
    HANDLE running = Hold(Path(L"Qm.exe"));
    ASSERT_TRUE(OsPatchReplaceFile(Path(L"Qm.exe").c_str(), "newer", 5, 100));
    EXPECT_EQ(File(L"Qm.exe"), "newer");
    EXPECT_EQ(File(L"Qm.000"), "new");
    EXPECT_EQ(File(L"Qm.new"), "<missing>");
    CloseHandle(running);

    // Neither replaceable nor movable: the old file stays whole.
    running = Hold(Path(L"Qm.exe"), FILE_SHARE_READ);
    EXPECT_FALSE(OsPatchReplaceFile(Path(L"Qm.exe").c_str(), "newest", 6, 100));
    EXPECT_EQ(File(L"Qm.exe"), "newer");
    EXPECT_EQ(File(L"Qm.new"), "<missing>");
    CloseHandle(running);
}

TEST_F(OsPatchFiles, RelaunchCommandLine) {
    struct Case {
        const wchar_t* own;
        bool image;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"\"C:\\Old Dir\\Qm.exe\" -windowed", true, L"\"C:\\New\\Qm.tmp\" -windowed -image"},
        {L"\"C:\\Old Dir\\Qm.exe\" -windowed", false, L"\"C:\\New\\Qm.tmp\" -windowed"},
        {L"\"C:\\Old Dir\\Qm.exe\"", true, L"\"C:\\New\\Qm.tmp\" -image"},
        {L"C:\\Qm.exe", false, L"\"C:\\New\\Qm.tmp\""},
        {L"C:\\Qm.exe  -a  -b", false, L"\"C:\\New\\Qm.tmp\"  -a  -b"},
        {L"\"C:\\Qm.exe\"x -a", false, L"\"C:\\New\\Qm.tmp\" -a"},
        {L"\"C:\\Qm.exe -a", false, L"\"C:\\New\\Qm.tmp\""},  // unclosed quote
    };
    for (const Case& c : cases) {
        wchar_t line[520];
        unsigned length = OsPatchMakeCommandLine(line, 520, L"C:\\New\\Qm.tmp", c.own, c.image);
        EXPECT_STREQ(line, c.expected) << c.own;
        EXPECT_EQ(length, wcslen(c.expected));
    }
    // Too long for the buffer: nothing, rather than a cut argument.
    wchar_t small[20];
    EXPECT_EQ(OsPatchMakeCommandLine(small, 20, L"C:\\New\\Qm.tmp", L"Qm.exe -windowed", true), 0u);
    EXPECT_STREQ(small, L"");
}

TEST_F(OsPatchFiles, SignatureCheckAndPolicy) {
    LogQueue* logQ = LogQueueCreate(0);
    wchar_t exe[PATH_MAX_CHARS];
    ASSERT_TRUE(OsPathGetExeFile(exe, PATH_MAX_CHARS));
    WriteAll(Path(L"garbage.exe"), "MZ not a program");
    std::wstring key = L"Software\\Karnwork\\QmPatchTest" + std::to_wstring(GetCurrentProcessId());
    OsPatchTestSetPolicyKey(key.c_str());

    // This test program is not signed, and garbage is no program.
    EXPECT_FALSE(OsPatchVerifyImage(exe));
    EXPECT_FALSE(OsPatchVerifyImage(Path(L"garbage.exe").c_str()));
    int severity;
    const wchar_t* text = LogQueueGet(logQ, &severity);
    ASSERT_TRUE(text);
    EXPECT_EQ(severity, 2);
    EXPECT_TRUE(wcsstr(text, L"has no valid signature")) << text;

    // Only a non-zero policy value of the local machine waives the check.
    HKEY policy = OsRegCreateKey(HKEY_LOCAL_MACHINE, key.c_str(), KEY_ALL_ACCESS);
    ASSERT_TRUE(policy);
    OsRegWriteDword(policy, OS_PATCH_POLICY_VALUE, 0);
    EXPECT_FALSE(OsPatchVerifyImage(exe));
    OsRegWriteDword(policy, OS_PATCH_POLICY_VALUE, 1);
    EXPECT_TRUE(OsPatchVerifyImage(exe));
    OsRegCloseKey(policy);
    HKEY user = OsRegCreateKey(HKEY_CURRENT_USER, key.c_str(), KEY_ALL_ACCESS);
    OsRegWriteDword(user, OS_PATCH_POLICY_VALUE, 1);
    OsRegCloseKey(user);
    OsRegDeleteKey(HKEY_LOCAL_MACHINE, key.c_str());
    EXPECT_FALSE(OsPatchVerifyImage(exe));
    OsRegDeleteKey(HKEY_CURRENT_USER, key.c_str());
    LogQueueDestroy(logQ);
}

TEST_F(OsPatchFiles, RefusedInstallKeepsTheProgram) {
    // The refused image is written beside the target, checked, emptied and never started.
    std::wstring key = L"Software\\Karnwork\\QmPatchTest" + std::to_wstring(GetCurrentProcessId());
    OsPatchTestSetPolicyKey(key.c_str());
    WriteAll(Path(L"Qm.exe"), "old");
    LogQueue* logQ = LogQueueCreate(0);
    EXPECT_FALSE(OsPatchInstall("MZ unsigned", 11, Path(L"Qm.exe").c_str(), true));
    EXPECT_EQ(File(L"Qm.exe"), "old");
    EXPECT_EQ(File(L"Qm.tmp"), "");
    bool refused = false;
    int severity;
    while (const wchar_t* text = LogQueueGet(logQ, &severity))
        refused |= wcsstr(text, L"refused") != nullptr && severity == 2;
    EXPECT_TRUE(refused);
    LogQueueDestroy(logQ);

    // The mutex is free again.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"KW-Mutex-OsPatch");
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

TEST_F(OsPatchFiles, AbandonedMutexIsTaken) {
    // A holder that ends without releasing while another handle keeps the
    // mutex alive: the wait reports it abandoned, and that is ownership.
    HANDLE holder = nullptr;
    std::thread thread([&holder] { holder = CreateMutexW(nullptr, TRUE, L"KW-Mutex-OsPatch"); });
    thread.join();
    ASSERT_TRUE(holder);
    OsPatchLock();
    OsPatchUnlock();
    OsPatchLock();  // and again, now released normally
    OsPatchUnlock();
    CloseHandle(holder);
}

TEST(OsPatchDeath, UnwritableImageIsFatal) {
    std::wstring dir = TestMakeTempDir();
    std::wstring target = dir + L"Qm.exe";
    WriteAll(target, "old");
    CreateDirectoryW((dir + L"Qm.tmp").c_str(), nullptr);  // a folder where the image goes
    EXPECT_EXIT(OsPatchInstall("MZ", 2, target.c_str(), false), testing::ExitedWithCode(1),
                "Unable to write patch file '.*Qm.tmp'");
    TestRemoveTree(dir);
}

TEST(OsPatchDeath, LockedImageNamesAreSkipped) {
    // Images that cannot be replaced nor moved: the next number is taken, and
    // a file that will not start is fatal with its name.
    std::wstring dir = TestMakeTempDir();
    std::wstring key = L"Software\\Karnwork\\QmPatchTest" + std::to_wstring(GetCurrentProcessId());
    HKEY policy = OsRegCreateKey(HKEY_LOCAL_MACHINE, key.c_str(), KEY_ALL_ACCESS);
    OsRegWriteDword(policy, OS_PATCH_POLICY_VALUE, 1);
    OsRegCloseKey(policy);
    OsPatchTestSetPolicyKey(key.c_str());
    WriteAll(dir + L"Qm.exe", "old");
    WriteAll(dir + L"Qm.tmp", "running");
    WriteAll(dir + L"Qm.000", "running");
    HANDLE tmp = Hold(dir + L"Qm.tmp", FILE_SHARE_READ);
    HANDLE first = Hold(dir + L"Qm.000", FILE_SHARE_READ);
    EXPECT_EXIT(OsPatchInstall("not a program", 13, (dir + L"Qm.exe").c_str(), true), testing::ExitedWithCode(1),
                "Unable to execute patch file '.*Qm.001'");
    CloseHandle(first);
    CloseHandle(tmp);
    OsPatchTestSetPolicyKey(nullptr);
    OsRegDeleteKey(HKEY_LOCAL_MACHINE, key.c_str());
    TestRemoveTree(dir);
}
