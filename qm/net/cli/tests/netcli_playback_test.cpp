// The network client on a real event context that replays a record file
// whose network events are forged: wrong sizes, unknown protocols, a reused
// key and a socket pointer that points nowhere. Each is refused with a log
// line or taken without its pointer; nothing stops the program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "engine/event/event.h"
#include "qm/net/cli/netcli.h"
#include "qm/net/cli/tests/loopback.h"
#include "tools/standin/sicrypt.h"

namespace {

const DWORD PLAYBACK_WAIT_MS = 60000;
const uint32_t KEY = 77;
IoSocket* const FORGED_SOCKET = (IoSocket*)(uintptr_t)0xDEADBEE0;

// What the authentication protocol's handler saw, in order.
struct Call {
    unsigned code;
    IoSocket* socket;
    std::string data;
};
std::vector<Call> s_calls;
std::vector<std::wstring> s_log;
LogQueue* s_logQueue;

int PlaybackAuthProtocol(unsigned code, IoSocket* socket, unsigned bytes, const void* data, uintptr_t*) {
    std::string seen;
    if (code == NETCLI_CONN_CONNECTED) {
        NetCliConnectNotice notice;
        memcpy(&notice, data, sizeof(notice));
        seen = notice.socket ? "socket" : "no socket";
    } else if (data)
        seen.assign((const char*)data, bytes);
    s_calls.push_back({code, socket, seen});
    return code != NETCLI_CONN_DATA;  // data drops the connection: its socket is not there to drop
}

void Close(const EventHdr*, const void*) {
    NetCliShutdown();
    int severity;
    while (const wchar_t* line = LogQueueGet(s_logQueue, &severity))
        s_log.push_back(line);
}

// A port that refuses: the start's own connection attempt fails at once.
unsigned s_refusingPort;

void Start(const EventHdr*, const void*) {
    EventRegisterHandler(EVENT_CLOSE, Close, 0);
    NetCliSetAuthServer((L"127.0.0.1:" + std::to_wstring(s_refusingPort)).c_str());
    NetCliConfig config;
    config.port = s_refusingPort;
    config.group = standin::GroupBlock();
    ASSERT_TRUE(NetCliInit(config));
}

std::string Le32(uint32_t v) {
    std::string s(4, 0);
    LePut32((uint8_t*)s.data(), v);
    return s;
}

// Records as a live context writes them: the id byte with the source flag, a
// 16-bit size for the ids of variable size, the payload.
std::string Record(unsigned id, const std::string& payload) {
    std::string size(2, 0);
    LePut16((uint8_t*)size.data(), (unsigned)payload.size());
    return std::string(1, (char)(0x80 | id)) + size + payload;
}

std::string Posted(unsigned code, unsigned source, const std::string& data) {
    return Record(EVENT_POSTED, Le32(code) + Le32(source) + Le32((unsigned)data.size()) + data);
}

std::string Notice(uint32_t protocol, uint32_t key) {
    NetCliConnectNotice notice = {};
    notice.socket = FORGED_SOCKET;
    notice.protocol = protocol;
    notice.key = key;
    return std::string((const char*)&notice, sizeof(notice));
}

unsigned LogCount(const wchar_t text[]) {
    unsigned count = 0;
    for (const std::wstring& line : s_log)
        count += line.find(text) != std::wstring::npos;
    return count;
}

DWORD WINAPI RunProc(void*) {
    ExeRun();
    return 0;
}

}  // namespace

TEST(NetCliPlayback, ForgedNetworkEventsAreRefusedOrTakenWithoutTheirPointers) {
    W9xInstall();
    NetCliSetProtocolHandler(NETCLI_PROTOCOL_AUTH, PlaybackAuthProtocol);
    CRefusingPort refusing;
    s_refusingPort = refusing.Port();
    s_logQueue = LogQueueCreate(0);

    const std::string render = "\x82" + Le32(16);
    std::string file = "rtve" + Le32(BuildGetNumber());
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    file += Record(EVENT_START, Le32(now.dwLowDateTime) + Le32(now.dwHighDateTime) + Le32(1000) + Le32(0)) + render;
    file += Posted(NETCLI_EVENT_CONNECTED, 0, Notice(NETCLI_PROTOCOL_AUTH, KEY));
    file += Posted(NETCLI_EVENT_DATA, KEY, "hello");
    file += Posted(NETCLI_EVENT_CONNECTED, 0, Notice(NETCLI_PROTOCOL_AUTH, KEY));      // key in use
    file += Posted(NETCLI_EVENT_CONNECTED, 0, Notice(9, KEY + 1));                     // no such protocol
    file += Posted(NETCLI_EVENT_CONNECTED, 0, Notice(NETCLI_PROTOCOL_AUTH, KEY + 2).substr(0, 20));  // short
    file += Posted(NETCLI_EVENT_CONNECT_FAILED, 0, std::string(2, '\0'));                // short
    file += Posted(NETCLI_EVENT_CONNECT_FAILED, 0, Le32(9));                             // no such protocol
    file += Posted(NETCLI_EVENT_DATA, KEY + 5, "nobody");                               // no such connection
    file += Posted(NETCLI_EVENT_RELEASE, KEY + 5, "");
    file += render;
    file += Posted(NETCLI_EVENT_CLOSED, KEY, "");
    file += render + render;

    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + L"qm_netcli_forged_" + std::to_wstring(GetCurrentProcessId()) +
                              L".rec";
    FILE* out = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(out, nullptr);
    fwrite(file.data(), 1, file.size(), out);
    fclose(out);

    ASSERT_NE(EventContextCreatePlayback(Start, path.c_str()), nullptr);
    HANDLE run = CreateThread(nullptr, 0, RunProc, nullptr, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(run, PLAYBACK_WAIT_MS), WAIT_OBJECT_0);  // the playback ran to its end
    CloseHandle(run);
    DeleteFileW(path.c_str());
    LogQueueDestroy(s_logQueue);

    // The forged connection, without the socket its notice named.
    ASSERT_GE(s_calls.size(), 4u);
    EXPECT_EQ(s_calls[0].code, NETCLI_CONN_CONNECTED);
    EXPECT_EQ(s_calls[0].socket, nullptr);
    EXPECT_EQ(s_calls[0].data, "no socket");
    EXPECT_EQ(s_calls[1].code, NETCLI_CONN_DATA);
    EXPECT_EQ(s_calls[1].socket, nullptr);
    EXPECT_EQ(s_calls[1].data, "hello");
    EXPECT_EQ(s_calls[2].code, NETCLI_CONN_CLOSED);
    EXPECT_EQ(s_calls[3].code, NETCLI_CONN_RELEASED);
    EXPECT_EQ(s_calls.size(), 4u);
    EXPECT_EQ(LogCount(L"refused: key in use"), 1u);
    EXPECT_EQ(LogCount(L"refused: protocol"), 2u);
    EXPECT_EQ(LogCount(L"refused: size"), 2u);
}
