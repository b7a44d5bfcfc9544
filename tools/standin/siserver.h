// A stand-in game server for tests: listens on 127.0.0.1 only, reads the
// connection preamble, answers the key exchange with the test group, and
// carries enciphered messages both ways by the client's definitions.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/standin/sicodec.h"
#include "tools/standin/sicrypt.h"

namespace standin {

const uint32_t PREAMBLE_AUTH = 0xC0400;
const uint32_t PREAMBLE_GAME = 0xC0500;
const unsigned PREAMBLE_AUTH_BYTES = 16;
const unsigned PREAMBLE_GAME_BYTES = 64;
const unsigned PROTOCOL_NONE = ~0u;

struct Message {
    unsigned id;
    std::vector<uint8_t> memory;  // the message structure
};

struct ServerOptions {
    uint32_t errorCode = 0;         // answer the exchange with this error instead of a key
    bool splitKeyRecord = false;    // the key record leaves a byte at a time
    std::vector<uint8_t> afterKey;  // message bytes enciphered into the key record's packet
    bool preamble = true;           // clients send a preamble first
    bool countOnly = false;         // decipher and count bytes, read no messages (benchmarks)
    // A connection whose preamble names the game server reads and writes by
    // these when given (one port serves both, as the client's port does).
    const Defs* gameClientSends = nullptr;
    const Defs* gameClientReceives = nullptr;
    // Where it listens: a loopback address (host order) and a port (0: any free one).
    uint32_t address = 0x7F000001;
    uint16_t port = 0;
};

class Conn {
public:
    unsigned Protocol() const { return m_protocol; }
    std::vector<uint8_t> Preamble() const { return m_preamble; }
    // The client's public value as it arrived (the record's body).
    std::vector<uint8_t> ClientPublic() const { return m_clientPublic; }

    bool WaitMessage(Message* msg, unsigned ms);
    // Encodes by the client's receive definitions, enciphers and sends.
    void Send(const void* memory, size_t bytes);
    // Any bytes, enciphered: hostile input.
    void SendCipher(const void* data, size_t bytes);
    void SendClear(const void* data, size_t bytes);
    // True once the client has closed its side.
    bool WaitClosed(unsigned ms);
    // True once at least bytes of message stream arrived.
    bool WaitBytes(uint64_t bytes, unsigned ms);
    void Close();
    bool SawBadData() const { return m_bad; }
    uint64_t MessagesReceived() const { return m_messages; }
    uint64_t BytesReceived() const { return m_bytes; }

private:
    friend class Server;
    void Run(class Server* server);
    bool ReadExact(void* data, size_t bytes);

    uintptr_t m_socket = ~(uintptr_t)0;
    unsigned m_protocol = PROTOCOL_NONE;
    std::vector<uint8_t> m_preamble;
    std::vector<uint8_t> m_clientPublic;
    Rc4 m_recvCipher;
    Rc4 m_sendCipher;
    std::mutex m_sendLock;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Message> m_received;
    bool m_closed = false;
    bool m_bad = false;
    uint64_t m_messages = 0;
    uint64_t m_bytes = 0;
    const Defs* m_sendDefs = nullptr;
    const Defs* m_recvDefs = nullptr;
    std::thread m_thread;
};

class Server {
public:
    // clientSends: what the stand-in reads; clientReceives: what it sends.
    Server(const Defs& clientSends, const Defs& clientReceives, ServerOptions options = {});
    ~Server();
    uint16_t Port() const { return m_port; }
    // The next connection that finished its key exchange (or got the error answer).
    Conn* WaitConn(unsigned ms);
    unsigned Accepted();

private:
    friend class Conn;
    void AcceptLoop();
    void Ready(Conn* conn);

    const Defs& m_recvDefs;
    const Defs& m_sendDefs;
    ServerOptions m_options;
    uintptr_t m_listen = ~(uintptr_t)0;
    uint16_t m_port = 0;
    bool m_stop = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Conn>> m_conns;
    std::deque<Conn*> m_ready;
    unsigned m_keys = 0;
    std::thread m_accept;
};

}  // namespace standin
