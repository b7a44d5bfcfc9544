// Choosing and connecting to servers; the socket thread's notifications.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/services/dnsname.h"
#include "engine/event/event.h"
#include "net/gamelib/gamelib.h"
#include "qm/net/cli/gcint.h"

namespace {

const unsigned AUTH_PREAMBLE_WORD = 0xC0400;
const unsigned AUTH_PREAMBLE_LAST = 4;
// These come on top of the first try: a game record starts with 2, so NetCliSocketNotify reports
// failure only after the third failed attempt. Authentication records get 0.
const unsigned GAME_RETRIES = 2;
const unsigned HOST_NAME_CHARS = 256;

// The new record starts with one reference, which stands for the socket layer's interest in it.
// NetCliSocketNotify gives that reference back on a failed connect or on a disconnect. The caller
// must hold the lock, since the table, the key counter and the socket count all change here.
NetCliConnectRec* RecCreate(NetCliState& st, unsigned protocol, unsigned kind, const NetAddress& addr,
                            const void* initial, unsigned bytes) {
    NetCliConnectRec* rec = new NetCliConnectRec;
    do {
        // Zero is skipped when the counter wraps, because NetCliPost uses source 0 for events that
        // belong to no connection. After 0xFFFFFFFF the next key is therefore 1, and the loop goes
        // on while a living record still has the number.
        if (!++st.nextKey)
            ++st.nextKey;
    } while (st.records.Find(THashKeyVal<uint32_t>(st.nextKey), HashDword(st.nextKey)));
    rec->SetValue(st.nextKey);
    rec->refs = 1;
    rec->protocol = protocol;
    rec->kind = kind;
    rec->socket = nullptr;
    rec->socketId = 0;
    rec->retries = protocol == NETCLI_PROTOCOL_GAME ? GAME_RETRIES : 0;
    rec->noticeQueued = false;
    rec->addr = addr;
    // The record keeps its own bytes because the callers build them in stack buffers, and a retry
    // has to send them again.
    rec->initialBytes.Append((const uint8_t*)initial, bytes);
    st.records.Insert(rec, HashDword(rec->GetValue()));
    ++st.outstandingSockets;
    return rec;
}

// Under the lock.
void CancelConnect(NetCliConnectRec* rec) {
    // This only asks the socket layer to stop. The record and its reference stay until the
    // notification arrives. Whether rec->socket is set tells an established connection from an
    // attempt that is known only by its id.
    ASSERT(CritSectHeld(&NetCliGetState().lock));
    if (rec->socket)
        SocketDisconnect(rec->socket, true);
    else
        SocketConnectCancel(NetCliSocketNotify, rec->socketId);
}

void StartConnect(NetCliConnectRec* rec) {
    // The record's address travels as the user value and comes back in SocketConnectInfo, which is
    // how the notification finds the record. The id is stored for a later SocketConnectCancel.
    const unsigned error = SocketConnect(&rec->socketId, rec->addr, NetCliSocketNotify, (uintptr_t)rec,
                                         rec->initialBytes.Ptr(), rec->initialBytes.Count());
    if (error)
        LogPrintf(LOG_WARNING, "NetCli: connect could not start (error %u)", error);
}

// Under the lock.
void PickAndConnect(NetCliState& st) {
    ASSERT(CritSectHeld(&st.lock));
    // One authentication attempt runs at a time. The check for an empty list also protects the
    // modulo below from a zero divisor.
    if (st.authAttempt || !st.authAddrs.Count())
        return;
    uint8_t preamble[16];
    LePut32(preamble, AUTH_PREAMBLE_WORD);
    LePut32(preamble + 4, BuildGetNumber());
    LePut32(preamble + 8, ProductGetId());
    LePut32(preamble + 12, AUTH_PREAMBLE_LAST);
    const NetAddress* addr = nullptr;
    // The preferred address is used only if it is in the current list, and the comparison covers
    // every byte of NetAddress, port included. Otherwise a random entry is taken: with 3 addresses
    // and a random value of 7, the index is 1.
    for (const NetAddress& candidate : st.authAddrs)
        if (!memcmp(&candidate, &st.preferred, sizeof(NetAddress)))
            addr = &candidate;
    if (!addr)
        addr = &st.authAddrs[st.random.Next() % st.authAddrs.Count()];
    st.authAttempt = RecCreate(st, NETCLI_PROTOCOL_AUTH, st.nameIndex, *addr, preamble, sizeof(preamble));
    StartConnect(st.authAttempt);
}

}  // namespace

bool NetCliPost(unsigned source, unsigned code, const void* data, unsigned bytes) {
    NetCliState& st = NetCliGetState();
    // Shutdown clears these under the lock while the other threads post.
    ASSERT(CritSectHeld(&st.lock));
    return st.live && st.post(st.context, source, code, data, bytes);
}

void NetCliRecRelease(NetCliConnectRec* rec) {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    // Callers such as NetCliSocketNotify already hold the lock when they come here, so it must
    // allow the same thread to enter again.
    ASSERT(rec->refs);
    if (--rec->refs)
        return;
    // The attempt pointer holds no reference of its own, so it has to be cleared before the record
    // is deleted.
    if (st.authAttempt == rec)
        st.authAttempt = nullptr;
    SocketDelete(rec->socket);
    st.records.Unlink(rec);
    delete rec;
    --st.outstandingSockets;
}

bool NetCliSetAuthServer(const wchar_t address[]) {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    NetAddress addr;
    if (!AddrFromString(&addr, address, st.port ? st.port : 6112)) {
        st.literalAuth = false;
        return false;
    }
    LogPrintf(LOG_INFO, L"AuthSrv (%s)", address);
    // A literal address replaces the whole list. With literalAuth set, NetCliConnectAuth keeps
    // this one entry when the name index changes and leaves the preferred address alone.
    st.authAddrs.SetCount(0);
    st.authAddrs.Add(addr);
    st.literalAuth = true;
    return true;
}

// Returns true when the call switched to another name index. The connection itself starts here if
// addresses are known, and otherwise from NetCliLookupDone.
bool NetCliConnectAuth(unsigned nameIndex, const NetAddress* preferred) {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    bool reset = false;
    // Index 1 keeps the current selection. A real change forgets the current attempt, so that
    // PickAndConnect may start a new one, and cancels authentication attempts that have no socket
    // yet. Established connections are left open.
    if (nameIndex != st.nameIndex && nameIndex != 1) {
        st.nameIndex = nameIndex;
        st.authAttempt = nullptr;
        for (NetCliConnectRec* rec = st.records.Head(); rec; rec = st.records.Next(rec))
            if (rec->protocol == NETCLI_PROTOCOL_AUTH && !rec->socket)
                SocketConnectCancel(NetCliSocketNotify, rec->socketId);
        if (!st.literalAuth)
            st.authAddrs.SetCount(0);
        reset = true;
    }
    if (!st.literalAuth) {
        if (preferred)
            st.preferred = *preferred;
        else
            memset(&st.preferred, 0, sizeof(st.preferred));
    }
    // With a lookup for this name already under way nothing more is done, as its answer will
    // connect. The mask has one bit per index, so index 0 tests bit 0.
    if (st.authAddrs.Count()) {
        PickAndConnect(st);
    } else if (!(st.pendingLookups & (1u << st.nameIndex))) {
        if (st.nameIndex != 0)
            ASSERT_SWITCH_UNREACHED(dns);
        st.pendingLookups |= 1u << st.nameIndex;
        wchar_t name[HOST_NAME_CHARS];
        if (st.authHost)
            StrCopy(name, st.authHost, HOST_NAME_CHARS);
        else
            DnsNameBuild(DNS_BASE_NETWORK, L"Auth", ProductGetId(), 1, HOST_NAME_CHARS, name,
                         st.fqdn ? DNS_NAME_FQDN : 0);
        // Counted before the call, so the decrement in NetCliLookupDone cannot come first.
        ++st.outstandingLookups;
        unsigned cancelId = 0;
        AddrResolve(&cancelId, NetCliLookupDone, name, st.port, st.nameIndex);
    }
    return reset;
}

void NetCliLookupDone(uintptr_t user, const wchar_t[], unsigned count, const NetAddress addrs[]) {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    const unsigned index = (unsigned)user;
    st.pendingLookups &= ~(1u << index);
    // An answer for a name that is no longer selected, or one that arrives after shutdown began,
    // only updates the bookkeeping. Its addresses must not replace the current list.
    if (index == st.nameIndex && st.live) {
        st.authAddrs.SetCount(0);
        st.authAddrs.Append(addrs, count);
        if (!count)
            LogPrintf(LOG_WARNING, "NetCli: the authentication server's name has no address");
        // With an empty answer this starts nothing, but the event is still posted, so the client
        // learns that the lookup ended.
        PickAndConnect(st);
        NetCliPost(0, NETCLI_EVENT_LOOKUP_DONE, nullptr, 0);
    }
    --st.outstandingLookups;
}

void NetCliConnectGame(unsigned kind, const NetAddress& address, const void* initialBytes, unsigned byteCount) {
    if (EventContextIsPlayback())
        return;
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    NetAddress addr = address;
    // The port that came with the address is replaced by the client's configured one, on a copy
    // because the parameter is const.
    AddrSetPort(&addr, st.port);
    StartConnect(RecCreate(st, NETCLI_PROTOCOL_GAME, kind, addr, initialBytes, byteCount));
}

// Returns -1 while a lookup or an attempt is under way. After that the result depends only on the
// address list: 58 if it has entries, 26 if it is empty.
int NetCliGetAuthState() {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    if (st.pendingLookups || st.authAttempt)
        return -1;
    return st.authAddrs.Count() ? 58 : 26;
}

void NetCliCancelConnects(unsigned protocol) {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    for (NetCliConnectRec* rec = st.records.Head(); rec; rec = st.records.Next(rec))
        if (rec->protocol == protocol)
            CancelConnect(rec);
}

void NetCliCancelAllConnects() {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    for (NetCliConnectRec* rec = st.records.Head(); rec; rec = st.records.Next(rec))
        CancelConnect(rec);
}

// The event's reference passes to the caller, who must give it back with NetCliRecRelease.
// Clearing the flag makes a second call with the same key return null, so the reference is handed
// out once.
NetCliConnectRec* NetCliRecTakeNotice(unsigned key) {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    NetCliConnectRec* rec = st.records.Find(THashKeyVal<uint32_t>(key), HashDword(key));
    if (!rec || !rec->noticeQueued)
        return nullptr;
    rec->noticeQueued = false;
    return rec;
}

void NetCliDropQueuedNotices() {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    // Posting must be off first. A connect notification sets noticeQueued only after a successful
    // post, so no new notice can appear behind this loop.
    ASSERT(!st.live);
    for (NetCliConnectRec* rec = st.records.Head(); rec;) {
        // The next record is read first, because the release may delete this one.
        NetCliConnectRec* next = st.records.Next(rec);
        if (rec->noticeQueued) {
            rec->noticeQueued = false;
            NetCliRecRelease(rec);
        }
        rec = next;
    }
}

bool NetCliSocketNotify(IoSocket* socket, unsigned code, void* info, uintptr_t* user) {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    switch (code) {
        case SOCKET_NOTIFY_CONNECT_FAILED: {
            NetCliConnectRec* rec = (NetCliConnectRec*)((SocketConnectInfo*)info)->user;
            if (st.authAttempt == rec)
                st.authAttempt = nullptr;
            if (st.live) {
                // A retry reuses the record with its key, reference and initial bytes, and posts
                // nothing. For a game record the count goes 2, 1, 0, and the failure after that is
                // reported.
                if (rec->retries) {
                    --rec->retries;
                    LogPrintf(LOG_WARNING, "Retrying %s server connection",
                              rec->protocol == NETCLI_PROTOCOL_AUTH ? "auth" : "game");
                    StartConnect(rec);
                    return true;
                }
                const uint32_t protocol = rec->protocol;
                NetCliPost(0, NETCLI_EVENT_CONNECT_FAILED, &protocol, sizeof(protocol));
            }
            // Forgetting the preference keeps the next pick from insisting on an address that has
            // just failed.
            memset(&st.preferred, 0, sizeof(st.preferred));
            NetCliRecRelease(rec);
            return true;
        }
        case SOCKET_NOTIFY_CONNECTED: {
            NetCliConnectRec* rec = (NetCliConnectRec*)((SocketConnectInfo*)info)->user;
            // From here on CancelConnect disconnects the socket instead of cancelling by id, and
            // later notifications find the record through the socket's user value.
            rec->socket = socket;
            *user = (uintptr_t)rec;
            NetCliConnectNotice notice = {};
            notice.socket = socket;
            notice.address = ((SocketConnectInfo*)info)->remoteAddr;
            notice.protocol = rec->protocol;
            notice.key = rec->GetValue();
            notice.kind = rec->kind;
            GameEntropyFill(sizeof(notice.seed), notice.seed);
            // The reference is added only once the event is posted, since nobody would give it
            // back otherwise. The lock is held throughout, so a client thread calling
            // NetCliRecTakeNotice cannot look at the record before the flag is set.
            if (!NetCliPost(0, NETCLI_EVENT_CONNECTED, &notice, sizeof(notice)))
                return false;
            ++rec->refs;  // the event's, then the server connection's
            rec->noticeQueued = true;
            return true;
        }
        case SOCKET_NOTIFY_DISCONNECTED: {
            NetCliConnectRec* rec = (NetCliConnectRec*)*user;
            if (st.authAttempt == rec)
                st.authAttempt = nullptr;
            // Posted before the release, which may delete the record that holds the key.
            NetCliPost(rec->GetValue(), NETCLI_EVENT_CLOSED, nullptr, 0);
            NetCliRecRelease(rec);
            return true;
        }
        case SOCKET_NOTIFY_READ: {
            NetCliConnectRec* rec = (NetCliConnectRec*)*user;
            SocketReadInfo* read = (SocketReadInfo*)info;
            if (!NetCliPost(rec->GetValue(), NETCLI_EVENT_DATA, read->data, read->bytes))
                return false;
            // The bytes are marked as processed only when the post succeeded, and then as one
            // whole block.
            read->bytesProcessed = read->bytes;
            return true;
        }
        default:
            return true;
    }
}
