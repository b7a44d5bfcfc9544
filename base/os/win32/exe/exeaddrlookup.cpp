// Host-name lookups through the system's asynchronous host query, answered to
// the hidden window of the "ExeLookup" thread.
#include <winsock2.h>
#include <windows.h>

#include <new>

#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/core/osansi.h"
#include "base/os/win32/exe/exeaddr.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/os/win32/exe/exethread.h"
#include "base/os/win32/exe/exewnd.h"
#include "base/rtl/lasting.h"
#include "base/rtl/list.h"
#include "base/rtl/str.h"

static const UINT LOOKUP_MSG_QUIT = 0x8000;
static const UINT LOOKUP_MSG_DONE = 0x8001;  // wParam: query handle, high word of lParam: error
static const unsigned LOOKUP_NAME_CHARS = 128;
static const unsigned HOST_ENTRY_BYTES = 1024;
// Each address needs its 4 bytes and a list pointer inside the host entry.
static const unsigned MAX_HOST_ADDRS = HOST_ENTRY_BYTES / 8;
static const wchar_t LOOKUP_CLASS[] = L"IoLookupWnd";

// One request, which moves from the pending list to its callback and is then freed, or kept among
// the orphans while the system may still write hostEntry. That buffer lies inside the structure,
// so freeing it early would let a late answer write into released memory.
struct Lookup {
    TLink link;
    unsigned cancelId;
    HANDLE query;   // null once answered or cancelled
    HANDLE orphan;  // a cancelled query that may still write the host entry
    FAddrLookup proc;
    unsigned port;
    uintptr_t user;
    wchar_t name[LOOKUP_NAME_CHARS];
    alignas(void*) char hostEntry[HOST_ENTRY_BYTES];
};

struct LookupState {
    CritSect lock;
    TList<Lookup> pending{&Lookup::link};  // in order of start
    // Cancelled and answered, but the system may still fill their host entry:
    // freed when its answer comes.
    TList<Lookup> orphans{&Lookup::link};
    // Ids grow by 2 from here, so the first is 3 and they stay odd even after wrapping around; 0
    // thus remains free to mean every lookup of a procedure.
    unsigned lastCancelId = 1;
    HANDLE thread = nullptr;
    LookupState() { CritSectInit(&lock, CRITSECT_RANK_EXE_LOOKUPS); }
};

static HWND s_lookupWindow;

static LookupState& State() {
    return Lasting<LookupState>();
}

static void PostDone(HANDLE query, int error) {
    PostMessageW(s_lookupWindow, LOOKUP_MSG_DONE, (WPARAM)query, WSAMAKEASYNCREPLY(0, error));
}

// The host entry was filled by the system; its pointers are checked to lie inside it.
static unsigned ReadAddresses(const Lookup* lookup, NetAddress addrs[]) {
    const char* begin = lookup->hostEntry;
    const char* end = begin + HOST_ENTRY_BYTES;
    auto inside = [&](const void* p, size_t bytes) {
        return (const char*)p >= begin && (const char*)p <= end - bytes;
    };
    const hostent* entry = (const hostent*)begin;
    if (entry->h_addrtype != AF_INET || entry->h_length != 4)
        return 0;
    unsigned count = 0;
    for (char* const* slot = entry->h_addr_list; count < MAX_HOST_ADDRS; ++slot) {
        // The slot itself has to lie inside the entry before it is read, and after that the
        // address it points to.
        if (!inside(slot, sizeof(*slot)) || !*slot)
            break;
        if (!inside(*slot, 4))
            break;
        NetAddress* addr = &addrs[count++];
        memset(addr, 0, sizeof(*addr));
        addr->family = NET_ADDRESS_FAMILY_INET;
        memcpy(&addr->addr, *slot, 4);
        AddrSetPort(addr, lookup->port);
    }
    return count;
}

static void Report(Lookup* lookup, int error) {
    ASSERT(!lookup->link.IsLinked());
    NetAddress addrs[MAX_HOST_ADDRS];
    unsigned count = error ? 0 : ReadAddresses(lookup, addrs);
    // Called without the lock, so that the callback may take its time or start further lookups
    // without blocking other threads here.
    lookup->proc(lookup->user, lookup->name, count, addrs);
    {
        CCritSectLock lock(&State().lock);
        // An orphan handle still set here means that the late answer has not come yet, so the
        // freeing is left to OnDone.
        if (lookup->orphan) {
            State().orphans.Link(lookup);
            lookup = nullptr;
        }
    }
    if (lookup) {
        lookup->~Lookup();
        FREE(lookup);
    }
    ExeIoPerfCounterAdd(IOPERF_LOOKUPS_PENDING, -1);
}

// Under the lookup lock.
static Lookup* FindOrphan(TList<Lookup>* list, HANDLE query) {
    for (Lookup* lookup = list->Head(); lookup; lookup = list->Next(lookup)) {
        if (lookup->orphan == query)
            return lookup;
    }
    return nullptr;
}

static void OnDone(HANDLE query, int error) {
    LookupState& s = State();
    Lookup* answered = nullptr;
    {
        CCritSectLock lock(&s.lock);
        // A null query picks the oldest pending lookup that has none, one that failed to start or
        // was cancelled. One null message is posted for each of those, so each gets its one answer
        // even if messages and lookups pair up differently.
        for (Lookup* lookup = s.pending.Head(); lookup; lookup = s.pending.Next(lookup)) {
            if (lookup->query == query) {
                answered = lookup;
                break;
            }
        }
        if (answered) {
            answered->query = nullptr;
            answered->link.Unlink();
        } else if (query) {
            // The late answer of a cancelled query: its host entry is free now.
            if (Lookup* lookup = FindOrphan(&s.pending, query)) {
                // Cancelled but not yet reported: clearing the handle lets Report free the lookup
                // instead of parking it.
                lookup->orphan = nullptr;
            } else if ((lookup = FindOrphan(&s.orphans, query))) {
                lookup->link.Unlink();
                lookup->~Lookup();
                FREE(lookup);
            }
        }
    }
    if (answered)
        Report(answered, error);
}

static void FailRemaining() {
    LookupState& s = State();
    for (;;) {
        Lookup* lookup;
        {
            // The lock is taken anew for each lookup and released before Report, which runs the
            // callback and then takes the lock itself.
            CCritSectLock lock(&s.lock);
            lookup = s.pending.Head();
            if (!lookup)
                break;
            if (lookup->query) {
                WSACancelAsyncRequest(lookup->query);
                lookup->orphan = lookup->query;
                lookup->query = nullptr;
            }
            lookup->link.Unlink();
        }
        Report(lookup, WSAECANCELLED);
    }
    // The orphans stay allocated: a cancel does not keep every system from
    // filling the host entry later (Wine's reports success and still answers),
    // and with the window gone no answer tells when it is done.
}

static unsigned LookupThreadProc(ExeThread* thread) {
    HWND window = ExeHiddenWindowCreate(LOOKUP_CLASS, nullptr);
    s_lookupWindow = window;
    // The window has to be stored first, as the starter posts to it once awake. The starter also
    // closes the event, so the handle must not be used after this.
    SetEvent((HANDLE)thread->param);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == LOOKUP_MSG_QUIT && msg.hwnd == window)
            break;
        if (msg.message == LOOKUP_MSG_DONE) {
            OnDone((HANDLE)msg.wParam, WSAGETASYNCERROR(msg.lParam));
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    FailRemaining();
    ExeHiddenWindowDestroy(window, LOOKUP_CLASS);
    s_lookupWindow = nullptr;
    return 0;
}

// Under the lookup lock.
static void StartLookupThread() {
    LookupState& s = State();
    if (s.thread)
        return;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!ready)
        ExeFatalError("CreateEvent %#x", (unsigned)GetLastError());
    s.thread = ExeThreadCreate(LookupThreadProc, ready, L"ExeLookup");
    // The caller holds the lookup lock during this wait, so the new thread must not need it before
    // signalling.
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
    ASSERT(s_lookupWindow);
}

void AddrResolve(unsigned* cancelId, FAddrLookup lookupProc, const wchar_t name[], unsigned defaultPort,
                 uintptr_t user) {
    ASSERT(cancelId);
    ASSERT(lookupProc);
    ASSERT(name);
    ExeInitialize();
    ExeIoPerfCounterAdd(IOPERF_LOOKUPS_PENDING, 1);
    ExeIoPerfCounterAdd(IOPERF_LOOKUPS_STARTED, 1);

    char host[LOOKUP_NAME_CHARS];
    OsStrToAnsi(host, name, LOOKUP_NAME_CHARS);
    unsigned port = defaultPort;
    if (char* colon = StrChr(host, ':')) {
        *colon = 0;
        // Unlike in AddrFromString, a port of 0 or above 65535 is not an error: "host:70000" keeps
        // the default port.
        unsigned given = StrToUnsigned(colon + 1, nullptr, 10);
        if (given && given <= 0xFFFF)
            port = given;
    }

    // The members query and orphan have no initializers and count on the zeroed memory to start as
    // null.
    Lookup* lookup = new (ALLOCZERO(sizeof(Lookup))) Lookup;
    lookup->proc = lookupProc;
    lookup->port = port;
    lookup->user = user;
    StrCopy(lookup->name, name, LOOKUP_NAME_CHARS);

    LookupState& s = State();
    // Held until query is stored: an answer that arrives at once waits for the lock in OnDone and
    // then finds its handle. For the same reason the caller's id is written before the callback
    // can run.
    CCritSectLock lock(&s.lock);
    StartLookupThread();
    s.pending.Link(lookup);
    s.lastCancelId += 2;
    ASSERT_TEXT(s.lastCancelId & 1, "s_nextLookupCancelId & 1");
    lookup->cancelId = s.lastCancelId;
    *cancelId = lookup->cancelId;
    lookup->query = WSAAsyncGetHostByName(s_lookupWindow, LOOKUP_MSG_DONE, host, lookup->hostEntry,
                                          HOST_ENTRY_BYTES);
    // A failed start is answered through the window as well, so the callback does not run inside
    // this call.
    if (!lookup->query)
        PostDone(nullptr, WSAGetLastError());
}

void AddrResolveCancel(FAddrLookup lookupProc, unsigned cancelId) {
    LookupState& s = State();
    CCritSectLock lock(&s.lock);
    for (Lookup* lookup = s.pending.Head(); lookup; lookup = s.pending.Next(lookup)) {
        // A lookup without a query already has its null message on the way, and skipping it here
        // keeps that to one message per lookup.
        if (lookup->proc != lookupProc || (cancelId && lookup->cancelId != cancelId) || !lookup->query)
            continue;
        WSACancelAsyncRequest(lookup->query);
        lookup->orphan = lookup->query;
        lookup->query = nullptr;
        // The lookup stays pending until the thread handles this message, so the callback may
        // still come after AddrResolveCancel returns, and whatever user refers to has to stay
        // valid until then.
        PostDone(nullptr, WSAECANCELLED);
    }
}

void ExeLookupStop(unsigned waitMs) {
    LookupState& s = State();
    HANDLE thread;
    {
        CCritSectLock lock(&s.lock);
        // Taking the handle under the lock makes a second call return early. The lock is released
        // before the wait because FailRemaining needs it on the other thread.
        thread = s.thread;
        s.thread = nullptr;
    }
    if (!thread)
        return;
    PostMessageW(s_lookupWindow, LOOKUP_MSG_QUIT, 0, 0);
    WaitForSingleObject(thread, waitMs);
    CloseHandle(thread);
    ASSERT(!s_lookupWindow);
}
