// A stand-in for the report server: an SMTP server on 127.0.0.1 that answers
// one connection on a thread of its own and records every byte it receives.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class CSmtpStandIn {
public:
    enum EMode {
        MODE_NORMAL,
        MODE_MULTILINE,    // multi-line replies, split across packets
        MODE_REJECT_RCPT,  // "550" to the first recipient, connection kept open
        MODE_SILENT,       // accepts and never answers
    };

    explicit CSmtpStandIn(EMode mode);
    ~CSmtpStandIn();

    unsigned Port() const { return m_port; }
    // "127.0.0.1:port"
    std::string Server() const;
    bool WaitAccepted(unsigned ms) const;
    // True once the client closed the connection or the stand-in ended it.
    bool WaitDone(unsigned ms) const;
    bool Accepted() const { return m_accepted; }
    std::string Received();

private:
    void Run();
    void Serve(SOCKET conn);
    bool Reply(SOCKET conn, const char text[]);
    // Receives until the record holds a line (or the data's end) past m_parsed.
    bool ReadUntil(SOCKET conn, const char terminator[], size_t* end);

    EMode m_mode;
    SOCKET m_listen = INVALID_SOCKET;
    unsigned m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_accepted{false};
    std::atomic<bool> m_done{false};
    std::mutex m_lock;
    std::string m_received;
    size_t m_parsed = 0;
    std::thread m_thread;
};

// A free loopback port that refuses connections.
unsigned SmtpClosedPort();
