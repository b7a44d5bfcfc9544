// Messages of typical sizes through the message layer to the stand-in server
// over loopback, beside a plain program doing the same job on raw Winsock:
// it writes each message's wire bytes by hand, enciphers them with the same
// cipher and sends them in the pieces the protocol writes. Both connections
// end in one stand-in, so both sides' bytes meet the same receiving code.
// One line per figure: what, ours, peer, ratio; the "cpu" line is the same
// work with the sends left out, the "recv" line the taking of such a stream
// in packets of the protocol's size, deciphered and handed to a handler, and
// the "in" line messages the stand-in sends, as they arrive: through the
// socket layer's thread to this one, beside a plain blocking reader.
// Arguments, for profiling one path: a case name (or part of one) and
// "ours" or "peer" to time that side alone.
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

#include "base/crypt/cptkey.h"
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

// Both receivers' handler: counts the message.
int OnMessage(const void*, uintptr_t user) {
    ++*(uint64_t*)user;
    return 1;
}

// The plain program's encoders: one message's wire bytes, returns their count.
using FEncode = unsigned (*)(const void* msg, uint8_t* out);
const unsigned MSG_ID_SENT_FLAG = 0x8000;

unsigned EncodeMove(const void* msg, uint8_t* out) {
    const Move* m = (const Move*)msg;
    LePut16(out, m->id | MSG_ID_SENT_FLAG);
    LePut32(out + 2, m->x);
    LePut32(out + 6, m->y);
    return 10;
}

unsigned EncodeChat(const void* msg, uint8_t* out) {
    const Chat* m = (const Chat*)msg;
    unsigned length = 0;
    while (length < std::size(m->text) && m->text[length])
        ++length;
    LePut16(out, m->id | MSG_ID_SENT_FLAG);
    LePut32(out + 2, m->channel);
    LePut16(out + 6, length);
    memcpy(out + 8, m->text, 2 * length);
    return 8 + 2 * length;
}

unsigned EncodeItems(const void* msg, uint8_t* out) {
    const Items* m = (const Items*)msg;
    LePut16(out, m->id | MSG_ID_SENT_FLAG);
    out[2] = (uint8_t)m->count;
    uint8_t* at = out + 3;
    for (unsigned i = 0; i < m->count; ++i, at += 16) {
        const Item& item = m->item[i];
        LePut32(at, item.itemId);
        LePut32(at + 4, item.model);
        LePut16(at + 8, item.count);
        memcpy(at + 10, item.dye, sizeof(item.dye));
    }
    return (unsigned)(at - out);
}

struct Case {
    const char* what;
    const void* msg;
    unsigned bytes;
    unsigned wireBytes;
    unsigned count;
    FEncode encode;
};

// The plain program: a piece of the protocol's size, enciphered and sent
// when full and at the end of each frame. No socket: the sends are left out.
class CPlainSender {
public:
    explicit CPlainSender(SOCKET socket, std::vector<uint8_t>* capture = nullptr) : m_socket(socket), m_capture(capture) {
        const uint8_t key[MSG_KEY_BYTES] = {7};
        m_key = CryptKeyCreate(CRYPT_KEY_RC4, sizeof(key), key);
    }
    ~CPlainSender() { CryptKeyClose(m_key); }

    void Send(const Case& c) {
        uint8_t wire[sizeof(Items) + 2];
        const unsigned bytes = c.encode(c.msg, wire);
        for (unsigned done = 0; done < bytes;) {
            const unsigned take = std::min(bytes - done, MSG_SEND_BUFFER_BYTES - m_bytes);
            memcpy(m_piece + m_bytes, wire + done, take);
            m_bytes += take;
            done += take;
            if (m_bytes == MSG_SEND_BUFFER_BYTES)
                Flush();
        }
    }
    void Flush() {
        if (!m_bytes)
            return;
        CryptProcessInPlace(m_key, m_bytes, m_piece);
        if (m_socket != INVALID_SOCKET)
            send(m_socket, (const char*)m_piece, (int)m_bytes, 0);
        if (m_capture)
            m_capture->insert(m_capture->end(), m_piece, m_piece + m_bytes);
        m_bytes = 0;
    }

private:
    SOCKET m_socket;
    std::vector<uint8_t>* m_capture;
    HCryptKey m_key;
    uint8_t m_piece[MSG_SEND_BUFFER_BYTES];
    unsigned m_bytes = 0;
};

// The plain program's receiver: deciphers each packet onto what is left of
// the last one and hands on every whole message, rebuilt in its structure.
class CPlainReceiver {
public:
    explicit CPlainReceiver(const uint8_t key[MSG_KEY_BYTES]) { m_key = CryptKeyCreate(CRYPT_KEY_RC4, MSG_KEY_BYTES, key); }
    ~CPlainReceiver() { CryptKeyClose(m_key); }

    void Feed(const uint8_t* data, unsigned bytes) {
        memcpy(m_pending + m_bytes, data, bytes);
        CryptProcessInPlace(m_key, bytes, m_pending + m_bytes);
        m_bytes += bytes;
        unsigned used = 0;
        while (unsigned took = Take(m_pending + used, m_bytes - used))
            used += took;
        memmove(m_pending, m_pending + used, m_bytes - used);
        m_bytes -= used;
    }
    uint64_t m_messages = 0;

private:
    // One whole message's bytes, or 0 when it has not all arrived.
    unsigned Take(const uint8_t* in, unsigned bytes) {
        if (bytes < 3)
            return 0;
        switch (LeGet16(in) & ~MSG_ID_SENT_FLAG) {
            case 1: {
                if (bytes < 10)
                    return 0;
                const Move m = {1, LeGet32(in + 2), LeGet32(in + 6)};
                return Handle(&m, 10);
            }
            case 2: {
                if (bytes < 8 || bytes < 8 + 2 * LeGet16(in + 6))
                    return 0;
                Chat m = {2, LeGet32(in + 2), {}};
                const unsigned length = std::min(LeGet16(in + 6), 63u);
                memcpy(m.text, in + 8, 2 * length);
                return Handle(&m, 8 + 2 * length);
            }
            default: {
                const unsigned count = std::min(in[2], (uint8_t)32);
                if (bytes < 3 + 16 * count)
                    return 0;
                Items m = {3, count, {}};
                for (unsigned i = 0; i < count; ++i) {
                    const uint8_t* at = in + 3 + 16 * i;
                    m.item[i] = {LeGet32(at), LeGet32(at + 4), LeGet16(at + 8), {}};
                    memcpy(m.item[i].dye, at + 10, sizeof(m.item[i].dye));
                }
                return Handle(&m, 3 + 16 * count);
            }
        }
    }
    unsigned Handle(const void* msg, unsigned bytes) {
        OnMessage(msg, (uintptr_t)&m_messages);
        return bytes;
    }

    HCryptKey m_key;
    uint8_t m_pending[2 * sizeof(Items) + SOCKET_RECV_BUFFER_BYTES];
    unsigned m_bytes = 0;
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

const unsigned PREAMBLE_BYTES = 16;

void PutPreamble(uint8_t* out) {
    LePut32(out, standin::PREAMBLE_AUTH);
    LePut32(out + 4, 1);
    LePut32(out + 8, 1);
    LePut32(out + 12, 4);
}

// The next event the socket thread handed over; false when none came in time.
bool NextEvent(std::pair<unsigned, std::vector<uint8_t>>* event) {
    std::unique_lock<std::mutex> lock(s_client.lock);
    if (!s_client.changed.wait_for(lock, std::chrono::milliseconds(WAIT_MS), [] { return !s_client.events.empty(); }))
        return false;
    *event = std::move(s_client.events.front());
    s_client.events.pop_front();
    return true;
}

bool Handshake(uint16_t port) {
    uint8_t preamble[PREAMBLE_BYTES];
    PutPreamble(preamble);
    NetAddress addr;
    AddrFromString(&addr, L"127.0.0.1", port);
    unsigned socketId;
    if (SocketConnect(&socketId, addr, Notify, 0, preamble, sizeof(preamble)))
        return false;
    while (!s_client.conn || MsgConnGetMode(s_client.conn) != MSGCONN_MODE_ENCRYPTED) {
        std::pair<unsigned, std::vector<uint8_t>> event;
        if (!NextEvent(&event))
            return false;
        if (event.first == SOCKET_NOTIFY_CONNECTED)
            s_client.conn = MsgConnOpen(s_client.socket, BENCH_PROTOCOL, OnHandshake, MSG_GROUP_BYTES,
                                        standin::GroupBlock(), 0, nullptr);
        else if (event.first == SOCKET_NOTIFY_READ && s_client.conn)
            MsgConnRecv(s_client.conn, event.second.data(), (unsigned)event.second.size(), 0);
        else
            return false;
    }
    return true;
}

const unsigned GROUP_OFFSET_GENERATOR = 4;
const unsigned GROUP_OFFSET_SERVER_PUBLIC = 72;

// The raw side connects to the same stand-in and passes the key exchange by
// hand, so both sides' bytes land in the same receiving code. Its public value
// is the generator itself (private value 1): the shared value is then the
// server's public value, and *mixed the cipher key of both directions.
SOCKET RawConnect(uint16_t port, uint8_t mixed[MSG_KEY_BYTES]) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sin.sin_port = htons(port);
    uint8_t hello[PREAMBLE_BYTES + 2 + 4];
    PutPreamble(hello);
    hello[PREAMBLE_BYTES] = MSG_RECORD_PUBLIC;
    hello[PREAMBLE_BYTES + 1] = 2 + 4;
    memcpy(hello + PREAMBLE_BYTES + 2, standin::GroupBlock() + GROUP_OFFSET_GENERATOR, 4);
    uint8_t record[2 + MSG_KEY_BYTES];
    unsigned got = 0;
    if (!connect(s, (sockaddr*)&sin, sizeof(sin)) && send(s, (const char*)hello, (int)sizeof(hello), 0) > 0) {
        for (int n; got < sizeof(record); got += (unsigned)n)
            if ((n = recv(s, (char*)record + got, (int)(sizeof(record) - got), 0)) <= 0)
                break;
    }
    if (got != sizeof(record) || record[0] != MSG_RECORD_KEY) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    uint8_t key[MSG_KEY_BYTES];
    for (unsigned i = 0; i < MSG_KEY_BYTES; ++i)
        key[i] = standin::GroupBlock()[GROUP_OFFSET_SERVER_PUBLIC + i] ^ record[2 + i];
    standin::KeyMix(key, mixed);
    return s;
}

// A connection without a socket, keyed by hand: the same packing and
// enciphering, nothing written.
MsgConn* OpenQuiet() {
    const uint8_t keyRecord[2 + MSG_KEY_BYTES] = {MSG_RECORD_KEY, sizeof(keyRecord)};
    MsgConn* mc = MsgConnOpen(nullptr, BENCH_PROTOCOL, OnHandshake, MSG_GROUP_BYTES, standin::GroupBlock(), 0, nullptr);
    MsgConnRecv(mc, keyRecord, sizeof(keyRecord), 0);
    return mc;
}

// Seconds for the case's messages, flushed once per frame, until the
// receiver (when given) has them all; -1 when it never does.
template <class FSEND, class FFLUSH>
double TimeFrames(const Case& c, FSEND send, FFLUSH flush, standin::Conn* receiver, uint64_t* total) {
    const double start = Seconds();
    for (unsigned i = 0; i < c.count; ++i) {
        send();
        if (i % FLUSH_EVERY == FLUSH_EVERY - 1)
            flush();
    }
    flush();
    if (receiver) {
        *total += (uint64_t)c.wireBytes * c.count;
        if (!receiver->WaitBytes(*total, WAIT_MS))
            return -1;
    }
    return Seconds() - start;
}

double TimeOurs(MsgConn* mc, MsgQueue* queue, const Case& c, standin::Conn* receiver, uint64_t* total) {
    return TimeFrames(
        c, [&] { MsgConnSend(mc, c.bytes, c.msg); }, [&] { MsgQueueFlush(queue); }, receiver, total);
}

double TimePlain(CPlainSender* plain, const Case& c, standin::Conn* receiver, uint64_t* total) {
    return TimeFrames(
        c, [&] { plain->Send(c); }, [&] { plain->Flush(); }, receiver, total);
}

std::vector<uint8_t> s_captured;

void Capture(MsgConn*, const void* data, unsigned bytes) {
    s_captured.insert(s_captured.end(), (const uint8_t*)data, (const uint8_t*)data + bytes);
}

// Seconds to take a stream in packets of the protocol's pieces.
template <class FFEED>
double TimePackets(const std::vector<uint8_t>& stream, FFEED feed) {
    const double start = Seconds();
    for (size_t at = 0; at < stream.size(); at += MSG_SEND_BUFFER_BYTES)
        feed(stream.data() + at, (unsigned)std::min<size_t>(MSG_SEND_BUFFER_BYTES, stream.size() - at));
    return Seconds() - start;
}

// A connection's own output fed back to it: both directions start from one
// cipher state. -1 when not every message reached the handler.
double TimeOursRecv(MsgQueue* queue, const Case& c) {
    MsgConn* mc = OpenQuiet();
    MsgConnSetQueue(mc, queue);
    s_captured.clear();
    MsgConnSetWriteProc(Capture);
    TimeOurs(mc, queue, c, nullptr, nullptr);
    MsgConnSetWriteProc(nullptr);
    uint64_t messages = 0;
    const double seconds = TimePackets(
        s_captured, [&](const uint8_t* data, unsigned bytes) { MsgConnRecv(mc, data, bytes, (uintptr_t)&messages); });
    MsgConnClose(mc, false, 0);
    return messages == c.count ? seconds : -1;
}

double TimePlainRecv(const Case& c) {
    std::vector<uint8_t> stream;
    CPlainSender sender(INVALID_SOCKET, &stream);
    TimePlain(&sender, c, nullptr, nullptr);
    const uint8_t key[MSG_KEY_BYTES] = {7};
    CPlainReceiver receiver(key);
    const double seconds =
        TimePackets(stream, [&](const uint8_t* data, unsigned bytes) { receiver.Feed(data, bytes); });
    return receiver.m_messages == c.count ? seconds : -1;
}

// The stand-in sends whole frames of the case's messages from a thread of
// its own; the seconds until receive, which takes the message count, has
// them all, or -1.
template <class FRECEIVE>
double TimeArrivals(standin::Conn* sender, const Case& c, FRECEIVE receive) {
    std::vector<uint8_t> frame(FLUSH_EVERY * (sizeof(Items) + 2));
    unsigned frameBytes = 0;
    for (unsigned i = 0; i < FLUSH_EVERY; ++i)
        frameBytes += c.encode(c.msg, frame.data() + frameBytes);
    const unsigned frames = c.count / FLUSH_EVERY;
    const double start = Seconds();
    std::thread thread([&] {
        for (unsigned i = 0; i < frames; ++i)
            sender->SendCipher(frame.data(), frameBytes);
    });
    if (!receive((uint64_t)frames * FLUSH_EVERY)) {
        thread.detach();
        return -1;
    }
    thread.join();
    return Seconds() - start;
}

// Ours: the socket thread hands each read to this thread, as it does to the
// network client's game thread.
bool ReceiveOurs(uint64_t target) {
    uint64_t messages = 0;
    while (messages < target) {
        std::pair<unsigned, std::vector<uint8_t>> event;
        if (!NextEvent(&event) || event.first != SOCKET_NOTIFY_READ ||
            !MsgConnRecv(s_client.conn, event.second.data(), (unsigned)event.second.size(), (uintptr_t)&messages))
            return false;
    }
    return true;
}

// The plain program reads as much as the socket layer reads at a time.
bool ReceivePlain(SOCKET socket, CPlainReceiver* receiver, uint64_t target) {
    uint8_t buffer[SOCKET_RECV_BUFFER_BYTES];
    for (const uint64_t end = receiver->m_messages + target; receiver->m_messages < end;) {
        const int n = recv(socket, (char*)buffer, (int)sizeof(buffer), 0);
        if (n <= 0)
            return false;
        receiver->Feed(buffer, (unsigned)n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* only = argc > 1 ? argv[1] : "";
    const bool runOurs = argc <= 2 || !strcmp(argv[2], "ours");
    const bool runPeer = argc <= 2 || !strcmp(argv[2], "peer");
    W9xInstall();
    // The same messages as they arrive, their ids marked by the sender.
    static uint32_t s_arriving[std::size(s_defs)][std::size(s_items)];  // the longest definition
    MsgRecvDef recvDefs[std::size(s_defs)];
    for (unsigned i = 0; i < std::size(s_defs); ++i) {
        memcpy(s_arriving[i], s_defs[i].cmds, 4 * s_defs[i].count);
        s_arriving[i][0] |= MSG_ID_SENT_FLAG;
        recvDefs[i] = {s_arriving[i], s_defs[i].count, OnMessage};
    }
    MsgChannelRegister(BENCH_PROTOCOL, 0, s_defs, std::size(s_defs), recvDefs, std::size(recvDefs));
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
        {"10-byte move", &move, sizeof(move), 10, 400000, EncodeMove},
        {"chat line", &chat, sizeof(chat), 2 + 4 + 2 + 2 * 63, 100000, EncodeChat},
        {"32-item list", &items, sizeof(items), 2 + 1 + 32 * 16, 30000, EncodeItems},
    };

    uint8_t rawKey[MSG_KEY_BYTES];
    SOCKET raw = RawConnect(server.Port(), rawKey);
    CPlainReceiver rawReceiver(rawKey);
    standin::Conn* rawConn = raw == INVALID_SOCKET ? nullptr : server.WaitConn(WAIT_MS);
    if (!rawConn) {
        printf("the raw connection to the stand-in failed\n");
        return 1;
    }
    // Small sends leave at once on both, as the network client sets its connections.
    MsgConnSetOption(s_client.conn, false);
    const BOOL noDelay = TRUE;
    setsockopt(raw, IPPROTO_TCP, TCP_NODELAY, (const char*)&noDelay, sizeof(noDelay));
    MsgQueue* queue = MsgQueueCreate(0);
    MsgConnSetQueue(s_client.conn, queue);
    MsgConn* quiet = OpenQuiet();
    MsgConnSetQueue(quiet, queue);
    CPlainSender plain(raw);
    CPlainSender plainQuiet(INVALID_SOCKET);
    // Each figure is the best of a few alternating rounds of both sides: the
    // machine may be shared, and one round measures the neighbours' load as
    // much as the sends.
    const unsigned ROUNDS = 5;
    uint64_t oursTotal = 0, peerTotal = 0;
    for (const Case& c : cases) {
        if (!strstr(c.what, only))
            continue;
        const uint64_t bytes = (uint64_t)c.wireBytes * c.count;
        double ours = 1e30, peer = 1e30, oursCpu = 1e30, peerCpu = 1e30, oursRecv = 1e30, peerRecv = 1e30;
        double oursIn = 1e30, peerIn = 1e30;
        auto runOursRound = [&] {
            ours = std::min(ours, TimeOurs(s_client.conn, queue, c, conn, &oursTotal));
            oursCpu = std::min(oursCpu, TimeOurs(quiet, queue, c, nullptr, nullptr));
            oursRecv = std::min(oursRecv, TimeOursRecv(queue, c));
            oursIn = std::min(oursIn, TimeArrivals(conn, c, ReceiveOurs));
        };
        auto runPeerRound = [&] {
            peer = std::min(peer, TimePlain(&plain, c, rawConn, &peerTotal));
            peerCpu = std::min(peerCpu, TimePlain(&plainQuiet, c, nullptr, nullptr));
            peerRecv = std::min(peerRecv, TimePlainRecv(c));
            peerIn = std::min(peerIn, TimeArrivals(rawConn, c, [&](uint64_t target) {
                                  return ReceivePlain(raw, &rawReceiver, target);
                              }));
        };
        for (unsigned round = 0; round < ROUNDS; ++round) {
            // Each side goes first in every other round.
            if (runOurs && round % 2 == 0)
                runOursRound();
            if (runPeer)
                runPeerRound();
            if (runOurs && round % 2 == 1)
                runOursRound();
            if (oursRecv < 0 || peerRecv < 0 || oursIn < 0 || peerIn < 0) {
                printf("%s: a receiver lost messages\n", c.what);
                return 1;
            }
            if (ours < 0 || peer < 0) {
                printf("%s: the stand-in did not receive everything\n", c.what);
                return 1;
            }
        }
        printf("%-14s msgs/s  ours %12.0f   peer %12.0f   ratio %.2f\n", c.what, c.count / ours, c.count / peer,
               peer / ours);
        printf("%-14s MB/s    ours %12.1f   peer %12.1f   ratio %.2f\n", c.what, bytes / ours / 1e6,
               bytes / peer / 1e6, peer / ours);
        printf("%-14s cpu us  ours %12.3f   peer %12.3f   ratio %.2f\n", c.what, oursCpu / c.count * 1e6,
               peerCpu / c.count * 1e6, peerCpu / oursCpu);
        printf("%-14s recv us ours %12.3f   peer %12.3f   ratio %.2f\n", c.what, oursRecv / c.count * 1e6,
               peerRecv / c.count * 1e6, peerRecv / oursRecv);
        const double arrived = c.count / FLUSH_EVERY * FLUSH_EVERY;
        printf("%-14s in/s    ours %12.0f   peer %12.0f   ratio %.2f\n", c.what, arrived / oursIn, arrived / peerIn,
               peerIn / oursIn);
    }
    closesocket(raw);
    MsgConnClose(quiet, false, 0);
    MsgConnClose(s_client.conn, false, 0);
    SocketDisconnect(s_client.socket, false);
    MsgQueueDestroy(queue);
    return 0;
}
