// Start, stop and the per-frame tick of the network client.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/rtl/log.h"
#include "net/gamelib/gamelib.h"
#include "qm/net/cli/gcint.h"

namespace {

const unsigned QUEUE_INTERVAL_MS = 16;
const unsigned SHUTDOWN_STEP_MS = 10;

MsgQueue* s_queue;
uint8_t s_group[MSG_GROUP_BYTES];

}  // namespace

NetCliState& NetCliGetState() {
    static NetCliState s_state;
    return s_state;
}

bool NetCliInit(const NetCliConfig& config) {
    ASSERT(config.post);
    ASSERT(config.group);
    memcpy(s_group, config.group, sizeof(s_group));
    NetCliState& st = NetCliGetState();
    s_queue = MsgQueueCreate(QUEUE_INTERVAL_MS);
    CCritSectLock lock(&st.lock);
    ASSERT(!st.live);
    st.post = config.post;
    st.context = config.context;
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
    // No cached server yet: the first attempt draws from the list.
    NetCliConnectAuth(0, nullptr);
    return true;
}

void NetCliShutdown() {
    NetCliState& st = NetCliGetState();
    if (s_queue)
        MsgQueueFlush(s_queue);
    NetCliServerDisconnectAll();
    {
        CCritSectLock lock(&st.lock);
        st.live = false;
    }
    SocketConnectCancel(NetCliSocketNotify, 0);
    AddrResolveCancel(NetCliLookupDone, 0);
    NetCliServerReleaseAll();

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
    MsgQueueDestroy(s_queue);
    s_queue = nullptr;
    CCritSectLock lock(&st.lock);
    st.authAddrs.SetCount(0);
    st.literalAuth = false;
}

void NetCliTick(unsigned intervalMs) {
    if (!s_queue)
        return;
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
