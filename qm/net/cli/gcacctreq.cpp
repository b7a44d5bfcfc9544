// Requests about the account: its e-mail name, password, address, content
// and preference data.
#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "net/gamelib/gamelib.h"
#include "net/msg/msgconn.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/gcauthmsg.h"
#include "qm/net/cli/gctrans.h"

namespace {

// For these two login types a successful change of e-mail leaves the stored account name as it is.
const unsigned LOGIN_TYPE_KEEPS_NAME_A = 2;
const unsigned LOGIN_TYPE_KEEPS_NAME_B = 3;

// A request whose message is its transaction id alone.
template <class BASE>
class TIdOnly : public BASE {
public:
    TIdOnly(unsigned kind, unsigned code, uint32_t msgId) : BASE(kind, code), m_msgId(msgId) {}
    void Send(MsgConn* conn) override {
        // The base is a template parameter, so its member is found only through this->.
        const MsgAuthTrans msg = {m_msgId, this->m_id};
        MsgConnSend(conn, sizeof(msg), &msg);
    }

private:
    uint32_t m_msgId;
};

// Gives the plain transaction a public constructor of the shape TIdOnly passes on, so a request
// with no data and no result of its own needs no class.
class CPlain : public CNetCliPlainTrans {
public:
    CPlain(unsigned kind, unsigned code) : CNetCliPlainTrans(kind, code) {}
};

// A challenge answer: a fresh client value hashed with the connection's
// challenge and the old credential hash, beside the new hash.
struct Challenge {
    uint32_t random;
    uint8_t response[GAME_HASH_BYTES];
};
// Called from Send and not from the constructors, because the challenge belongs to the connection
// the message goes out on. The random value must be filled before the hash that takes it in, and
// it travels along so the server can work out the same hash.
Challenge Answer(const uint8_t oldHash[GAME_HASH_BYTES]) {
    Challenge answer;
    GameEntropyFill4(&answer.random);
    GameChallengeHash(answer.random, NetCliGetAuthChallenge(), oldHash, answer.response);
    return answer;
}

// The credential hash covers the account name as well as the password, so a new name needs a new
// hash even though the password stays the same. Only the hashes are kept, not the password.
class CChangeEmail : public TNetCliTrans<NetCliChangeEmailResult> {
public:
    CChangeEmail(const wchar_t newName[], const wchar_t password[])
        : TNetCliTrans(TRANS_CHANGE_EMAIL, NETCLI_RESULT_CHANGE_EMAIL) {
        // Both names are put in lower case before they are hashed, since a different spelling
        // would give a different hash.
        StrCopyLower(m_result.accountName, NetCliAccountGetName(), NETCLI_ACCOUNT_CHARS);
        StrCopyLower(m_result.newName, newName, NETCLI_ACCOUNT_CHARS);
        GameCredentialHash(m_result.accountName, password, m_oldHash);
        GameCredentialHash(m_result.newName, password, m_newHash);
        const unsigned loginType = NetCliGetLoginType();
        m_updateName = loginType != LOGIN_TYPE_KEEPS_NAME_A && loginType != LOGIN_TYPE_KEEPS_NAME_B;
    }
    ~CChangeEmail() override {
        MemWipe(m_oldHash, sizeof(m_oldHash));
        MemWipe(m_newHash, sizeof(m_newHash));
    }
    void Send(MsgConn* conn) override {
        MsgAuthChangeEmail msg = {};
        msg.id = AUTH_C_CHANGE_EMAIL;
        msg.transId = m_id;
        const Challenge answer = Answer(m_oldHash);
        msg.random = answer.random;
        memcpy(msg.response, answer.response, sizeof(msg.response));
        memcpy(msg.newHash, m_newHash, sizeof(msg.newHash));
        // When the name does not change, the field keeps the zeros it was initialised with and
        // goes out empty.
        if (StrCmp(m_result.newName, m_result.accountName))
            StrCopy(msg.newName, m_result.newName, NETCLI_ACCOUNT_CHARS);
        MsgConnSend(conn, sizeof(msg), &msg);
    }

protected:
    // The stored name changes only once the server agreed; later requests hash against it, so
    // changing it early would spoil them after a refusal.
    void Apply() override {
        if (!m_error && m_updateName)
            NetCliAccountSetName(m_result.newName);
    }

private:
    uint8_t m_oldHash[GAME_HASH_BYTES];
    uint8_t m_newHash[GAME_HASH_BYTES];
    bool m_updateName;
};

// Both hashes are made over the same stored account name, which is already in lower case. The old
// one only goes into the challenge answer, while the new one is sent as it is.
class CChangePassword : public TNetCliTrans<NetCliNameResult> {
public:
    CChangePassword(const wchar_t oldPassword[], const wchar_t newPassword[])
        : TNetCliTrans(TRANS_CHANGE_PASSWORD, NETCLI_RESULT_CHANGE_PASSWORD) {
        StrCopy(m_result.name, NetCliAccountGetName(), NETCLI_ACCOUNT_CHARS);
        GameCredentialHash(m_result.name, oldPassword, m_oldHash);
        GameCredentialHash(m_result.name, newPassword, m_newHash);
    }
    ~CChangePassword() override {
        MemWipe(m_oldHash, sizeof(m_oldHash));
        MemWipe(m_newHash, sizeof(m_newHash));
    }
    void Send(MsgConn* conn) override {
        MsgAuthChangePassword msg = {};
        msg.id = AUTH_C_CHANGE_PASSWORD;
        msg.transId = m_id;
        const Challenge answer = Answer(m_oldHash);
        msg.random = answer.random;
        memcpy(msg.response, answer.response, sizeof(msg.response));
        memcpy(msg.newHash, m_newHash, sizeof(msg.newHash));
        MsgConnSend(conn, sizeof(msg), &msg);
    }

private:
    uint8_t m_oldHash[GAME_HASH_BYTES];
    uint8_t m_newHash[GAME_HASH_BYTES];
};

// The login's matrix-card step: the codes the player read off the card; the
// server's generic reply judges them.
class CMatrixCard : public CNetCliPlainTrans {
public:
    explicit CMatrixCard(const wchar_t answer[]) : CNetCliPlainTrans(TRANS_MATRIX_CARD, NETCLI_RESULT_MATRIX_CARD) {
        // A null answer is sent as an empty one. The size is counted in characters, not bytes, and
        // includes the terminator.
        StrCopy(m_answer, answer ? answer : L"", sizeof(m_answer) / sizeof(m_answer[0]));
    }
    ~CMatrixCard() override { MemWipe(m_answer, sizeof(m_answer)); }
    void Send(MsgConn* conn) override {
        MsgAuthMatrixCard msg = {};
        msg.id = AUTH_C_MATRIX_CARD;
        msg.transId = m_id;
        StrCopy(msg.answer, m_answer, NETCLI_MATRIX_ANSWER_CHARS + 1);
        MsgConnSend(conn, sizeof(msg), &msg);
        // The codes were also copied into this message, so it is wiped along with the member that
        // the destructor clears.
        MemWipe(&msg, sizeof(msg));
    }

private:
    wchar_t m_answer[NETCLI_MATRIX_ANSWER_CHARS + 1];
};

class CCreateAccount : public CPlain {
public:
    CCreateAccount(const wchar_t email[], const wchar_t password[])
        : CPlain(TRANS_CREATE_ACCOUNT, NETCLI_RESULT_CREATE_ACCOUNT) {
        StrCopyLower(m_email, email, NETCLI_ACCOUNT_CHARS);
        // Hashes the lower-cased copy, so m_email has to be filled first; the same spelling is
        // then sent beside the hash.
        GameCredentialHash(m_email, password, m_hash);
    }
    ~CCreateAccount() override { MemWipe(m_hash, sizeof(m_hash)); }
    void Send(MsgConn* conn) override {
        MsgAuthCreateAccount msg = {};
        msg.id = AUTH_C_CREATE_ACCOUNT;
        msg.transId = m_id;
        StrCopy(msg.email, m_email, NETCLI_ACCOUNT_CHARS);
        memcpy(msg.hash, m_hash, sizeof(msg.hash));
        MsgConnSend(conn, sizeof(msg), &msg);
        MemWipe(&msg, sizeof(msg));
    }

private:
    wchar_t m_email[NETCLI_ACCOUNT_CHARS];
    uint8_t m_hash[GAME_HASH_BYTES];
};

// The address is stored in the result, so whoever receives the answer can tell which address it
// was about.
class CCheckEmail : public TNetCliTrans<NetCliNameResult> {
public:
    explicit CCheckEmail(const wchar_t address[]) : TNetCliTrans(TRANS_CHECK_EMAIL, NETCLI_RESULT_CHECK_EMAIL) {
        StrCopyLower(m_result.name, address, NETCLI_ACCOUNT_CHARS);
    }
    void Send(MsgConn* conn) override {
        MsgAuthCheckEmail msg = {};
        msg.id = AUTH_C_CHECK_EMAIL;
        msg.transId = m_id;
        StrCopy(msg.address, m_result.name, NETCLI_ACCOUNT_CHARS);
        MsgConnSend(conn, sizeof(msg), &msg);
    }
};

class CGetAddress : public TIdOnly<TNetCliTrans<NetCliAddressResult>> {
public:
    CGetAddress() : TIdOnly(TRANS_GET_ADDRESS, NETCLI_RESULT_GET_ADDRESS, AUTH_C_GET_ADDRESS) {}
    // The message has no error field, so its arrival is itself the success.
    void Reply(unsigned, const void* data) override {
        m_result.address = ((const MsgAuthAddress*)data)->address;
        Finish(0);
    }
};

class CSetAddress : public CPlain {
public:
    explicit CSetAddress(const NetCliAddress& address) : CPlain(TRANS_SET_ADDRESS, NETCLI_RESULT_SET_ADDRESS) {
        // The whole structure is sent, so the characters after each terminator must be zero.
        memset(&m_address, 0, sizeof(m_address));
        // The two tables and NETCLI_ADDRESS_FIELD_CHARS run in the same order. Index 4, for
        // example, copies field5 with room for 12 characters; a field moved in one table alone
        // would be copied with another's limit.
        const wchar_t* const from[] = {address.field1, address.field2, address.field3, address.field4,
                                       address.field5, address.field6, address.field7};
        wchar_t* const to[] = {m_address.field1, m_address.field2, m_address.field3, m_address.field4,
                               m_address.field5, m_address.field6, m_address.field7};
        for (unsigned i = 0; i < NETCLI_ADDRESS_FIELDS; ++i)
            StrCopy(to[i], from[i], NETCLI_ADDRESS_FIELD_CHARS[i]);
    }
    void Send(MsgConn* conn) override {
        MsgAuthSetAddress msg = {};
        msg.id = AUTH_C_SET_ADDRESS;
        msg.transId = m_id;
        msg.address = m_address;
        MsgConnSend(conn, sizeof(msg), &msg);
    }

private:
    NetCliAddress m_address;
};

class CGetContent : public TIdOnly<TNetCliTrans<NetCliContentResult>> {
public:
    CGetContent() : TIdOnly(TRANS_ACCOUNT_CONTENT, NETCLI_RESULT_ACCOUNT_CONTENT, AUTH_C_ACCOUNT_CONTENT) {}
    // Each pair takes four bytes, two little-endian 16-bit values: 34 12 02 00 in hex becomes
    // 0x1234 and 2. A tail shorter than four bytes is left out by the division.
    void Reply(unsigned, const void* data) override {
        const MsgAuthContent* msg = (const MsgAuthContent*)data;
        m_result.value = msg->value;
        m_result.pairCount = msg->bytes / 4;
        for (unsigned i = 0; i < m_result.pairCount; ++i) {
            m_result.pairs[i][0] = msg->pairs[4 * i] | msg->pairs[4 * i + 1] << 8;
            m_result.pairs[i][1] = msg->pairs[4 * i + 2] | msg->pairs[4 * i + 3] << 8;
        }
        Finish(0);
    }
};

class CSetAccountData : public CPlain {
public:
    CSetAccountData(unsigned bytes, const void* data) : CPlain(TRANS_ACCOUNT_DATA, NETCLI_RESULT_ACCOUNT_DATA) {
        ASSERT_TEXT(bytes <= sizeof(m_authData), "bytes <= sizeof(trans->m_authData)");
        memcpy(m_authData, data, bytes);
        m_bytes = bytes;
    }
    // The head announces the total size and the chunks follow in order under the same transaction
    // id. Empty data sends the head alone.
    void Send(MsgConn* conn) override {
        const MsgAuthTransValue head = {AUTH_C_ACCOUNT_DATA, m_id, m_bytes};
        MsgConnSend(conn, sizeof(head), &head);
        MsgAuthDataChunk chunk;
        chunk.id = AUTH_C_ACCOUNT_DATA_CHUNK;
        chunk.transId = m_id;
        // The step adds the size the body has just set. If a chunk held 512 bytes, 1200 would go
        // as 512, 512 and 176. Each message has the full chunk size, and its byte count tells how
        // much of it is data.
        for (unsigned done = 0; done < m_bytes; done += chunk.bytes) {
            chunk.bytes = std::min(m_bytes - done, AUTH_CHUNK_BYTES);
            memcpy(chunk.data, m_authData + done, chunk.bytes);
            MsgConnSend(conn, sizeof(chunk), &chunk);
        }
    }

protected:
    // The outcome becomes the status of the account's data. After an error the status is not zero,
    // so NetCliSetAccountData sends even unchanged data again.
    void Apply() override { NetCliAccountSetDataStatus((int)m_error); }

private:
    uint8_t m_authData[NETCLI_ACCOUNT_DATA_BYTES];
    unsigned m_bytes;
};

}  // namespace

// Room in characters for field1 to field7, used as the copy limits in CSetAddress.
const unsigned NETCLI_ADDRESS_FIELD_CHARS[NETCLI_ADDRESS_FIELDS] = {28, 28, 32, 32, 12, 28, 28};

void NetCliCreateAccount(const wchar_t email[], const wchar_t password[]) {
    NetCliTransAdd(new CCreateAccount(email, password));
}

void NetCliChangeEmail(const wchar_t newName[], const wchar_t password[]) {
    NetCliTransAdd(new CChangeEmail(newName, password));
}

void NetCliChangePassword(const wchar_t oldPassword[], const wchar_t newPassword[]) {
    NetCliTransAdd(new CChangePassword(oldPassword, newPassword));
}

void NetCliResendValidationMail() {
    NetCliTransAdd(new TIdOnly<CPlain>(TRANS_VALIDATION_MAIL, NETCLI_RESULT_VALIDATION_MAIL, AUTH_C_VALIDATION_MAIL));
}

void NetCliCheckEmail(const wchar_t address[]) {
    NetCliTransAdd(new CCheckEmail(address));
}

void NetCliSendMatrixCardAnswer(const wchar_t answer[]) {
    NetCliTransAdd(new CMatrixCard(answer));
}

void NetCliGetAccountAddress() {
    NetCliTransAdd(new CGetAddress);
}

void NetCliSetAccountAddress(const NetCliAddress& address) {
    NetCliTransAdd(new CSetAddress(address));
}

void NetCliGetAccountContent() {
    NetCliTransAdd(new CGetContent);
}

// Returns 0 when the data could not be taken yet and 1 when it is on its way or already matches.
// It does not wait for the server.
int NetCliSetAccountData(unsigned bytes, const void* data) {
    const int status = NetCliGetAccountDataStatus();
    // Until the login has settled the account's data there is nothing to compare with, so nothing
    // is stored or sent and the caller has to try again later.
    if (status == NET_PENDING)
        return 0;
    // Equal data is skipped only while the status is 0; after a failed upload the local copy
    // matches but the server may not have it.
    if (!status && NetCliAccountDataEquals(bytes, data))
        return 1;
    // Built before the account's copy is changed, so its size check comes first.
    CSetAccountData* trans = new CSetAccountData(bytes, data);
    NetCliAccountSetData(bytes, data);
    // NetCliAccountSetData has just set the status to 0. Putting the former one back keeps an
    // earlier error standing until this upload succeeds.
    NetCliAccountSetDataStatus(status);  // the upload's end sets it
    NetCliTransAdd(trans);
    return 1;
}
