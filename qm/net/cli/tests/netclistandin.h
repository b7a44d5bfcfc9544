// The network client beside the stand-ins, for the tests of the screens
// that talk to it: the stand-in login library (built beside the test
// program) in an archive of the test's own, and the client started on the
// active event context, whose posted events reach the frames, against a
// stand-in authentication server on 127.0.0.1.
#pragma once

// Before the Windows headers: a frame type and a Windows function share a name.
#include "engine/frame/frame.h"

#include <windows.h>

#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/event/event.h"
#include "qm/net/cli/netcli.h"
#include "qm/net/cli/netcliportal.h"
#include "tools/standin/sicrypt.h"

// A whole file's bytes (none when it cannot be read).
inline std::vector<uint8_t> NetCliStandinReadWhole(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, bytes.data(), (DWORD)bytes.size(), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

// The stand-in login library's bytes, read from beside this program.
inline std::vector<uint8_t> NetCliStandinPortalBytes() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe);
    path.resize(path.find_last_of(L"\\/") + 1);
    return NetCliStandinReadWhole(path + L"standin_portal.dll");
}

class CNetCliStandin {
public:
    CNetCliStandin() {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const std::wstring stem = std::wstring(temp) + L"qm_netstandin_" + std::to_wstring(GetCurrentProcessId());
        m_folder = stem + L"_dir";
        m_archivePath = stem + L".dat";
        CreateDirectoryW(m_folder.c_str(), nullptr);
    }
    ~CNetCliStandin() {
        Stop();
        DeleteFileW(m_archivePath.c_str());
        DeleteFileW((m_folder + L"\\" PORTAL_DLL_NAME).c_str());
        RemoveDirectoryW(m_folder.c_str());
    }
    CNetCliStandin(const CNetCliStandin&) = delete;
    CNetCliStandin& operator=(const CNetCliStandin&) = delete;

    // Inside the event context the client is to run on; false when the
    // archive or the client cannot be made.
    bool Start(unsigned authPort) {
        DeleteFileW(m_archivePath.c_str());
        unsigned error = 0;
        m_archive = FileArchiveOpen(m_archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
        const std::vector<uint8_t> dll = NetCliStandinPortalBytes();
        if (!m_archive || dll.empty())
            return false;
        HFile file = FileOpen(m_archive, PORTAL_DLL_FILE_ID, 0, FILE_OPEN_WRITE, &error);
        if (!file)
            return false;
        const bool written = FileWrite(file, dll.data(), (unsigned)dll.size());
        HandleClose(HandleToRec(file));
        if (!written || !NetCliSetAuthServer((L"127.0.0.1:" + std::to_wstring(authPort)).c_str()))
            return false;
        NetCliConfig config;
        config.archive = m_archive;
        config.portalFolder = m_folder.c_str();
        config.port = authPort;
        config.group = standin::GroupBlock();
        config.shutdownWaitMs = 10000;
        m_started = NetCliInit(config);
        // The program's root flushes the send queue every frame; here the context's tick does.
        if (m_started)
            EventRegisterHandler(EVENT_TICK, Tick, 0);
        return m_started;
    }
    // Inside the same context.
    void Stop() {
        if (m_started) {
            EventUnregisterHandler(EVENT_TICK, Tick);
            NetCliShutdown();
        }
        m_started = false;
        if (m_archive)
            HandleClose(HandleToRec(m_archive));
        m_archive = nullptr;
    }

private:
    static void Tick(const EventHdr*, const void*) { NetCliTick(TICK_FLUSH_MS); }
    static const unsigned TICK_FLUSH_MS = 16;

    std::wstring m_folder, m_archivePath;
    HArchive m_archive = nullptr;
    bool m_started = false;
};
