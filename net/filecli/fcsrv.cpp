// The file servers: finding them by name, connecting to several at once,
// keeping the fastest as the current server, and the 300 ms tick.
#include <iterator>
#include <utility>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/os/win32/exe/exetimer.h"
#include "base/rtl/endian.h"
#include "base/rtl/lasting.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/random.h"
#include "base/rtl/str.h"
#include "base/services/dnsname.h"
#include "base/services/profile.h"
#include "net/filecli/fcsrvint.h"
#include "net/filecli/fcsrvtest.h"

namespace {

const wchar_t HOST_PREFIX[] = L"File";
// Host-name number n (1..12) belongs to data-centre group s_dns2dc[n - 1].
const uint8_t DNS_GROUPS[FCSRV_HOST_NAMES] = {0, 1, 2, 0, 0, 0, 2, 2, 2, 1, 1, 1};

const unsigned PORT_TABLE[] = {6112, 80};
const unsigned SETTINGS_FILE_ID = 1;
const wchar_t SETTINGS_SECTION[] = L"File";
const wchar_t SETTINGS_PORT[] = L"ClientPort";
// A deployment's own servers: value n of the key (a name or an address, with
// an optional ":port") stands for host-name number n + 1; when any is given,
// the numbers without one are not looked up.
const wchar_t SETTINGS_HOST[] = L"Host";
const unsigned PORT_SAVE_TICKS = 17;

const unsigned PREAMBLE_BYTES = 21;
const unsigned PREAMBLE_WORD = 0x001000F1;

const unsigned TICK_MS = 300;
const unsigned LOOKUP_RETRY_MS = 29999;  // a pass waits for more than this
const unsigned ATTEMPTS_MAX = 5;
const unsigned GROUP_CONNECTIONS_MAX = 2;
const unsigned GROUP_RETRY_MS = 5000;
const unsigned SERVER_RETRY_MS = 10000;
const unsigned FAST_LATENCY_MS = 200;  // slower servers wait until every group is settled
const unsigned SWITCH_MARGIN_MS = 50;
const unsigned SETTLE_AGE_MIN_MS = 3001;
const unsigned SETTLE_AGE_MAX_MS = 9999;
const unsigned KEEPALIVE_MS = 299999;
const unsigned SILENCE_PENDING_MS = 30000;
const unsigned SILENCE_IDLE_MS = 360000;
const unsigned STOP_POLL_MS = 10;

FcServer* Find(FcSrvState& st, const NetAddress& addr) {
    FcAddrKey key = {addr};
    return st.servers.Find(key);
}

FcServer* Create(FcSrvState& st, const NetAddress& addr, unsigned group) {
    FcServer* srv = new (ALLOCZERO(sizeof(FcServer))) FcServer;
    srv->key.addr = addr;
    srv->group = group;
    srv->lastAttempt = FcNowMs() - SERVER_RETRY_MS - 1;  // may be tried at once
    st.servers.Insert(srv);
    st.groups[group].Link(srv);
    return srv;
}

void Free(FcServer* srv) {
    ASSERT(!srv->socket && !srv->connectId);
    FcSrvFreeGather(srv);
    srv->~FcServer();
    FREE(srv);
}

// A failed server is tried on the other port of the table next.
void SwitchPort(FcSrvState& st, FcServer* srv) {
    unsigned port = AddrGetPort(srv->key.addr) == PORT_TABLE[0] ? PORT_TABLE[1] : PORT_TABLE[0];
    st.servers.Unlink(srv);
    AddrSetPort(&srv->key.addr, port);
    st.servers.Insert(srv);
}

// The server is measured again before it is chosen; true when it was the
// current one, which is gone now.
bool Forget(FcSrvState& st, FcServer* srv) {
    ASSERT(CritSectHeld(&st.lock));
    srv->flags &= ~FCSRV_FLAG_MEASURED;
    srv->lastAttempt = FcNowMs();
    if (st.current != srv)
        return false;
    st.current = nullptr;
    FcSrvDropFile();
    return true;
}

void Disconnect(FcServer* srv) {
    if (srv->socket && !(srv->flags & FCSRV_FLAG_CLOSING)) {
        srv->flags |= FCSRV_FLAG_CLOSING;
        SocketDisconnect(srv->socket, true);
    }
}

void LookupDone(uintptr_t user, const wchar_t name[], unsigned count, const NetAddress addrs[]);
bool SocketNotify(IoSocket* socket, unsigned code, void* info, uintptr_t* user);

void LookupPass(FcSrvState& st, bool force) {
    unsigned now = FcNowMs();
    if (!force && now - st.lastLookupPass <= LOOKUP_RETRY_MS)
        return;
    st.lastLookupPass = now;
    unsigned order[FCSRV_HOST_NAMES];
    unsigned count = 0;
    for (unsigned i = 0; i < FCSRV_HOST_NAMES; ++i) {
        if (st.dns2dc[i] != FCSRV_DNS_DONE)
            order[count++] = i;
    }
    if (!count)
        return;
    CRandomStream random(now);
    for (unsigned k = 0; k < 2 * count; ++k)
        std::swap(order[random.Range(0, count - 1)], order[random.Range(0, count - 1)]);
    for (unsigned k = 0; k < count; ++k) {
        unsigned index = order[k];
        if (st.lookupMask & (1u << index))
            continue;
        st.lookupMask |= 1u << index;
        wchar_t name[FCSRV_HOST_NAME_CHARS];
        if (st.hostNames[index][0])
            StrCopy(name, st.hostNames[index], FCSRV_HOST_NAME_CHARS);
        else
            DnsNameBuild(DNS_BASE_NETWORK, HOST_PREFIX, index + 1, 1, FCSRV_HOST_NAME_CHARS, name, st.hostNameFlags);
        unsigned cancelId;
        FcResolve(&cancelId, LookupDone, name, st.port, index);
    }
}

// Group 0..2, or FCSRV_GROUPS for all of them.
void ConnectPass(FcSrvState& st, unsigned group) {
    if (st.current || st.stopping)
        return;
    unsigned now = FcNowMs();
    unsigned first = group < FCSRV_GROUPS ? group : 0;
    unsigned end = group < FCSRV_GROUPS ? group + 1 : FCSRV_GROUPS;
    for (unsigned g = first; g < end && st.attempts < ATTEMPTS_MAX; ++g) {
        if (st.groupConns[g] >= GROUP_CONNECTIONS_MAX)
            continue;
        TList<FcServer>& list = st.groups[g];
        FcServer* pick = nullptr;
        bool recent = false;
        for (FcServer* srv = list.Head(); srv; srv = list.Next(srv)) {
            if (now - srv->lastAttempt < GROUP_RETRY_MS)
                recent = true;
            if (!pick && !srv->socket && !srv->connectId && now - srv->lastAttempt >= SERVER_RETRY_MS)
                pick = srv;
        }
        if (recent || !pick)
            continue;
        list.Link(pick);  // to the end
        pick->lastAttempt = now;
        if (pick->flags & FCSRV_FLAG_FAILED) {
            pick->flags &= ~FCSRV_FLAG_FAILED;
            SwitchPort(st, pick);
        }
        uint8_t preamble[PREAMBLE_BYTES] = {1};
        LePut32(preamble + 5, PREAMBLE_WORD);
        LePut32(preamble + 9, ProductGetId());
        ++st.attempts;
        ++st.groupConns[g];
        unsigned id = 0;
        unsigned error = SocketConnect(&id, pick->key.addr, SocketNotify, (uintptr_t)pick, preamble, PREAMBLE_BYTES);
        if (!id) {
            // No socket, so no notification will follow.
            LogPrintf(LOG_WARNING, "FileCli: connect could not start (error %u)", error);
            --st.attempts;
            --st.groupConns[g];
            pick->flags |= FCSRV_FLAG_FAILED;
            continue;
        }
        pick->connectId = id;
    }
}

void MakeCurrent(FcSrvState& st, FcServer* srv) {
    st.current = srv;
    for (FcServer* other = st.servers.Head(); other; other = st.servers.Next(other)) {
        if (other != srv)
            Disconnect(other);
    }
    srv->lastReceive = srv->lastKeepalive = FcNowMs();
    FcSrvSendWindowIfChanged(srv);
    unsigned port = AddrGetPort(srv->key.addr);
    if (port != st.port) {
        st.port = port;
        if (!st.portSaveTicks)
            st.portSaveTicks = PORT_SAVE_TICKS;
    }
    unsigned programFileId = srv->programFileId;
    unsigned depFileId = srv->depFileId;
    unsigned extra = srv->extra;
    CFcUnlock unlock(&st.lock);
    FcReqServerInfo(programFileId, depFileId, extra);
}

bool LoadSettings(HArchive settings, HProfile profile) {
    unsigned error;
    HFile file = settings ? FileOpen(settings, SETTINGS_FILE_ID, 0, FILE_OPEN_READ, &error) : nullptr;
    if (!file)
        return false;
    ProfileLoadFile(profile, file);
    return true;
}

// The port and the deployment's host names.
void LoadServerSettings(FcSrvState& st) {
    HProfile profile = ProfileCreate();
    const bool loaded = LoadSettings(st.settings, profile);
    const unsigned port = loaded ? ProfileGetUnsigned(profile, SETTINGS_SECTION, SETTINGS_PORT, PORT_TABLE[0]) : 0;
    st.port = port && port <= 0xFFFF ? port : PORT_TABLE[0];
    unsigned count = 0;
    for (unsigned i = 0; i < FCSRV_HOST_NAMES; ++i) {
        const wchar_t* name = loaded ? ProfileGetString(profile, SETTINGS_SECTION, SETTINGS_HOST, L"", i) : L"";
        if (StrLen(name) >= FCSRV_HOST_NAME_CHARS) {
            LogPrintf(LOG_WARNING, "FileCli: setting %S %u is too long; ignored", SETTINGS_HOST, i);
            name = L"";
        }
        StrCopy(st.hostNames[i], name, FCSRV_HOST_NAME_CHARS);
        if (name[0])
            count = i + 1;
    }
    // With names of its own, a deployment has no other servers.
    for (unsigned i = 0; i < FCSRV_HOST_NAMES && count; ++i) {
        if (!st.hostNames[i][0])
            st.dns2dc[i] = FCSRV_DNS_DONE;
    }
    HandleClose(HandleToRec(profile));
}

// The other settings of the profile are kept.
void SavePort(HArchive settings, unsigned port) {
    if (!settings || !ArchiveMgrIsWritable((ArchiveMgr*)FileGetImpl(HandleToRec(settings))))
        return;
    HProfile profile = ProfileCreate();
    LoadSettings(settings, profile);
    ProfileSetInt(profile, SETTINGS_SECTION, SETTINGS_PORT, (int)port);
    unsigned error;
    if (HFile file = FileOpen(settings, SETTINGS_FILE_ID, 0, FILE_OPEN_WRITE, &error)) {
        if (!ProfileSaveFile(profile, file))
            LogPrintf(LOG_WARNING, "FileCli: the port setting could not be saved");
        HandleClose(HandleToRec(file));
    }
    HandleClose(HandleToRec(profile));
}

void Tick(FcSrvState& st) {
    if (st.portSaveTicks && !--st.portSaveTicks)
        SavePort(st.settings, st.port);
    unsigned now = FcNowMs();
    if (FcServer* srv = st.current) {
        if (now - srv->lastKeepalive > KEEPALIVE_MS) {
            FcSrvSendRecord(srv, FCSRV_REC_KEEPALIVE, nullptr, 0);
            srv->lastKeepalive = now;
        }
        unsigned silence = st.filesPending ? SILENCE_PENDING_MS : SILENCE_IDLE_MS;
        if (now - srv->lastReceive >= silence) {
            LogPrintf(LOG_WARNING, "FileCli: server silent for %u ms, dropped", now - srv->lastReceive);
            Disconnect(srv);
            FcSrvLoseServer(srv);
            FcSrvChoose();
        }
        return;
    }
    LookupPass(st, false);
    ConnectPass(st, FCSRV_GROUPS);
    FcSrvChoose();
}

int TickProc(void*) {
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    if (!st.stopping)
        Tick(st);
    return TICK_MS;
}

void LookupDone(uintptr_t user, const wchar_t[], unsigned count, const NetAddress addrs[]) {
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    unsigned index = (unsigned)user;
    ASSERT_TEXT(index < std::size(st.dns2dc), "dnsIndex < arrsize(s_dns2dc)");
    unsigned group = st.dns2dc[index];
    st.lookupMask &= ~(1u << index);
    if (group >= FCSRV_GROUPS)
        return;
    for (unsigned i = 0; i < count; ++i) {
        if (!Find(st, addrs[i]))
            Create(st, addrs[i], group);
    }
    if (count) {
        st.dns2dc[index] = FCSRV_DNS_DONE;
        ConnectPass(st, group);
    }
    FcSrvChoose();
}

bool SocketNotify(IoSocket* socket, unsigned code, void* info, uintptr_t* user) {
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    switch (code) {
        case SOCKET_NOTIFY_CONNECT_FAILED: {
            FcServer* srv = (FcServer*)((SocketConnectInfo*)info)->user;
            --st.attempts;
            --st.groupConns[srv->group];
            srv->flags |= FCSRV_FLAG_FAILED;
            srv->connectId = 0;
            ConnectPass(st, srv->group);
            FcSrvChoose();
            return true;
        }
        case SOCKET_NOTIFY_CONNECTED: {
            FcServer* srv = (FcServer*)((SocketConnectInfo*)info)->user;
            --st.attempts;
            srv->connectId = 0;
            srv->socket = socket;
            *user = (uintptr_t)srv;
            if (st.stopping) {
                srv->flags |= FCSRV_FLAG_CLOSING;
                return false;
            }
            srv->unacked = 0;
            srv->fastStreak = srv->slowStreak = 0;
            srv->lastReceive = srv->lastKeepalive = FcNowMs();
            srv->outSeq = srv->inSeq = FCSRV_SEQUENCE_START;
            srv->windowSent = FCSRV_WINDOW_START;
            srv->windows[0] = FCSRV_WINDOW_START;
            srv->windows[1] = FCSRV_WINDOW_SHORT_START;
            return true;
        }
        case SOCKET_NOTIFY_DISCONNECTED: {
            FcServer* srv = (FcServer*)*user;
            SocketDelete(socket);
            srv->socket = nullptr;
            if (!(srv->flags & FCSRV_FLAG_MEASURED))
                srv->flags |= FCSRV_FLAG_FAILED;
            srv->flags &= ~FCSRV_FLAG_CLOSING;
            --st.groupConns[srv->group];
            FcSrvFreeGather(srv);
            FcSrvLoseServer(srv);
            ConnectPass(st, srv->group);
            FcSrvChoose();
            return true;
        }
        case SOCKET_NOTIFY_READ:
            return FcSrvParse((FcServer*)*user, socket, (SocketReadInfo*)info);
        default:
            return true;
    }
}

}  // namespace

FcSrvState& FcSrv() {
    return Lasting<FcSrvState>();
}

void FcSrvLoseServer(FcServer* srv) {
    FcSrvState& st = FcSrv();
    if (!Forget(st, srv))
        return;
    CFcUnlock unlock(&st.lock);
    FcReqServerInfo(0, 0, 0);
}

FcServer* FcSrvPickCandidate(const TList<FcServer> groups[FCSRV_GROUPS], const FcServer* current, unsigned now) {
    FcServer* best = nullptr;
    bool settled = true;
    for (unsigned g = 0; g < FCSRV_GROUPS; ++g) {
        unsigned total = 0, measured = 0, trying = 0;
        FcServer* groupBest = nullptr;
        for (FcServer* srv = groups[g].Head(); srv; srv = groups[g].Next(srv)) {
            ++total;
            unsigned age = now - srv->lastAttempt;
            if (srv->flags & FCSRV_FLAG_MEASURED) {
                ++measured;
                if (!groupBest || srv->latency < groupBest->latency)
                    groupBest = srv;
            } else if (age >= SETTLE_AGE_MIN_MS && age <= SETTLE_AGE_MAX_MS) {
                ++trying;
            }
        }
        settled = settled && (!total || measured || trying >= (total < 2 ? total : 2));
        if (groupBest && (!best || groupBest->latency < best->latency))
            best = groupBest;
    }
    if (!best || best == current)
        return nullptr;
    if (best->latency >= FAST_LATENCY_MS && !settled)
        return nullptr;
    if (current && current->latency < best->latency + SWITCH_MARGIN_MS)
        return nullptr;
    return best;
}

void FcSrvChoose() {
    ASSERT(CritSectHeld(&FcSrv().lock));
    FcSrvState& st = FcSrv();
    while (!st.stopping) {
        FcServer* candidate = FcSrvPickCandidate(st.groups, st.current, FcNowMs());
        if (!candidate)
            return;
        if (FcServer* current = st.current) {
            // The lock is left while the request layer hears of the loss:
            // the candidate is looked for again from the start.
            FcSrvLoseServer(current);
            continue;
        }
        MakeCurrent(st, candidate);
        return;
    }
}

void FcSrvStart(unsigned hostNameFlags, HArchive settings, PropContext* context) {
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    ASSERT(st.stopping && !st.timer && !st.servers.Head());
    st.stopping = false;
    st.hostNameFlags = hostNameFlags;
    st.settings = settings;
    memcpy(st.dns2dc, DNS_GROUPS, sizeof(st.dns2dc));
    st.lookupMask = 0;
    st.attempts = 0;
    for (unsigned& conns : st.groupConns)
        conns = 0;
    st.current = nullptr;
    st.filesPending = false;
    st.recv = {};
    st.totalBytes = 0;
    LoadServerSettings(st);
    st.portSaveTicks = 0;
    LookupPass(st, true);
    ExeTimerCreate(&st.timer, TickProc, TICK_MS, nullptr, context);
}

void FcSrvStop() {
    FcSrvState& st = FcSrv();
    if (st.timer) {
        ExeTimerDestroy(st.timer, EXE_TIMER_DESTROY_WAIT);
        st.timer = nullptr;
    }
    {
        CCritSectLock lock(&st.lock);
        st.stopping = true;
        for (FcServer* srv = st.servers.Head(); srv; srv = st.servers.Next(srv))
            Disconnect(srv);
        SocketConnectCancel(SocketNotify, 0);
        FcResolveCancel(LookupDone);
    }
    for (;;) {
        {
            CCritSectLock lock(&st.lock);
            if (!st.lookupMask) {
                for (FcServer* srv = st.servers.Head(); srv;) {
                    FcServer* next = st.servers.Next(srv);
                    if (!srv->socket && !srv->connectId)
                        Free(srv);
                    srv = next;
                }
                if (!st.servers.Head()) {
                    FcSrvDropFile();
                    st.settings = nullptr;
                    return;
                }
            }
        }
        ExeSleep(STOP_POLL_MS);
    }
}

EFileCliState FcSrvGetState() {
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    if (st.current)
        return FILECLI_STATE_CONNECTED;
    if (st.servers.Head())
        return FILECLI_STATE_CONNECTING;
    return st.lookupMask ? FILECLI_STATE_LOOKUP : FILECLI_STATE_CONNECT_FAILURE;
}

void FcSrvGetProgress(unsigned* fileBytes, unsigned* fileCompressedBytes, unsigned* totalBytes) {
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    *fileBytes = st.recv.received;
    *fileCompressedBytes = st.recv.compressedBytes;
    *totalBytes = st.totalBytes;
}

void FcSrvSetFilesPending(bool pending) {
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    st.filesPending = pending;
    if (pending && st.current)
        st.current->lastReceive = st.current->lastKeepalive = FcNowMs();
}

bool FcSrvDropCurrent() {
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    FcServer* srv = st.current;
    if (!srv)
        return false;
    Disconnect(srv);
    return Forget(st, srv);
}

unsigned FcSrvGetPort() {
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    return st.port ? st.port : PORT_TABLE[0];
}

void FcSrvTestGetServers(TArray<FcTestServer>* servers) {
    FcSrvState& st = FcSrv();
    CCritSectLock lock(&st.lock);
    servers->Trunc(0);
    for (FcServer* srv = st.servers.Head(); srv; srv = st.servers.Next(srv)) {
        servers->Add({srv->key.addr, srv->group, srv->flags, srv->latency, srv->socket != nullptr,
                      srv == st.current, {srv->windows[0], srv->windows[1]}, srv->windowSent});
    }
}

void FcSrvTestTick() {
    TickProc(nullptr);
}
