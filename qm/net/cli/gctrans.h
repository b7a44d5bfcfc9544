// Server transactions: requests that wait for their connection, send, wait
// for the reply and post one result event. They run strictly one at a time
// in the order they were made; replies find theirs by the transaction id on
// the connection the request went out on.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/rtl/list.h"
#include "qm/net/cli/netcli.h"
#include "qm/net/cli/netcliapi.h"

// Type bits; the kind is the low 16 bits.
const unsigned NETCLI_TRANS = 0x80000000;
const unsigned NETCLI_TRANS_GAME_ENTRY = 0x40000000;
const unsigned NETCLI_TRANS_LEAVE_GAME = 0x20000000;  // cancel masks only
const unsigned NETCLI_TRANS_LOGIN_STATE = 0x10000000;  // post the login state after completing
const unsigned NETCLI_TRANS_KIND_MASK = 0xFFFF;

enum ENetCliTransKind : unsigned {
    TRANS_LOGIN = 0x01,
    TRANS_CHANGE_EMAIL = 0x02,
    TRANS_VALIDATION_MAIL = 0x03,
    TRANS_CHECK_EMAIL = 0x04,
    TRANS_CHANGE_PASSWORD = 0x05,
    TRANS_ACCOUNT_DATA = 0x07,
    TRANS_SET_ADDRESS = 0x09,
    TRANS_GET_ADDRESS = 0x0A,
    TRANS_ACCOUNT_CONTENT = 0x0B,
    TRANS_DELETE_CHARACTER = 0x0C,
    TRANS_DISTRICT_COUNTS = 0x0E,
    TRANS_REQUEST_GAME = 0x0F,
    TRANS_TRANSFER = 0x10,
    TRANS_SELECT_CHARACTER = 0x11,
    TRANS_CHARACTER_SUMMARY = 0x12,
    TRANS_RENAME = 0x13,
    TRANS_FRIEND_ADD = 0x16,
    TRANS_FRIEND_ALIAS = 0x18,
    TRANS_STORE_1D = 0x1C,
    TRANS_STORE_TABLE = 0x1D,
    TRANS_STORE_1F = 0x1E,
    TRANS_STORE_24 = 0x1F,
    TRANS_PURCHASE = 0x20,
    TRANS_STORE_33 = 0x21,
    TRANS_STORE_34 = 0x22,
    TRANS_STORE_QUOTE = 0x23,
    TRANS_STORE_2D = 0x24,
    TRANS_REQUEST_35 = 0x25,
    // The paid rename is cancelled apart from the plain one.
    TRANS_RENAME_PAID = 0x26,
    TRANS_MATRIX_CARD = 0x27,
    TRANS_CREATE_ACCOUNT = 0x28,  // a kind of its own: 0 names no transaction
};

static_assert(NETCLI_CANCEL_LOGIN == TRANS_LOGIN && NETCLI_CANCEL_DELETE_CHARACTER == TRANS_DELETE_CHARACTER &&
              NETCLI_CANCEL_SELECT_CHARACTER == TRANS_SELECT_CHARACTER && NETCLI_CANCEL_RENAME == TRANS_RENAME &&
              NETCLI_CANCEL_RENAME_PAID == TRANS_RENAME_PAID && NETCLI_CANCEL_CHANGE_EMAIL == TRANS_CHANGE_EMAIL &&
              NETCLI_CANCEL_VALIDATION_MAIL == TRANS_VALIDATION_MAIL && NETCLI_CANCEL_CHECK_EMAIL == TRANS_CHECK_EMAIL &&
              NETCLI_CANCEL_ACCOUNT_CONTENT == TRANS_ACCOUNT_CONTENT &&
              NETCLI_CANCEL_CREATE_ACCOUNT == TRANS_CREATE_ACCOUNT);

enum : unsigned {
    TRANS_STATE_NEW = 0,
    TRANS_STATE_COMPLETE = 1,
    TRANS_STATE_CONNECTING = 2,
    TRANS_STATE_SENT = 3,
};

class CNetCliTrans {
public:
    // The result record begins with the error word.
    CNetCliTrans(unsigned kind, unsigned protocol, unsigned code, void* result, unsigned resultBytes);
    virtual ~CNetCliTrans();

    // Starts or joins the connection: false to be asked again at the next run.
    virtual bool Connect();
    // Sends the request on the connection (null on the game server's
    // protocol, where the connection itself is the request).
    virtual void Send(MsgConn*) {}
    // Copies the error into the result, updates local state, posts the result.
    virtual void Complete();
    // A name from a reply.
    virtual void SetName(const wchar_t name[]);
    // A server address and a value from a reply.
    virtual void SetServerAddress(const NetAddress& address, unsigned value);
    // A data reply of a kind this class accepts (the handler checked the kind).
    virtual void Reply(unsigned msgId, const void* msg);

    unsigned Kind() const { return m_type & NETCLI_TRANS_KIND_MASK; }
    // The closing reply: complete with that error at the next step. An
    // error set before (a cancellation) wins.
    void Finish(unsigned error) {
        m_state = TRANS_STATE_COMPLETE;
        if (!m_error)
            m_error = error;
    }

    TLink m_link;
    unsigned m_type;
    unsigned m_protocol;
    unsigned m_state = TRANS_STATE_NEW;
    unsigned m_error = 0;
    unsigned m_connKey = 0;  // the authentication connection the request went out on; 0 on the game server's
    unsigned m_id;
    unsigned m_sentMs = 0;  // when the request went out

protected:
    // Local state after the result is known; m_error tells success.
    virtual void Apply() {}

    unsigned m_code;
    uint32_t* m_result;
    unsigned m_resultBytes;
};

// A transaction of the authentication server with its result record.
template <class R>
class TNetCliTrans : public CNetCliTrans {
protected:
    TNetCliTrans(unsigned kind, unsigned code)
        : CNetCliTrans(kind, NETCLI_PROTOCOL_AUTH, code, &m_result, sizeof(R)) {
        memset(&m_result, 0, sizeof(m_result));
    }
    R m_result;
};

// A transaction whose result is the error word alone.
class CNetCliPlainTrans : public CNetCliTrans {
protected:
    CNetCliPlainTrans(unsigned kind, unsigned code)
        : CNetCliTrans(kind, NETCLI_PROTOCOL_AUTH, code, &m_errorWord, sizeof(m_errorWord)) {}
    uint32_t m_errorWord = 0;
};

// Queues the transaction (the list owns it) and runs the pending list.
void NetCliTransAdd(CNetCliTrans* trans);
void NetCliTransRun();
// Once per tick: a request whose reply has not come within
// NETCLI_TRANS_REPLY_MS completes with the network error, and the next goes.
void NetCliTransTick();
const unsigned NETCLI_TRANS_REPLY_MS = 60000;
void NetCliTransCancel(unsigned mask);
// Frees every pending transaction without completing it.
void NetCliTransDestroyAll();
// The pending transaction with that id while it waits for its reply from the
// connection its request went out on: the protocol's, and on the
// authentication server's the connection of that key (the game server's has
// one connection: key 0). Null otherwise: a server completes only what was
// asked of it.
CNetCliTrans* NetCliTransFindWaiting(unsigned protocol, unsigned connKey, unsigned id);
// The generic closing reply of both servers (transaction id, error), from
// that connection.
void NetCliTransOnResult(unsigned protocol, unsigned connKey, const void* msg);

// The posts of the client's results, with source 0.
void NetCliPostResult(unsigned code, const void* data, unsigned bytes);
void NetCliPostLoginState();
