/*
 * Listens on loopback and gives each connection its own thread, which reads the optional preamble,
 * exchanges keys and then deciphers and decodes messages into a queue. Callers get a connection
 * from WaitConn once its key or error record has gone out, then use WaitMessage and Send. The
 * server's lock guards the connection lists and the key counter. In a connection, m_lock guards
 * the queue, counters and end flags, while m_sendLock keeps cipher order equal to wire order.
 */
#include "tools/standin/siserver.h"

#include <winsock2.h>

#include <chrono>
#include <cstring>

#include "tools/standin/standinsock.h"

namespace standin {
namespace {

struct WinsockUser {
    WinsockUser() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WinsockUser() { WSACleanup(); }
};

void SendAll(SOCKET s, const uint8_t* data, size_t bytes) {
    // send may take only part of the data. On an error the rest is dropped and the caller is not
    // told.
    while (bytes) {
        const int n = send(s, (const char*)data, (int)bytes, 0);
        if (n <= 0)
            return;
        data += n;
        bytes -= (size_t)n;
    }
}

uint32_t Le32(const uint8_t* p) {
    // The top byte is cast first, because shifting 0x80 or more into the sign bit of an int would
    // go wrong.
    return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

Server::Server(const Defs& clientSends, const Defs& clientReceives, ServerOptions options)
    : m_recvDefs(clientSends), m_sendDefs(clientReceives), m_options(std::move(options)) {
    // Static, so the first server starts Winsock and it stays up until the process ends.
    static WinsockUser s_winsock;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in sin = {};
    sin.sin_family = AF_INET;
    // Loopback only, whatever the options say.
    sin.sin_addr.s_addr = htonl((m_options.address >> 24) == 127 ? m_options.address : INADDR_LOOPBACK);
    sin.sin_port = htons(m_options.port);
    bind(s, (sockaddr*)&sin, sizeof(sin));
    // Port 0 lets the system choose, so the real port is read back for m_port.
    int len = sizeof(sin);
    getsockname(s, (sockaddr*)&sin, &len);
    listen(s, 16);
    m_listen = (uintptr_t)s;
    m_port = ntohs(sin.sin_port);
    // Started last, because the loop uses m_listen at once.
    m_accept = std::thread([this] { AcceptLoop(); });
}

Server::~Server() {
    {
        // The flag is set before the listener closes, so the accept call that this wakes finds it
        // true.
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    closesocket((SOCKET)m_listen);
    // Once this thread has ended no connection can be added, so the list is walked without the
    // lock.
    m_accept.join();
    for (auto& conn : m_conns) {
        // Close wakes a thread blocked in recv, the join waits for it to leave, and only then is
        // the handle given up. Pointers from WaitConn are invalid once the server is gone.
        conn->Close();
        conn->m_thread.join();
        closesocket((SOCKET)conn->m_socket);
    }
}

void Server::AcceptLoop() {
    for (;;) {
        SOCKET s = accept((SOCKET)m_listen, nullptr, nullptr);
        std::lock_guard<std::mutex> lock(m_lock);
        if (!StandinTakeConnection(s, m_stop))
            return;
        auto conn = std::make_unique<Conn>();
        conn->m_socket = (uintptr_t)s;
        conn->m_sendDefs = &m_sendDefs;
        conn->m_recvDefs = &m_recvDefs;
        // m_conns owns the object from the next line on; raw is what its thread works with.
        Conn* raw = conn.get();
        m_conns.push_back(std::move(conn));
        raw->m_thread = std::thread([this, raw] { raw->Run(this); });
    }
}

unsigned Server::Accepted() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Includes connections that have closed or failed, as none is removed before the destructor.
    return (unsigned)m_conns.size();
}

void Server::Ready(Conn* conn) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_ready.push_back(conn);
    m_changed.notify_all();
}

Conn* Server::WaitConn(unsigned ms) {
    std::unique_lock<std::mutex> lock(m_lock);
    // The condition is tested before sleeping too, so a connection that became ready earlier is
    // returned at once.
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_ready.empty(); }))
        return nullptr;
    Conn* conn = m_ready.front();
    m_ready.pop_front();
    return conn;
}

bool Conn::ReadExact(void* data, size_t bytes) {
    uint8_t* p = (uint8_t*)data;
    while (bytes) {
        // recv may return less than asked for, so the loop runs until all bytes are in.
        const int n = recv((SOCKET)m_socket, (char*)p, (int)bytes, 0);
        if (n <= 0)
            return false;
        p += n;
        bytes -= (size_t)n;
    }
    return true;
}

void Conn::Run(Server* server) {
    const ServerOptions& options = server->m_options;
    // Every way out of Run passes through here, which wakes the waiters. A bad mark, once set,
    // stays.
    auto finish = [this](bool bad) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_bad = m_bad || bad;
        m_closed = true;
        m_changed.notify_all();
    };

    if (options.preamble) {
        // Has to hold either kind, so PREAMBLE_GAME_BYTES must not be less than
        // PREAMBLE_AUTH_BYTES.
        uint8_t head[PREAMBLE_GAME_BYTES];
        if (!ReadExact(head, 4))
            return finish(true);
        const uint32_t kind = Le32(head);
        // The first four bytes decide the length; an unknown kind gives 0 and ends the connection
        // as bad.
        const size_t bytes = kind == PREAMBLE_AUTH ? PREAMBLE_AUTH_BYTES
                             : kind == PREAMBLE_GAME ? PREAMBLE_GAME_BYTES
                                                     : 0;
        if (!bytes || !ReadExact(head + 4, bytes - 4))
            return finish(true);
        m_preamble.assign(head, head + bytes);
        m_protocol = kind == PREAMBLE_AUTH ? 3 : 0;
        // Tables are swapped before Ready, so no caller from WaitConn sends by the old ones.
        if (m_protocol == 0 && options.gameClientSends && options.gameClientReceives) {
            std::lock_guard<std::mutex> lock(m_sendLock);
            m_recvDefs = options.gameClientSends;
            m_sendDefs = options.gameClientReceives;
        }
    }

    uint8_t header[2];
    // The second byte counts the whole record with these two bytes. The largest, 66, leaves 64
    // bytes for a 512-bit public value, which comes in whole 4-byte limbs.
    if (!ReadExact(header, 2) || header[0] != 0 || header[1] < 2 || header[1] > 66 || (header[1] - 2) % 4)
        return finish(true);
    m_clientPublic.resize(header[1] - 2u);
    if (!ReadExact(m_clientPublic.data(), m_clientPublic.size()))
        return finish(true);

    if (options.errorCode) {
        // Type 2 and a total length of 6, followed by the four bytes of the code, all sent
        // unciphered.
        uint8_t record[6] = {2, 6};
        memcpy(record + 2, &options.errorCode, 4);
        SendClear(record, sizeof(record));
        server->Ready(this);
    } else {
        uint8_t secret[20];
        SharedSecret(m_clientPublic.data(), m_clientPublic.size(), secret);
        uint8_t key[20];
        {
            std::lock_guard<std::mutex> lock(server->m_lock);
            const unsigned n = ++server->m_keys;
            // The counter gives successive connections different keys: the first starts with 73 +
            // 11 = 84, then 113. The cast wraps at 256.
            for (unsigned k = 0; k < 20; ++k)
                key[k] = (uint8_t)(n * 73 + k * 29 + 11);
        }
        uint8_t mixed[20];
        KeyMix(key, mixed);
        std::vector<uint8_t> packet = {1, 22};
        // The key travels XORed with the shared secret, so a client that worked out the same
        // secret can undo it.
        for (unsigned k = 0; k < 20; ++k)
            packet.push_back(secret[k] ^ key[k]);
        {
            std::lock_guard<std::mutex> lock(m_sendLock);
            // Both directions start from the same mixed key but advance separately.
            m_recvCipher = Rc4(mixed);
            m_sendCipher = Rc4(mixed);
            std::vector<uint8_t> after = options.afterKey;
            // These bytes are the first the send cipher handles, and they leave with the key
            // record, so later sends continue right behind them.
            m_sendCipher.Process(after.data(), after.size());
            packet.insert(packet.end(), after.begin(), after.end());
            if (options.splitKeyRecord) {
                for (uint8_t byte : packet) {
                    SendAll((SOCKET)m_socket, &byte, 1);
                    Sleep(2);  // separate segments are likely, not needed
                }
            } else {
                SendAll((SOCKET)m_socket, packet.data(), packet.size());
            }
        }
        server->Ready(this);
    }

    std::vector<uint8_t> stream;
    uint8_t buffer[4096];
    for (;;) {
        const int n = recv((SOCKET)m_socket, (char*)buffer, sizeof(buffer), 0);
        if (n <= 0)
            return finish(false);
        // After an error record, input is only drained until the peer closes.
        if (options.errorCode)
            continue;
        // Each byte must pass the cipher once, in arrival order, so this comes before any
        // splitting into messages.
        m_recvCipher.Process(buffer, (size_t)n);
        if (options.countOnly) {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bytes += (size_t)n;
            m_changed.notify_all();
            continue;
        }
        stream.insert(stream.end(), buffer, buffer + n);
        size_t used = 0;
        for (;;) {
            Message msg;
            const int took = Decode(*m_recvDefs, stream.data() + used, stream.size() - used, &msg.memory);
            if (took < 0) {
                // Messages carry no overall length, so after bad data the start of the next one
                // cannot be found.
                Close();
                return finish(true);
            }
            // The unfinished tail stays in stream until more bytes arrive.
            if (!took)
                break;
            used += (size_t)took;
            memcpy(&msg.id, msg.memory.data(), 4);
            std::lock_guard<std::mutex> lock(m_lock);
            m_bytes += (size_t)took;
            ++m_messages;
            m_received.push_back(std::move(msg));
            m_changed.notify_all();
        }
        // Finished messages are removed together, once the inner loop is done.
        stream.erase(stream.begin(), stream.begin() + (ptrdiff_t)used);
    }
}

bool Conn::WaitMessage(Message* msg, unsigned ms) {
    std::unique_lock<std::mutex> lock(m_lock);
    // Only the queue is tested, so messages that arrived before a close can still be taken.
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_received.empty(); }))
        return false;
    *msg = std::move(m_received.front());
    m_received.pop_front();
    return true;
}

void Conn::Send(const void* memory, size_t bytes) {
    uint32_t id;
    // The structure's own id picks the definition, so memory must hold at least four bytes. An
    // unknown id or a structure that does not fit sends nothing.
    memcpy(&id, memory, 4);
    const std::vector<uint32_t>* def = m_sendDefs->Find(id);
    std::vector<uint8_t> wire = def ? Encode(*def, id, memory, bytes) : std::vector<uint8_t>();
    if (!wire.empty())
        SendCipher(wire.data(), wire.size());
}

void Conn::SendCipher(const void* data, size_t bytes) {
    std::vector<uint8_t> copy((const uint8_t*)data, (const uint8_t*)data + bytes);
    // One lock covers ciphering and sending: if two threads could swap order between them, the
    // client's cipher would fall out of step.
    std::lock_guard<std::mutex> lock(m_sendLock);
    m_sendCipher.Process(copy.data(), copy.size());
    SendAll((SOCKET)m_socket, copy.data(), copy.size());
}

void Conn::SendClear(const void* data, size_t bytes) {
    // Leaves the send cipher where it is.
    std::lock_guard<std::mutex> lock(m_sendLock);
    SendAll((SOCKET)m_socket, (const uint8_t*)data, bytes);
}

bool Conn::WaitClosed(unsigned ms) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_closed; });
}

bool Conn::WaitBytes(uint64_t bytes, unsigned ms) {
    std::unique_lock<std::mutex> lock(m_lock);
    // The count runs from the start of the connection, not from this call. A close ends the wait
    // early, and the second test then tells whether enough had come.
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_bytes >= bytes || m_closed; }) &&
           m_bytes >= bytes;
}

void Conn::Close() {
    // Ends traffic both ways and wakes recv in Run, but keeps the handle, which the server's
    // destructor closes.
    shutdown((SOCKET)m_socket, SD_BOTH);
}

}  // namespace standin
