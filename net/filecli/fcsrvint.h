// The server side's records and state, shared by its connection half
// (fcsrv.cpp) and its record half (fcsrvrecv.cpp). Everything here is guarded
// by the server lock.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/os/win32/core/critsect.h"
#include "base/os/win32/core/critsectrank.h"
#include "base/os/win32/exe/exeapi.h"
#include "base/rtl/hash.h"
#include "net/filecli/fcint.h"

struct ExeTimer;

const unsigned FCSRV_GROUPS = 3;
const unsigned FCSRV_HOST_NAMES = 12;
const unsigned FCSRV_DNS_DONE = 3;  // a s_dns2dc entry whose name answered
const unsigned FCSRV_HOST_NAME_CHARS = 256;
const unsigned FCSRV_WINDOWS = 2;
const unsigned FCSRV_FLAG_MEASURED = 0x1;
const unsigned FCSRV_FLAG_FAILED = 0x4;
const unsigned FCSRV_FLAG_CLOSING = 0x100;  // its socket is being shut

// Wire constants.
const unsigned FCSRV_HEADER_BYTES = 4;
const unsigned FCSRV_SMALL_RECORD_MAX = 1460;  // records above this are gathered
const unsigned FCSRV_RECORD_MAX = 32772;
const unsigned FCSRV_SEQUENCE_START = 0xF1;
const unsigned FCSRV_WINDOW_START = 0x4000;
const unsigned FCSRV_WINDOW_SHORT_START = 512;
const unsigned FCSRV_WINDOW_MIN = 512;
const unsigned FCSRV_WINDOW_MAX = 0x8000;

enum : unsigned {
    FCSRV_REC_REQUEST = 3,
    FCSRV_REC_ACK = 7,
    FCSRV_REC_KEEPALIVE = 8,
    FCSRV_REC_CANCEL_ALL = 15,
    FCSRV_REC_SET_OPTION = 16,
    FCSRV_OPTION_WINDOW = 4,
};

// The key of the server table: the whole socket address.
struct FcAddrKey {
    NetAddress addr;
    unsigned GetHash() const { return HashData(&addr, sizeof(addr)); }
    bool operator==(const FcAddrKey& other) const { return !memcmp(&addr, &other.addr, sizeof(addr)); }
};

struct FcServer {
    FcAddrKey key;  // first member: the table's key
    THashLink hashLink;
    TLink groupLink;
    unsigned group;
    unsigned flags;      // FCSRV_FLAG_*
    unsigned connectId;  // attempt in flight, 0 when none
    unsigned latency;
    unsigned lastAttempt;
    IoSocket* socket;
    unsigned unacked;
    unsigned lastReceive;
    unsigned lastKeepalive;
    unsigned programFileId;
    unsigned depFileId;
    unsigned extra;
    uint8_t outSeq;
    uint8_t inSeq;
    unsigned fastStreak;
    unsigned slowStreak;
    unsigned turnStart;
    unsigned windowSent;
    unsigned windows[FCSRV_WINDOWS];
    uint8_t* gather;  // a record longer than a segment, while it arrives
    unsigned gatherPos;
    unsigned gatherEnd;
};

// The file on its way from the current server.
struct FcReceive {
    unsigned fileId;
    unsigned outputBytes;
    unsigned compressedBytes;
    unsigned crc;
    uint8_t* buffer;  // grows with what arrives, never past compressedBytes
    unsigned alloc;
    unsigned received;
};

struct FcSrvState {
    FcSrvState() {
        CritSectInit(&lock, CRITSECT_RANK_FILECLI_SERVERS, CRITSECT_NOT_REENTRANT);
        for (TList<FcServer>& group : groups)
            group.SetLinkOffset(ListMemberOffset(&FcServer::groupLink));
    }

    CritSect lock;
    HASHTABLE_DECLARE(FcServer, FcAddrKey, hashLink) servers;
    TList<FcServer> groups[FCSRV_GROUPS];
    FcServer* current = nullptr;
    bool stopping = true;
    uint8_t dns2dc[FCSRV_HOST_NAMES] = {};
    unsigned lookupMask = 0;  // names with a lookup in flight
    unsigned attempts = 0;    // connection attempts in flight
    unsigned groupConns[FCSRV_GROUPS] = {};
    unsigned hostNameFlags = 0;
    // Names from the settings in place of the built ones; empty: built.
    wchar_t hostNames[FCSRV_HOST_NAMES][FCSRV_HOST_NAME_CHARS] = {};
    unsigned lastLookupPass = 0;
    unsigned port = 0;
    unsigned portSaveTicks = 0;  // ticks until the port is saved, 0 = none due
    unsigned windowIndex = 0;
    bool filesPending = false;
    FcReceive recv = {};
    unsigned totalBytes = 0;
    HArchive settings = nullptr;
    ExeTimer* timer = nullptr;
};

FcSrvState& FcSrv();

// Leaves a lock for a scope (the lock is held exactly once around it).
class CFcUnlock {
public:
    explicit CFcUnlock(CritSect* cs) : m_cs(cs) { CritSectLeave(cs); }
    ~CFcUnlock() { CritSectEnter(m_cs); }
    CFcUnlock(const CFcUnlock&) = delete;
    CFcUnlock& operator=(const CFcUnlock&) = delete;

private:
    CritSect* m_cs;
};

// fcsrv.cpp, under the lock.
void FcSrvLoseServer(FcServer* srv);
void FcSrvChoose();
// The measured server that should become current now, or null: the fastest
// of all groups, a slow one only once every group is settled, and in place of
// a current server only when faster by the margin.
FcServer* FcSrvPickCandidate(const TList<FcServer> groups[FCSRV_GROUPS], const FcServer* current, unsigned now);

// fcsrvrecv.cpp, under the lock.
// The socket's received bytes; false when the connection must end.
bool FcSrvParse(FcServer* srv, IoSocket* socket, SocketReadInfo* info);
void FcSrvDropFile();
void FcSrvOpenTurn(FcServer* srv);
void FcSrvSendRecord(FcServer* srv, unsigned type, const uint32_t words[], unsigned wordCount);
void FcSrvSendWindowIfChanged(FcServer* srv);
// Window adaptation for one turnaround sample.
void FcSrvAdaptWindow(FcServer* srv, unsigned sampleMs);
// Whether the file data taken in so far is acknowledged now: once half the
// window is unacknowledged (not the whole window), or at once when the last
// pending file just completed.
bool FcSrvAckDue(unsigned unacked, unsigned window, bool lastFileCompleted);
void FcSrvFreeGather(FcServer* srv);
