// Loopback ports the network client's tests connect to in place of a server.
#pragma once

#include <winsock2.h>

// A TCP socket bound to a free loopback port.
class CLoopbackPort {
public:
    CLoopbackPort() {
        m_sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_sock, (sockaddr*)&sin, sizeof(sin));
        int len = sizeof(sin);
        getsockname(m_sock, (sockaddr*)&sin, &len);
        m_port = ntohs(sin.sin_port);
    }
    ~CLoopbackPort() { closesocket(m_sock); }
    CLoopbackPort(const CLoopbackPort&) = delete;
    CLoopbackPort& operator=(const CLoopbackPort&) = delete;
    unsigned Port() const { return m_port; }

protected:
    SOCKET m_sock;
    unsigned m_port;
};

// Refuses connections: bound, never listening.
using CRefusingPort = CLoopbackPort;

// Accepts one connection and then only reads: it sees the client close its side.
class CSilentPort : public CLoopbackPort {
public:
    CSilentPort() { listen(m_sock, 1); }
    ~CSilentPort() {
        if (m_conn != INVALID_SOCKET)
            closesocket(m_conn);
    }
    // True once the client connected and then closed its side.
    bool WaitClosed(unsigned ms) {
        if (m_conn == INVALID_SOCKET && Readable(m_sock, ms))
            m_conn = accept(m_sock, nullptr, nullptr);
        char buf[256];
        while (m_conn != INVALID_SOCKET && Readable(m_conn, ms)) {
            if (recv(m_conn, buf, sizeof(buf), 0) <= 0)
                return true;
        }
        return false;
    }

private:
    static bool Readable(SOCKET sock, unsigned ms) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(sock, &set);
        timeval limit = {(long)(ms / 1000), (long)(ms % 1000 * 1000)};
        return select(0, &set, nullptr, nullptr, &limit) == 1;
    }

    SOCKET m_conn = INVALID_SOCKET;
};
