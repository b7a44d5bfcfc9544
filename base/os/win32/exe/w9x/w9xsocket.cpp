/*
 * Runs TCP connections on one thread, whose hidden window receives Winsock's events as messages.
 * Connect enters the socket in a table and returns; the thread then looks it up for each event,
 * reads, writes or completes the connect, and calls the owner's procedure. Senders write directly
 * from their own thread when nothing waits, and the socket's lock guards the queue they share with
 * the socket thread. A connected socket belongs to that thread until it leaves the table, after
 * which its owner deletes it; after a failed connect the thread frees it.
 */
#include "base/os/win32/exe/w9x/w9xsocket.h"
#include "base/os/win32/exe/w9x/w9xsockettest.h"

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <new>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/exe/exewnd.h"
#include "base/rtl/array.h"
#include "base/rtl/lasting.h"

static const UINT MSG_CONNECT_COMPLETE = WM_USER;  // wParam: socket id
static const UINT MSG_STOP = WM_USER + 1;          // the socket thread's own end
static const UINT SOCKET_MSG_FIRST = 0x8000;      // one message per socket from here
static const unsigned SOCKET_MSG_COUNT = 0x4000;
static const unsigned SEND_QUEUE_STEP = 256;
// A drained send queue bigger than this gives its block back.
static const unsigned SEND_QUEUE_KEEP_BYTES = 0x10000;
static const wchar_t SELECT_CLASS[] = L"IoSelectWindow";

// Set in this order and not cleared again: a connection that ended has both bits, and a socket
// whose connect has not completed has neither.
static const unsigned SOCKET_CONNECTED = 1;
static const unsigned SOCKET_DISCONNECTED = 2;

class IoSocket {
public:
    bool IsConnected() const { return m_flags.load() & SOCKET_CONNECTED; }
    bool IsDisconnected() const { return m_flags.load() & SOCKET_DISCONNECTED; }

    CritSect m_lock;  // the pending connect and the send queue
    bool m_connectPending;
    uintptr_t m_connectUser;
    unsigned m_firstByte;
    TArray<uint8_t> m_sendQueue{SEND_QUEUE_STEP};  // unsent bytes from m_sendHead on
    unsigned m_sendHead;

    unsigned m_msgId;
    FSocketNotify m_proc;
    unsigned m_id;  // never 0
    SOCKET m_sock;
    NetAddress m_remote;
    std::atomic<unsigned> m_flags;
    uintptr_t m_user;
    unsigned m_recvCount;
    uint8_t m_recv[SOCKET_RECV_BUFFER_BYTES];
};

struct SocketState {
    CritSect lock;  // the table, the ids, the thread and its window
    TArray<IoSocket*> table;
    unsigned lastId = 0;
    unsigned msgCounter = 0;
    HWND window = nullptr;
    HANDLE thread = nullptr;
    HANDLE readyEvent = nullptr;  // manual reset: the window exists
    SocketState() { CritSectInit(&lock, CRITSECT_RANK_W9X_SOCKETS); }
};

static SocketState& State() {
    return Lasting<SocketState>();
}

static void TableRemove(IoSocket* socket) {
    SocketState& st = State();
    CCritSectLock lock(&st.lock);
    // A socket missing from the table is no error: FreeSocket also comes here after Finish removed
    // it, or before it was ever added.
    for (unsigned i = 0; i < st.table.Count(); ++i) {
        if (st.table[i] == socket) {
            st.table.RemoveUnordered(i);
            return;
        }
    }
}

static void FreeSocket(IoSocket* socket) {
    CCritSectLock lock(&State().lock);
    // Out of the table first, so that no lookup can find a socket being torn down.
    TableRemove(socket);
    closesocket(socket->m_sock);
    CritSectDestroy(&socket->m_lock);
    socket->~IoSocket();
    FREE(socket);
}

// Sends until everything went or the system would block; false on any other failure.
static bool SendAll(SOCKET sock, const uint8_t* data, unsigned bytes, unsigned* sent) {
    *sent = 0;
    while (*sent < bytes) {
        unsigned chunk = bytes - *sent < (unsigned)INT_MAX ? bytes - *sent : (unsigned)INT_MAX;
        int n = send(sock, (const char*)data + *sent, (int)chunk, 0);
        // A would-block is a success with part of the bytes: of 1000 the system may take 600, and
        // *sent stays at 600. Winsock sends FD_WRITE once there is room again.
        if (n == SOCKET_ERROR)
            return WSAGetLastError() == WSAEWOULDBLOCK;
        if (n <= 0)
            break;
        *sent += (unsigned)n;
    }
    return true;
}

// Under the socket's lock.
static void SendQueueDrop(IoSocket* socket, unsigned bytes) {
    TArray<uint8_t>& queue = socket->m_sendQueue;
    // bytes must not exceed what is waiting. With 1000 bytes queued, dropping 300 only moves the
    // head to 300; dropping 300 more puts it at 600, past half, and the remaining 400 move to the
    // front.
    socket->m_sendHead += bytes;
    unsigned count = queue.Count();
    if (socket->m_sendHead == count) {
        socket->m_sendHead = 0;
        if (queue.Alloc() > SEND_QUEUE_KEEP_BYTES)
            queue.Clear();
        else
            queue.Trunc(0);
    } else if (socket->m_sendHead > count / 2) {
        // Moved only once half of it went, so each byte moves about once.
        memmove(queue.Ptr(), queue.Ptr() + socket->m_sendHead, count - socket->m_sendHead);
        queue.Trunc(count - socket->m_sendHead);
        socket->m_sendHead = 0;
    }
}

static void ConnectComplete(IoSocket* socket);

// The connection ended: the owner hears of it once. The socket may be gone afterwards.
static void Finish(IoSocket* socket) {
    if (!socket->IsConnected()) {
        ConnectComplete(socket);
        return;
    }
    if (socket->IsDisconnected())
        return;
    // Leaves the table before the flag is set, since FindByMessage asserts that no socket in the
    // table is disconnected. Nothing here may touch the socket after the procedure returns, as the
    // owner may have deleted it there.
    TableRemove(socket);
    socket->m_flags |= SOCKET_DISCONNECTED;
    socket->m_proc(socket, SOCKET_NOTIFY_DISCONNECTED, nullptr, &socket->m_user);
}

// Shuts the system socket down but does not close it: that is left to FreeSocket, so the handle
// cannot be reused while the object still holds it.
static void Abort(IoSocket* socket) {
    shutdown(socket->m_sock, SD_BOTH);
    Finish(socket);
}

static void OnWrite(IoSocket* socket) {
    if (!socket->IsConnected() || socket->IsDisconnected())
        return;
    // Noted under the lock and acted on after it: Abort calls the procedure, which may delete the
    // socket and the lock with it.
    bool sendFailed;
    {
        CCritSectLock lock(&socket->m_lock);
        unsigned sent;
        TArray<uint8_t>& queue = socket->m_sendQueue;
        sendFailed = !SendAll(socket->m_sock, queue.Ptr() + socket->m_sendHead, queue.Count() - socket->m_sendHead,
                              &sent);
        SendQueueDrop(socket, sent);
    }
    if (sendFailed)
        Abort(socket);
}

// Offers what arrives to the procedure until the system has no more. False
// when the connection ended (the socket may be gone).
static bool OnRead(IoSocket* socket) {
    for (;;) {
        unsigned room = SOCKET_RECV_BUFFER_BYTES - socket->m_recvCount;
        int n = recv(socket->m_sock, (char*)socket->m_recv + socket->m_recvCount, (int)room, 0);
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            return true;
        // Closed by the peer, failed, or a full buffer the procedure does not consume.
        if (n <= 0 || (unsigned)n > room)
            break;
        socket->m_recvCount += (unsigned)n;
        // The procedure sees everything unconsumed, not just the new bytes. With 100 held and 50
        // arriving it gets 150; if it processes 120, the last 30 move to the front and the next
        // recv writes behind them.
        SocketReadInfo info = {socket->m_recv, socket->m_recvCount, 0};
        bool keep = socket->m_proc(socket, SOCKET_NOTIFY_READ, &info, &socket->m_user);
        if (info.bytesProcessed >= socket->m_recvCount) {
            socket->m_recvCount = 0;
        } else if (info.bytesProcessed) {
            socket->m_recvCount -= info.bytesProcessed;
            memmove(socket->m_recv, socket->m_recv + info.bytesProcessed, socket->m_recvCount);
        }
        if (!keep)
            break;
    }
    Abort(socket);
    return false;
}

static void OnClose(IoSocket* socket) {
    if (!socket->IsConnected()) {
        ConnectComplete(socket);
        return;
    }
    if (socket->IsDisconnected())
        return;
    // What arrived before the close is still delivered.
    if (OnRead(socket))
        Abort(socket);
}

// Runs for the connect event, a cancel, a failure posted by W9xSocketConnect and a close before
// connecting. Whichever comes first clears m_connectPending, and later ones return without a
// second notification.
static void ConnectComplete(IoSocket* socket) {
    if (socket->IsConnected())
        return;
    SocketConnectInfo info = {};
    {
        CCritSectLock lock(&socket->m_lock);
        if (!socket->m_connectPending)
            return;
        socket->m_connectPending = false;
        info.user = socket->m_connectUser;
        info.firstByte = socket->m_firstByte;
    }
    info.remoteAddr = socket->m_remote;
    int error = 0;
    int bytes = sizeof(error);
    if (getsockopt(socket->m_sock, SOL_SOCKET, SO_ERROR, (char*)&error, &bytes))
        error = WSAGetLastError();
    // SO_ERROR alone cannot tell a connect still under way from a finished one, but only a
    // connected socket has a peer. A cancel that arrives after the connection was made is
    // therefore reported as connected.
    sockaddr_in peer = {};
    int peerBytes = sizeof(peer);
    if (getpeername(socket->m_sock, (sockaddr*)&peer, &peerBytes) && !error)
        error = WSAGetLastError();  // a connect still under way is not connected: cancelled
    if (error) {
        // The owner gets null instead of the socket and so has nothing to delete; this thread
        // frees it.
        socket->m_proc(nullptr, SOCKET_NOTIFY_CONNECT_FAILED, &info, &socket->m_user);
        FreeSocket(socket);
        return;
    }
    // Connected before the owner hears of it, so what it sends from the
    // notification goes out and it cannot free the socket under us.
    socket->m_flags |= SOCKET_CONNECTED;
    // A refusal still brings SOCKET_NOTIFY_DISCONNECTED, because the connected flag is already set
    // when Abort calls Finish.
    if (!socket->m_proc(socket, SOCKET_NOTIFY_CONNECTED, &info, &socket->m_user)) {
        Abort(socket);
        return;
    }
    OnWrite(socket);  // the initial bytes, without waiting for the write event
}

static IoSocket* FindById(unsigned id) {
    SocketState& st = State();
    CCritSectLock lock(&st.lock);
    for (IoSocket* socket : st.table) {
        if (socket->m_id == id)
            return socket;
    }
    return nullptr;
}

static IoSocket* FindByMessage(UINT msg, SOCKET sock) {
    SocketState& st = State();
    CCritSectLock lock(&st.lock);
    // Both must match: message numbers repeat after 0x4000 sockets, and the system may reuse the
    // handle of a closed socket while old messages still wait.
    for (IoSocket* socket : st.table) {
        if (socket->m_msgId == msg && socket->m_sock == sock) {
            ASSERT_TEXT(!socket->IsDisconnected(), "!object || !object->IsDisconnected()");
            return socket;
        }
    }
    return nullptr;
}

// Sockets leave the table only on this thread, and their owners cannot free
// them while they are in it, so a socket found here stays valid while handled.
static LRESULT CALLBACK SelectWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == MSG_CONNECT_COMPLETE) {
        // The connect may have ended since the message was posted; then no socket is found, or
        // ConnectComplete ignores one already connected.
        if (IoSocket* socket = FindById((unsigned)wParam))
            ConnectComplete(socket);
        return 0;
    }
    if (msg < SOCKET_MSG_FIRST || msg >= SOCKET_MSG_FIRST + SOCKET_MSG_COUNT)
        return ExeHiddenWndProc(window, msg, wParam, lParam);
    IoSocket* socket = FindByMessage(msg, (SOCKET)wParam);
    if (!socket)
        return 0;
    switch (WSAGETSELECTEVENT(lParam)) {
        case FD_READ:
            OnRead(socket);
            break;
        case FD_WRITE:
            OnWrite(socket);
            break;
        case FD_CONNECT:
            ConnectComplete(socket);
            break;
        case FD_CLOSE:
            OnClose(socket);
            break;
        default:
            break;
    }
    return 0;
}

static unsigned SocketThreadProc(ExeThread*) {
    SocketState& st = State();
    HWND window;
    {
        CCritSectLock lock(&st.lock);
        ASSERT_TEXT(!st.window, "!s_window");
        window = ExeHiddenWindowCreate(SELECT_CLASS, SelectWndProc);
        st.window = window;
        SetEvent(st.readyEvent);
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == MSG_STOP && msg.hwnd == window)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Windows lets only the creating thread destroy a window, so it goes here and not in
    // W9xSocketStop.
    ExeHiddenWindowDestroy(window, SELECT_CLASS);
    return 0;
}

static HWND StartThread() {
    SocketState& st = State();
    HANDLE ready;
    {
        CCritSectLock lock(&st.lock);
        if (st.window)
            return st.window;
        if (!st.thread) {
            ASSERT_TEXT(!st.readyEvent, "!s_readyEvent");
            st.readyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            if (!st.readyEvent)
                ExeFatalError("CreateEvent %#x", (unsigned)GetLastError());
            st.thread = ExeThreadCreate(SocketThreadProc, nullptr, L"W9xSock");
        }
        ready = st.readyEvent;
    }
    // Waits without the lock, as the new thread needs it to create the window. The event is manual
    // reset, so several callers that meet a starting thread all get through.
    WaitForSingleObject(ready, INFINITE);
    CCritSectLock lock(&st.lock);
    return st.window;
}

// An error returned before the socket enters the table leaves *socketId at 0 and brings no
// notification. A connect call that fails after that returns its error with the id set, and
// SOCKET_NOTIFY_CONNECT_FAILED follows as well.
static unsigned W9xSocketConnect(unsigned* socketId, const NetAddress& addr, FSocketNotify notifyProc,
                                 uintptr_t connectUser, const void* initialData, unsigned initialBytes,
                                 unsigned sendBufferBytes, unsigned recvBufferBytes) {
    ASSERT(socketId);
    ASSERT(notifyProc);
    ASSERT(initialData || !initialBytes);
    *socketId = 0;
    HWND window = StartThread();

    SOCKET sock = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (sock == INVALID_SOCKET)
        return (unsigned)WSAGetLastError();
    for (auto [option, bytes] : {std::pair{SO_SNDBUF, sendBufferBytes}, std::pair{SO_RCVBUF, recvBufferBytes}}) {
        // Zero keeps the system's default size. Set before connecting, because TCP agrees on
        // window scaling in the handshake.
        int value = bytes < (unsigned)INT_MAX ? (int)bytes : INT_MAX;
        if (value)
            setsockopt(sock, SOL_SOCKET, option, (const char*)&value, sizeof(value));
    }

    IoSocket* socket = new (ALLOCZERO(sizeof(IoSocket))) IoSocket;
    CritSectInit(&socket->m_lock, CRITSECT_RANK_W9X_SOCKET);
    socket->m_proc = notifyProc;
    socket->m_sock = sock;
    socket->m_remote = addr;
    socket->m_connectPending = true;
    socket->m_connectUser = connectUser;
    if (initialBytes) {
        socket->m_firstByte = *(const uint8_t*)initialData;
        socket->m_sendQueue.Append((const uint8_t*)initialData, initialBytes);
    }

    SocketState& st = State();
    // Under the lock until the connect started: a cancel from another thread
    // could otherwise close the system socket, and its handle be reused, before
    // the connect call.
    CCritSectLock lock(&st.lock);
    // Skips 0 when the counter wraps, as W9xSocketConnectCancel takes 0 to mean every connect of a
    // procedure.
    if (!++st.lastId)
        st.lastId = 1;
    socket->m_id = st.lastId;
    // The remainder is taken before the sum: counter 0x4001 gives 0x8001, the same number that
    // counter 1 gave.
    socket->m_msgId = SOCKET_MSG_FIRST + st.msgCounter++ % SOCKET_MSG_COUNT;
    // Also makes the socket non-blocking, so the connect below normally ends in WSAEWOULDBLOCK and
    // its outcome arrives as FD_CONNECT.
    if (WSAAsyncSelect(sock, window, socket->m_msgId, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE)) {
        unsigned error = (unsigned)WSAGetLastError();
        FreeSocket(socket);
        return error;
    }
    st.table.Add(socket);
    // From here the socket thread owns the socket.
    *socketId = socket->m_id;
    sockaddr_in sin = {};
    sin.sin_family = addr.family;
    sin.sin_port = addr.port;
    sin.sin_addr.s_addr = addr.addr;
    if (connect(sock, (const sockaddr*)&sin, sizeof(sin))) {
        int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            PostMessageW(window, MSG_CONNECT_COMPLETE, socket->m_id, 0);  // reports the failure
            return (unsigned)error;
        }
    }
    return 0;
}

static void W9xSocketConnectCancel(FSocketNotify notifyProc, unsigned socketId) {
    SocketState& st = State();
    CCritSectLock lock(&st.lock);
    if (!st.window)
        return;
    if (socketId) {
        PostMessageW(st.window, MSG_CONNECT_COMPLETE, socketId, 0);
        return;
    }
    // Connected sockets of the procedure get the message too, but ConnectComplete returns at once
    // for them.
    for (IoSocket* socket : st.table) {
        if (socket->m_proc == notifyProc)
            PostMessageW(st.window, MSG_CONNECT_COMPLETE, socket->m_id, 0);
    }
}

static bool W9xSocketSend(IoSocket* socket, const void* data, unsigned bytes) {
    ASSERT(socket);
    ASSERT(data || !bytes);
    if (socket->IsDisconnected())
        return false;
    // Held across the direct send and the append, so bytes from two threads do not interleave. If
    // 600 of 1000 bytes go out, the other 400 wait in the queue and later sends line up behind
    // them.
    CCritSectLock lock(&socket->m_lock);
    unsigned sent = 0;
    TArray<uint8_t>& queue = socket->m_sendQueue;
    // Bytes go straight from the caller's buffer unless others wait before them.
    if (socket->IsConnected() && socket->m_sendHead == queue.Count())
        SendAll(socket->m_sock, (const uint8_t*)data, bytes, &sent);
    if (sent < bytes)
        queue.Append((const uint8_t*)data + sent, bytes - sent);
    return true;
}

static void W9xSocketDisconnect(IoSocket* socket, bool notify) {
    ASSERT(socket);
    shutdown(socket->m_sock, SD_BOTH);
    if (!notify)
        return;
    SocketState& st = State();
    CCritSectLock lock(&st.lock);
    // Posts what the system would send on a close, so the end is reported through OnClose without
    // waiting for the peer. If a real close event comes as well, the second finds the socket gone
    // from the table.
    if (st.window)
        PostMessageW(st.window, socket->m_msgId, (WPARAM)socket->m_sock, WSAMAKESELECTREPLY(FD_CLOSE, 0));
}

static void W9xSocketDelete(IoSocket* socket) {
    if (!socket)
        return;
    CCritSectLock lock(&State().lock);
    ASSERT_TEXT(socket->IsDisconnected() || !socket->IsConnected(), "IsDisconnected() || !IsConnected()");
    FreeSocket(socket);
}

static void W9xSocketSetOption(IoSocket* socket, bool delaySmallSends) {
    ASSERT(socket);
    BOOL noDelay = !delaySmallSends;
    setsockopt(socket->m_sock, IPPROTO_TCP, TCP_NODELAY, (const char*)&noDelay, sizeof(noDelay));
}

void W9xSocketInit(ExeApi* api) {
    api->socketConnect = W9xSocketConnect;
    api->socketConnectCancel = W9xSocketConnectCancel;
    api->socketSend = W9xSocketSend;
    api->socketDisconnect = W9xSocketDisconnect;
    api->socketDelete = W9xSocketDelete;
    api->socketSetOption = W9xSocketSetOption;
}

void W9xSocketStop() {
    SocketState& st = State();
    HANDLE thread;
    {
        CCritSectLock lock(&st.lock);
        if (st.window)
            PostMessageW(st.window, MSG_STOP, 0, 0);
        st.window = nullptr;
        thread = st.thread;
        st.thread = nullptr;
    }
    if (thread) {
        // Waits without the lock, because the thread may still need it to finish a message.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    CCritSectLock lock(&st.lock);
    // StartThread asserts that no event exists when it starts a thread, so this one has to go with
    // the old thread.
    if (st.readyEvent) {
        CloseHandle(st.readyEvent);
        st.readyEvent = nullptr;
    }
}

unsigned W9xSocketGetMessageId(const IoSocket* socket) {
    ASSERT(socket);
    return socket->m_msgId;
}

void W9xSocketTestSetLastIds(unsigned socketId, unsigned messageCounter) {
    CCritSectLock lock(&State().lock);
    // The next socket gets socketId + 1 but messageCounter itself: 0xFFFFFFFF and 0x4000 give id 1
    // and message 0x8000.
    State().lastId = socketId;
    State().msgCounter = messageCounter;
}
