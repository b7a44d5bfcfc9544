// The authentication server's connection: its channel, what the client says
// after the key exchange, the keep-alive, and what each server message does.
// Everything a server sends is checked; none of it can end the program: a
// message that does not fit drops the connection with a log line.
#include <cstring>
#include <iterator>

#include "base/compress/cmpapi.h"
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/osident.h"
#include "base/os/win32/ossysinfo.h"
#include "base/os/win32/ostime.h"
#include "base/rtl/array.h"
#include "base/rtl/endian.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "net/msg/msgconn.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/gcauthmsg.h"
#include "qm/net/cli/gctrans.h"

namespace {

const unsigned KEEP_ALIVE_MS = 120000;  // sent once more than this has passed
// Languages 0 to 10 pass NetCliSetLanguage. LANGUAGE_NONE lies outside that range, so it can stand
// for "not set yet", and OnHandshake then sends no language message.
const unsigned LANGUAGES = 11;
const unsigned LANGUAGE_NONE = ~0u;
const unsigned MACHINE_ID_FILE = 2;
const unsigned MACHINE_ID_STREAM = 1;
const unsigned MACHINE_ID_BYTES = 24;
// A stored id whose count is above this stays even when the computer name's hash differs. The
// first id is written with count 1, and ids replaced after a name change get 2 and then 3. With 3
// > 2 the third id is kept from then on, whatever the name.
const unsigned MACHINE_ID_REUSE_COUNT = 2;
const unsigned SERVER_DATA_FILE = 10;
const unsigned SERVER_DATA_MAX_BYTES = 0x8000;  // unpacked
// The unpacked size and the CRC-32, 4 bytes each, both little-endian.
const unsigned SERVER_DATA_HEADER_BYTES = 8;
// A block is its header and data packed no larger than the data itself.
const unsigned SERVER_DATA_MAX_BLOCK = SERVER_DATA_HEADER_BYTES + SERVER_DATA_MAX_BYTES;
// The server keeps messages for the player; more than this are not kept.
const unsigned STORED_MESSAGES_MAX = 1024;

// Set at connect and counted in AuthState::pending. It is cleared when a hello makes the
// connection the active one, or when the connection is lost. Change it through Unpend so that the
// count follows.
const unsigned AUTH_FLAG_PENDING = 0x1;
// The system information has gone out on this connection; OnLoginData sends it no second time.
const unsigned AUTH_FLAG_SYSTEM_INFO = 0x2;
// Set by OnLoginData. A logout, a login refused for its matrix cells, or Loss clears it. While it
// is set, the end of the connection counts as a loss to report.
const unsigned AUTH_FLAG_LOGGED_IN = 0x4;

// One connection to the authentication server. NetCliAuthProtocol creates it when the socket
// connects and deletes it when the socket is released. In between, its address is both the
// socket's state value and the user value of the message handlers.
struct AuthConn {
    unsigned key;
    TLink link;
    IoSocket* socket;
    MsgConn* conn;
    // From the server's hello; 0 until that arrives.
    uint32_t challenge;
    unsigned flags;
    TArray<uint8_t> download{256};  // the server data block arriving
    bool downloadRefused;           // it outgrew any block: dropped at its end
};

// Lives across connections and across stop and start. Several connections may be linked while they
// wait for their hello, but at most one is active, and that one stays linked in conns as well.
struct AuthState {
    LIST_DECLARE(AuthConn, link) conns;
    AuthConn* active = nullptr;
    // How many linked connections carry AUTH_FLAG_PENDING. NetCliGetAuthConn answers -1 while this
    // is above zero and none is active.
    unsigned pending = 0;
    // True only while active is set. NetCliAuthTick relies on this, because SendKeepAlive uses
    // active without a test, so whoever clears active must also call StopKeepAlive.
    bool keepAlive = false;
    unsigned keepAliveMs = 0;  // when the last one went out
    unsigned language = LANGUAGE_NONE;
    HArchive archive = nullptr;
    HFile serverDataFile = nullptr;  // open from start until the first hello
    // CRC-32 of the server data last stored, 0 for none. It is sent after the hello that makes a
    // connection active.
    uint32_t knownCrc = 0;
    unsigned serverValue = 0;
    int serverStatus = NET_PENDING;
    int serverDataStatus = NET_PENDING;  // 0 once the server's data block ended
    bool machineIdKnown = false;
    uint8_t machineId[NETCLI_GUID_BYTES] = {};
    bool systemInfoKnown = false;
    uint8_t systemInfo[OS_SYSTEM_INFO_BYTES] = {};
    TArray<NetCliStoredMessage> messages{16};
};

// Game thread only.
AuthState& State() {
    // Built at the first call and kept over NetCliAuthStop, so a member that must begin afresh has
    // to be reset in NetCliAuthStart or NetCliAuthStop.
    static AuthState s_state;
    return s_state;
}

template <class M>
void Send(MsgConn* conn, const M& msg) {
    // The size sent is that of the structure in memory. It must agree with the message's row in
    // s_sends, whose size RegisterChannel checks against the field definition.
    MsgConnSend(conn, sizeof(msg), &msg);
}

// Clears the whole structure, so fields a caller does not fill go out as zero. M has to be a plain
// structure, as memset would destroy anything else.
template <class M>
M Zeroed(uint32_t id) {
    M msg;
    memset(&msg, 0, sizeof(msg));
    msg.id = id;
    return msg;
}

void SendValue(MsgConn* conn, uint32_t id, uint32_t value) {
    MsgAuthValue msg = Zeroed<MsgAuthValue>(id);
    msg.value = value;
    Send(conn, msg);
}

// Finds the id once per run: from the archive's file when the record there still applies,
// otherwise from a new GUID, which is written back. The record is the GUID (16 bytes), a count at
// offset 16 and the computer name's hash at offset 20, 24 bytes together.
const uint8_t* MachineId() {
    AuthState& st = State();
    if (st.machineIdKnown)
        return st.machineId;
    // Set before the work is done, so whatever comes out below holds for the rest of the run. With
    // no archive or no file the id is still made, but it is not stored and the next run makes
    // another.
    st.machineIdKnown = true;
    wchar_t computer[32];  // as the identity message carries it
    OsGetComputerName(std::size(computer), computer);
    const uint32_t hash = StrHashI(computer);
    unsigned error;
    HFile file = st.archive ? FileOpen(st.archive, MACHINE_ID_FILE, MACHINE_ID_STREAM,
                                       FILE_OPEN_READ | FILE_OPEN_WRITE, &error)
                            : nullptr;
    uint32_t count = 0;
    bool stored = false;
    if (file) {
        unsigned bytes = 0;
        const uint8_t* record = (const uint8_t*)FileRead(file, &bytes);
        // Any other size, such as the 0 bytes of an empty file, counts as no record: the count
        // stays 0 and a new id is written with count 1.
        if (bytes == MACHINE_ID_BYTES) {
            count = LeGet32(record + 16);
            // Kept when the name's hash matches, or when the count has passed the limit. With a
            // different name, a count of 2 leads to a new id stored with count 3, while a count of
            // 3 keeps the id.
            if (LeGet32(record + 20) == hash || count > MACHINE_ID_REUSE_COUNT) {
                memcpy(st.machineId, record, NETCLI_GUID_BYTES);
                stored = true;
            }
        }
        if (record)
            FileFreeData(file, record);
    }
    // The old count carries over into the new record, which is what lets the limit above be
    // reached. Starting again at 1 would give a new id at every change of name.
    if (!stored && OsCreateGuid(st.machineId) && file) {
        uint8_t record[MACHINE_ID_BYTES];
        memcpy(record, st.machineId, NETCLI_GUID_BYTES);
        LePut32(record + 16, count + 1);
        LePut32(record + 20, hash);
        FileWrite(file, record, sizeof(record));
    }
    if (file)
        HandleClose(HandleToRec(file));
    return st.machineId;
}

// Measured once: the probe takes a while.
const uint8_t* SystemInfo() {
    AuthState& st = State();
    if (!st.systemInfoKnown) {
        OsSystemInfo info;
        OsGetSystemInfo(&info);
        // Kept in its written form, ready to be copied into the system information message of each
        // connection that needs it.
        OsSystemInfoWrite(info, st.systemInfo);
        st.systemInfoKnown = true;
    }
    return st.systemInfo;
}

void SendKeepAlive(AuthState& st) {
    // Setting the low bit makes the value odd and therefore never 0: a clock of 120000 goes out as
    // 120001, and one of 0 as 1.
    SendValue(st.active->conn, AUTH_C_KEEP_ALIVE, TimeGetMs() | 1);
    st.keepAliveMs = TimeGetMs();
}

void StopKeepAlive(AuthState& st) {
    st.keepAlive = false;
}

// The flag guards the count: a second call for the same record changes nothing, so the hello, a
// refused message, the close and the release can all lead here.
void Unpend(AuthState& st, AuthConn* rec) {
    if (rec->flags & AUTH_FLAG_PENDING) {
        rec->flags &= ~AUTH_FLAG_PENDING;
        --st.pending;
    }
}

// Takes a connection out of use without freeing it. It may run several times for one record, since
// each step tests what it clears, and so a loss is reported at most once. With tell false the
// logged-in flag goes silently.
void Loss(AuthConn* rec, bool tell) {
    AuthState& st = State();
    Unpend(st, rec);
    if (st.active == rec) {
        // Cleared before the report below, so that code asking for the active connection from
        // there already finds none.
        st.active = nullptr;
        StopKeepAlive(st);
    }
    if (rec->flags & AUTH_FLAG_LOGGED_IN) {
        rec->flags &= ~AUTH_FLAG_LOGGED_IN;
        if (tell) {
            LogPrintf(LOG_WARNING, "Login server connection lost");
            NetCliPostLoginState();
        }
    }
}

// Runs once the key exchange is over; a non-zero code sends nothing and returns 0. The user value
// is the record that NetCliAuthProtocol hands to MsgConnRecv, as no record exists yet when
// MsgConnOpen is called.
int OnHandshake(uintptr_t user, unsigned code) {
    if (code)
        return 0;
    AuthConn* rec = (AuthConn*)user;
    MsgAuthIdentity identity = Zeroed<MsgAuthIdentity>(AUTH_C_IDENTITY);
    OsGetUserName(std::size(identity.userName), identity.userName);
    OsGetComputerName(std::size(identity.computerName), identity.computerName);
    Send(rec->conn, identity);
    MsgAuthBuild build = Zeroed<MsgAuthBuild>(AUTH_C_BUILD);
    build.build = BuildGetNumber();
    memcpy(build.machineId, MachineId(), sizeof(build.machineId));
    Send(rec->conn, build);
    if (State().language != LANGUAGE_NONE)
        SendValue(rec->conn, AUTH_C_LANGUAGE, State().language);
    // The identity, build and language messages are pushed out before the connection's option and
    // queue are changed for the traffic that follows.
    MsgConnFlush(rec->conn);
    MsgConnSetOption(rec->conn, false);
    MsgConnSetQueue(rec->conn, NetCliGetQueue());
    return 1;
}

// The waiting transaction of a reply from this connection (the message
// handlers' user value).
CNetCliTrans* Waiting(uintptr_t user, uint32_t transId) {
    // Searching by the connection's key as well as the id keeps a reply on one connection from
    // reaching a transaction that waits on another.
    return NetCliTransFindWaiting(NETCLI_PROTOCOL_AUTH, ((const AuthConn*)user)->key, transId);
}

// ... when its kind is one the reply serves.
CNetCliTrans* Waiting(uintptr_t user, uint32_t transId, std::initializer_list<unsigned> kinds) {
    // A transaction of another kind gives null, just as if none were waiting. A reply carrying the
    // wrong id therefore cannot reach a transaction that would misread its structure.
    CNetCliTrans* trans = Waiting(user, transId);
    if (trans)
        for (unsigned kind : kinds)
            if (trans->Kind() == kind)
                return trans;
    return nullptr;
}

// A data reply handed to its transaction.
template <unsigned... KINDS>
int ReplyTo(const void* msg, uintptr_t user) {
    // Messages routed here must begin with the id and the transaction id, as MsgAuthTrans does. A
    // reply nobody waits for is dropped and the connection goes on: a transaction may be gone by
    // the time its answer arrives.
    const MsgAuthTrans* head = (const MsgAuthTrans*)msg;
    if (CNetCliTrans* trans = Waiting(user, head->transId, {KINDS...}))
        trans->Reply(head->id, msg);
    return 1;
}

// The message is still defined and registered, so it is parsed and passed over instead of being
// unknown to the channel.
int OnIgnored(const void*, uintptr_t) {
    return 1;
}

int OnResult(const void* msg, uintptr_t user) {
    NetCliTransOnResult(NETCLI_PROTOCOL_AUTH, ((const AuthConn*)user)->key, msg);
    return 1;
}

// The first connection to receive its hello becomes the active one. A hello that comes while one
// is active updates the challenge of its own connection and the server value, and takes over
// nothing.
int OnHello(const void* data, uintptr_t user) {
    const MsgAuthHello* msg = (const MsgAuthHello*)data;
    AuthConn* rec = (AuthConn*)user;
    AuthState& st = State();
    rec->challenge = msg->challenge;
    if (!st.active) {
        st.active = rec;
        st.keepAlive = true;
        // Goes out at once and sets keepAliveMs, from which NetCliAuthTick measures the next
        // interval.
        SendKeepAlive(st);
        // True for the first activation after a start at most. Later ones use knownCrc as it
        // stands, which StoreServerData keeps up to date.
        if (st.serverDataFile) {
            unsigned bytes = 0;
            const void* stored = FileRead(st.serverDataFile, &bytes);
            st.knownCrc = bytes ? Crc32(0, stored, bytes) : 0;
            if (stored)
                FileFreeData(st.serverDataFile, stored);
            // Closed before the CRC is sent, because the server's answer to it may be a new block,
            // and StoreServerData opens this same file for writing.
            HandleClose(HandleToRec(st.serverDataFile));
            st.serverDataFile = nullptr;
        }
        SendValue(rec->conn, AUTH_C_SERVER_DATA_CRC, st.knownCrc);
        Unpend(st, rec);
    }
    st.serverValue = msg->value;
    st.serverStatus = 0;
    const NetCliResultValue result = {0, msg->value};
    NetCliPostResult(NETCLI_RESULT_SERVER_VALUE, &result, sizeof(result));
    return 1;
}

// Any kind of waiting transaction takes the name. It is only handed over; nothing here finishes
// the transaction, unlike in OnServerAddress.
int OnName(const void* data, uintptr_t user) {
    const MsgAuthName* msg = (const MsgAuthName*)data;
    if (CNetCliTrans* trans = Waiting(user, msg->transId))
        trans->SetName(msg->name);
    return 1;
}

NetAddress ReadAddress(const uint8_t bytes[24]) {
    NetAddress address;
    // Copied bytewise, as the message gives no promise of alignment. NetAddress must not be larger
    // than the 24 bytes of the field.
    memcpy(&address, bytes, sizeof(address));
    return address;
}

int OnServerAddress(const void* data, uintptr_t user) {
    const MsgAuthServerAddress* msg = (const MsgAuthServerAddress*)data;
    if (CNetCliTrans* trans = Waiting(user, msg->transId)) {
        // The address has to be in place before Finish, which ends the transaction with the
        // message's error.
        trans->SetServerAddress(ReadAddress(msg->address), msg->value);
        trans->Finish(msg->error);
    }
    return 1;
}

// The waiting transaction serves only as proof that the reply was asked for. The data is posted as
// a result of its own, and the transaction is not finished here.
int OnFriend(const void* data, uintptr_t user) {
    const MsgAuthFriend* msg = (const MsgAuthFriend*)data;
    if (!Waiting(user, msg->transId))
        return 1;
    NetCliFriendResult result = {};
    result.operation = msg->value;
    memcpy(result.guid, msg->guid, sizeof(result.guid));
    StrCopy(result.friendName, msg->name, NETCLI_NAME_CHARS);
    NetCliPostResult(NETCLI_RESULT_FRIEND, &result, sizeof(result));
    return 1;
}

int OnFriendNotice(const void* data, uintptr_t) {
    const MsgAuthFriendNotice* msg = (const MsgAuthFriendNotice*)data;
    NetCliFriendNotice notice = {};
    notice.value = msg->value;
    memcpy(notice.guid, msg->guid, sizeof(notice.guid));
    StrCopy(notice.name1, msg->name1, NETCLI_NAME_CHARS);
    StrCopy(notice.name2, msg->name2, NETCLI_NAME_CHARS);
    NetCliPostResult(NETCLI_RESULT_FRIEND_NOTICE, &notice, sizeof(notice));
    return 1;
}

int OnTextNotice(const void* data, uintptr_t) {
    const MsgAuthTextNotice* msg = (const MsgAuthTextNotice*)data;
    NetCliTextNotice notice = {};
    notice.value = msg->value;
    StrCopy(notice.name, msg->name, NETCLI_NAME_CHARS);
    StrCopy(notice.text, msg->text, NETCLI_TEXT_CHARS);
    // Only the used part of the text is posted, so the size varies with its length. A receiver
    // must not count on sizeof(NetCliTextNotice) bytes.
    const unsigned bytes = (unsigned)offsetof(NetCliTextNotice, text) + StrBytes(notice.text);
    NetCliPostResult(NETCLI_RESULT_TEXT, &notice, bytes);
    return 1;
}

int OnNotice(const void* data, uintptr_t) {
    const MsgAuthNotice* msg = (const MsgAuthNotice*)data;
    NetCliPostNotice(msg->value1, msg->value2, msg->text1, msg->text2);
    return 1;
}

// Returns the new entry, or null when the list is full: with 1024 entries held, the next message
// is logged and dropped. The pointer leads into the array and holds only until the list changes.
const NetCliStoredMessage* AddStoredMessage(const MsgAuthStoredMessage& msg) {
    AuthState& st = State();
    if (st.messages.Count() >= STORED_MESSAGES_MAX) {
        LogPrintf(LOG_WARNING, "NetCli: stored message dropped: the list holds %u", st.messages.Count());
        return nullptr;
    }
    NetCliStoredMessage* entry = st.messages.Add();
    memset(entry, 0, sizeof(*entry));
    memcpy(entry->guid, msg.guid, sizeof(entry->guid));
    entry->value = msg.value;
    StrCopy(entry->name1, msg.name1, NETCLI_NAME_CHARS);
    StrCopy(entry->name2, msg.name2, NETCLI_NAME_CHARS);
    entry->time = OsTimeFromPacked(msg.packedTime);
    StrCopy(entry->text, msg.text, NETCLI_TEXT_CHARS);
    return entry;
}

// Adds without a word to the client, which learns the total from OnMessageStatus. OnNewMessage, by
// contrast, posts the GUID of its message at once, and the client fetches the rest with
// NetCliGetStoredMessage.
int OnStoredMessage(const void* data, uintptr_t) {
    AddStoredMessage(*(const MsgAuthStoredMessage*)data);
    return 1;
}

int OnNewMessage(const void* data, uintptr_t) {
    if (const NetCliStoredMessage* entry = AddStoredMessage(*(const MsgAuthStoredMessage*)data))
        NetCliPostResult(NETCLI_RESULT_STORED_MESSAGE, entry->guid, sizeof(entry->guid));
    return 1;
}

// A non-zero value is passed on as a server notice without texts. Zero posts the number of
// messages held, or nothing at all when the list is empty.
int OnMessageStatus(const void* data, uintptr_t) {
    const MsgAuthValueNotice* msg = (const MsgAuthValueNotice*)data;
    if (msg->value) {
        NetCliPostNotice(msg->value, 0, L"", L"");
    } else if (const uint32_t count = State().messages.Count()) {
        NetCliPostResult(NETCLI_RESULT_STORED_COUNT, &count, sizeof(count));
    }
    return 1;
}

// Serves the login and the choice of a character alike, so it can arrive more than once on a
// connection. The transaction gets the reply before the logged-in flag is set.
int OnLoginData(const void* data, uintptr_t user) {
    const MsgAuthLoginData* msg = (const MsgAuthLoginData*)data;
    AuthConn* rec = (AuthConn*)user;
    if (CNetCliTrans* trans = Waiting(user, msg->transId, {TRANS_LOGIN, TRANS_SELECT_CHARACTER}))
        trans->Reply(msg->id, msg);
    if (!(rec->flags & AUTH_FLAG_SYSTEM_INFO)) {
        rec->flags |= AUTH_FLAG_SYSTEM_INFO;
        MsgAuthSystemInfo info = Zeroed<MsgAuthSystemInfo>(AUTH_C_SYSTEM_INFO);
        info.bytes = AUTH_SYSTEM_INFO_BYTES;
        memcpy(info.info, SystemInfo(), sizeof(info.info));
        memcpy(info.machineId, MachineId(), sizeof(info.machineId));
        Send(rec->conn, info);
    }
    rec->flags |= AUTH_FLAG_LOGGED_IN;
    return 1;
}

int OnLoginType(const void* data, uintptr_t user) {
    const MsgAuthTransValueReply* msg = (const MsgAuthTransValueReply*)data;
    if (CNetCliTrans* trans = Waiting(user, msg->transId, {TRANS_LOGIN})) {
        // The transaction and the account take the value before the result is posted, so both are
        // up to date when the client hears of it.
        trans->Reply(msg->id, msg);
        NetCliAccountSetLoginType(msg->value);
        const NetCliResultValue result = {0, msg->value};
        NetCliPostResult(NETCLI_RESULT_LOGIN_TYPE, &result, sizeof(result));
    }
    return 1;
}

// The cells the login asks for must lie on the card. Cells off it refuse the
// login where they arrive, and the connection ends with it as for any message
// refused: the server holds no login the client has given up.
int OnLoginExtra(const void* data, uintptr_t user) {
    // Each cell is 4 bytes, little-endian, and must be below NETCLI_MATRIX_CARD_CELLS. All of them
    // are checked before the transaction sees any.
    const MsgAuthLoginExtra* msg = (const MsgAuthLoginExtra*)data;
    CNetCliTrans* trans = Waiting(user, msg->transId, {TRANS_LOGIN});
    if (!trans)
        return 1;
    for (unsigned i = 0; i < NETCLI_MATRIX_CELLS; ++i) {
        const uint32_t cell = LeGet32(msg->data + 4 * i);
        if (cell >= NETCLI_MATRIX_CARD_CELLS) {
            LogPrintf(LOG_ERROR, "NetCli: login refused: matrix-card cell %u of %u is off the card", cell,
                      NETCLI_MATRIX_CARD_CELLS);
            trans->Finish(NETCLI_ERROR_MATRIX_CELLS);
            ((AuthConn*)user)->flags &= ~AUTH_FLAG_LOGGED_IN;  // no loss to report: the login never held
            // The refusal travels back through MsgConnRecv to NetCliAuthProtocol, which calls
            // Loss. The flag has to be cleared before that, or Loss would report a lost login.
            return 0;
        }
    }
    trans->Reply(msg->id, msg);
    return 1;
}

int OnAccountData(const void* data, uintptr_t user) {
    const MsgAuthAccountData* msg = (const MsgAuthAccountData*)data;
    // The transaction only vouches that a login is under way; the data itself goes straight to the
    // account.
    if (Waiting(user, msg->transId, {TRANS_LOGIN}))
        NetCliAccountSetData(msg->bytes, msg->data);
    return 1;
}

// The whole block: its unpacked size, the CRC-32 of the unpacked data, the
// packed data. A block that does not fit is dropped; the end is told anyway.
bool StoreServerData(const uint8_t* block, unsigned blockBytes) {
    // The caller must pass at least the 8 header bytes; with fewer, the subtraction for the packed
    // size below would wrap to a huge number.
    AuthState& st = State();
    const unsigned size = LeGet32(block);
    const uint32_t crc = LeGet32(block + 4);
    // Checked before any memory is taken, since the size is whatever the server wrote: at most
    // 32768 bytes are allocated.
    if (size > SERVER_DATA_MAX_BYTES) {
        LogPrintf(LOG_WARNING, "NetCli: server data of %u bytes dropped", size);
        return false;
    }
    // Packing never grows data: a raw copy is as large as what it holds.
    const unsigned packed = blockBytes - SERVER_DATA_HEADER_BYTES;
    // With a size of 100, 100 packed bytes pass and 101 are dropped. An empty block skips this
    // test and the unpacking, but not the CRC check.
    if (size && packed > size) {
        LogPrintf(LOG_WARNING, "NetCli: server data of %u bytes packed in %u dropped", size, packed);
        return false;
    }
    TArray<uint8_t> data;
    data.SetCount(size);
    if (size && !CmpDecompress(data.Ptr(), size, block + SERVER_DATA_HEADER_BYTES, packed)) {
        LogPrintf(LOG_WARNING, "NetCli: server data does not unpack");
        return false;
    }
    if (Crc32(0, data.Ptr(), size) != crc) {
        LogPrintf(LOG_WARNING, "NetCli: server data fails its check");
        return false;
    }
    // Without an archive a sound block counts as handled but is not kept, and knownCrc stays
    // unchanged, as it describes stored data.
    if (!st.archive)
        return true;
    unsigned error;
    // An empty block means there is no server data any more, so the stored file goes instead of
    // being left with its old content.
    if (!size) {
        FileDelete(st.archive, SERVER_DATA_FILE);
    } else if (HFile file = FileOpen(st.archive, SERVER_DATA_FILE, 0, FILE_OPEN_WRITE, &error)) {
        FileWrite(file, data.Ptr(), size);
        HandleClose(HandleToRec(file));
    }
    st.knownCrc = crc;
    return true;
}

// Reached at the end of each block, whether it was stored, dropped or never had any content. In
// each case the status becomes 0 and the client is told, so nothing waits for data that will not
// come.
void EndServerData(AuthConn* rec) {
    AuthState& st = State();
    if (rec->downloadRefused)
        LogPrintf(LOG_WARNING, "NetCli: server data of more than %u bytes dropped", SERVER_DATA_MAX_BLOCK);
    else if (rec->download.Count() >= SERVER_DATA_HEADER_BYTES)
        StoreServerData(rec->download.Ptr(), rec->download.Count());
    // Both are reset so that another block on the same connection starts empty.
    rec->download.SetCountExact(0);
    rec->downloadRefused = false;
    st.serverDataStatus = 0;
    const uint32_t error = 0;
    NetCliPostResult(NETCLI_RESULT_SERVER_DATA, &error, sizeof(error));
}

// A block arrives in pieces, and a message with no bytes marks its end. Once a block is refused,
// its further pieces are skipped until that end.
int OnServerData(const void* data, uintptr_t user) {
    const MsgAuthServerData* msg = (const MsgAuthServerData*)data;
    AuthConn* rec = (AuthConn*)user;
    if (!msg->bytes) {
        EndServerData(rec);
    } else if (!rec->downloadRefused) {
        // Bounded while it arrives: a block never outgrows its header and data.
        if (rec->download.Count() + msg->bytes > SERVER_DATA_MAX_BLOCK) {
            // The limit is 8 + 32768 = 32776 bytes. After eight pieces of 4096 bytes (32768), one
            // more of 8 still fits, while one of 9 refuses the block.
            rec->downloadRefused = true;
            rec->download.SetCountExact(0);
        } else {
            rec->download.Append(msg->data, msg->bytes);
        }
    }
    return 1;
}

int OnAccountFlags(const void* data, uintptr_t) {
    const MsgAuthAccountFlags* msg = (const MsgAuthAccountFlags*)data;
    NetCliAccountSetFlags(msg->featureWord1, msg->featureWord2, msg->listBytes, msg->list);
    const uint32_t error = 0;
    NetCliPostResult(NETCLI_RESULT_ACCOUNT_FLAGS, &error, sizeof(error));
    return 1;
}

int OnQuote(const void* data, uintptr_t user) {
    const MsgAuthQuoteReply* msg = (const MsgAuthQuoteReply*)data;
    // The ids and the counts come as two lists, each with its own length on the wire, so equal
    // lengths cannot be taken for granted. Returning 0 refuses the message, and the connection
    // ends with it.
    if (msg->idCount != msg->countCount) {
        LogPrintf(LOG_WARNING, "NetCli: quote of %u products with %u counts: connection dropped", msg->idCount,
                  msg->countCount);
        return 0;
    }
    return ReplyTo<TRANS_STORE_QUOTE>(data, user);
}

int OnPlayerNotice(const void* data, uintptr_t) {
    // Two messages share this handler, which works because s20 and s21 define the same fields. The
    // id decides which result is posted.
    const MsgAuthPlayerNotice* msg = (const MsgAuthPlayerNotice*)data;
    NetCliPlayerNotice notice = {};
    notice.value = msg->value;
    notice.value16 = msg->value16;
    notice.byte1 = msg->byte1;
    notice.byte2 = msg->byte2;
    StrCopy(notice.name, msg->name, NETCLI_NAME_CHARS);
    NetCliPostResult(msg->id == AUTH_S_PLAYER_NOTICE ? NETCLI_RESULT_PLAYER_NOTICE : NETCLI_RESULT_PLAYER_NOTICE2,
                     &notice, sizeof(notice));
    return 1;
}

// --- the channel

const uint32_t V = FIELD_VALUE;
constexpr uint32_t B(unsigned n) {
    return FieldBytes(n);
}
constexpr uint32_t H(unsigned n) {
    return FieldHash(n);
}
constexpr uint32_t S(unsigned n) {
    return FieldString(n);
}

// Sent.
const uint32_t c00[] = {AUTH_C_KEEP_ALIVE, V};
// In these tables the first word is the message's id and the others its fields in the order they
// are sent. Order and sizes must follow the structure named in the message's row of s_sends or
// s_recvs.
const uint32_t c01[] = {AUTH_C_IDENTITY, S(32), S(32)};
const uint32_t c02[] = {AUTH_C_BUILD, V, B(16)};
const uint32_t c04[] = {AUTH_C_04, V, V, H(20), S(64), S(20), S(20)};
const uint32_t c05[] = {AUTH_C_CHANGE_EMAIL, V, V, H(20), H(20), S(64)};
const uint32_t c06[] = {AUTH_C_06, V, V};
const uint32_t c07[] = {AUTH_C_DELETE_CHARACTER, V, S(20)};
const uint32_t c08[] = {AUTH_C_08, V, S(20)};
const uint32_t c09[] = {AUTH_C_CHARACTER_SUMMARY, V, S(20), FIELD_DATA(64)};
const uint32_t c0A[] = {AUTH_C_SELECT_CHARACTER, V, S(20)};
const uint32_t c0B[] = {AUTH_C_DISTRICT_COUNTS, V, V, V, V};
const uint32_t c0C[] = {AUTH_C_FRIEND_ADD_ID, V, V, B(16)};
const uint32_t c0D[] = {AUTH_C_LOGOUT, V};
const uint32_t c0E[] = {AUTH_C_ONLINE_STATUS, V};
const uint32_t c0F[] = {AUTH_C_SYSTEM_INFO, FIELD_DATA(92), B(16)};
const uint32_t c10[] = {AUTH_C_10, V};
const uint32_t c11[] = {AUTH_C_FORWARD_TEXT, S(256)};
const uint32_t c12[] = {AUTH_C_12, V, V, H(20), S(64), S(104), S(20), S(20)};
const uint32_t c14[] = {AUTH_C_14, V, V, S(64), S(64), S(256)};
const uint32_t c15[] = {AUTH_C_ACCOUNT_CONTENT, V};
const uint32_t c16[] = {AUTH_C_LANGUAGE, V};
const uint32_t c17[] = {AUTH_C_VALIDATION_MAIL, V};
const uint32_t c18[] = {AUTH_C_CHECK_EMAIL, V, S(64)};
const uint32_t c19[] = {AUTH_C_CHANGE_PASSWORD, V, V, H(20), H(20)};
const uint32_t c1A[] = {AUTH_C_FRIEND_ADD, V, V, S(20), S(20)};
const uint32_t c1B[] = {AUTH_C_FRIEND_ALIAS, V, B(16), S(20)};
const uint32_t c1D[] = {AUTH_C_STORE_1D, V, V};
const uint32_t c1F[] = {AUTH_C_STORE_1F, V,     V,     V,     V,     V,     V,     S(64), S(16), S(256), S(32),
                        S(28),           S(28), S(32), S(32), S(28), S(4),  S(32), S(4),  S(28), S(12),  S(20),
                        S(64)};
// The data may fill SEND_FIELD_LIMIT exactly; a longer field would need that limit raised as well.
const uint32_t c20[] = {AUTH_C_ACCOUNT_DATA_CHUNK, V, FIELD_DATA(512)};
const uint32_t c21[] = {AUTH_C_ACCOUNT_DATA, V, V};
const uint32_t c22[] = {AUTH_C_GET_ADDRESS, V};
const uint32_t c23[] = {AUTH_C_SERVER_DATA_CRC, V};
const uint32_t c24[] = {AUTH_C_STORE_24, V, S(64), S(16)};
const uint32_t c25[] = {AUTH_C_REQUEST_GAME_DISTRICT, V, V, V, V, V, B(16)};
const uint32_t c26[] = {AUTH_C_ACCOUNT_BYTE, FIELD_INT1};
const uint32_t c27[] = {AUTH_C_STORE_27, V};
const uint32_t c28[] = {AUTH_C_SET_ADDRESS, V, S(28), S(28), S(32), S(32), S(12), S(28), S(28)};
const uint32_t c29[] = {AUTH_C_REQUEST_GAME, V, V, V, V, V, V};
const uint32_t c2A[] = {AUTH_C_RENAME, V, S(20), S(20)};
const uint32_t c2B[] = {AUTH_C_STORE_QUOTE, V, FIELD_DATA4(128), FIELD_DATA4(128)};
const uint32_t c2C[] = {AUTH_C_2C, V,     V,     V,     V,     V,     V,     S(32), S(64), S(64), S(28),
                        S(4),      S(4),  S(12), S(8),  S(32), S(28), S(64), S(64), S(10), S(6),
                        FIELD_DATA4(128), FIELD_DATA4(128)};
const uint32_t c2D[] = {AUTH_C_STORE_2D, V};
// A message may consist of its id alone.
const uint32_t c2E[] = {AUTH_C_2E};
const uint32_t c30[] = {AUTH_C_STORE_30, V};
const uint32_t c31[] = {AUTH_C_31, V};
const uint32_t c32[] = {AUTH_C_MATRIX_CARD, V, S(AUTH_MATRIX_ANSWER_ROOM)};
const uint32_t c33[] = {AUTH_C_STORE_33, V, V, V, V, S(18)};
const uint32_t c34[] = {AUTH_C_STORE_34, V, V, V};
const uint32_t c35[] = {AUTH_C_REQUEST_35, V};
const uint32_t c36[] = {AUTH_C_PURCHASE, V,     V,     V,     V,     V,     V,     B(256), S(32), S(64), S(64),
                        S(28),           S(4),  S(4),  S(12), S(8),  S(32), S(28), S(64),  S(64), S(10),
                        FIELD_DATA4(128), FIELD_DATA4(128)};
const uint32_t c37[] = {AUTH_C_RENAME_PAID, V, S(20), S(20)};
const uint32_t c38[] = {AUTH_C_LOGIN, V, B(16), B(16), S(20), S(20)};
const uint32_t c300[] = {AUTH_C_CREATE_ACCOUNT, V, S(64), H(20)};

// Received.
const uint32_t s00[] = {AUTH_S_00, V};
const uint32_t s01[] = {AUTH_S_HELLO, V, V, V, V};
const uint32_t s02[] = {AUTH_S_02, V, V};
const uint32_t s03[] = {AUTH_S_RESULT, V, V};
const uint32_t s04[] = {AUTH_S_NAME, V, S(2048)};
const uint32_t s05[] = {AUTH_S_ADDRESS, V, S(28), S(28), S(32), S(32), S(12), S(28), S(28)};
const uint32_t s07[] = {AUTH_S_CHARACTER, V, B(16), V, S(20), FIELD_DATA(64)};
const uint32_t s08[] = {AUTH_S_SERVER_ADDRESS, V, V, B(24), V};
const uint32_t s09[] = {AUTH_S_GAME_SERVER, V, V, V, B(24), V};
const uint32_t s0A[] = {AUTH_S_FRIEND, V, V, B(16), S(20)};
const uint32_t s0B[] = {AUTH_S_FRIEND_NOTICE, V, B(16), S(20), S(20)};
const uint32_t s0C[] = {AUTH_S_TEXT, V, S(20), S(256)};
const uint32_t s0D[] = {AUTH_S_NOTICE, V, V, S(256), S(256)};
const uint32_t s0E[] = {AUTH_S_CONTENT, V, V, FIELD_DATA(32)};
const uint32_t s10[] = {AUTH_S_STORED_MESSAGE, V, V, B(16), S(20), S(20), S(256)};
const uint32_t s11[] = {AUTH_S_LOGIN_DATA, V, V, V, B(8), B(8), B(16), B(16), V, FIELD_DATA(200), FIELD_INT1, V};
const uint32_t s12[] = {AUTH_S_NEW_MESSAGE, V, V, B(16), S(20), S(20), S(256)};
const uint32_t s13[] = {AUTH_S_MESSAGE_STATUS, V};
const uint32_t s14[] = {AUTH_S_LOGIN_TYPE, V, V};
const uint32_t s16[] = {AUTH_S_ACCOUNT_DATA, V, FIELD_DATA(2048)};
// One piece is at most 4096 bytes, the limit for a received field, so the largest server data
// block of 32776 bytes needs at least nine of these.
const uint32_t s17[] = {AUTH_S_SERVER_DATA, FIELD_DATA(4096)};
const uint32_t s18[] = {AUTH_S_ACCOUNT_FLAGS, V, B(8), B(8), FIELD_DATA(200)};
const uint32_t s1A[] = {AUTH_S_DISTRICTS, V, MsgField(MSG_FIELD_STRUCT_COUNT, 0, 11), FIELD_INT1, FIELD_INT1};
const uint32_t s1B[] = {AUTH_S_LOGIN_VALUES, V, V, V, V};
const uint32_t s1C[] = {AUTH_S_STORE_VALUE, V, V};
const uint32_t s1D[] = {AUTH_S_STORE_TABLE_END, V, V, V};
const uint32_t s1E[] = {AUTH_S_PRICE, V, V, V, V, V, V, V, V, V};
const uint32_t s1F[] = {AUTH_S_QUOTE, V, FIELD_DATA4(16), FIELD_DATA4(16)};
const uint32_t s20[] = {AUTH_S_PLAYER_NOTICE, V, FIELD_INT2, FIELD_INT1, FIELD_INT1, S(20)};
const uint32_t s21[] = {AUTH_S_PLAYER_NOTICE2, V, FIELD_INT2, FIELD_INT1, FIELD_INT1, S(20)};
const uint32_t s22[] = {AUTH_S_LOGIN_EXTRA, V, B(12)};
const uint32_t s23[] = {AUTH_S_STORE_ENTRY, V, V, B(16), B(16), B(16), S(16)};
const uint32_t s24[] = {AUTH_S_STORE_INFO, V, V, V, S(4), S(20), S(16)};
const uint32_t s26[] = {AUTH_S_VALUE_35, V, V};

// A definition with the memory size of the structure that fills or reads it
// (0: defined, not sent); checked at registration.
struct SendEntry {
    MsgSendDef def;
    unsigned bytes;
};
struct RecvEntry {
    MsgRecvDef def;
    unsigned bytes;
};
// The argument must be the array itself, as std::size takes the count from its type; a pointer
// would not compile.
#define DEF(words) {words, (unsigned)std::size(words)}
// A handler with several template arguments has to stand in parentheses, or the preprocessor takes
// the commas between them for further macro arguments.
#define RECV(words, handler) {words, (unsigned)std::size(words), handler}

// Every message the client sends needs a row here. The size is that of the structure passed to
// Send; two messages may share a structure, as the rename messages do.
const SendEntry s_sends[] = {
    {DEF(c00), sizeof(MsgAuthValue)},
    {DEF(c01), sizeof(MsgAuthIdentity)},
    {DEF(c02), sizeof(MsgAuthBuild)},
    {DEF(c04), 0},
    {DEF(c05), sizeof(MsgAuthChangeEmail)},
    {DEF(c06), 0},
    {DEF(c07), sizeof(MsgAuthCharName)},
    {DEF(c08), 0},
    {DEF(c09), sizeof(MsgAuthSummary)},
    {DEF(c0A), sizeof(MsgAuthCharName)},
    {DEF(c0B), sizeof(MsgAuthDistrictRequest)},
    {DEF(c0C), sizeof(MsgAuthFriendAddId)},
    {DEF(c0D), sizeof(MsgAuthValue)},
    {DEF(c0E), sizeof(MsgAuthValue)},
    {DEF(c0F), sizeof(MsgAuthSystemInfo)},
    {DEF(c10), 0},
    {DEF(c11), sizeof(MsgAuthText)},
    {DEF(c12), 0},
    {DEF(c14), 0},
    {DEF(c15), sizeof(MsgAuthTrans)},
    {DEF(c16), sizeof(MsgAuthValue)},
    {DEF(c17), sizeof(MsgAuthTrans)},
    {DEF(c18), sizeof(MsgAuthCheckEmail)},
    {DEF(c19), sizeof(MsgAuthChangePassword)},
    {DEF(c1A), sizeof(MsgAuthFriendAdd)},
    {DEF(c1B), sizeof(MsgAuthFriendAlias)},
    {DEF(c1D), sizeof(MsgAuthTransValue)},
    {DEF(c1F), sizeof(MsgAuthStoreForm)},
    {DEF(c20), sizeof(MsgAuthDataChunk)},
    {DEF(c21), sizeof(MsgAuthTransValue)},
    {DEF(c22), sizeof(MsgAuthTrans)},
    {DEF(c23), sizeof(MsgAuthValue)},
    {DEF(c24), sizeof(MsgAuthStore24)},
    {DEF(c25), sizeof(MsgAuthRequestGameDistrict)},
    {DEF(c26), sizeof(MsgAuthValue)},
    {DEF(c27), sizeof(MsgAuthTrans)},
    {DEF(c28), sizeof(MsgAuthSetAddress)},
    {DEF(c29), sizeof(MsgAuthRequestGame)},
    {DEF(c2A), sizeof(MsgAuthRename)},
    {DEF(c2B), sizeof(MsgAuthQuote)},
    {DEF(c2C), 0},
    {DEF(c2D), sizeof(MsgAuthTrans)},
    {DEF(c2E), 0},
    {DEF(c30), sizeof(MsgAuthTrans)},
    {DEF(c31), 0},
    {DEF(c32), sizeof(MsgAuthMatrixCard)},
    {DEF(c33), sizeof(MsgAuthStore33)},
    {DEF(c34), sizeof(MsgAuthStore34)},
    {DEF(c35), sizeof(MsgAuthTrans)},
    {DEF(c36), sizeof(MsgAuthPurchase)},
    {DEF(c37), sizeof(MsgAuthRename)},
    {DEF(c38), sizeof(MsgAuthLogin)},
    {DEF(c300), sizeof(MsgAuthCreateAccount)},
};

// The handler casts the received bytes to a structure the compiler cannot check, so the size in a
// row must name the very structure its handler reads.
const RecvEntry s_recvs[] = {
    {RECV(s00, OnIgnored), sizeof(MsgAuthValueNotice)},
    {RECV(s01, OnHello), sizeof(MsgAuthHello)},
    {RECV(s02, OnIgnored), sizeof(MsgAuthTransValueReply)},  // for a kind no request has
    {RECV(s03, OnResult), sizeof(MsgAuthResult)},
    {RECV(s04, OnName), sizeof(MsgAuthName)},
    {RECV(s05, ReplyTo<TRANS_GET_ADDRESS>), sizeof(MsgAuthAddress)},
    {RECV(s07, ReplyTo<TRANS_LOGIN>), sizeof(MsgAuthCharacter)},
    {RECV(s08, OnServerAddress), sizeof(MsgAuthServerAddress)},
    {RECV(s09, ReplyTo<TRANS_REQUEST_GAME>), sizeof(MsgAuthGameServer)},
    {RECV(s0A, OnFriend), sizeof(MsgAuthFriend)},
    {RECV(s0B, OnFriendNotice), sizeof(MsgAuthFriendNotice)},
    {RECV(s0C, OnTextNotice), sizeof(MsgAuthTextNotice)},
    {RECV(s0D, OnNotice), sizeof(MsgAuthNotice)},
    {RECV(s0E, ReplyTo<TRANS_ACCOUNT_CONTENT>), sizeof(MsgAuthContent)},
    {RECV(s10, OnStoredMessage), sizeof(MsgAuthStoredMessage)},
    {RECV(s11, OnLoginData), sizeof(MsgAuthLoginData)},
    {RECV(s12, OnNewMessage), sizeof(MsgAuthStoredMessage)},
    {RECV(s13, OnMessageStatus), sizeof(MsgAuthValueNotice)},
    {RECV(s14, OnLoginType), sizeof(MsgAuthTransValueReply)},
    {RECV(s16, OnAccountData), sizeof(MsgAuthAccountData)},
    {RECV(s17, OnServerData), sizeof(MsgAuthServerData)},
    {RECV(s18, OnAccountFlags), sizeof(MsgAuthAccountFlags)},
    // The bound leaves room for one item more than can arrive.
    {RECV(s1A, ReplyTo<TRANS_DISTRICT_COUNTS>), sizeof(MsgAuthDistricts) + sizeof(MsgAuthDistrictItem)},
    {RECV(s1B, ReplyTo<TRANS_LOGIN>), sizeof(MsgAuthLoginValues)},
    {RECV(s1C, (ReplyTo<TRANS_STORE_1F, TRANS_STORE_24, TRANS_PURCHASE>)), sizeof(MsgAuthTransValueReply)},
    {RECV(s1D, ReplyTo<TRANS_STORE_TABLE>), sizeof(MsgAuthTableEnd)},
    {RECV(s1E, (ReplyTo<TRANS_PURCHASE, TRANS_STORE_33, TRANS_STORE_QUOTE>)), sizeof(MsgAuthPrice)},
    {RECV(s1F, OnQuote), sizeof(MsgAuthQuoteReply)},
    {RECV(s20, OnPlayerNotice), sizeof(MsgAuthPlayerNotice)},
    {RECV(s21, OnPlayerNotice), sizeof(MsgAuthPlayerNotice)},
    {RECV(s22, OnLoginExtra), sizeof(MsgAuthLoginExtra)},
    {RECV(s23, ReplyTo<TRANS_STORE_TABLE>), sizeof(MsgAuthStoreEntry)},
    {RECV(s24, ReplyTo<TRANS_STORE_34>), sizeof(MsgAuthStoreInfo)},
    {RECV(s26, ReplyTo<TRANS_REQUEST_35>), sizeof(MsgAuthTransValueReply)},
};

// Received fields may be up to 4096 bytes, sent ones up to 512 (key 0).
const unsigned SEND_FIELD_LIMIT = 512;
const unsigned RECV_FIELD_LIMIT = 4096;

// Copies the bare definitions out of the two tables, dropping the sizes, and registers them for
// the protocol. With assertions on, a field list that disagrees with its structure stops here and
// not at the first message.
void RegisterChannel() {
    MsgSendDef sends[std::size(s_sends)];
    for (unsigned i = 0; i < std::size(s_sends); ++i) {
        const SendEntry& entry = s_sends[i];
        // Rows with size 0 have no structure to compare with and are not validated. Received rows
        // below have no such exception.
        ASSERT(!entry.bytes || entry.bytes == MsgChannelValidateDef(entry.def.cmds, entry.def.count,
                                                                    SEND_FIELD_LIMIT));
        sends[i] = entry.def;
    }
    MsgRecvDef recvs[std::size(s_recvs)];
    for (unsigned i = 0; i < std::size(s_recvs); ++i) {
        const RecvEntry& entry = s_recvs[i];
        ASSERT(entry.bytes == MsgChannelValidateDef(entry.def.cmds, entry.def.count, RECV_FIELD_LIMIT));
        recvs[i] = entry.def;
    }
    MsgChannelRegister(NETCLI_PROTOCOL_AUTH, 0, sends, std::size(sends), recvs, std::size(recvs));
}

}  // namespace

// Call it before any connection is opened, since MsgConnOpen works on the channel registered here.
// The archive may be null: then no server data is read, and the CRC sent to the server is 0.
void NetCliAuthStart(HArchive archive) {
    AuthState& st = State();
    ASSERT(!st.conns.Head());
    RegisterChannel();
    st.archive = archive;
    st.knownCrc = 0;
    st.serverStatus = NET_PENDING;
    st.serverDataStatus = NET_PENDING;
    unsigned error;
    st.serverDataFile = archive ? FileOpen(archive, SERVER_DATA_FILE, 0, FILE_OPEN_READ, &error) : nullptr;
}

void NetCliAuthStop() {
    AuthState& st = State();
    // Each record owns a MsgConn on the channel about to be unregistered, so every socket must
    // have been released first.
    ASSERT(!st.conns.Head());
    MsgChannelUnregister(NETCLI_PROTOCOL_AUTH, 0);
    if (st.serverDataFile)
        HandleClose(HandleToRec(st.serverDataFile));
    st.serverDataFile = nullptr;
    st.archive = nullptr;
    // The language, the machine id and the system information are left as they are for a later
    // start.
    st.messages.SetCountExact(0);
}

void NetCliAuthTick() {
    AuthState& st = State();
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFF00 to
    // 0x100 it gives 0x200, that is 512 ms.
    if (st.keepAlive && TimeGetMs() - st.keepAliveMs > KEEP_ALIVE_MS)
        SendKeepAlive(st);
}

// The life of a connection: connected creates the record, data feeds the message layer, closed
// takes it out of use, and released frees it. The state pointer may be null, in which case there
// is no record.
int NetCliAuthProtocol(unsigned code, IoSocket* socket, unsigned bytes, const void* data, uintptr_t* state) {
    AuthState& st = State();
    AuthConn* rec = state ? (AuthConn*)*state : nullptr;
    switch (code) {
        case NETCLI_CONN_FAILED: {
            // The next start draws a random server.
            NetAddress none = {};
            NetCliCacheAuthServer(none);
            return 0;
        }
        case NETCLI_CONN_CONNECTED: {
            // Only an active connection turns a new one away. Those still waiting for their hello
            // do not, so several can run side by side until the first hello decides.
            if (st.active)
                return 0;
            const NetCliConnectNotice* notice = (const NetCliConnectNotice*)data;
            ASSERT(bytes == sizeof(*notice));
            // The record is made only after this succeeds, so a failure leaves nothing to undo.
            MsgConn* conn = MsgConnOpen(socket, NETCLI_PROTOCOL_AUTH, OnHandshake, MSG_GROUP_BYTES, NetCliGetGroup(),
                                        sizeof(notice->seed), notice->seed);
            if (!conn)
                return 0;
            rec = new AuthConn;
            rec->key = notice->key;
            rec->socket = socket;
            rec->conn = conn;
            rec->challenge = 0;
            rec->flags = AUTH_FLAG_PENDING;
            rec->downloadRefused = false;
            st.conns.Link(rec);
            ++st.pending;
            *state = (uintptr_t)rec;
            NetAddress cached;
            // Written only when nothing is cached or the address differs, which spares a write
            // when the same server is used again.
            if (!NetCliGetCachedAuthServer(&cached) || AddrCompare(cached, notice->address))
                NetCliCacheAuthServer(notice->address);
            return 1;
        }
        case NETCLI_CONN_CLOSED:
            // The record stays linked and allocated here; the release still to come needs it.
            if (rec)
                Loss(rec, true);
            return 0;
        case NETCLI_CONN_RELEASED:
            if (rec) {
                // Covers a socket released without a close. A login still marked at this point
                // ends without a report.
                Loss(rec, false);
                // The message connection goes first, as the record holds the only pointer to it
                // here.
                MsgConnClose(rec->conn, false, 0);
                delete rec;  // unlinks it
                *state = 0;
            }
            return 0;
        case NETCLI_CONN_DATA: {
            if (!rec)
                return 0;
            // The handshake and message handlers run from here with the record as their user
            // value.
            const int keep = MsgConnRecv(rec->conn, data, bytes, (uintptr_t)rec);
            // Taken out of use at once, without waiting for the close, so no more is sent on it as
            // the active connection. The close then finds the flags cleared and reports nothing
            // again.
            if (!keep)
                Loss(rec, true);
            return keep;
        }
        default:
            ASSERT_SWITCH_UNREACHED(code);
    }
}

int NetCliGetAuthConn(unsigned* key) {
    AuthState& st = State();
    if (st.active) {
        *key = st.active->key;
        return 0;
    }
    *key = 0;
    if (st.pending)
        return -1;
    const int state = NetCliGetAuthState();
    // With neither an active nor a waiting connection the state has to be an error: a 0 returned
    // here would tell the caller that the key is valid.
    ASSERT_TEXT(state, "error");
    return state;
}

MsgConn* NetCliGetAuthMsgConn() {
    AuthState& st = State();
    return st.active ? st.active->conn : nullptr;
}

uint32_t NetCliGetAuthChallenge() {
    AuthState& st = State();
    return st.active ? st.active->challenge : 0;
}

bool NetCliAuthIsLoggedIn() {
    AuthState& st = State();
    return st.active && (st.active->flags & AUTH_FLAG_LOGGED_IN);
}

// Only takes the connection out of use and asks for the disconnect; the record is freed when the
// socket is released. As active is null from here on, a new connection is accepted even before
// that.
void NetCliAuthDropActive() {
    AuthState& st = State();
    if (AuthConn* rec = st.active) {
        st.active = nullptr;
        StopKeepAlive(st);
        if (rec->socket)
            SocketDisconnect(rec->socket, true);
    }
}

void NetCliSendLogout(unsigned value) {
    AuthState& st = State();
    if (!st.active)
        return;
    SendValue(st.active->conn, AUTH_C_LOGOUT, value);
    // Cleared here so that the end of the connection after a logout is not reported as a loss. The
    // connection itself remains active, and its keep-alive goes on.
    st.active->flags &= ~AUTH_FLAG_LOGGED_IN;
}

void NetCliPostNotice(uint32_t value1, uint32_t value2, const wchar_t text1[], const wchar_t text2[]) {
    NetCliServerNotice notice = {};
    notice.value1 = value1;
    notice.value2 = value2;
    StrCopy(notice.text1, text1, std::size(notice.text1));
    StrCopy(notice.text2, text2, std::size(notice.text2));
    NetCliPostResult(NETCLI_RESULT_SERVER_NOTICE, &notice, sizeof(notice));
}

void NetCliFreeStoredMessages() {
    // GUIDs posted earlier find nothing in NetCliGetStoredMessage after this.
    State().messages.SetCountExact(0);
}

// The value means something only once the status is 0, which the first hello after a start sets.
// The status pointer may be null.
unsigned NetCliGetServerValue(int* status) {
    AuthState& st = State();
    if (status)
        *status = st.serverStatus;
    return st.serverValue;
}

void NetCliSetLanguage(unsigned language) {
    AuthState& st = State();
    if (language >= LANGUAGES || language == st.language)
        return;
    // Remembered even without a connection: OnHandshake sends it on each later one. Values of 11
    // and above, or the language already set, never get this far.
    st.language = language;
    if (st.active)
        SendValue(st.active->conn, AUTH_C_LANGUAGE, language);
}

// NET_PENDING from the start until the first block has ended; 0 then says only that the end came,
// not that a block was stored.
int NetCliGetServerDataStatus() {
    return State().serverDataStatus;
}

unsigned NetCliGetLanguage() {
    return State().language;
}

void NetCliSetOnlineStatus(unsigned status) {
    // Without an active connection the status is dropped, not kept for the next one.
    if (MsgConn* conn = NetCliGetAuthMsgConn())
        SendValue(conn, AUTH_C_ONLINE_STATUS, status);
}

void NetCliForwardText(const wchar_t text[]) {
    MsgConn* conn = NetCliGetAuthMsgConn();
    if (!conn)
        return;
    MsgAuthText msg = Zeroed<MsgAuthText>(AUTH_C_FORWARD_TEXT);
    StrCopy(msg.text, text, std::size(msg.text));
    Send(conn, msg);
}

void NetCliSendAccountByte(unsigned value) {
    // The field is a single byte on the wire, so the upper bits are cut off first: 0x123 goes out
    // as 0x23.
    if (MsgConn* conn = NetCliGetAuthMsgConn())
        SendValue(conn, AUTH_C_ACCOUNT_BYTE, value & 0xFF);
}

void NetCliGetMachineId(uint8_t guid[NETCLI_GUID_BYTES]) {
    // Works without a connection, but the first call settles the id for the run. Before
    // NetCliAuthStart there is no archive, and the id would be neither read nor stored.
    memcpy(guid, MachineId(), NETCLI_GUID_BYTES);
}

bool NetCliGetStoredMessage(const uint8_t guid[NETCLI_GUID_BYTES], NetCliStoredMessage* out) {
    // A linear search that takes the first match in order of arrival. The entry is copied, so the
    // caller's copy outlives changes to the list; when nothing matches, out is left untouched.
    for (const NetCliStoredMessage& entry : State().messages)
        if (!memcmp(entry.guid, guid, NETCLI_GUID_BYTES)) {
            *out = entry;
            return true;
        }
    return false;
}
