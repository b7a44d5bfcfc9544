// Start, stop and the per-frame tick of the network client.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/event/event.h"
#include "net/gamelib/gamelib.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/gcint.h"
#include "qm/net/cli/gctrans.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/pref/pref.h"

namespace {

const unsigned QUEUE_INTERVAL_MS = 16;
// The game server paces the send queue. An interval past a second would hold
// requests and the keep-alive back, and one of 2^31 ms or more (a negative
// value arrives as one) never comes due: it is bounded to a second.
const unsigned QUEUE_INTERVAL_MAX_MS = 1000;
const int EVENT_PRIORITY_NETCLI = 1;
const unsigned SHUTDOWN_STEP_MS = 10;

const unsigned AUTH_CACHE_FILE_ID = 2;
const unsigned AUTH_CACHE_STREAM = 2;
const unsigned AUTH_CACHE_BYTES = 28;
const unsigned AUTH_CACHE_MAX_AGE_S = 43199;

MsgQueue* s_queue;
unsigned s_boundedIntervalMs;  // the last interval bounded, told once
HFile s_cacheFile;
uint8_t s_group[MSG_GROUP_BYTES];
EventContext* s_eventContext;  // the context the client's handler is registered on; null with a test's post

bool PostEvent(uintptr_t context, unsigned source, unsigned code, const void* data, unsigned bytes) {
    return EventPost((EventContext*)context, source, code, data, bytes) != 0;
}

// The network events among the events posted to the client's context.
void OnPosted(const EventHdr* hdr, const void* data) {
    EventPostedData posted;
    if (hdr->bytes < sizeof(posted)) {
        LogPrintf(LOG_WARNING, "NetCli: posted event of %u bytes refused", hdr->bytes);
        return;
    }
    memcpy(&posted, data, sizeof(posted));
    if (posted.bytes != hdr->bytes - sizeof(posted)) {
        LogPrintf(LOG_WARNING, "NetCli: posted event %u claims %u bytes of %u", posted.code, posted.bytes,
                  hdr->bytes - (unsigned)sizeof(posted));
        return;
    }
    if (NetCliOnNetEvent(posted.code, posted.source, (const uint8_t*)data + sizeof(posted), posted.bytes))
        *hdr->stop = 1;
}

// The preference store's account blob goes to the authentication service;
// the character blob is the character client's to send.
void SendAccountPrefs(unsigned bytes, const void* data) {
    NetCliSetAccountData(bytes, data);
}

unsigned AccountTerritory() {
    return (unsigned)NetCliGetAccountTerritory();
}

const PrefNetHooks PREF_HOOKS = {SendAccountPrefs, nullptr, AccountTerritory};

}  // namespace

NetCliState& NetCliGetState() {
    static NetCliState s_state;
    return s_state;
}

bool NetCliInit(const NetCliConfig& config) {
    ASSERT(config.group);
    bool cannotInstall = false;
    const bool portal = NetCliPortalInit({config.portal, config.archive, config.portalFolder}, &cannotInstall);
    LogPrintf(LOG_INFO, "Portal initialized = %u", portal);
    if (cannotInstall)
        return false;
    memcpy(s_group, config.group, sizeof(s_group));
    NetCliSetStoreKey(config.storeKey, config.storeKeyBytes, config.storeKeyExponent);
    NetCliAuthStart(config.archive);
    NetCliGameStart();
    NetCliState& st = NetCliGetState();
    ASSERT(!s_eventContext);
    if (!config.post) {
        s_eventContext = EventContextGetActive();
        ASSERT(s_eventContext);
        EventRegisterHandler(EVENT_POSTED, OnPosted, EVENT_PRIORITY_NETCLI);
    }
    s_queue = MsgQueueCreate(QUEUE_INTERVAL_MS);
    CCritSectLock lock(&st.lock);
    ASSERT(!st.live);
    st.post = config.post ? config.post : PostEvent;
    st.context = config.post ? config.context : (uintptr_t)s_eventContext;
    st.port = config.port;
    st.fqdn = config.fqdn;
    st.authHost = config.authHost;
    st.shutdownWaitMs = config.shutdownWaitMs;
    uint32_t seed;
    GameEntropyFill4(&seed);
    st.random = CRandomStream(seed);
    st.nameIndex = 1;
    st.pendingLookups = 0;
    st.live = true;
    if (config.archive) {
        unsigned error;
        s_cacheFile = FileOpen(config.archive, AUTH_CACHE_FILE_ID, AUTH_CACHE_STREAM,
                               FILE_OPEN_READ | FILE_OPEN_WRITE, &error);
    }
    PrefSetNetHooks(&PREF_HOOKS);
    NetAddress cached;
    const bool haveCached = NetCliGetCachedAuthServer(&cached);
    NetCliConnectAuth(0, haveCached ? &cached : nullptr);
    return true;
}

void NetCliCacheAuthServer(const NetAddress& addr) {
    if (!s_cacheFile)
        return;
    uint8_t record[AUTH_CACHE_BYTES] = {};
    LePut16(record, addr.family);
    memcpy(record + 2, &addr.port, 2);  // both kept in network order, as the system has them
    memcpy(record + 4, &addr.addr, 4);
    LePut32(record + 24, TimeGetSeconds());
    FileWrite(s_cacheFile, record, sizeof(record));
}

bool NetCliGetCachedAuthServer(NetAddress* addr) {
    ASSERT(addr);
    if (!s_cacheFile)
        return false;
    unsigned bytes = 0;
    const uint8_t* record = (const uint8_t*)FileRead(s_cacheFile, &bytes);
    bool fresh = false;
    if (bytes == AUTH_CACHE_BYTES) {
        memset(addr, 0, sizeof(*addr));
        addr->family = (uint16_t)LeGet16(record);
        memcpy(&addr->port, record + 2, 2);
        memcpy(&addr->addr, record + 4, 4);
        fresh = TimeGetSeconds() - LeGet32(record + 24) <= AUTH_CACHE_MAX_AGE_S &&
                addr->family == NET_ADDRESS_FAMILY_INET;
    }
    if (record)
        FileFreeData(s_cacheFile, record);
    return fresh;
}

void NetCliShutdown() {
    NetCliState& st = NetCliGetState();
    PrefSetNetHooks(nullptr);
    NetCliTransDestroyAll();
    if (s_queue)
        MsgQueueFlush(s_queue);
    {
        CCritSectLock lock(&st.lock);
        st.live = false;
    }
    // Through the connect records: a connection whose "connected" event still
    // waits has no server connection yet. Nothing posts any more, so a connect
    // that completes now is refused by its notification.
    NetCliCancelAllConnects();
    SocketConnectCancel(NetCliSocketNotify, 0);
    AddrResolveCancel(NetCliLookupDone, 0);
    NetCliPortalCleanup();
    NetCliServerReleaseAll();
    NetCliDropQueuedNotices();
    NetCliPortalWipeTokens();
    if (s_eventContext) {
        ASSERT(EventContextGetActive() == s_eventContext);
        EventUnregisterHandler(EVENT_POSTED, OnPosted);
        s_eventContext = nullptr;
    }

    // The socket and lookup threads finish what they hold; a stuck one is
    // given up on rather than waited for forever.
    unsigned waited = 0;
    for (;;) {
        unsigned sockets, lookups;
        {
            CCritSectLock lock(&st.lock);
            sockets = st.outstandingSockets;
            lookups = st.outstandingLookups;
        }
        if (!sockets && !lookups)
            break;
        if (waited >= st.shutdownWaitMs) {
            LogPrintf(LOG_WARNING, "NetCli: shutdown gave up on %u socket and %u lookup operations after %u ms",
                      sockets, lookups, waited);
            break;
        }
        ExeSleep(SHUTDOWN_STEP_MS);
        waited += SHUTDOWN_STEP_MS;
    }
    NetCliAuthStop();
    NetCliGameStop();
    NetCliPortalUnload();
    MsgQueueDestroy(s_queue);
    s_queue = nullptr;
    s_boundedIntervalMs = 0;
    if (s_cacheFile)
        HandleClose(HandleToRec(s_cacheFile));
    s_cacheFile = nullptr;
    CCritSectLock lock(&st.lock);
    st.authAddrs.SetCount(0);
    st.literalAuth = false;
}

void NetCliTick(unsigned intervalMs) {
    if (!s_queue)
        return;
    NetCliAuthTick();
    NetCliGameTick();
    NetCliTransTick();
    if (intervalMs > QUEUE_INTERVAL_MAX_MS) {
        if (intervalMs != s_boundedIntervalMs)
            LogPrintf(LOG_WARNING, "NetCli: send queue interval of %d ms bounded to %u ms", (int)intervalMs,
                      QUEUE_INTERVAL_MAX_MS);
        s_boundedIntervalMs = intervalMs;
        intervalMs = QUEUE_INTERVAL_MAX_MS;
    }
    MsgQueueSetInterval(s_queue, intervalMs);
    if (MsgQueueGetTimeToFlush(s_queue) <= 0)
        MsgQueueFlush(s_queue);
}

const uint8_t* NetCliGetGroup() {
    return s_group;
}

MsgQueue* NetCliGetQueue() {
    return s_queue;
}
