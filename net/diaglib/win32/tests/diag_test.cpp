// The diagnostic tool run against peers on 127.0.0.1 and harmless commands,
// its window driven by messages, and the log it writes.
#include <winsock2.h>

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "base/os/win32/exe/exeaddr.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "net/diaglib/win32/diag.h"
#include "net/diaglib/win32/diagtest.h"

namespace {

// A web peer on a loopback port: answers one request (or holds it unanswered).
class WebPeer {
public:
    // Binding to port 0 lets the system pick a free port, and getsockname reads back which one.
    // The thread starts last, when the socket is already listening, so Serve can accept at once
    // and a client may connect as soon as the constructor returns.
    explicit WebPeer(bool answer) : m_answer(answer) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, (sockaddr*)&addr, sizeof(addr));
        int length = sizeof(addr);
        getsockname(m_listen, (sockaddr*)&addr, &length);
        m_port = ntohs(addr.sin_port);
        listen(m_listen, 4);
        m_thread = std::thread([this] { Serve(); });
    }
    // Closing the listener releases a thread still blocked in accept, so the join also ends when
    // no client ever came. WSACleanup follows the join because Serve uses sockets until it
    // returns.
    ~WebPeer() {
        closesocket(m_listen);
        m_stop = true;
        m_thread.join();
        WSACleanup();
    }
    unsigned Port() const { return m_port; }
    // Nothing is appended once the reply goes out, so the text is complete for a test that asks
    // after its run has ended.
    std::string Request() const { return m_request; }

private:
    void Serve() {
        // One connection is served. The listen backlog completes further connects by itself, which
        // is enough for a client that only checks whether it can connect.
        SOCKET peer = accept(m_listen, nullptr, nullptr);
        if (peer == INVALID_SOCKET)
            return;
        char buffer[1024];
        // TCP may deliver the request in pieces, so it is gathered until the blank line that ends
        // the headers, or until the client closes.
        while (m_request.find("\r\n\r\n") == std::string::npos) {
            int got = recv(peer, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            m_request.append(buffer, got);
        }
        if (m_answer) {
            const char reply[] = "HTTP/1.1 200 OK\r\n\r\n<html><body>203.0.113.7</body></html>";
            // One less than the array's size, to keep the string's terminator off the wire.
            send(peer, reply, sizeof(reply) - 1, 0);
        } else {
            // Holds the connection open without a reply. recv returns 0 or an error when the
            // client closes its end, which is what lets a canceled request free this thread.
            while (!m_stop && recv(peer, buffer, sizeof(buffer), 0) > 0)
                ;
        }
        closesocket(peer);
    }
    bool m_answer;
    SOCKET m_listen;
    unsigned m_port = 0;
    std::string m_request;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Literal addresses answer with themselves; any other name with nothing.
const DiagResolver LITERAL_RESOLVER = {
    [](unsigned* cancelId, FDiagLookupDone done, const wchar_t name[], unsigned port, uintptr_t user) {
        *cancelId = 1;
        NetAddress addr;
        const bool literal = AddrFromString(&addr, name, port);
        // The answer is given before resolve returns, so no lookup is left pending and the empty
        // cancel below still keeps to one answer each. For a name that is no literal the count is
        // 0 and addr carries no result.
        done(user, name, literal ? 1 : 0, &addr);
    },
    [](FDiagLookupDone, unsigned) {},
};

// Stays empty unless the tool opens a log, which is how the cancel test knows that nothing was
// offered.
std::wstring s_opened;
void OnOpen(const wchar_t path[]) {
    s_opened = path;
}

// Reads the raw bytes, so the carriage returns can be checked. A missing file gives an empty
// string, which then fails the searches for expected text.
std::string ReadFileText(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "";
    std::string text(GetFileSize(file, nullptr), '\0');
    DWORD got = 0;
    ReadFile(file, &text[0], (DWORD)text.size(), &got, nullptr);
    CloseHandle(file);
    return text;
}

// The 2 here and the 3000 below repeat ID_BUTTON and ID_STATUS of diagwnd.cpp, which are private
// to that file; they must change together. A window already gone gives an empty string.
std::string ButtonText(HWND window) {
    char text[64] = "";
    GetWindowTextA(GetDlgItem(window, 2), text, sizeof(text));
    return text;
}

std::string StatusText(HWND window, unsigned row) {
    char text[64] = "";
    GetDlgItemTextA(window, 3000 + row, text, sizeof(text));
    return text;
}

// The caption the button was last given, heard in the window's own thread:
// once the click ends the run, the window may close before another thread reads it.
WNDPROC s_buttonProc;
// Written in the window's thread and read by the driver after its SendMessageA has returned, so
// the two don't overlap.
std::string s_buttonSet;

LRESULT CALLBACK HearButton(HWND button, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SETTEXT && lParam) {
        // Whether lParam points to wide or ANSI text depends on the window procedure in place, and
        // setting one through SetWindowLongPtrW makes the window a Unicode one. Both forms end up
        // as the same narrow string.
        if (IsWindowUnicode(button)) {
            char text[64] = "";
            WideCharToMultiByte(CP_ACP, 0, (const wchar_t*)lParam, -1, text, sizeof(text), nullptr, nullptr);
            s_buttonSet = text;
        } else {
            s_buttonSet = (const char*)lParam;
        }
    }
    // The message still goes on to the button's own procedure, so the caption really changes.
    return CallWindowProcW(s_buttonProc, button, msg, wParam, lParam);
}

// What the driver thread saw and did.
struct Drive {
    std::atomic<HWND> window{nullptr};
    // Set before DiagRun, because the driver thread starts inside it and reads this without a
    // lock.
    bool cancel = false;
    // Written by the driver thread; the tests read it after joining that thread.
    std::string sawButton;
    std::thread thread;
};
// The shown hook receives only the window, so the current test's Drive is reached through this
// pointer.
Drive* s_drive;

// Polls every 10 ms, up to 3000 times, about 30 seconds of sleep in all. If the awaited state
// never shows, sawButton stays empty and the test's comparison fails.
void DriverLoop(Drive* drive) {
    HWND window = drive->window;
    for (unsigned i = 0; i < 3000; ++i) {
        // Row 2 is the third test, the one with the silent peer. Clicking only once it reports
        // "Testing..." makes the cancel hit a request that is being held, not one of the quick
        // commands before it.
        if (drive->cancel && StatusText(window, 2) == "Testing...") {
            HWND button = GetDlgItem(window, 2);
            // Cleared first, so that what is heard comes from this click and not from an earlier
            // one.
            s_buttonSet.clear();
            s_buttonProc = (WNDPROC)SetWindowLongPtrW(button, GWLP_WNDPROC, (LONG_PTR)HearButton);
            // Sent, not posted: the caption the click sets is heard before this returns.
            SendMessageA(window, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), (LPARAM)button);
            drive->sawButton = s_buttonSet;
            return;
        }
        if (!drive->cancel && ButtonText(window) == "&View results") {
            // Taken before the click, since the click closes the window. The message is posted, so
            // the driver doesn't wait on a dialog that is going away.
            drive->sawButton = ButtonText(window);
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), (LPARAM)GetDlgItem(window, 2));
            return;
        }
        Sleep(10);
    }
}

// Called in the dialog's own thread during WM_INITDIALOG, before that message has returned.
// Driving the window from here would hold up the messages it waits for, hence a thread of its own.
void OnShown(void* window) {
    s_drive->window = (HWND)window;
    s_drive->thread = std::thread(DriverLoop, s_drive);
}

struct DiagFixture : testing::Test {
    static void SetUpTestSuite() { W9xInstall(); }
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes running at the same time from writing the same log.
        m_log = std::wstring(temp) + L"qm-diag-" + std::to_wstring(GetCurrentProcessId()) + L"-" + DiagGetLogName();
        s_opened.clear();
        s_drive = &m_drive;
        DiagTestSetOpenProc(OnOpen);
        DiagTestSetShownHook(OnShown);
        DiagTestSetResolver(&LITERAL_RESOLVER);
    }
    void TearDown() override {
        // The tests join the driver themselves; this covers one that returned early, because
        // destroying a std::thread that is still joinable ends the process.
        if (m_drive.thread.joinable())
            m_drive.thread.join();
        // The table was a local of the test body and no longer exists here, so the pointer to it
        // is replaced before anything can read it again. The other settings are global too and
        // would carry over into the next test.
        DiagTestSetTable(nullptr);
        DiagTestSetPorts(6112, 80);
        DiagTestSetOpenProc(nullptr);
        DiagTestSetShownHook(nullptr);
        DiagTestSetResolver(nullptr);
        DeleteFileW(m_log.c_str());
    }
    std::wstring m_log;
    Drive m_drive;
};

TEST_F(DiagFixture, RunsEveryTestWritesTheLogAndOffersIt) {
    WebPeer web(true);
    WebPeer open(true);  // accepts connections: the connection test's first port
    // Held in a variable because the table stores only the pointer from c_str, which must stay
    // valid until DiagRun returns.
    const std::wstring webHost = L"127.0.0.1:" + std::to_wstring(web.Port());
    const DiagTest table[DIAG_ROWS] = {
        {"Gathering adapter settings", DIAG_KIND_COMMAND, "cmd /c echo adapter line", {L""}},
        {"Detecting network connections", DIAG_KIND_COMMAND, "cmd /c exit 1", {L""}},
        {"Discovering external address", DIAG_KIND_HTTP_ADDRESS, nullptr, {webHost.c_str()}},
        {"Checking server connectivity", DIAG_KIND_CONNECT, nullptr, {L"127.0.0.1", L"diag.invalid"}},
        {"Tracing network paths", DIAG_KIND_ROUTE, "cmd /c echo trace", {L"127.0.0.1"}},
        {"Running DirectX diagnostic", DIAG_KIND_COMMAND, "cmd /c echo last", {L""}},
    };
    DiagTestSetTable(table);
    // The second port has no listener: refused.
    DiagTestSetPorts(open.Port(), web.Port() == 1 ? 2 : 1);
    DiagRun(m_log.c_str());
    // DiagRun can return while the driver is still finishing, so sawButton is read only after the
    // join.
    m_drive.thread.join();
    EXPECT_EQ(m_drive.sawButton, "&View results");
    EXPECT_EQ(s_opened, m_log);

    const std::string log = ReadFileText(m_log);
    // Each piece is searched for on its own, so their order in the log is not checked. Together
    // they cover the heading, a command's output, a failing exit code, the address from the web
    // peer, both connect results, a failed lookup and the closing lines.
    const std::string expected[] = {
        "Karnwork diagnostic utility [",
        "\r\n= Gathering adapter settings\r\n",
        "*--> cmd /c echo adapter line  <--*\r\nadapter line",
        "'cmd /c exit 1 ' exit code 1\r\nCompleted in",
        "203.0.113.7\r\n\r\n",
        "127.0.0.1\r\n",
        "127.0.0.1:" + std::to_string(open.Port()) + " - connect succeeded\r\n",
        " - connect failed\r\n",
        "diag.invalid - address lookup failed\r\n",
        "*--> cmd /c echo trace 127.0.0.1 <--*\r\ntrace 127.0.0.1",
        "Completed in ",
        "= Result\r\n",
        "Test complete\r\n<EOF>\r\n",
    };
    for (const std::string& text : expected)
        EXPECT_NE(log.find(text), std::string::npos) << text << "\n---\n" << log;
    // A carriage return straight after a line feed is right only when it starts an empty line, so
    // both searches must stop at the same place.
    EXPECT_EQ(log.find("\n\r"), log.find("\n\r\n"));  // no stray carriage returns
    EXPECT_EQ(web.Request(), "GET /index.html HTTP/1.1\r\nHost: " + std::string(webHost.begin(), webHost.end()) +
                                 "\r\n\r\n");
}

TEST_F(DiagFixture, CancelEndsTheRunningTestAndOffersNothing) {
    WebPeer silent(false);
    const std::wstring host = L"127.0.0.1:" + std::to_wstring(silent.Port());
    const DiagTest table[DIAG_ROWS] = {
        {"One", DIAG_KIND_COMMAND, "cmd /c echo one", {L""}},
        {"Two", DIAG_KIND_COMMAND, "cmd /c echo two", {L""}},
        {"Silent", DIAG_KIND_HTTP_ADDRESS, nullptr, {host.c_str()}},
        {"Four", DIAG_KIND_COMMAND, "cmd /c echo four", {L""}},
        {"Five", DIAG_KIND_COMMAND, "cmd /c echo five", {L""}},
        {"Six", DIAG_KIND_COMMAND, "cmd /c echo six", {L""}},
    };
    DiagTestSetTable(table);
    // Switches the driver from waiting for the results button to clicking during row 2.
    m_drive.cancel = true;
    const DWORD start = GetTickCount();
    DiagRun(m_log.c_str());
    m_drive.thread.join();
    // 10000 ms is also the limit in DiagWaitTest, so staying below it shows that the cancel event
    // ended the wait and not the timeout.
    EXPECT_LT(GetTickCount() - start, 10000u);  // the wait for the silent peer ended early
    EXPECT_EQ(m_drive.sawButton, "Canceling");
    EXPECT_TRUE(s_opened.empty());
    const std::string log = ReadFileText(m_log);
    EXPECT_NE(log.find("Test canceled\r\n<EOF>"), std::string::npos) << log;
    // The cancel came in row 2, and the worker checks the flag before each row's heading, so the
    // fourth test must not appear at all.
    EXPECT_EQ(log.find("= Four"), std::string::npos) << log;
}

// The DirectX report goes to a file in the temporary folder, whose path may
// hold spaces: the command line quotes it, and the report reaches the log.
TEST_F(DiagFixture, TheReportFileIsQuotedInItsCommandLine) {
    wchar_t temp[MAX_PATH], savedTmp[MAX_PATH] = L"", savedTemp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    // The spaces in the name are the point: unquoted, the path would reach the command as several
    // arguments.
    const std::wstring folder = std::wstring(temp) + L"qm diag " + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // Whether each variable existed is kept apart from its value, because restoring one that did
    // not exist means removing it, which a null value does below.
    const bool hadTmp = GetEnvironmentVariableW(L"TMP", savedTmp, MAX_PATH) != 0;
    const bool hadTemp = GetEnvironmentVariableW(L"TEMP", savedTemp, MAX_PATH) != 0;
    // GetTempPathW looks at TMP before TEMP; setting both sends the report here whichever is used.
    // The log's own path was built in SetUp from the old setting, so it lies outside this folder.
    SetEnvironmentVariableW(L"TMP", folder.c_str());
    SetEnvironmentVariableW(L"TEMP", folder.c_str());
    // The caret keeps the report's text out of the command line the log repeats.
    const DiagTest table[DIAG_ROWS] = {
        {"One", DIAG_KIND_COMMAND, "cmd /c echo one", {L""}},
        {"Two", DIAG_KIND_COMMAND, "cmd /c echo two", {L""}},
        {"Three", DIAG_KIND_COMMAND, "cmd /c echo three", {L""}},
        {"Four", DIAG_KIND_COMMAND, "cmd /c echo four", {L""}},
        {"Five", DIAG_KIND_COMMAND, "cmd /c echo five", {L""}},
        {"Running DirectX diagnostic", DIAG_KIND_DIRECTX, "cmd /c echo dx^-report>", {L""}},
    };
    DiagTestSetTable(table);
    DiagRun(m_log.c_str());
    m_drive.thread.join();
    SetEnvironmentVariableW(L"TMP", hadTmp ? savedTmp : nullptr);
    SetEnvironmentVariableW(L"TEMP", hadTemp ? savedTemp : nullptr);
    // RemoveDirectoryW succeeds only on an empty folder, so this also proves that RunDirectX
    // deleted its file.
    const bool removed = RemoveDirectoryW(folder.c_str());
    const std::string log = ReadFileText(m_log);
    EXPECT_NE(log.find("dx-report"), std::string::npos) << log;
    EXPECT_TRUE(removed);  // the report's file is gone with it
}

// The cases sit on the borders between classes: 4.0 against 5.0, and 5.0 against 5.1. The last
// uses a platform id that is neither Windows line, where even 5.0 must fall through to class 3.
TEST(Diag, VersionClassesAndRouteCommands) {
    const struct {
        unsigned platform, major, minor, versionClass;
    } cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0}, {VER_PLATFORM_WIN32_NT, 4, 0, 1}, {VER_PLATFORM_WIN32_NT, 3, 51, 1},
        {VER_PLATFORM_WIN32_NT, 5, 0, 2},       {VER_PLATFORM_WIN32_NT, 5, 1, 3}, {VER_PLATFORM_WIN32_NT, 6, 1, 3},
        {3, 5, 0, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiagVersionClass(c.platform, c.major, c.minor), c.versionClass) << c.major << "." << c.minor;
    EXPECT_STREQ(DiagRouteCommand(0), "tracert -w 500");
    EXPECT_STREQ(DiagRouteCommand(1), "tracert -w 500");
    EXPECT_STREQ(DiagRouteCommand(2), "pathping -w 500 -q 3");
    EXPECT_STREQ(DiagRouteCommand(3), "pathping -w 500 -q 3 -4");
}

TEST(Diag, LineEndsOfTheLogFile) {
    const char text[] = "a\r\nb\n\0c\rd\n";
    char out[32];
    unsigned count = 0;
    // The array's size less the terminator counts the zero byte in the middle, where strlen would
    // stop after 5 characters. Of the 10 bytes, two carriage returns and the zero are dropped and
    // three carriage returns are added, so the result is again 10 bytes long.
    DiagToCrLf(text, sizeof(text) - 1, out, &count);
    EXPECT_EQ(std::string(out, count), "a\r\nb\r\ncd\r\n");
}

}  // namespace
