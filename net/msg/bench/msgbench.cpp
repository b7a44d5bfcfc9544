// Messages of typical sizes through the message layer to the stand-in server
// over loopback, beside raw Winsock sends of as many bytes in as large pieces,
// in one run. One line per figure: what, ours, peer, ratio.
#include <winsock2.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/w9x/w9xthread.h"
#include "base/rtl/endian.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "tools/standin/siserver.h"

namespace {

const unsigned BENCH_PROTOCOL = 0x52;
const unsigned WAIT_MS = 60000;
const unsigned FLUSH_EVERY = 64;  // messages a frame might produce

// A move, a chat line and an item list: 10, about 120 and about 460 wire bytes.
const uint32_t s_move[] = {1, MsgField(MSG_FIELD_DWORD, 0, 0), MsgField(MSG_FIELD_DWORD, 0, 0)};
const uint32_t s_chat[] = {2, MsgField(MSG_FIELD_DWORD, 0, 0), MsgField(MSG_FIELD_WSTRING, 1, 64)};
const uint32_t s_items[] = {3, MsgField(MSG_FIELD_STRUCT_COUNT, 0, 32), MsgField(MSG_FIELD_DWORD, 0, 0),
                            MsgField(MSG_FIELD_DWORD, 0, 0), MsgField(MSG_FIELD_INT, 0, 2),
                            MsgField(MSG_FIELD_BYTES, 0, 6)};
const MsgSendDef s_defs[] = {
    {s_move, (unsigned)std::size(s_move)}, {s_chat, (unsigned)std::size(s_chat)}, {s_items, (unsigned)std::size(s_items)}};

#pragma pack(push, 1)
struct Move {
    uint32_t id, x, y;
};
struct Chat {
    uint32_t id, channel;
    uint16_t text[64];
};
struct Item {
    uint32_t itemId, model;
    uint32_t count;
    uint8_t dye[6];
};
struct Items {
    uint32_t id, count;
    Item item[32];
};
#pragma pack(pop)

struct Case {
    const char* what;
    const void* msg;
    unsigned bytes;
    unsigned wireBytes;
    unsigned count;
};

double Seconds() {
    static LARGE_INTEGER s_frequency;
    if (!s_frequency.QuadPart)
        QueryPerformanceFrequency(&s_frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)s_frequency.QuadPart;
}

// The socket thread hands events to the main thread, as the network client does.
struct Client {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::pair<unsigned, std::vector<uint8_t>>> events;
    IoSocket* socket = nullptr;
    MsgConn* conn = nullptr;
};
Client s_client;

bool Notify(IoSocket* socket, unsigned code, void* info, uintptr_t*) {
    std::vector<uint8_t> bytes;
    if (code == SOCKET_NOTIFY_CONNECTED)
        s_client.socket = socket;
    if (code == SOCKET_NOTIFY_READ) {
        auto* read = (SocketReadInfo*)info;
        bytes.assign(read->data, read->data + read->bytes);
        read->bytesProcessed = read->bytes;
    }
    std::lock_guard<std::mutex> lock(s_client.lock);
    s_client.events.emplace_back(code, std::move(bytes));
    s_client.changed.notify_all();
    return true;
}

int OnHandshake(uintptr_t, unsigned) {
    return 1;
}

bool Handshake(uint16_t port) {
    uint8_t preamble[16];
    LePut32(preamble, standin::PREAMBLE_AUTH);
    LePut32(preamble + 4, 1);
    LePut32(preamble + 8, 1);
    LePut32(preamble + 12, 4);
    NetAddress addr;
    AddrFromString(&addr, L"127.0.0.1", port);
    unsigned socketId;
    if (SocketConnect(&socketId, addr, Notify, 0, preamble, sizeof(preamble)))
        return false;
    while (!s_client.conn || MsgConnGetMode(s_client.conn) != MSGCONN_MODE_ENCRYPTED) {
        std::unique_lock<std::mutex> lock(s_client.lock);
        if (!s_client.changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [] { return !s_client.events.empty(); }))
            return false;
        auto event = std::move(s_client.events.front());
        s_client.events.pop_front();
        lock.unlock();
        if (event.first == SOCKET_NOTIFY_CONNECTED)
            s_client.conn = MsgConnOpen(s_client.socket, BENCH_PROTOCOL, OnHandshake, MSG_GROUP_BYTES,
                                        standin::GroupBlock(), 0, nullptr);
        else if (event.first == SOCKET_NOTIFY_READ && s_client.conn)
            MsgConnRecv(s_client.conn, event.second.data(), (unsigned)event.second.size(), 0);
        else if (event.first != SOCKET_NOTIFY_CONNECTED)
            return false;
    }
    return true;
}

// A plain sink for the raw sends: counts bytes.
struct Sink {
    SOCKET listener;
    uint16_t port;
    std::mutex lock;
    std::condition_variable changed;
    uint64_t bytes = 0;
    std::thread thread;

    Sink() {
        listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, (sockaddr*)&sin, sizeof(sin));
        int len = sizeof(sin);
        getsockname(listener, (sockaddr*)&sin, &len);
        port = ntohs(sin.sin_port);
        listen(listener, 1);
        thread = std::thread([this] {
            SOCKET s = accept(listener, nullptr, nullptr);
            std::vector<char> buffer(65536);
            for (;;) {
                const int n = recv(s, buffer.data(), (int)buffer.size(), 0);
                if (n <= 0)
                    break;
                std::lock_guard<std::mutex> guard(lock);
                bytes += (uint64_t)n;
                changed.notify_all();
            }
            closesocket(s);
        });
    }
    bool Wait(uint64_t target) {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::milliseconds(WAIT_MS), [&] { return bytes >= target; });
    }
    ~Sink() {
        closesocket(listener);
        thread.join();
    }
};

}  // namespace

int main() {
    W9xInstall();
    MsgChannelRegister(BENCH_PROTOCOL, 0, s_defs, 3, nullptr, 0);
    standin::Defs none;
    standin::ServerOptions options;
    options.countOnly = true;
    standin::Server server(none, none, options);
    if (!Handshake(server.Port())) {
        printf("handshake with the stand-in failed\n");
        return 1;
    }
    standin::Conn* conn = server.WaitConn(WAIT_MS);

    Move move = {1, 100, 200};
    Chat chat = {2, 3, {}};
    const char* line = "Anyone for the mission at the harbour? Need two more, bring heals.";
    for (unsigned i = 0; line[i] && i < 63; ++i)
        chat.text[i] = (uint16_t)line[i];
    Items items = {3, 32, {}};
    const Case cases[] = {
        {"10-byte move", &move, sizeof(move), 10, 400000},
        {"chat line", &chat, sizeof(chat), 2 + 4 + 2 + 2 * 63, 100000},
        {"32-item list", &items, sizeof(items), 2 + 1 + 32 * 16, 30000},
    };

    Sink sink;
    SOCKET raw = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sin.sin_port = htons(sink.port);
    connect(raw, (sockaddr*)&sin, sizeof(sin));
    std::vector<char> chunk(MSG_SEND_BUFFER_BYTES, 'x');

    MsgQueue* queue = MsgQueueCreate(0);
    MsgConnSetQueue(s_client.conn, queue);
    // Each figure is the best of a few alternating rounds of both sides: the
    // machine may be shared, and one round measures the neighbours' load as
    // much as the sends.
    const unsigned ROUNDS = 5;
    uint64_t oursTotal = 0, peerTotal = 0;
    for (const Case& c : cases) {
        const uint64_t bytes = (uint64_t)c.wireBytes * c.count;
        double ours = 1e30, peer = 1e30;
        for (unsigned round = 0; round < ROUNDS; ++round) {
            double start = Seconds();
            for (unsigned i = 0; i < c.count; ++i) {
                MsgConnSend(s_client.conn, c.bytes, c.msg);
                if (i % FLUSH_EVERY == FLUSH_EVERY - 1)
                    MsgQueueFlush(queue);
            }
            MsgQueueFlush(queue);
            oursTotal += bytes;
            if (!conn->WaitBytes(oursTotal, WAIT_MS)) {
                printf("%s: the stand-in did not receive everything\n", c.what);
                return 1;
            }
            ours = std::min(ours, Seconds() - start);

            // The same bytes in the pieces a flush would write.
            start = Seconds();
            const unsigned batch = c.wireBytes * FLUSH_EVERY;
            for (uint64_t left = bytes; left;) {
                unsigned piece = (unsigned)(left < batch ? left : batch);
                left -= piece;
                while (piece) {
                    const unsigned n = piece < MSG_SEND_BUFFER_BYTES ? piece : MSG_SEND_BUFFER_BYTES;
                    send(raw, chunk.data(), (int)n, 0);
                    piece -= n;
                }
            }
            peerTotal += bytes;
            if (!sink.Wait(peerTotal)) {
                printf("%s: the sink did not receive everything\n", c.what);
                return 1;
            }
            peer = std::min(peer, Seconds() - start);
        }
        printf("%-14s msgs/s  ours %12.0f   peer %12.0f   ratio %.2f\n", c.what, c.count / ours, c.count / peer,
               peer / ours);
        printf("%-14s MB/s    ours %12.1f   peer %12.1f   ratio %.2f\n", c.what, bytes / ours / 1e6,
               bytes / peer / 1e6, peer / ours);
    }
    closesocket(raw);
    MsgConnClose(s_client.conn, false, 0);
    SocketDisconnect(s_client.socket, false);
    MsgQueueDestroy(queue);
    return 0;
}
