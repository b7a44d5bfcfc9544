// The pending list of server transactions and its run.
#include "qm/net/cli/gctrans.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/gcauthmsg.h"
#include "qm/net/cli/gcint.h"

namespace {

// Game thread only.
struct TransState {
    // Nothing in this file unlinks a transaction by hand: deleting it has to take it off the list,
    // or the loops that ask for Head again would not end.
    LIST_DECLARE(CNetCliTrans, m_link) pending;  // in creation order
    unsigned lastId = 0;
    // Set while NetCliTransRun is on the stack.
    bool running = false;
};

TransState& State() {
    static TransState s_state;
    return s_state;
}

void CompleteAndFree(CNetCliTrans* trans) {
    // The result is posted before any login state, so a receiver sees them in that order.
    trans->Complete();
    if (trans->m_error == NETCLI_RESULT_LOGIN || (trans->m_type & NETCLI_TRANS_LOGIN_STATE))
        NetCliPostLoginState();
    delete trans;
}

// The connection's answer for a transaction: 0 when it stands (its key in
// *key), -1 to wait, otherwise the error that ends the transaction.
int ConnectionState(const CNetCliTrans* trans, unsigned* key) {
    // The game side has no key, so 0 is stored for it, and its error word is itself the answer.
    if (trans->m_protocol == NETCLI_PROTOCOL_AUTH)
        return NetCliGetAuthConn(key);
    *key = 0;
    return (int)NetCliGetGameError();
}

// One transaction's steps; true when it completed and left the list.
bool Step(CNetCliTrans* trans) {
    // Goes through as many states as it can in one call. False means it must wait and stays at the
    // head, holding back those behind it.
    for (;;) {
        const unsigned oldState = trans->m_state;
        // Tested before the state, so a cancel, a timeout or a failed Send ends the transaction
        // from any state.
        if (trans->m_error) {
            CompleteAndFree(trans);
            return true;
        }
        switch (trans->m_state) {
            case TRANS_STATE_NEW:
                // On false the state stays TRANS_STATE_NEW, so the next run calls Connect again.
                if (!trans->Connect())
                    return false;
                trans->m_state = TRANS_STATE_CONNECTING;
                break;
            case TRANS_STATE_CONNECTING: {
                unsigned key;
                const int state = ConnectionState(trans, &key);
                if (state == -1)
                    return false;
                if (state) {
                    trans->m_error = (unsigned)state;
                    break;
                }
                // Key, state and time are set before Send, since NetCliTransFindWaiting accepts a
                // reply only when key and state match.
                trans->m_connKey = key;
                trans->m_state = TRANS_STATE_SENT;
                trans->m_sentMs = TimeGetMs();
                trans->Send(trans->m_protocol == NETCLI_PROTOCOL_AUTH ? NetCliGetAuthMsgConn() : nullptr);
                break;
            }
            case TRANS_STATE_SENT: {
                unsigned key;
                const int state = ConnectionState(trans, &key);
                if (trans->m_protocol == NETCLI_PROTOCOL_AUTH) {
                    // Its request went out on a connection that is gone or was replaced.
                    if (!state && key == trans->m_connKey)
                        return false;
                    trans->m_error = NETCLI_ERROR_CONNECTION_LOST;
                } else {
                    if (!state)
                        return false;
                    trans->m_error = (unsigned)state;
                }
                break;
            }
            case TRANS_STATE_COMPLETE:
                CompleteAndFree(trans);
                return true;
            default:
                ASSERT_SWITCH_UNREACHED(m_state);
        }
        // A pass that changed neither would loop forever.
        ASSERT(trans->m_error || (trans->m_state != oldState));
    }
}

}  // namespace

CNetCliTrans::CNetCliTrans(unsigned kind, unsigned protocol, unsigned code, void* result, unsigned resultBytes)
    : m_type(NETCLI_TRANS | kind), m_protocol(protocol), m_code(code), m_result((uint32_t*)result),
      m_resultBytes(resultBytes) {
    // The kind shares a word with the flags, so it must fit the mask. Being nonzero, it is not
    // matched in NetCliTransCancel by a mask holding flags alone.
    ASSERT(kind && kind <= NETCLI_TRANS_KIND_MASK);
    ASSERT(resultBytes >= sizeof(uint32_t));
    if (kind == TRANS_DISTRICT_COUNTS || kind == TRANS_REQUEST_GAME || kind == TRANS_TRANSFER)
        m_type |= NETCLI_TRANS_GAME_ENTRY;
    TransState& st = State();
    // Skips zero when the counter wraps, so no transaction has id 0.
    if (!++st.lastId)
        ++st.lastId;
    m_id = st.lastId;
}

CNetCliTrans::~CNetCliTrans() {}

bool CNetCliTrans::Connect() {
    // Transactions of another protocol must override Connect.
    if (m_protocol != NETCLI_PROTOCOL_AUTH)
        ASSERT_SWITCH_UNREACHED(protocol);
    NetAddress cached;
    NetCliConnectAuth(1, NetCliGetCachedAuthServer(&cached) ? &cached : nullptr);
    return true;
}

void CNetCliTrans::Complete() {
    // The result starts with its error word, 0 on success. It is written before Apply, so Apply
    // can read it there, and posted last, with Apply's changes.
    memcpy(m_result, &m_error, sizeof(uint32_t));
    Apply();
    NetCliPostResult(m_code, m_result, m_resultBytes);
}

void CNetCliTrans::SetName(const wchar_t[]) {}

void CNetCliTrans::SetServerAddress(const NetAddress&, unsigned) {}

// By default a reply's data is ignored.
void CNetCliTrans::Reply(unsigned, const void*) {}

// Takes ownership. The transaction may complete and be deleted inside this call, so the caller
// must not use the pointer afterwards.
void NetCliTransAdd(CNetCliTrans* trans) {
    State().pending.Link(trans);
    NetCliTransRun();
}

void NetCliTransRun() {
    TransState& st = State();
    // A completion that queues a request leaves it to this loop.
    if (st.running)
        return;
    // Without the guard a nested call would step the head while it is still completing, and
    // complete it twice.
    st.running = true;
    while (CNetCliTrans* trans = st.pending.Head())
        if (!Step(trans))
            break;
    st.running = false;
}

void NetCliTransTick() {
    // Strictly one at a time: only the first can be waiting for its reply.
    CNetCliTrans* trans = State().pending.Head();
    if (!trans || trans->m_state != TRANS_STATE_SENT || trans->m_error ||
        TimeGetMs() - trans->m_sentMs < NETCLI_TRANS_REPLY_MS)
        return;
    LogPrintf(LOG_WARNING, "NetCli: request %u of kind %#x had no reply in %u s", trans->m_id, trans->Kind(),
              NETCLI_TRANS_REPLY_MS / 1000);
    // Only marks it; the run below posts the result, frees it and starts the next.
    trans->m_error = NETCLI_ERROR_CONNECTION_LOST;
    NetCliTransRun();
}

// The upper 16 bits match a transaction sharing any flag, the lower ones only an equal kind.
// Matches are marked, not freed, so the walk stays valid, and they complete on a later run.
void NetCliTransCancel(unsigned mask) {
    for (CNetCliTrans* trans = State().pending.Head(); trans; trans = State().pending.Next(trans))
        if ((trans->m_type & mask & 0xFFFF0000) || trans->Kind() == (mask & NETCLI_TRANS_KIND_MASK))
            trans->m_error = NETCLI_ERROR_CANCELLED;
    if (mask & NETCLI_TRANS_LEAVE_GAME)
        NetCliDisconnectGame();
}

void NetCliTransDestroyAll() {
    // No Complete here, so neither Apply nor a posted result follows.
    while (CNetCliTrans* trans = State().pending.Head())
        delete trans;
}

CNetCliTrans* NetCliTransFindWaiting(unsigned protocol, unsigned connKey, unsigned id) {
    for (CNetCliTrans* trans = State().pending.Head(); trans; trans = State().pending.Next(trans))
        if (trans->m_id == id) {
            // A reply from an earlier connection, or for a request not yet sent, finds nothing.
            const bool asked = trans->m_protocol == protocol && trans->m_connKey == connKey;
            return asked && trans->m_state == TRANS_STATE_SENT ? trans : nullptr;
        }
    return nullptr;
}

void NetCliTransOnResult(unsigned protocol, unsigned connKey, const void* data) {
    const MsgAuthResult* msg = (const MsgAuthResult*)data;
    // A result arriving after its transaction timed out matches no id and is dropped.
    if (CNetCliTrans* trans = NetCliTransFindWaiting(protocol, connKey, msg->transId))
        trans->Finish(msg->error);
}

void NetCliPostResult(unsigned code, const void* data, unsigned bytes) {
    NetCliState& st = NetCliGetState();
    CCritSectLock lock(&st.lock);
    NetCliPost(0, code, data, bytes);
}

void NetCliPostLoginState() {
    const uint32_t loggedIn = NetCliIsLoggedIn();
    NetCliPostResult(NETCLI_RESULT_LOGIN_STATE, &loggedIn, sizeof(loggedIn));
}
