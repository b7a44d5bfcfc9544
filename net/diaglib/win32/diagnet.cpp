// The network tests: name lookups, TCP connects, the external address and
// route traces. Answers arrive on the executive's lookup and socket threads.
#include <cstdio>
#include <cstring>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/exethread.h"
#include "net/diaglib/win32/diagint.h"
#include "net/diaglib/win32/diagtest.h"

namespace {

const unsigned HTTP_PORT = 80;
const unsigned ADDRESS_CHARS = 32;

// Lookups, through the executive unless a test answers them.

const DiagResolver SYSTEM_RESOLVER = {AddrResolve, AddrResolveCancel};
const DiagResolver* s_resolver = &SYSTEM_RESOLVER;

// Filled on the lookup's thread and read by the worker only after the test event, which is why it
// needs no lock.
struct Lookup {
    TArray<NetAddress> addrs;
    unsigned cancelId;
};

// Also signals when count is 0; the empty list is what Resolve takes as failure. The addresses
// must be stored before the event is set.
void OnLookup(uintptr_t user, const wchar_t[], unsigned count, const NetAddress addrs[]) {
    Lookup* lookup = (Lookup*)user;
    lookup->addrs.Append(addrs, count);
    SetEvent(g_diag.testEvent);
}

void CancelLookup(void* user) {
    s_resolver->cancel(OnLookup, ((Lookup*)user)->cancelId);
}

// False (and the line in the log) when the name gives no address.
bool Resolve(CDiagText* log, const wchar_t host[], unsigned port, Lookup* lookup) {
    // The callback writes into the caller's Lookup. That is sound because DiagWaitTest, even after
    // a cancel, does not return until the event comes.
    s_resolver->resolve(&lookup->cancelId, OnLookup, host, port, (uintptr_t)lookup);
    DiagWaitTest(CancelLookup, lookup);
    if (lookup->addrs.Count())
        return true;
    log->Printf("%S - address lookup failed\n", host);
    return false;
}

// Connection test.

struct Connects {
    CDiagText* log;
    CritSect lock;
    // Attempts not yet answered; whoever brings it to 0 wakes the worker.
    unsigned outstanding;
};

bool OnConnect(IoSocket* socket, unsigned code, void* info, uintptr_t*) {
    // This can arrive after DiagConnect has returned, so it must not touch the Connects.
    if (code == SOCKET_NOTIFY_DISCONNECTED) {
        SocketDelete(socket);
        return false;
    }
    if (code != SOCKET_NOTIFY_CONNECTED && code != SOCKET_NOTIFY_CONNECT_FAILED)
        return false;
    const SocketConnectInfo* connect = (const SocketConnectInfo*)info;
    Connects* connects = (Connects*)connect->user;
    wchar_t address[ADDRESS_CHARS];
    AddrToString(connect->remoteAddr, address, ADDRESS_CHARS, ADDR_FORMAT_HOST_PORT);
    // Covers the line and the count together, so the closing blank line follows all results.
    CritSectEnter(&connects->lock);
    connects->log->Printf("%20S - connect %s\n", address, code == SOCKET_NOTIFY_CONNECTED ? "succeeded" : "failed");
    const bool last = !--connects->outstanding;
    if (last)
        connects->log->Printf("\n");
    CritSectLeave(&connects->lock);
    // Set only after the lock is left, since the woken worker destroys it.
    if (last)
        SetEvent(g_diag.testEvent);
    // A connection that was made has answered what the test asks: it ends here.
    return false;
}

void CancelConnects(void*) {
    SocketConnectCancel(OnConnect, 0);
}

// HTTP address request.

struct HttpRequest {
    CritSect lock;
    TArray<char> reply;
    // Non-null only between the connect and the disconnect; CancelHttp relies on that.
    IoSocket* socket;
    bool failed;
    bool cancelled;  // a connection made after the cancel is shut down at once
};

// Connect notifications carry the request in their info; the later ones find it in the socket's
// user value, stored on connect. The request is over when the connection closes or fails, not when
// a full reply has been seen.
bool OnHttp(IoSocket* socket, unsigned code, void* info, uintptr_t* user) {
    switch (code) {
        case SOCKET_NOTIFY_CONNECT_FAILED:
            ((HttpRequest*)((SocketConnectInfo*)info)->user)->failed = true;
            SetEvent(g_diag.testEvent);
            return false;
        case SOCKET_NOTIFY_CONNECTED: {
            HttpRequest* request = (HttpRequest*)((SocketConnectInfo*)info)->user;
            *user = (uintptr_t)request;
            // The flag and the socket share the lock, so either this sees the cancel or CancelHttp
            // sees the socket. The user value is stored before this even for a refused connection,
            // because the disconnect handler reads it.
            CritSectEnter(&request->lock);
            const bool keep = !request->cancelled;
            if (keep)
                request->socket = socket;
            CritSectLeave(&request->lock);
            return keep;
        }
        case SOCKET_NOTIFY_READ: {
            SocketReadInfo* read = (SocketReadInfo*)info;
            HttpRequest* request = (HttpRequest*)*user;
            CritSectEnter(&request->lock);
            request->reply.Append((const char*)read->data, read->bytes);
            CritSectLeave(&request->lock);
            read->bytesProcessed = read->bytes;
            return true;
        }
        case SOCKET_NOTIFY_DISCONNECTED: {
            HttpRequest* request = (HttpRequest*)*user;
            // Cleared under the lock before the socket is deleted, so CancelHttp cannot disconnect
            // a deleted one.
            CritSectEnter(&request->lock);
            request->socket = nullptr;
            CritSectLeave(&request->lock);
            SocketDelete(socket);
            SetEvent(g_diag.testEvent);
            return false;
        }
        default:
            return true;
    }
}

// Cancels a pending attempt first, then deals with one that got through. A reply received before
// the cancel is still parsed, so a server that keeps the connection open costs the wait but not
// the result.
void CancelHttp(void* user) {
    HttpRequest* request = (HttpRequest*)user;
    SocketConnectCancel(OnHttp, 0);
    CritSectEnter(&request->lock);
    request->cancelled = true;
    if (request->socket)
        SocketDisconnect(request->socket, true);
    CritSectLeave(&request->lock);
}

// Route traces: one "Exec" thread per address.

struct Trace {
    char commandLine[256];
    // Each trace has its own text, so parallel runs do not mix their lines.
    CDiagText output;
};

unsigned TraceProc(ExeThread* thread) {
    Trace* trace = (Trace*)thread->param;
    DiagExec(&trace->output, trace->commandLine, true);
    return 0;
}

// Bounded by end, because the reply is raw bytes with no terminating zero.
const char* Find(const char* text, const char* end, const char what[]) {
    const size_t length = strlen(what);
    for (const char* p = text; p + length <= end; ++p) {
        if (!memcmp(p, what, length))
            return p;
    }
    return nullptr;
}

}  // namespace

void DiagTestSetResolver(const DiagResolver* resolver) {
    // Only the pointer is kept, so the resolver must outlive its use.
    s_resolver = resolver ? resolver : &SYSTEM_RESOLVER;
}

void DiagConnect(CDiagText* log, const wchar_t host[]) {
    unsigned ports[2];
    DiagGetPorts(ports);
    Lookup lookup;
    if (!Resolve(log, host, ports[0], &lookup))
        return;
    log->Printf("%S\n", host);
    Connects connects;
    connects.log = log;
    CritSectInit(&connects.lock, CRITSECT_RANK_DIAG_CONNECTS);
    // Two ports per address, so 3 addresses make 6 attempts. The full number is set before the
    // first connect; counting up in the loop could let an early answer reach 0 too soon.
    connects.outstanding = 2 * lookup.addrs.Count();
    for (unsigned port : ports) {
        // A copy, so setting the port leaves the looked-up list unchanged.
        for (NetAddress addr : lookup.addrs) {
            AddrSetPort(&addr, port);
            unsigned socketId = 0;
            if (SocketConnect(&socketId, addr, OnConnect, (uintptr_t)&connects) || !socketId) {
                // No notification follows: counted here as a failure.
                SocketConnectInfo info = {(uintptr_t)&connects, addr, 0};
                // The null socket is fine here, as the failure path does not use it. If this is
                // the last answer, it sets the event before the wait begins, and the event stays
                // set until then.
                OnConnect(nullptr, SOCKET_NOTIFY_CONNECT_FAILED, &info, nullptr);
            }
        }
    }
    DiagWaitTest(CancelConnects, nullptr);
    CritSectDestroy(&connects.lock);
}

void DiagHttpAddress(CDiagText* log, const wchar_t host[]) {
    Lookup lookup;
    if (!Resolve(log, host, HTTP_PORT, &lookup))
        return;
    char get[512];
    const int bytes = snprintf(get, sizeof(get), "GET /index.html HTTP/1.1\r\nHost: %S\r\n\r\n", host);
    HttpRequest request;
    CritSectInit(&request.lock, CRITSECT_RANK_DIAG_REQUEST);
    request.socket = nullptr;
    request.failed = false;
    request.cancelled = false;
    unsigned socketId = 0;
    // Only the first address is tried. The request travels with the connect call; if it did not
    // fit the buffer, a length of 0 is passed instead of a cut request.
    if (SocketConnect(&socketId, lookup.addrs[0], OnHttp, (uintptr_t)&request, get,
                      bytes > 0 && (unsigned)bytes < sizeof(get) ? (unsigned)bytes : 0) ||
        !socketId) {
        request.failed = true;
    } else {
        DiagWaitTest(CancelHttp, &request);
    }
    if (request.failed) {
        log->Printf("Connect failed\n");
    } else {
        const char* text = request.reply.Ptr();
        const char* end = text + request.reply.Count();
        const char* body = text ? Find(text, end, "<body>") : nullptr;
        // 6 is the length of the opening tag. With "abc" between the tags, close lies 9 past body,
        // and 9 - 6 prints 3 characters.
        const char* close = body ? Find(body + 6, end, "</body>") : nullptr;
        if (close)
            log->Printf("%.*s\n\n", (int)(close - body - 6), body + 6);
        else
            log->Printf("Invalid http response\n");
    }
    CritSectDestroy(&request.lock);
}

void DiagRoute(CDiagText* log, const char command[], const wchar_t host[]) {
    Lookup lookup;
    if (!Resolve(log, host, HTTP_PORT, &lookup))
        return;
    const unsigned count = lookup.addrs.Count();
    // Allocated in full before the first thread starts, so the pointers handed to the threads stay
    // valid.
    Trace* traces = new Trace[count];
    TArray<void*> threads;
    for (unsigned i = 0; i < count; ++i) {
        wchar_t address[ADDRESS_CHARS];
        AddrToString(lookup.addrs[i], address, ADDRESS_CHARS, ADDR_FORMAT_HOST);
        snprintf(traces[i].commandLine, sizeof(traces[i].commandLine), "%s %S", command, address);
        threads.Add(ExeThreadCreate(TraceProc, &traces[i], L"Exec"));
    }
    // No cancel call is needed, since each DiagExec watches the cancel event itself. A thread that
    // could not be created is skipped, and its trace adds no output.
    for (void* thread : threads) {
        if (thread)
            ExeThreadWait(thread);
    }
    // Appended in address order, whichever trace finished first.
    for (unsigned i = 0; i < count; ++i)
        log->Append(traces[i].output.Ptr(), traces[i].output.Count());
    delete[] traces;
}
