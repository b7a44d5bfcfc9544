// Requests about characters, friends, districts and the way into a game.
#include <algorithm>
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "net/msg/msgconn.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/gcauthmsg.h"
#include "qm/net/cli/gctrans.h"

namespace {

const int GAME_MAP_KIND_DEFAULT = 11;
// Keeps the low five bits of a map kind, so values that differ by a multiple of 32 compare equal:
// 34 & 31 is 2, the district kind.
const unsigned GAME_MAP_KIND_MASK = 31;
const unsigned GAME_MAP_KIND_DISTRICT = 2;  // the request carries district data

// Selecting runs in stages: Send drops the current character and marks the transaction, Reply and
// SetServerAddress collect the GUID and the server address, and Apply makes the character current.
// The name lives in m_result from construction on, so it serves the message, the result and Apply
// alike.
class CSelectCharacter : public TNetCliTrans<NetCliSelectResult> {
public:
    explicit CSelectCharacter(const wchar_t name[]) : TNetCliTrans(TRANS_SELECT_CHARACTER, NETCLI_RESULT_SELECT_CHARACTER) {
        StrCopy(m_result.name, name, NETCLI_NAME_CHARS);
    }
    void Send(MsgConn* conn) override {
        MsgAuthCharName msg = {};
        msg.id = AUTH_C_SELECT_CHARACTER;
        msg.transId = m_id;
        StrCopy(msg.name, m_result.name, NETCLI_NAME_CHARS);
        MsgConnSend(conn, sizeof(msg), &msg);
        // Done when the request goes out, not when the answer comes. If the selection then fails,
        // Apply changes nothing, so this class does not bring the previous character back.
        NetCliAccountSetCurrent(nullptr, nullptr);
        // The flag is added with OR so that the bits already in m_type stay. This class sets it
        // only once the request has been sent.
        m_type |= NETCLI_TRANS_LOGIN_STATE;
    }
    // Takes the GUID out of the login data and does not call Finish, unlike the replies to the
    // district and game requests, so this message alone does not end the transaction here.
    void Reply(unsigned, const void* data) override {
        memcpy(m_result.guid, ((const MsgAuthLoginData*)data)->characterGuid, NETCLI_GUID_BYTES);
    }
    // The address and its value arrive through this call and not through Reply. They are only kept
    // for the result.
    void SetServerAddress(const NetAddress& address, unsigned value) override {
        m_result.serverAddress = address;
        m_result.value = value;
    }

protected:
    // The selected character becomes current with the GUID the server gave.
    void Apply() override {
        if (!m_error)
            NetCliAccountSetCurrent(m_result.name, m_result.guid);
    }
};

// The character's entry is marked and stays in the account's list. A later summary update for the
// same name sets the mark back to 0.
class CDeleteCharacter : public TNetCliTrans<NetCliCharNameResult> {
public:
    explicit CDeleteCharacter(const wchar_t name[]) : TNetCliTrans(TRANS_DELETE_CHARACTER, NETCLI_RESULT_DELETE_CHARACTER) {
        StrCopy(m_result.name, name, NETCLI_NAME_CHARS);
    }
    void Send(MsgConn* conn) override {
        MsgAuthCharName msg = {};
        msg.id = AUTH_C_DELETE_CHARACTER;
        msg.transId = m_id;
        StrCopy(msg.name, m_result.name, NETCLI_NAME_CHARS);
        MsgConnSend(conn, sizeof(msg), &msg);
        // Only deleting the character in use touches the current selection and sets the
        // login-state flag. Deleting another one leaves both alone. The check happens at send
        // time, so it sees the character that is current then.
        if (NetCliAccountIsCurrent(m_result.name)) {
            NetCliAccountSetCurrent(nullptr, nullptr);
            m_type |= NETCLI_TRANS_LOGIN_STATE;
        }
    }

protected:
    void Apply() override {
        if (!m_error)
            NetCliAccountFindOrAddCharacter(m_result.name)->deleted = NETCLI_DELETION_MARK;
    }
};

// One class serves the free and the paid rename. They differ only in transaction kind, result code
// and message id, which the two public functions pass in.
class CRename : public TNetCliTrans<NetCliRenameResult> {
public:
    CRename(unsigned kind, unsigned code, uint32_t msgId, const wchar_t oldName[], const wchar_t newName[])
        : TNetCliTrans(kind, code), m_msgId(msgId) {
        StrCopy(m_result.oldName, oldName, NETCLI_NAME_CHARS);
        StrCopy(m_result.newName, newName, NETCLI_NAME_CHARS);
    }
    void Send(MsgConn* conn) override {
        MsgAuthRename msg = {};
        msg.id = m_msgId;
        msg.transId = m_id;
        StrCopy(msg.oldName, m_result.oldName, NETCLI_NAME_CHARS);
        StrCopy(msg.newName, m_result.newName, NETCLI_NAME_CHARS);
        MsgConnSend(conn, sizeof(msg), &msg);
    }

protected:
    void Apply() override {
        if (m_error)
            return;
        // The entry must be looked up by the old name before that name is overwritten. If no entry
        // has the old name, one is added and at once takes the new name. The returned pointer is
        // used without a test, so the lookup must yield an entry.
        NetCliCharacter* entry = NetCliAccountFindOrAddCharacter(m_result.oldName);
        StrCopy(entry->name, m_result.newName, NETCLI_NAME_CHARS);
        entry->value = 0;
        // The current character keeps being current under its new name.
        if (NetCliAccountIsCurrent(m_result.oldName))
            NetCliAccountRenameCurrent(m_result.newName);
    }

private:
    uint32_t m_msgId;
};

// The GUID is not part of the message. It is kept beside the result until the server has accepted
// the summary, and then goes into the character's list entry.
class CUpdateSummary : public TNetCliTrans<NetCliSummaryResult> {
public:
    CUpdateSummary(const wchar_t name[], const uint8_t guid[NETCLI_GUID_BYTES], unsigned bytes, const void* summary)
        : TNetCliTrans(TRANS_CHARACTER_SUMMARY, NETCLI_RESULT_CHARACTER_SUMMARY) {
        // The count is the length of the copy below, so it must fit the room in the result, and
        // the caller's buffer must hold at least that many bytes. The summary is copied here, so
        // the caller need not keep it.
        ASSERT_TEXT(bytes <= sizeof(m_result.summary), "charSummaryBytes <= sizeof(trans->m_event.inCharacterData)");
        StrCopy(m_result.name, name, NETCLI_NAME_CHARS);
        memcpy(m_guid, guid, sizeof(m_guid));
        m_result.summaryBytes = bytes;
        memcpy(m_result.summary, summary, bytes);
    }
    void Send(MsgConn* conn) override {
        MsgAuthSummary msg = {};
        msg.id = AUTH_C_CHARACTER_SUMMARY;
        msg.transId = m_id;
        StrCopy(msg.name, m_result.name, NETCLI_NAME_CHARS);
        // The message always goes out at its full size, with this count telling how much of the
        // summary is used. The rest stays zero because msg starts zeroed.
        msg.summaryBytes = m_result.summaryBytes;
        memcpy(msg.summary, m_result.summary, m_result.summaryBytes);
        MsgConnSend(conn, sizeof(msg), &msg);
    }
    // The result goes out first, then the list changes.
    void Complete() override {
        // The members are still read after this call, so the base method must leave the object
        // alive. Code that handles the result sees the list as it was before the update.
        CNetCliTrans::Complete();
        if (m_error)
            return;
        NetCliCharacter* entry = NetCliAccountFindOrAddCharacter(m_result.name);
        memcpy(entry->guid, m_guid, NETCLI_GUID_BYTES);
        // An accepted summary means the character exists, so a mark left by an earlier deletion of
        // the same name is removed.
        entry->deleted = 0;
        entry->summaryBytes = m_result.summaryBytes;
        // Copies the entry's whole room, not just summaryBytes, so the array in the result must be
        // at least as large as the one in the entry.
        memcpy(entry->summary, m_result.summary, sizeof(entry->summary));
    }

private:
    uint8_t m_guid[NETCLI_GUID_BYTES];
};

// Whether a GUID was given decides the form of the request for good: with one, the message names
// the friend by GUID only, without one, by character name and friend name. Both forms report the
// same kind of result.
class CFriendAdd : public TNetCliTrans<NetCliFriendResult> {
public:
    CFriendAdd(unsigned operation, const wchar_t characterName[], const wchar_t friendName[],
               const uint8_t guid[NETCLI_GUID_BYTES])
        : TNetCliTrans(TRANS_FRIEND_ADD, NETCLI_RESULT_FRIEND), m_byId(guid != nullptr) {
        m_result.operation = operation;
        // The character name may be null, as it is when adding by GUID. The friend name gets no
        // such test and must be a valid string.
        StrCopy(m_result.characterName, characterName ? characterName : L"", NETCLI_NAME_CHARS);
        StrCopy(m_result.friendName, friendName, NETCLI_NAME_CHARS);
        if (guid)
            memcpy(m_result.guid, guid, NETCLI_GUID_BYTES);
    }
    void Send(MsgConn* conn) override {
        if (m_byId) {
            MsgAuthFriendAddId msg = {};
            msg.id = AUTH_C_FRIEND_ADD_ID;
            msg.transId = m_id;
            msg.operation = m_result.operation;
            // The friend name is not sent in this form. It stays in m_result for whoever receives
            // the result.
            memcpy(msg.guid, m_result.guid, NETCLI_GUID_BYTES);
            MsgConnSend(conn, sizeof(msg), &msg);
        } else {
            MsgAuthFriendAdd msg = {};
            msg.id = AUTH_C_FRIEND_ADD;
            msg.transId = m_id;
            msg.operation = m_result.operation;
            StrCopy(msg.characterName, m_result.characterName, NETCLI_NAME_CHARS);
            StrCopy(msg.friendName, m_result.friendName, NETCLI_NAME_CHARS);
            MsgConnSend(conn, sizeof(msg), &msg);
        }
    }
    // Replaces the friend name in the result only. A message already sent keeps the name it was
    // built with.
    void SetName(const wchar_t name[]) override { StrCopy(m_result.friendName, name, NETCLI_NAME_CHARS); }

private:
    bool m_byId;
};

class CFriendAlias : public TNetCliTrans<NetCliAliasResult> {
public:
    CFriendAlias(const uint8_t guid[NETCLI_GUID_BYTES], const wchar_t name[])
        : TNetCliTrans(TRANS_FRIEND_ALIAS, NETCLI_RESULT_FRIEND_ALIAS) {
        memcpy(m_result.guid, guid, NETCLI_GUID_BYTES);
        StrCopy(m_result.name, name, NETCLI_NAME_CHARS);
    }
    void Send(MsgConn* conn) override {
        MsgAuthFriendAlias msg = {};
        msg.id = AUTH_C_FRIEND_ALIAS;
        msg.transId = m_id;
        memcpy(msg.guid, m_result.guid, NETCLI_GUID_BYTES);
        StrCopy(msg.name, m_result.name, NETCLI_NAME_CHARS);
        MsgConnSend(conn, sizeof(msg), &msg);
    }
};

class CDistrictCounts : public TNetCliTrans<NetCliDistrictResult> {
public:
    CDistrictCounts(unsigned mapKind, unsigned map, unsigned language)
        : TNetCliTrans(TRANS_DISTRICT_COUNTS, NETCLI_RESULT_DISTRICT_COUNTS) {
        m_result.mapKind = mapKind;
        m_result.map = map;
        m_result.language = language;
    }
    void Send(MsgConn* conn) override {
        // The initialisers go by position, and language comes before map here, the reverse of the
        // constructor's parameters.
        const MsgAuthDistrictRequest msg = {AUTH_C_DISTRICT_COUNTS, m_id, m_result.mapKind, m_result.language, m_result.map};
        MsgConnSend(conn, sizeof(msg), &msg);
    }
    // Items past the districts the client knows count toward the total only.
    void Reply(unsigned, const void* data) override {
        const MsgAuthDistricts* msg = (const MsgAuthDistricts*)data;
        // With items {0, 5} and {NETCLI_DISTRICTS, 3}, counts[0] becomes 5 and the total grows by
        // 8. If an index came twice, the later count would replace the earlier one, while the
        // total would include both.
        for (unsigned i = 0; i < msg->count; ++i) {
            const MsgAuthDistrictItem& item = msg->items[i];
            if (item.index < NETCLI_DISTRICTS)
                m_result.counts[item.index] = item.count;
            m_result.total += item.count;
        }
        // One reply carries the whole answer, so the transaction ends here, with 0 for no error.
        Finish(0);
    }
};

// The constructor copies the request, including the GUID and district data behind its pointers, so
// the caller's buffers need to last only until the object is built. NetCliRequestGameDefault
// relies on this with its local array.
class CRequestGame : public TNetCliTrans<NetCliGameRequestResult> {
public:
    CRequestGame(const NetCliGameRequest& request, bool district)
        : TNetCliTrans(TRANS_REQUEST_GAME, NETCLI_RESULT_REQUEST_GAME), m_district(district) {
        m_result.mapKind = (uint32_t)request.mapKind;
        m_result.value1 = request.value1;
        m_result.value2 = request.value2;
        m_result.territory = request.territory;
        m_result.value3 = request.value3;
        // Both pointers are optional. Without them the matching result fields keep the state the
        // base class gave them.
        if (request.characterGuid)
            memcpy(m_result.characterGuid, request.characterGuid, NETCLI_GUID_BYTES);
        if (request.districtData)
            memcpy(m_result.districtData, request.districtData, sizeof(m_result.districtData));
    }
    void Send(MsgConn* conn) override {
        if (m_district) {
            // Filled by position, so the order must follow MsgAuthRequestGameDistrict. The
            // district bytes start as zero and are copied in afterwards, because an array cannot
            // be initialised from another array.
            MsgAuthRequestGameDistrict msg = {AUTH_C_REQUEST_GAME_DISTRICT, m_id,        m_result.mapKind,
                                              m_result.value1,              m_result.value2, (uint32_t)m_result.territory,
                                              {}};
            memcpy(msg.districtData, m_result.districtData, sizeof(msg.districtData));
            MsgConnSend(conn, sizeof(msg), &msg);
        } else {
            const MsgAuthRequestGame msg = {AUTH_C_REQUEST_GAME, m_id,           m_result.mapKind, m_result.value1,
                                            m_result.value2,     (uint32_t)m_result.territory, m_result.value3};
            MsgConnSend(conn, sizeof(msg), &msg);
        }
    }
    void Reply(unsigned, const void* data) override {
        const MsgAuthGameServer* msg = (const MsgAuthGameServer*)data;
        // The server's answer overwrites the requested map kind and value1, while value2 and the
        // territory remain those of the request.
        m_result.mapKind = msg->value1;
        m_result.value1 = msg->value2;
        // The length is that of the destination, which must therefore not exceed the 24 bytes of
        // the message's address.
        memcpy(&m_result.serverAddress, msg->address, sizeof(m_result.serverAddress));
        m_result.replyValue = msg->value3;
        Finish(0);
    }

protected:
    // The territory becomes current only once the request has succeeded, and it is the one asked
    // for, since the reply carries none. A failed request leaves the current territory as it was.
    void Apply() override {
        if (!m_error)
            NetCliSetCurrentTerritory(m_result.territory);
    }

private:
    bool m_district;
};

// Cancels before adding, so the new request is not yet in place while the cancel for game entry
// runs.
void RequestGame(const NetCliGameRequest& request, bool district) {
    NetCliTransCancel(NETCLI_CANCEL_GAME_ENTRY);
    NetCliTransAdd(new CRequestGame(request, district));
}

}  // namespace

void NetCliSelectCharacter(const wchar_t name[]) {
    // The new transaction is handed over here and not kept, so NetCliTransAdd takes charge of its
    // lifetime. The other functions below do the same.
    NetCliTransAdd(new CSelectCharacter(name));
}

void NetCliDeleteCharacter(const wchar_t name[]) {
    NetCliTransAdd(new CDeleteCharacter(name));
}

void NetCliRenameCharacter(const wchar_t oldName[], const wchar_t newName[]) {
    NetCliTransAdd(new CRename(TRANS_RENAME, NETCLI_RESULT_RENAME, AUTH_C_RENAME, oldName, newName));
}

void NetCliRenameCharacterPaid(const wchar_t oldName[], const wchar_t newName[]) {
    NetCliTransAdd(new CRename(TRANS_RENAME_PAID, NETCLI_RESULT_RENAME_PAID, AUTH_C_RENAME_PAID, oldName, newName));
}

void NetCliUpdateCharacterSummary(const wchar_t name[], const uint8_t guid[NETCLI_GUID_BYTES], unsigned bytes,
                                  const void* summary) {
    NetCliTransAdd(new CUpdateSummary(name, guid, bytes, summary));
}

void NetCliFriendAdd(const wchar_t characterName[], const wchar_t friendName[], unsigned operation) {
    NetCliTransAdd(new CFriendAdd(operation, characterName, friendName, nullptr));
}

// The name does not reach the server this way. It only fills the friend name in the result.
void NetCliFriendAddById(const uint8_t guid[NETCLI_GUID_BYTES], const wchar_t name[], unsigned operation) {
    NetCliTransAdd(new CFriendAdd(operation, nullptr, name, guid));
}

void NetCliFriendSetAlias(const uint8_t guid[NETCLI_GUID_BYTES], const wchar_t name[]) {
    NetCliTransAdd(new CFriendAlias(guid, name));
}

void NetCliRequestDistrictCounts(unsigned mapKind, unsigned map, unsigned language) {
    NetCliTransAdd(new CDistrictCounts(mapKind, map, language));
}

void NetCliRequestGame(const NetCliGameRequest& request) {
    // Works on a copy because the caller's request is const and the territory may have to be
    // replaced.
    NetCliGameRequest resolved = request;
    if (resolved.territory == NETCLI_TERRITORY_CURRENT)
        resolved.territory = NetCliGetCurrentTerritory();
    // The character becomes current at once, before the request is even added, and stays so if the
    // request fails.
    NetCliAccountSetCurrent(request.characterName, request.characterGuid);
    // Negative map kinds are ruled out first because masking could turn one into the district
    // kind: -30 & 31 is 2. Among the others, 2 and 34 both count as district requests, and 11 does
    // not.
    RequestGame(resolved, request.mapKind >= 0 &&
                              ((unsigned)request.mapKind & GAME_MAP_KIND_MASK) == GAME_MAP_KIND_DISTRICT);
}

// Enters with the default map kind for the current character and territory, without changing which
// character is current. The kind is 11, which is not the district kind after masking, so the plain
// form is requested directly.
void NetCliRequestGameDefault() {
    NetCliGameRequest request = {};
    request.mapKind = GAME_MAP_KIND_DEFAULT;
    request.territory = NetCliGetCurrentTerritory();
    uint8_t guid[NETCLI_GUID_BYTES];
    // Only the GUID is wanted, so null is passed in place of a name buffer. The request's
    // characterName stays null too, which is fine because CRequestGame does not read it.
    NetCliGetCurrentCharacter(nullptr, guid);
    request.characterGuid = guid;
    RequestGame(request, false);
}
