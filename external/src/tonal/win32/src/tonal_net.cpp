#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>

#include "external/src/tonal/win32/src/tonal_assert.h"
#include "external/src/tonal/win32/src/tonal_net.h"
#include "external/src/tonal/win32/src/tonal_net_test.h"
#include "external/src/tonal/win32/src/tonal_os.h"

namespace {

volatile uint8_t s_ready;
TonalCritSection* s_lock;  // serialises the start and host-name lookups
volatile LONG s_timeoutMs = TONAL_NET_TIMEOUT_MS;
TonalNetResolveFn s_resolve;

bool SystemResolve(const char* host, uint32_t* address) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &answer) != 0 || !answer)
        return false;
    bool found = false;
    for (addrinfo* a = answer; a && !found; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            *address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            found = true;
        }
    }
    freeaddrinfo(answer);
    return found;
}

// One lookup on its own thread. Waiter and thread each hold a reference, so a
// lookup that outlives its time-out frees its record when it finally ends.
struct Lookup {
    volatile LONG references;
    HANDLE done;
    TonalNetResolveFn resolve;
    bool found;
    uint32_t address;
    char host[256];
};

void LookupRelease(Lookup* lookup) {
    if (InterlockedDecrement(&lookup->references) == 0) {
        CloseHandle(lookup->done);
        TonalOsFree(lookup);
    }
}

DWORD WINAPI LookupThread(void* parameter) {
    auto* lookup = static_cast<Lookup*>(parameter);
    lookup->found = lookup->resolve(lookup->host, &lookup->address);
    SetEvent(lookup->done);
    LookupRelease(lookup);
    return 0;
}

TonalResult Resolve(const char* host, uint32_t* address) {
    if (strlen(host) >= sizeof(Lookup::host))
        return RESULT_NET_URL;
    auto* lookup = static_cast<Lookup*>(TonalOsAlloc(sizeof(Lookup)));
    if (!lookup)
        return RESULT_MEMORY;
    memset(lookup, 0, sizeof(*lookup));
    strcpy(lookup->host, host);
    lookup->resolve = s_resolve ? s_resolve : SystemResolve;
    lookup->references = 2;
    lookup->done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = lookup->done ? CreateThread(nullptr, 0, LookupThread, lookup, 0, nullptr) : nullptr;
    if (!thread) {
        if (lookup->done)
            CloseHandle(lookup->done);
        TonalOsFree(lookup);
        return RESULT_NET_URL;
    }
    CloseHandle(thread);
    TonalResult result = RESULT_NET_URL;
    if (WaitForSingleObject(lookup->done, DWORD(s_timeoutMs)) == WAIT_OBJECT_0 && lookup->found) {
        *address = lookup->address;
        result = RESULT_OK;
    }
    LookupRelease(lookup);
    return result;
}

bool SetBlocking(SOCKET s, bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    return ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
}

bool WouldBlock() {
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

// A connected socket is blocking, and a receive on it never waits inside the
// socket call: an abort from another thread could come just before such a call
// starts waiting and be missed. The receive waits in short selects instead and
// looks at the socket's record between them. The records are few and looked at
// briefly, under the pool's section, which is taken with no other held.
constexpr int32_t kWaitSliceMs = 50;

struct Waitable {
    Waitable* next;
    SOCKET socket;
    uint32_t timeoutMs;  // 0: none
    bool aborted;
};

Waitable* s_waitables;

TonalCritSection* WaitablesLock() {
    TonalCritSection* section = nullptr;
    TonalCritSectionCreate(&section, TONAL_LOCK_POOL);  // the one static section: never fails
    return section;
}

bool Track(SOCKET s) {
    auto* record = static_cast<Waitable*>(TonalOsAlloc(sizeof(Waitable)));
    if (!record)
        return false;
    *record = {nullptr, s, 0, false};
    TonalCritSection* lock = WaitablesLock();
    TonalCritSectionEnter(lock);
    record->next = s_waitables;
    s_waitables = record;
    TonalCritSectionLeave(lock);
    return true;
}

void Untrack(SOCKET s) {
    Waitable* found = nullptr;
    TonalCritSection* lock = WaitablesLock();
    TonalCritSectionEnter(lock);
    for (Waitable** at = &s_waitables; *at; at = &(*at)->next) {
        if ((*at)->socket == s) {
            found = *at;
            *at = found->next;
            break;
        }
    }
    TonalCritSectionLeave(lock);
    if (found)
        TonalOsFree(found);
}

Waitable* Find(SOCKET s) {
    TONAL_ASSERT(TonalCritSectionHeld(WaitablesLock()));
    Waitable* w = s_waitables;
    while (w && w->socket != s)
        w = w->next;
    return w;
}

void MarkAborted(SOCKET s) {
    TonalCritSection* lock = WaitablesLock();
    TonalCritSectionEnter(lock);
    if (Waitable* w = Find(s))
        w->aborted = true;
    TonalCritSectionLeave(lock);
}

void KeepTimeout(SOCKET s, uint32_t ms) {
    TonalCritSection* lock = WaitablesLock();
    TonalCritSectionEnter(lock);
    if (Waitable* w = Find(s))
        w->timeoutMs = ms;
    TonalCritSectionLeave(lock);
}

// What a wait needs of the record; a socket without one (the non-blocking
// listening and accepted ones) never waits in the socket call anyway.
struct WaitMark {
    bool tracked;
    bool aborted;
    uint32_t timeoutMs;
};

WaitMark Look(SOCKET s) {
    WaitMark mark = {false, false, 0};
    TonalCritSection* lock = WaitablesLock();
    TonalCritSectionEnter(lock);
    if (const Waitable* w = Find(s))
        mark = {true, w->aborted, w->timeoutMs};
    TonalCritSectionLeave(lock);
    return mark;
}

// Until a byte, the end or an error can be read at once (RESULT_OK), the
// deadline passes (RESULT_HTTP_TIMEOUT), or the socket is aborted or its
// receive time-out passes (RESULT_NET_SOCKET_ERROR, what a timed-out receive
// answers). Without a deadline a socket without a record does not wait.
TonalResult WaitReadable(SOCKET s, const uint32_t* deadlineMs) {
    uint32_t start = 0;
    TonalTimeGetMs(&start);
    for (uint32_t now = start;; TonalTimeGetMs(&now)) {
        const WaitMark mark = Look(s);
        if (mark.aborted)
            return RESULT_NET_SOCKET_ERROR;
        if (!deadlineMs && !mark.tracked)
            return RESULT_OK;
        int32_t left = INT32_MAX;
        if (deadlineMs) {
            left = int32_t(*deadlineMs - now);
            if (left <= 0)
                return RESULT_HTTP_TIMEOUT;
        } else if (mark.timeoutMs) {
            left = int32_t(start + mark.timeoutMs - now);
            if (left <= 0)
                return RESULT_NET_SOCKET_ERROR;
        }
        const int32_t slice = mark.tracked && left > kWaitSliceMs ? kWaitSliceMs : left;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(s, &readable);
        timeval wait = {LONG(slice / 1000), LONG(slice % 1000 * 1000)};
        if (select(0, &readable, nullptr, nullptr, &wait) != 0)
            return RESULT_OK;  // an error shows in the receive
    }
}

}  // namespace

// The first use may come from any thread (a stream's open on the loader
// thread, the profiling server): the layer is started once, under its lock.
TonalResult TonalSocketStartup() {
    if (s_ready)
        return RESULT_OK;
    TonalResult result = TonalCritSectionCreateOnce(&s_lock, TONAL_LOCK_ALONE);
    if (result != RESULT_OK)
        return result;
    TonalCritSectionEnter(s_lock);
    WSADATA data;
    if (!s_ready && WSAStartup(MAKEWORD(2, 0), &data) != 0)
        result = RESULT_NET_SOCKET_ERROR;
    else
        s_ready = 1;
    TonalCritSectionLeave(s_lock);
    return result;
}

TonalResult TonalSocketCleanup() {
    if (s_ready) {
        TonalCritSectionFree(s_lock);
        s_lock = nullptr;
        WSACleanup();
        s_ready = 0;
    }
    return RESULT_OK;
}

bool TonalSocketReady() {
    return s_ready != 0;
}

TonalResult TonalNetConnect(const char* host, uint16_t port, TonalSocket* out) {
    if (!host || !out || port == 0)
        return RESULT_INVALID_PARAM;
    *out = TONAL_INVALID_SOCKET;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return RESULT_MEMORY;

    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (inet_pton(AF_INET, host, &address.sin_addr) != 1) {
        if (s_lock)
            TonalCritSectionEnter(s_lock);
        uint32_t resolved = 0;
        TonalResult result = Resolve(host, &resolved);
        if (s_lock)
            TonalCritSectionLeave(s_lock);
        if (result != RESULT_OK) {
            closesocket(s);
            return result;
        }
        address.sin_addr.s_addr = resolved;
    }

    bool connected = SetBlocking(s, false);
    if (connected && connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        connected = WouldBlock();
        if (connected) {
            // A refused connect shows among the exceptions, not the writable sockets.
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(s, &writable);
            FD_SET(s, &failed);
            timeval wait = {LONG(s_timeoutMs / 1000), LONG(s_timeoutMs % 1000 * 1000)};
            int error = 0;
            int length = sizeof(error);
            connected = select(0, nullptr, &writable, &failed, &wait) == 1 && FD_ISSET(s, &writable) &&
                        getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 &&
                        error == 0;
        }
    }
    if (!connected || !SetBlocking(s, true)) {
        closesocket(s);
        return RESULT_NET_CONNECT;
    }
    if (!Track(s)) {
        closesocket(s);
        return RESULT_MEMORY;
    }
    *out = TonalSocket(s);
    return RESULT_OK;
}

TonalResult TonalNetListen(uint16_t port, TonalSocket* out) {
    if (!out)
        return RESULT_INVALID_PARAM;
    *out = TONAL_INVALID_SOCKET;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET)
        return RESULT_MEMORY;
    // Only tools on this machine may connect: nothing the server tells is for the network.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    BOOL exclusive = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof(exclusive));
    if (!SetBlocking(s, false) || bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(s, 3) != 0) {
        closesocket(s);
        return RESULT_NET_SOCKET_ERROR;
    }
    *out = TonalSocket(s);
    return RESULT_OK;
}

TonalResult TonalNetAccept(TonalSocket listening, TonalSocket* out) {
    if (!out)
        return RESULT_INVALID_PARAM;
    *out = TONAL_INVALID_SOCKET;
    if (listening == TONAL_INVALID_SOCKET)
        return RESULT_NET_SOCKET_ERROR;
    SOCKET s = accept(SOCKET(listening), nullptr, nullptr);
    if (s == INVALID_SOCKET)
        return WouldBlock() ? RESULT_NET_WOULD_BLOCK : RESULT_NET_SOCKET_ERROR;
    if (!SetBlocking(s, false)) {
        closesocket(s);
        return RESULT_NET_SOCKET_ERROR;
    }
    *out = TonalSocket(s);
    return RESULT_OK;
}

TonalResult TonalNetClose(TonalSocket socket) {
    if (socket != TONAL_INVALID_SOCKET) {
        Untrack(SOCKET(socket));  // before the handle can be given out again
        closesocket(SOCKET(socket));
    }
    return RESULT_OK;
}

// The mark ends a receive however it meets the abort in time (the waiting one
// at its next slice at the latest); the shutdown answers the peer too.
TonalResult TonalNetAbort(TonalSocket socket) {
    if (socket == TONAL_INVALID_SOCKET)
        return RESULT_OK;
    MarkAborted(SOCKET(socket));
    shutdown(SOCKET(socket), SD_BOTH);
    return RESULT_OK;
}

// The receives keep the time-out themselves, as they never wait in the socket
// call; the socket's own is set as well, for what else may read it.
TonalResult TonalNetSetReceiveTimeout(TonalSocket socket, uint32_t ms) {
    if (socket == TONAL_INVALID_SOCKET)
        return RESULT_NET_SOCKET_ERROR;
    KeepTimeout(SOCKET(socket), ms);
    DWORD value = ms;
    return setsockopt(SOCKET(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&value),
                      sizeof(value)) == 0
        ? RESULT_OK
        : RESULT_NET_SOCKET_ERROR;
}

TonalResult TonalNetSend(TonalSocket socket, const void* data, uint32_t length, uint32_t* sent) {
    uint32_t done = 0;
    if (sent)
        *sent = 0;
    if (socket == TONAL_INVALID_SOCKET)
        return RESULT_NET_SOCKET_ERROR;
    if (!data && length)
        return RESULT_INVALID_PARAM;
    while (done < length) {
        uint32_t piece = length - done < 0x40000000u ? length - done : 0x40000000u;
        int n = send(SOCKET(socket), static_cast<const char*>(data) + done, int(piece), 0);
        if (n == SOCKET_ERROR)
            return WouldBlock() ? RESULT_NET_WOULD_BLOCK : RESULT_NET_SOCKET_ERROR;
        done += uint32_t(n);
        if (sent)
            *sent = done;
    }
    return RESULT_OK;
}

TonalResult TonalNetReceive(TonalSocket socket, void* buffer, uint32_t length, uint32_t* received) {
    if (received)
        *received = 0;
    if (socket == TONAL_INVALID_SOCKET)
        return RESULT_NET_SOCKET_ERROR;
    if (!buffer || length == 0)
        return RESULT_INVALID_PARAM;
    uint32_t done = 0;
    while (done < length) {
        const TonalResult waited = WaitReadable(SOCKET(socket), nullptr);
        if (waited != RESULT_OK)
            return waited;
        uint32_t piece = length - done < 0x40000000u ? length - done : 0x40000000u;
        int n = recv(SOCKET(socket), static_cast<char*>(buffer) + done, int(piece), 0);
        if (n == 0)
            return RESULT_FILE_EOF;
        if (n == SOCKET_ERROR)
            return WouldBlock() ? RESULT_NET_WOULD_BLOCK : RESULT_NET_SOCKET_ERROR;
        done += uint32_t(n);
        if (received)
            *received = done;
    }
    return RESULT_OK;
}

namespace {

// The line is looked at a piece at a time and only its own bytes are taken
// off the socket, so that what follows it stays for the next reader.
TonalResult ReadLine(TonalSocket socket, char* buffer, uint32_t size, const uint32_t* deadlineMs) {
    if (buffer && size)
        buffer[0] = 0;
    if (socket == TONAL_INVALID_SOCKET)
        return RESULT_NET_SOCKET_ERROR;
    if (!buffer || size == 0)
        return RESULT_INVALID_PARAM;
    const SOCKET s = SOCKET(socket);
    uint32_t stored = 0;
    for (bool ended = false; !ended;) {
        const TonalResult waited = WaitReadable(s, deadlineMs);
        if (waited == RESULT_HTTP_TIMEOUT) {
            buffer[stored] = 0;
            return waited;
        }
        if (waited != RESULT_OK)
            break;  // as a failed receive: the line ends there
        char piece[256];
        const int n = recv(s, piece, int(sizeof(piece)), MSG_PEEK);
        if (n == SOCKET_ERROR && WouldBlock())
            return RESULT_NET_WOULD_BLOCK;
        if (n <= 0)
            break;
        // Up to and with the line feed; a CR is dropped; a line that fills the
        // buffer takes one more byte and is cut there.
        int take = 0;
        bool cut = false;
        while (take < n && !ended && !cut) {
            const char c = piece[take++];
            if (c == '\n')
                ended = true;
            else if (c != '\r' && (buffer[stored++] = c, stored == size))
                cut = true;
        }
        if (recv(s, piece, take, 0) != take)
            break;
        if (cut) {
            buffer[size - 1] = 0;
            return RESULT_OK;
        }
    }
    buffer[stored] = 0;
    return RESULT_OK;
}

}  // namespace

TonalResult TonalNetReadLine(TonalSocket socket, char* buffer, uint32_t size) {
    return ReadLine(socket, buffer, size, nullptr);
}

TonalResult TonalNetReadLineBy(TonalSocket socket, char* buffer, uint32_t size, uint32_t deadlineMs) {
    return ReadLine(socket, buffer, size, &deadlineMs);
}

void TonalNetSetResolver(TonalNetResolveFn resolve) {
    s_resolve = resolve;
}

void TonalNetSetTimeout(uint32_t ms) {
    s_timeoutMs = LONG(ms);
}
