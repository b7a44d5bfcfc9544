// Start-up: the time from the process's creation to its first presented
// frame, and its resident memory at the login screen, of Qm.exe against the
// stand-in servers (on its own content, as the program tests run it), beside
// the floor under Wine: bench/floor, the least program that makes the same
// window and Direct3D 9 device and presents. The two run in alternating
// rounds after a first run of each that is not counted (it fills the caches
// of the disk and of Wine). Prints each round, the best of each side and their
// ratio, and the client's own steps in its best round (its log's times).
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "qm/main/tests/qmrun.h"
#include "tools/standin/servers/siroadrun.h"

namespace {

const unsigned ROUNDS = 5;
const DWORD START_MS = 120000;
// At the login screen the first screens have loaded what they show; memory is
// read once the screen has stood this long.
const DWORD SETTLE_MS = 3000;

struct Figures {
    unsigned firstFrameMs = 0;
    double residentMb = 0;
    std::string steps;  // the program's own, one a line
};

double ResidentMb(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof(counters);
    const bool read = process && GetProcessMemoryInfo(process, &counters, sizeof(counters));
    if (process)
        CloseHandle(process);
    return read ? (double)counters.WorkingSetSize / (1024 * 1024) : 0;
}

// The number in "(N ms)" after the text, or -1.
int StepMs(const std::string& log, const char text[]) {
    const size_t at = log.find(text);
    if (at == std::string::npos)
        return -1;
    const size_t open = log.find('(', at + std::strlen(text));
    return open == std::string::npos ? -1 : std::atoi(log.c_str() + open + 1);
}

// The steps' lines of the log that start with the prefix, up to the first frame.
std::string Steps(const std::string& log, const std::string& prefix) {
    std::string steps;
    int last = 0;
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
        const size_t end = log.find('\n', at);
        const size_t from = at + prefix.size();
        const std::string line = log.substr(from, end == std::string::npos ? std::string::npos : end - from);
        const size_t open = line.rfind(" (");
        if (open == std::string::npos || line.find(" ms)", open) == std::string::npos)
            continue;
        const int ms = std::atoi(line.c_str() + open + 2);
        char row[160];
        std::snprintf(row, sizeof(row), "  %-28s %6d ms  (+%d)\n", line.substr(0, open).c_str(), ms, ms - last);
        steps += row;
        last = ms;
        if (line.find("first frame presented") != std::string::npos)
            break;
    }
    return steps;
}

std::optional<Figures> RunClient(const std::wstring& folder, unsigned authPort) {
    QmRun run;
    if (!run.Start(folder, L"-windowed -authsrv 127.0.0.1:" + std::to_wstring(authPort)))
        return std::nullopt;
    if (!run.WaitLog("Client: first frame presented", START_MS) || !run.WaitLog("Login: step", START_MS)) {
        std::fprintf(stderr, "%s\n", run.Log().c_str());
        return std::nullopt;
    }
    Sleep(SETTLE_MS);
    Figures figures;
    const std::string log = run.Log();
    figures.firstFrameMs = (unsigned)StepMs(log, "Client: first frame presented");
    figures.residentMb = ResidentMb(run.Id());
    figures.steps = Steps(log, "Client: ");
    if (HWND window = QmFindWindow())
        PostMessageA(window, WM_CLOSE, 0, 0);
    run.WaitExit(60000);
    return figures;
}

// The floor's steps go to a file in the folder, read as it grows.
std::optional<Figures> RunFloor(const std::wstring& folder) {
    const std::wstring out = folder + L"floor.log";
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    STARTUPINFOW start = {};
    start.cb = sizeof(start);
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = file;
    start.hStdError = file;
    PROCESS_INFORMATION info;
    std::wstring commandLine = L"\"" + QmTestFolder() + L"qm_main_startfloor.exe\"";
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &start, &info);
    CloseHandle(file);
    if (!started)
        return std::nullopt;
    CloseHandle(info.hThread);
    auto read = [&] {
        std::string text;
        HANDLE in = CreateFileW(out.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
        if (in == INVALID_HANDLE_VALUE)
            return text;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(in, buffer, sizeof(buffer), &got, nullptr) && got)
            text.append(buffer, got);
        CloseHandle(in);
        return text;
    };
    std::optional<Figures> figures;
    for (DWORD t = GetTickCount(); GetTickCount() - t < START_MS; Sleep(20)) {
        const std::string log = read();
        if (log.find("Floor: first frame presented") == std::string::npos) {
            if (WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0)
                break;
            continue;
        }
        Sleep(SETTLE_MS);
        figures.emplace();
        figures->firstFrameMs = (unsigned)StepMs(log, "Floor: first frame presented");
        figures->residentMb = ResidentMb(info.dwProcessId);
        figures->steps = Steps(log, "Floor: ");
        for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, L"Floor_Dx_Window_Class", nullptr));) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == info.dwProcessId)
                PostMessageW(window, WM_CLOSE, 0, 0);
        }
        break;
    }
    if (WaitForSingleObject(info.hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    if (!figures)
        std::fprintf(stderr, "the floor did not present: %s\n", read().c_str());
    return figures;
}

}  // namespace

TEST(StartBench, FirstFrameAndLoginMemoryAgainstTheFloor) {
    const std::wstring folder = QmRun::MakeFolder();
    QmInstalledAt installed(folder + L"Qm.exe");
    standin::RoadServers servers(true);
    ASSERT_NO_FATAL_FAILURE(QmMakeContent(folder, servers.FilePort()));
    ASSERT_TRUE(RunClient(folder, servers.AuthPort()));
    ASSERT_TRUE(RunFloor(folder));
    std::vector<Figures> client, floor;
    std::printf("%-6s %16s %16s %14s %14s\n", "round", "client frame ms", "floor frame ms", "client MB", "floor MB");
    for (unsigned round = 0; round < ROUNDS; ++round) {
        // Each side goes first in every other round.
        std::optional<Figures> c, f;
        if (round & 1) {
            f = RunFloor(folder);
            c = RunClient(folder, servers.AuthPort());
        } else {
            c = RunClient(folder, servers.AuthPort());
            f = RunFloor(folder);
        }
        ASSERT_TRUE(c && f);
        std::printf("%-6u %16u %16u %14.1f %14.1f\n", round + 1, c->firstFrameMs, f->firstFrameMs, c->residentMb,
                    f->residentMb);
        client.push_back(*c);
        floor.push_back(*f);
    }
    auto byFrame = [](const Figures& a, const Figures& b) { return a.firstFrameMs < b.firstFrameMs; };
    auto byMemory = [](const Figures& a, const Figures& b) { return a.residentMb < b.residentMb; };
    const Figures& bestClient = *std::min_element(client.begin(), client.end(), byFrame);
    const Figures& bestFloor = *std::min_element(floor.begin(), floor.end(), byFrame);
    const double clientMb = std::min_element(client.begin(), client.end(), byMemory)->residentMb;
    const double floorMb = std::min_element(floor.begin(), floor.end(), byMemory)->residentMb;
    std::printf("\n%-32s %10s %10s %8s %6s\n", "best of each", "client", "floor", "ratio", "goal");
    std::printf("%-32s %10u %10u %8.2f %6s\n", "first frame presented (ms)", bestClient.firstFrameMs,
                bestFloor.firstFrameMs, (double)bestClient.firstFrameMs / bestFloor.firstFrameMs, "1.3");
    std::printf("%-32s %10.1f %10.1f %8.2f %6s\n", "resident at the login (MB)", clientMb, floorMb,
                clientMb / floorMb, "1.5");
    std::printf("\nthe client's steps in its best round:\n%s", bestClient.steps.c_str());
    std::printf("\nthe floor's steps in its best round:\n%s", bestFloor.steps.c_str());
    QmRun::RemoveFolder(folder);
}
