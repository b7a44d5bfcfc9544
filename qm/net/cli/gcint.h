// The network client's shared state.
#pragma once

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "base/rtl/random.h"
#include "qm/net/cli/netcli.h"

// One connection attempt, shared by the socket thread and the client.
struct NetCliConnectRec : THashKeyVal<uint32_t> {
    THashLink link;
    unsigned refs;
    unsigned protocol;
    unsigned kind;  // 1 for a game connection, the name index for an authentication one
    IoSocket* socket;
    unsigned socketId;
    unsigned retries;
    // The "connected" event waits for the client's context, holding a
    // reference of its own until its server connection takes the record.
    bool noticeQueued;
    NetAddress addr;
    TArray<uint8_t> initialBytes{256};
};

struct NetCliState {
    NetCliState() { CritSectInit(&lock, CRITSECT_RANK_NETCLI); }

    CritSect lock;      // the fields below; the socket and lookup threads take it too
    bool live = false;  // posting allowed: cleared first at shutdown
    FNetCliPost post = nullptr;
    uintptr_t context = 0;
    unsigned port = 0;
    bool fqdn = true;
    const wchar_t* authHost = nullptr;
    HASHTABLE_DECLARE(NetCliConnectRec, THashKeyVal<uint32_t>, link) records;
    unsigned nextKey = 0;
    CRandomStream random{0};
    TArray<NetAddress> authAddrs;
    NetAddress preferred = {};
    bool literalAuth = false;
    unsigned pendingLookups = 0;  // bit per name index
    unsigned nameIndex = 1;
    NetCliConnectRec* authAttempt = nullptr;
    unsigned outstandingSockets = 0;
    unsigned outstandingLookups = 0;
    unsigned shutdownWaitMs = 0;
};

NetCliState& NetCliGetState();

// Under the lock.
bool NetCliPost(unsigned source, unsigned code, const void* data, unsigned bytes);
void NetCliRecRelease(NetCliConnectRec* rec);
// The record of a "connected" event, with the reference the event holds; null
// when no such event waits (its key is unknown, or shutdown dropped it).
NetCliConnectRec* NetCliRecTakeNotice(unsigned key);
// Shutdown: disconnects or cancels every connection attempt, with or without
// a server connection, then (once nothing posts any more) drops the
// references of "connected" events that will never be handled.
void NetCliCancelAllConnects();
void NetCliDropQueuedNotices();
// The socket layer's notification procedure and the lookup answer.
bool NetCliSocketNotify(IoSocket* socket, unsigned code, void* info, uintptr_t* user);
void NetCliLookupDone(uintptr_t user, const wchar_t name[], unsigned count, const NetAddress addrs[]);
// Shutdown of the server connection table: releases every connection.
void NetCliServerReleaseAll();
