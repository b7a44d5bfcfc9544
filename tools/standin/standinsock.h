// What the stand-in servers share of their sockets.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

// A connection the accept loop takes: with TCP_NODELAY, so that records
// leave as they are written. False, with the socket closed, when accept
// failed (the listener was closed) or the server is stopping.
inline bool StandinTakeConnection(SOCKET s, bool stopping) {
    if (s == INVALID_SOCKET || stopping) {
        if (s != INVALID_SOCKET)
            closesocket(s);
        return false;
    }
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char*)&noDelay, sizeof(noDelay));
    return true;
}
