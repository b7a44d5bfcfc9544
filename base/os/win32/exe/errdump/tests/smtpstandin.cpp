/*
 * Plays an SMTP server for one connection: a thread accepts it, reads command lines and answers by
 * the chosen mode, while the test's thread watches through flags and the recorded bytes. What
 * arrives is appended to one string that is never trimmed, and m_parsed marks how far it has been
 * handled. The mutex guards that string, since a test may copy it during the dialogue. Waits for
 * input are cut into short polls so that the stop flag set by the destructor is noticed.
 */
#include "smtpstandin.h"

#include <windows.h>

namespace {

bool WaitFlag(const std::atomic<bool>& flag, unsigned ms) {
    for (unsigned waited = 0; !flag && waited < ms; waited += 5)
        Sleep(5);
    return flag;
}

SOCKET ListenLoopback(unsigned* port) {
    SOCKET sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back.
    bind(sock, (const sockaddr*)&addr, sizeof(addr));
    int len = sizeof(addr);
    getsockname(sock, (sockaddr*)&addr, &len);
    *port = ntohs(addr.sin_port);
    return sock;
}

// Waits up to 50 ms for sock to become readable.
bool Readable(SOCKET sock) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(sock, &set);
    timeval wait = {0, 50000};
    // A closed connection counts as readable too; recv then returns 0 and ReadUntil gives up.
    return select(0, &set, nullptr, nullptr, &wait) == 1;
}

}  // namespace

CSmtpStandIn::CSmtpStandIn(EMode mode) : m_mode(mode) {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    m_listen = ListenLoopback(&m_port);
    // Listening starts before the thread does, so a client can connect as soon as the constructor
    // returns.
    listen(m_listen, 1);
    m_thread = std::thread([this] { Run(); });
}

CSmtpStandIn::~CSmtpStandIn() {
    m_stop = true;
    // The thread still uses the listener, which is why that is closed only after the join.
    m_thread.join();
    closesocket(m_listen);
    WSACleanup();
}

std::string CSmtpStandIn::Server() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

bool CSmtpStandIn::WaitAccepted(unsigned ms) const {
    return WaitFlag(m_accepted, ms);
}

bool CSmtpStandIn::WaitDone(unsigned ms) const {
    return WaitFlag(m_done, ms);
}

std::string CSmtpStandIn::Received() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
}

void CSmtpStandIn::Run() {
    while (!m_stop && !Readable(m_listen)) {
    }
    if (m_stop)
        return;
    SOCKET conn = accept(m_listen, nullptr, nullptr);
    m_accepted = true;
    Serve(conn);
    closesocket(conn);
    m_done = true;
}

bool CSmtpStandIn::Reply(SOCKET conn, const char text[]) {
    if (m_mode == MODE_MULTILINE) {
        // Byte by byte, so that replies arrive cut at every point.
        for (; *text; ++text) {
            if (send(conn, text, 1, 0) != 1)
                return false;
            Sleep(1);
        }
        return true;
    }
    int len = (int)strlen(text);
    return send(conn, text, len, 0) == len;
}

bool CSmtpStandIn::ReadUntil(SOCKET conn, const char terminator[], size_t* end) {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // A terminator split over two recv calls is still found, because the search covers all
            // unhandled bytes and not just the new ones.
            size_t at = m_received.find(terminator, m_parsed);
            if (at != std::string::npos) {
                *end = at + strlen(terminator);
                return true;
            }
        }
        if (m_stop)
            return false;
        if (!Readable(conn))
            continue;
        char buf[512];
        int got = recv(conn, buf, sizeof(buf), 0);
        if (got <= 0)
            return false;
        std::lock_guard<std::mutex> lock(m_lock);
        m_received.append(buf, (size_t)got);
    }
}

void CSmtpStandIn::Serve(SOCKET conn) {
    size_t end;
    if (m_mode == MODE_SILENT) {
        ReadUntil(conn, "never sent", &end);
        return;
    }
    const bool multi = m_mode == MODE_MULTILINE;
    if (!Reply(conn, multi ? "220-stand-in\r\n220-250 not a reply\r\n220 ready\r\n" : "220 stand-in ready\r\n"))
        return;
    while (ReadUntil(conn, "\r\n", &end)) {
        std::string command;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // The byte the mailer sends before the dialogue is not a command.
            size_t start = m_parsed < m_received.size() && m_received[m_parsed] == 0x08 ? m_parsed + 1 : m_parsed;
            command = m_received.substr(start, 4);
            m_parsed = end;
        }
        const char* reply = "250 ok\r\n";
        if (command == "helo") {
            reply = multi ? "250-stand-in\r\n250-SIZE 1000\r\n250 HELP\r\n" : "250 hello\r\n";
        } else if (command == "rcpt" && m_mode == MODE_REJECT_RCPT) {
            reply = "550 no such user\r\n";
        } else if (command == "data") {
            // m_parsed already stands behind the "data" line, so the mail text is skipped as one
            // block and its lines are not taken for commands.
            if (!Reply(conn, "354 go ahead\r\n") || !ReadUntil(conn, "\r\n.\r\n", &end))
                return;
            std::lock_guard<std::mutex> lock(m_lock);
            m_parsed = end;
            reply = "250 queued\r\n";
        } else if (command == "quit") {
            Reply(conn, "221 bye\r\n");
            return;
        }
        if (!Reply(conn, reply))
            return;
    }
}

unsigned SmtpClosedPort() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    unsigned port;
    // The socket is bound only long enough to learn a free number; with no listener behind it, a
    // connection is refused.
    closesocket(ListenLoopback(&port));
    WSACleanup();
    return port;
}
