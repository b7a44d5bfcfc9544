// Qm.exe run as the player runs it: a copy in a folder of its own, its log
// read from the standard error handle it is given, its window found by class
// and title.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tools/hostrun/hostfolder.h"

class QmRun {
public:
    ~QmRun();
    // A fresh folder with a copy of the program beside this test program.
    static std::wstring MakeFolder();
    static void RemoveFolder(const std::wstring& folder);

    // Starts the program and waits for its first line (or its end).
    bool Start(const std::wstring& folder, const std::wstring& args = L"");
    // Waits until the log holds the text; false after ms.
    bool WaitLog(const char text[], DWORD ms);
    // The exit code, or STILL_ACTIVE when the program did not end within ms.
    DWORD WaitExit(DWORD ms);
    std::string Log();
    DWORD Id() const { return m_id; }

private:
    bool Launch(const std::wstring& folder, const std::wstring& args);
    // Ends the program if it runs and forgets it and its log.
    void End();
    std::string DescribeThreads() const;
    static DWORD WINAPI ReadProc(void* param);

    HANDLE m_process = nullptr;
    HANDLE m_read = nullptr;
    HANDLE m_reader = nullptr;
    DWORD m_id = 0;
    CRITICAL_SECTION m_lock;
    bool m_lockMade = false;
    std::string m_log;
    volatile LONG m_peekFailures = 0;
    DWORD m_peekError = 0;
};

// The folder of this test program, ending in a backslash.
std::wstring QmTestFolder();
// A scratch folder of the host's beside this test program, by name: Wine
// numbers processes afresh in every prefix, so a folder named by the process
// id may be another worktree's run's at the same moment.
HostFolder::At QmHostFolderBeside(const char name[]);
// The program's game window, or null.
HWND QmFindWindow();
// The program's native windows: its dialogs are of this class.
extern const char QM_DIALOG_CLASS[];
// A visible top-level window of the class, titled with the product's name,
// that the process owns; or null.
HWND QmFindNativeWindow(const char className[], DWORD processId);
// True when the texts appear in the log in this order; otherwise false and
// *missing names the first that did not follow.
bool QmLogInOrder(const std::string& log, const std::vector<std::string>& texts, std::string* missing);
// The log's lines that hold the text, each with its line break; empty when none does.
std::string QmLogLinesWith(const std::string& log, const char text[]);

// The archive beside the program, made by the content generator with the
// stand-in servers' settings and their login library (a failure fails the test).
void QmMakeContent(const std::wstring& folder, unsigned filePort);

// The copy under test is the registered installation, as a player's is:
// no installer, the update splash. The value is put back afterwards.
class QmInstalledAt {
public:
    explicit QmInstalledAt(const std::wstring& exe);
    ~QmInstalledAt();
    QmInstalledAt(const QmInstalledAt&) = delete;
    QmInstalledAt& operator=(const QmInstalledAt&) = delete;

private:
    HKEY m_key = nullptr;
    wchar_t m_old[MAX_PATH] = {};
    bool m_hadOld = false;
};
