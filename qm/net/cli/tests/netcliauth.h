// The authentication and game clients against the stand-in servers on
// 127.0.0.1: the real client with its login library replaced by the
// stand-in DLL (loaded from the test's archive), logged in as the servers'
// side answers. Shared by the tests of the client's requests and of what a
// hostile server sends. Clocks are driven, never waited for.
#pragma once

// Before the Windows headers: a frame type and a Windows function share a
// name, and the frame system's headers must see their type first.
#include "engine/event/evtint.h"
#include "engine/frame/frame.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/netcli.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/net/cli/netcliportal.h"
#include "qm/net/cli/tests/netclistandin.h"
#include "qm/net/cli/tests/netevents.h"
#include "tools/standin/siauth.h"
#include "tools/standin/siserver.h"
#include "tools/standin/sistore.h"

namespace {

using standin::MsgBuilder;
using standin::MsgReader;

inline std::wstring TempPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"qm_authcli_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
}

// What the client called in the stand-in library since the last look.
inline std::string PortalCalls() {
    HMODULE module = GetModuleHandleW(PORTAL_DLL_NAME);
    if (!module)
        return {};
    using FTake = unsigned (*)(char*, unsigned);
    FTake take = reinterpret_cast<FTake>(reinterpret_cast<void*>(GetProcAddress(module, "StandinPortalTakeCalls")));
    char text[4096];
    return take ? std::string(text, take(text, sizeof(text))) : std::string();
}

const uint32_t SERVER_VALUE = 77;
const uint32_t CHALLENGE = 0x12345678;
const uint8_t ACCOUNT_GUID[16] = {0xA0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t CHARACTER_GUID[16] = {0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t OTHER_GUID[16] = {0xD0, 1};

// The stand-in game server too: it listens on the client's port, as the
// authentication server does.
inline standin::ServerOptions WithGameServer() {
    standin::ServerOptions options;
    options.gameClientSends = &standin::GameClientDefs();
    options.gameClientReceives = &standin::GameServerDefs();
    return options;
}

// The server's address on 127.0.0.1, as the authentication server names it.
inline NetAddress Loopback(const standin::Server& server) {
    NetAddress address = {};
    EXPECT_TRUE(AddrFromString(&address, (L"127.0.0.1:" + std::to_wstring(server.Port())).c_str(), 0));
    return address;
}

class NetCliAuth : public testing::Test {
protected:
    static void SetUpTestSuite() {
        W9xInstall();
        // Another suite of this program puts its own handlers in place.
        NetCliSetProtocolHandler(NETCLI_PROTOCOL_AUTH, NetCliAuthProtocol);
        NetCliSetProtocolHandler(NETCLI_PROTOCOL_GAME, NetCliGameProtocol);
    }
    void SetUp() override {
        s_events.clear();
        s_posted.clear();
        s_results.clear();
        m_log = LogQueueCreate(0);
        m_folder = TempPath(L"dir");
        CreateDirectoryW(m_folder.c_str(), nullptr);
        m_archivePath = TempPath(L"archive.dat");
        DeleteFileW(m_archivePath.c_str());
        unsigned error = 0;
        m_archive = FileArchiveOpen(m_archivePath.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(m_archive);
        const std::vector<uint8_t> dll = NetCliStandinPortalBytes();
        ASSERT_FALSE(dll.empty());
        HFile file = FileOpen(m_archive, PORTAL_DLL_FILE_ID, 0, FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(file);
        ASSERT_TRUE(FileWrite(file, dll.data(), (unsigned)dll.size()));
        HandleClose(HandleToRec(file));
    }
    void TearDown() override {
        if (m_started)
            NetCliShutdown();
        HandleClose(HandleToRec(m_archive));
        DeleteFileW(m_archivePath.c_str());
        DeleteFileW((m_folder + L"\\" PORTAL_DLL_NAME).c_str());
        RemoveDirectoryW(m_folder.c_str());
        LogQueueDestroy(m_log);
    }
    void Start(unsigned port, bool withLibrary = true) {
        ASSERT_TRUE(NetCliSetAuthServer((L"127.0.0.1:" + std::to_wstring(port)).c_str()));
        NetCliConfig config;
        config.archive = withLibrary ? m_archive : nullptr;
        config.portalFolder = m_portalFolder.empty() ? m_folder.c_str() : m_portalFolder.c_str();
        config.port = port;
        config.post = Post;
        config.group = standin::GroupBlock();
        config.shutdownWaitMs = GENEROUS_MS;
        static const std::vector<uint8_t> s_modulus = standin::StoreKeyModulus();
        if (m_storeKey) {
            config.storeKey = s_modulus.data();
            config.storeKeyBytes = (unsigned)s_modulus.size();
            config.storeKeyExponent = standin::STORE_KEY_EXPONENT;
        }
        ASSERT_TRUE(NetCliInit(config));
        m_started = true;
    }
    // The first result of that code (its payload), once it was posted.
    bool Result(unsigned code, std::vector<uint8_t>* data = nullptr) {
        bool found = false;
        RunUntil([&] {
            std::lock_guard<std::mutex> lock(s_lock);
            for (const Event& event : s_results)
                if (event.code == code) {
                    if (data)
                        *data = event.data;
                    return found = true;
                }
            return false;
        });
        return found;
    }
    // Runs the client for a while (ticks included).
    void RunFor(unsigned ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        RunUntil([&] { return std::chrono::steady_clock::now() > end; });
    }
    // The next message of the client, running the client meanwhile.
    standin::Message Next(standin::Conn* conn) {
        standin::Message msg = {~0u, {}};
        RunUntil([&] { return conn->WaitMessage(&msg, 0); });
        return msg;
    }
    standin::Message NextOf(standin::Conn* conn, unsigned id) {
        for (;;) {
            standin::Message msg = Next(conn);
            if (msg.id == id || msg.id == ~0u)
                return msg;
        }
    }
    unsigned LogCount(const char* text) { return LogLinesWith(m_log, text); }

    // Login through the library up to the login request on the server's side;
    // returns the server's connection (hello answered), the request in *login.
    standin::Conn* LoginUntilRequest(standin::Server& server, standin::Message* login) {
        NetCliLogin(L"Player@Example.com", L"secret", L"Hero", L"Second");
        standin::Conn* conn = nullptr;
        RunUntil([&] { return (conn = server.WaitConn(0)) != nullptr; });
        if (!conn)
            return nullptr;
        m_identity = Next(conn);
        m_build = Next(conn);
        conn->Send(MsgBuilder(0x01).V(CHALLENGE).V(SERVER_VALUE).V(0).V(0).Ptr(), 20);
        *login = NextOf(conn, 0x38);
        return conn;
    }
    // The server's side of a successful login: its replies in the order the service sends them.
    void AnswerLogin(standin::Conn* conn, uint32_t transId) {
        conn->Send(MsgBuilder(0x14).V(transId).V(2).Ptr(), 12);
        for (auto [guid, name] : {std::pair{CHARACTER_GUID, L"Hero"}, std::pair{OTHER_GUID, L"Other"}}) {
            const uint8_t summary[5] = {1, 2, 3, 4, 5};
            const MsgBuilder msg = MsgBuilder(0x07).V(transId).B(guid, 16).V(9).S(name, 20).Data(summary, 5, 64);
            conn->Send(msg.Ptr(), msg.Size());
        }
        const uint8_t word1[8] = {1, 0, 0, 0, 0, 0, 0, 0x80}, word2[8] = {2};
        uint8_t list[8];
        LePut32(list, 1 | 3 << 16);  // type 1 (extra slots): 3
        LePut32(list + 4, 7 | 1 << 16);
        const MsgBuilder data = MsgBuilder(0x11).V(transId).V(5).V(6).B(word1, 8).B(word2, 8).B(ACCOUNT_GUID, 16)
                                    .B(CHARACTER_GUID, 16).V(4).Data(list, 8, 200).V(0x33).V(1234);
        conn->Send(data.Ptr(), data.Size());
        const uint8_t prefs[3] = {7, 8, 9};
        const MsgBuilder account = MsgBuilder(0x16).V(transId).Data(prefs, 3, 2048);
        conn->Send(account.Ptr(), account.Size());
        const uint8_t extra[12] = {80, 0, 0, 0, 7, 0, 0, 0, 33, 0, 0, 0};  // three cells of the card
        conn->Send(MsgBuilder(0x22).V(transId).B(extra, 12).Ptr(), 20);
        conn->Send(MsgBuilder(0x1B).V(transId).V(11).V(12).V(0).Ptr(), 20);
    }

    // The game connection the transfer opened on the server's port, or null.
    standin::Conn* WaitGameConn(standin::Server& server) {
        standin::Conn* game = nullptr;
        RunUntil([&] {
            while (standin::Conn* next = server.WaitConn(0))
                if (next->Protocol() == 0)
                    game = next;
            return game != nullptr;
        });
        return game;
    }

    // The client started against the server and logged in; the server's connection, or null.
    standin::Conn* StartLoggedIn(standin::Server& server) {
        Start(server.Port());
        return LogIn(server);
    }

    // A successful login; the server's connection, or null.
    standin::Conn* LogIn(standin::Server& server) {
        standin::Message login;
        standin::Conn* conn = LoginUntilRequest(server, &login);
        if (!conn)
            return nullptr;
        AnswerLogin(conn, MsgReader(login.memory).V());
        return Result(NETCLI_RESULT_LOGIN) ? conn : nullptr;
    }

    LogQueue* m_log = nullptr;
    bool m_started = false;
    bool m_storeKey = true;
    std::wstring m_portalFolder;  // empty: m_folder
    std::wstring m_folder, m_archivePath;
    HArchive m_archive = nullptr;
    standin::Message m_identity, m_build;
};

inline std::wstring Wide(const uint8_t* p, unsigned chars) {
    std::wstring text;
    for (unsigned i = 0; i < chars && (p[2 * i] | p[2 * i + 1]); ++i)
        text.push_back((wchar_t)(p[2 * i] | p[2 * i + 1] << 8));
    return text;
}

}  // namespace

namespace {

using FReply = std::function<void(standin::Conn*, uint32_t transId)>;

inline void Send(standin::Conn* conn, const MsgBuilder& msg) {
    conn->Send(msg.Ptr(), msg.Size());
}

// The generic closing reply.
inline void Done(standin::Conn* conn, uint32_t transId) {
    Send(conn, MsgBuilder(0x03).V(transId).V(0));
}

inline FReply Then(FReply first) {
    return [first](standin::Conn* conn, uint32_t transId) {
        first(conn, transId);
        Done(conn, transId);
    };
}

const uint8_t FRIEND_GUID[16] = {0xF0, 1};

}  // namespace
