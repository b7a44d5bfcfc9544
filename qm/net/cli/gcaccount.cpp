// The account the login delivers, login and logout, and the getters the
// screens read it through.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "qm/net/cli/gcauth.h"
#include "qm/net/cli/gcauthmsg.h"
#include "qm/net/cli/gctrans.h"

namespace {

// Valid between a successful login and the logout; game thread only.
struct Account {
    // Held in lower case: NetCliAccountSetName is its one writer, and the credential hashes of the
    // account requests are made over this spelling.
    wchar_t accountName[NETCLI_ACCOUNT_CHARS] = {};
    // The character the login asks for. It is kept apart from currentName because sending the
    // login empties that one; Apply copies it back only when the login succeeded.
    wchar_t requestedName[NETCLI_NAME_CHARS] = {};
    wchar_t currentName[NETCLI_NAME_CHARS] = {};
    wchar_t secondName[NETCLI_NAME_CHARS] = {};
    bool noCharacterNamed = false;
    uint8_t accountGuid[NETCLI_GUID_BYTES] = {};
    uint8_t currentGuid[NETCLI_GUID_BYTES] = {};
    int accountTerritory = 0;
    // Starts as the account's territory at login and may then be moved by
    // NetCliSetCurrentTerritory, while accountTerritory stays as the login set it.
    int currentTerritory = 0;
    unsigned accountKind = 0;
    uint64_t flags[2] = {};
    // What the login gave. NetCliAccountSetFlags changes flags alone, so these keep the values
    // from login time.
    uint64_t savedFlags[2] = {};
    TArray<uint32_t> items{16};  // {16-bit type, 16-bit count}, sorted by type
    unsigned loginValue = 0;
    TArray<NetCliCharacter> characters{8};
    unsigned charactersRefused = 0;  // by the login under way, past the most slots
    uint8_t data[NETCLI_ACCOUNT_DATA_BYTES] = {};
    unsigned dataBytes = 0;
    // NET_PENDING while no data is known, 0 when data and dataBytes hold, otherwise the error of
    // the last upload.
    int dataStatus = NET_PENDING;
    unsigned loginType = 0;
    float serverCpu = 0;
};

Account& Acct() {
    static Account s_account;
    return s_account;
}

// The type is the low half and the count the high half: 0x00030007 is type 7 with a count of 3.
uint32_t ItemType(uint32_t entry) {
    return entry & 0xFFFF;
}

// Replaces the whole list from little-endian bytes. A tail shorter than an entry is left out: 10
// bytes give two entries and a warning about the last 2.
void SetItems(unsigned bytes, const uint8_t list[]) {
    Account& acct = Acct();
    if (bytes % sizeof(uint32_t))
        LogPrintf(LOG_WARNING, "NetCli: account list of %u bytes: the last %u ignored", bytes, bytes % 4);
    acct.items.SetCount(bytes / sizeof(uint32_t));
    for (unsigned i = 0; i < acct.items.Count(); ++i)
        acct.items[i] = LeGet32(list + 4 * i);
    // NetCliGetAccountItemCount searches by halves and needs this order. The sort is stable, so of
    // two entries with one type the one sent first stays in front, and its count is the one found.
    std::stable_sort(acct.items.begin(), acct.items.end(),
                     [](uint32_t a, uint32_t b) { return ItemType(a) < ItemType(b); });
}

// Returns a pointer into the array, or null for a name not listed. Use it before the list changes,
// since adding an entry may move the others.
NetCliCharacter* FindCharacter(const wchar_t name[]) {
    for (NetCliCharacter& entry : Acct().characters)
        if (!StrCmp(entry.name, name, NETCLI_NAME_CHARS))
            return &entry;
    return nullptr;
}

// The login: the library's user id and token for the account and character.
class CLoginTrans : public TNetCliTrans<NetCliLoginResult> {
public:
    // Keeps its own copies, so the caller's buffers need not outlive the constructor.
    CLoginTrans(const uint8_t userId[16], const uint8_t token[16]) : TNetCliTrans(TRANS_LOGIN, NETCLI_RESULT_LOGIN) {
        memcpy(m_userId, userId, sizeof(m_userId));
        memcpy(m_token, token, sizeof(m_token));
    }
    ~CLoginTrans() override {
        MemWipe(m_token, sizeof(m_token));
        m_listBytes = 0;
    }

    // A new server choice; when it was reset the active connection goes too.
    bool Connect() override {
        // The address is filled in only when the cache holds a fresh record; without one null is
        // passed, so the unset variable is never read.
        NetAddress cached;
        if (NetCliConnectAuth(0, NetCliGetCachedAuthServer(&cached) ? &cached : nullptr))
            NetCliAuthDropActive();
        return true;
    }

    void Send(MsgConn* conn) override {
        Account& acct = Acct();
        // The result carries the names that were asked for, so a refused login still tells which
        // account and character it was about.
        StrCopy(m_result.accountName, acct.accountName, NETCLI_ACCOUNT_CHARS);
        StrCopy(m_result.characterName, acct.requestedName, NETCLI_NAME_CHARS);
        StrCopy(m_result.secondName, acct.secondName, NETCLI_NAME_CHARS);
        MsgAuthLogin msg = {};
        msg.id = AUTH_C_LOGIN;
        msg.transId = m_id;
        memcpy(msg.userId, m_userId, sizeof(msg.userId));
        memcpy(msg.token, m_token, sizeof(msg.token));
        StrCopy(msg.characterName, acct.requestedName, NETCLI_NAME_CHARS);
        StrCopy(msg.secondName, acct.secondName, NETCLI_NAME_CHARS);
        MsgConnSend(conn, sizeof(msg), &msg);
        MemWipe(msg.token, sizeof(msg.token));
        // Empties what an earlier login left before the replies start to fill it. This also clears
        // currentName, which may be where the requested name came from, so NetCliLogin has to copy
        // that name beforehand.
        NetCliAccountClear();
        m_type |= NETCLI_TRANS_LOGIN_STATE;
    }

    void SetServerAddress(const NetAddress& address, unsigned) override { m_result.serverAddress = address; }

    // Characters go straight into the account as they arrive. The other values wait in m_result
    // and m_list until Apply, so a refused login does not bring them into the account.
    // AUTH_S_LOGIN_VALUES carries the verdict and finishes the transaction, so the rest has to
    // come before it.
    void Reply(unsigned msgId, const void* data) override {
        switch (msgId) {
            case AUTH_S_CHARACTER:
                NetCliAccountPutCharacter(*(const MsgAuthCharacter*)data);
                break;
            case AUTH_S_LOGIN_TYPE:
                m_result.loginType = ((const MsgAuthTransValueReply*)data)->value;
                break;
            case AUTH_S_LOGIN_DATA: {
                const MsgAuthLoginData* msg = (const MsgAuthLoginData*)data;
                m_result.territory = msg->territory;
                m_result.loginValue2 = msg->value2;
                m_result.featureWord1 = LeGet64(msg->featureWord1);
                m_result.featureWord2 = LeGet64(msg->featureWord2);
                memcpy(m_result.accountGuid, msg->accountGuid, NETCLI_GUID_BYTES);
                memcpy(m_result.characterGuid, msg->characterGuid, NETCLI_GUID_BYTES);
                m_result.accountKind = msg->accountKind;
                m_result.loginByte = msg->loginByte;
                m_result.loginValue = msg->loginValue;
                // Kept as raw bytes here; SetItems decodes and sorts them once the login is known
                // to have succeeded.
                m_listBytes = msg->listBytes;
                memcpy(m_list, msg->list, m_listBytes);
                break;
            }
            case AUTH_S_LOGIN_VALUES: {
                const MsgAuthLoginValues* msg = (const MsgAuthLoginValues*)data;
                memcpy(m_result.replyValues, msg->values, sizeof(m_result.replyValues));
                Finish(msg->error);
                break;
            }
            case AUTH_S_LOGIN_EXTRA: {  // its handler checked the cells
                const MsgAuthLoginExtra* msg = (const MsgAuthLoginExtra*)data;
                // The copy below takes its length from the result's array, so both arrays must
                // have the same size.
                static_assert(sizeof(msg->data) == NETCLI_MATRIX_CELLS * 4 && sizeof(m_result.extra) == sizeof(msg->data));
                m_result.extraPresent = 1;
                memcpy(m_result.extra, msg->data, sizeof(m_result.extra));
                break;
            }
        }
    }

    void Complete() override {
        CNetCliTrans::Complete();
        Account& acct = Acct();
        // Reached when the caller named no character and there was no current name to fall back on
        // either. A caller who passes an empty string instead of null does not get here, as
        // noCharacterNamed is then false.
        if (!m_error && acct.noCharacterNamed && !m_result.characterName[0])
            NetCliSetOnlineStatus(1);
    }

protected:
    // On an error the account stays as Send left it: no current name, no items and its data
    // pending. A cancelled login also gives up the connects still under way to the authentication
    // service.
    void Apply() override {
        Account& acct = Acct();
        if (m_error == NETCLI_ERROR_CANCELLED)
            NetCliCancelConnects(NETCLI_PROTOCOL_AUTH);
        if (m_error)
            return;
        acct.accountTerritory = acct.currentTerritory = (int)m_result.territory;
        memcpy(acct.accountGuid, m_result.accountGuid, NETCLI_GUID_BYTES);
        memcpy(acct.currentGuid, m_result.characterGuid, NETCLI_GUID_BYTES);
        acct.accountKind = m_result.accountKind;
        acct.flags[0] = acct.savedFlags[0] = m_result.featureWord1;
        acct.flags[1] = acct.savedFlags[1] = m_result.featureWord2;
        acct.loginValue = m_result.loginValue;
        // Has to come before HoldToSlots, which looks up the account's extra slots in this list.
        SetItems(m_listBytes, m_list);
        // A logged-in account's data is known: its readers ask for it once
        // the login succeeded. A server that sent none gave an empty one.
        if (acct.dataStatus == NET_PENDING) {
            LogPrintf(LOG_WARNING, "NetCli: the login brought no account data: it is taken as empty");
            acct.dataBytes = 0;
            acct.dataStatus = 0;
        }
        HoldToSlots();
        StrCopy(acct.currentName, acct.requestedName, NETCLI_NAME_CHARS);
        // With no name requested the first listed character becomes the current one. If none is
        // listed the name stays empty, and NetCliIsLoggedIn then answers false.
        if (!acct.currentName[0] && acct.characters.Count())
            StrCopy(acct.currentName, acct.characters[0].name, NETCLI_NAME_CHARS);
    }

private:
    // The characters past the account's slots, now that the login told them,
    // are dropped: the first ones listed stay.
    static void HoldToSlots() {
        Account& acct = Acct();
        // Zero when the list has no such entry, which leaves the base number of slots.
        const unsigned extra = NetCliGetAccountItemCount(NETCLI_ACCOUNT_ITEM_SLOTS);
        const unsigned slots = std::min(NETCLI_CHARACTER_SLOTS_BASE + extra, NETCLI_CHARACTER_SLOTS_MAX);
        // Characters refused on arrival are no longer in the array but still count as listed. If
        // the maximum were 10 and the account had 8 slots, 12 characters sent would leave 10
        // stored and 2 refused; the warning tells of 4 dropped and the array shrinks to 8.
        const unsigned listed = acct.characters.Count() + acct.charactersRefused;
        if (listed > slots) {
            LogPrintf(LOG_WARNING, "NetCli: the login listed %u characters for %u slots: the last %u dropped", listed,
                      slots, listed - slots);
            acct.characters.SetCount(std::min(acct.characters.Count(), slots));
        }
        acct.charactersRefused = 0;
    }

    uint8_t m_userId[16];
    uint8_t m_token[16];
    unsigned m_listBytes = 0;
    uint8_t m_list[AUTH_ACCOUNT_LIST_BYTES];
};

}  // namespace

// --- shared with the other parts of the client

void NetCliAccountClear() {
    // The part of the account that a new login replaces. The character list and the flags are left
    // alone; NetCliAccountFree empties those at logout.
    Account& acct = Acct();
    acct.currentName[0] = 0;
    memset(acct.currentGuid, 0, sizeof(acct.currentGuid));
    NetCliFreeStoredMessages();
    // From here until data is set or an upload ends, NetCliGetAccountData asserts and
    // NetCliSetAccountData turns uploads away.
    acct.dataStatus = NET_PENDING;
    acct.items.SetCountExact(0);
    acct.charactersRefused = 0;
}

// The last step of the logout, after the new login state was posted, so the characters and flags
// are still in place during that post.
void NetCliAccountFree() {
    Account& acct = Acct();
    acct.characters.SetCountExact(0);
    memset(acct.flags, 0, sizeof(acct.flags));
    memset(acct.savedFlags, 0, sizeof(acct.savedFlags));
}

// A name already listed is updated in place, so a repeated message adds no second entry and is
// taken even when the list is full.
void NetCliAccountPutCharacter(const MsgAuthCharacter& msg) {
    Account& acct = Acct();
    // Bounded while they arrive: the account's own slots are known at the end.
    if (acct.characters.Count() >= NETCLI_CHARACTER_SLOTS_MAX && !FindCharacter(msg.name)) {
        ++acct.charactersRefused;
        return;
    }
    NetCliCharacter* entry = NetCliAccountFindOrAddCharacter(msg.name);
    // An entry marked deleted counts as present again once the server lists its name.
    entry->deleted = 0;
    entry->summaryBytes = msg.summaryBytes;
    memcpy(entry->guid, msg.guid, NETCLI_GUID_BYTES);
    entry->value = msg.value;
    memcpy(entry->summary, msg.summary, std::min<unsigned>(msg.summaryBytes, NETCLI_SUMMARY_BYTES));
}

// Sets no limit of its own; NetCliAccountPutCharacter checks the count before it calls. The
// pointer leads into the array and is meant for immediate use.
NetCliCharacter* NetCliAccountFindOrAddCharacter(const wchar_t name[]) {
    if (NetCliCharacter* entry = FindCharacter(name))
        return entry;
    NetCliCharacter* entry = Acct().characters.Add();
    // Fields the caller does not fill read as zero.
    memset(entry, 0, sizeof(*entry));
    StrCopy(entry->name, name, NETCLI_NAME_CHARS);
    return entry;
}

// Also marks the data as known and without error, so a caller that wants another status must set
// it afterwards.
void NetCliAccountSetData(unsigned bytes, const void* data) {
    Account& acct = Acct();
    ASSERT(bytes <= sizeof(acct.data));
    memcpy(acct.data, data, bytes);
    acct.dataBytes = bytes;
    acct.dataStatus = 0;
}

bool NetCliAccountDataEquals(unsigned bytes, const void* data) {
    const Account& acct = Acct();
    // The sizes are compared first, so memcmp never runs past the stored data. The status is not
    // looked at; that is left to the caller.
    return acct.dataBytes == bytes && !memcmp(acct.data, data, bytes);
}

void NetCliAccountSetDataStatus(int status) {
    Acct().dataStatus = status;
}

void NetCliAccountSetLoginType(unsigned type) {
    Acct().loginType = type;
}

// Updates the flags and the item list of an account already logged in. The saved flags are not
// touched, so both states can still be read.
void NetCliAccountSetFlags(const uint8_t featureWord1[8], const uint8_t featureWord2[8], unsigned listBytes,
                           const uint8_t list[]) {
    Account& acct = Acct();
    acct.flags[0] = LeGet64(featureWord1);
    acct.flags[1] = LeGet64(featureWord2);
    SetItems(listBytes, list);
}

const wchar_t* NetCliAccountGetName() {
    return Acct().accountName;
}

void NetCliAccountSetName(const wchar_t name[]) {
    StrCopyLower(Acct().accountName, name, NETCLI_ACCOUNT_CHARS);
}

// A null name empties the current name and a null guid zeroes the guid. With the name empty
// NetCliIsLoggedIn answers false, whatever the connection's state.
void NetCliAccountSetCurrent(const wchar_t name[], const uint8_t guid[NETCLI_GUID_BYTES]) {
    Account& acct = Acct();
    StrCopy(acct.currentName, name ? name : L"", NETCLI_NAME_CHARS);
    if (guid)
        memcpy(acct.currentGuid, guid, NETCLI_GUID_BYTES);
    else
        memset(acct.currentGuid, 0, NETCLI_GUID_BYTES);
}

// The guid stays, as it is still the same character; the entry in the character list is not
// renamed here.
void NetCliAccountRenameCurrent(const wchar_t name[]) {
    StrCopy(Acct().currentName, name, NETCLI_NAME_CHARS);
}

// With no current character the stored name is empty, so an empty name compares as current.
bool NetCliAccountIsCurrent(const wchar_t name[]) {
    return !StrCmp(Acct().currentName, name, NETCLI_NAME_CHARS);
}

void NetCliAccountGetGuid(uint8_t guid[NETCLI_GUID_BYTES]) {
    memcpy(guid, Acct().accountGuid, NETCLI_GUID_BYTES);
}

void NetCliLoginStart(const uint8_t userId[16], const uint8_t token[16]) {
    NetCliTransAdd(new CLoginTrans(userId, token));
}

// --- the interface

void NetCliCancel(unsigned mask) {
    // A login may still be with the portal and have no transaction yet, so cancelling transactions
    // alone would miss it.
    if ((mask & NETCLI_TRANS_KIND_MASK) == TRANS_LOGIN)
        NetCliPortalCancelLogin();
    NetCliTransCancel(mask);
    NetCliTransRun();
}

// Nothing is returned: a missing portal is reported through a posted login result, like any other
// outcome. Earlier requests are cancelled first, so no older login can write into the names set
// below.
void NetCliLogin(const wchar_t accountName[], const wchar_t password[], const wchar_t characterName[],
                 const wchar_t secondName[]) {
    NetCliCancel(NETCLI_CANCEL_KEEP_GAME);
    if (!NetCliPortalIsLoaded()) {
        NetCliLoginResult result = {};
        result.error = NETCLI_ERROR_NO_PORTAL;
        NetCliPostResult(NETCLI_RESULT_LOGIN, &result, sizeof(result));
        return;
    }
    Account& acct = Acct();
    acct.noCharacterNamed = !characterName;
    if (characterName)
        StrCopy(acct.requestedName, characterName, NETCLI_NAME_CHARS);
    else
        StrCopy(acct.requestedName, acct.currentName, NETCLI_NAME_CHARS);
    StrCopy(acct.secondName, secondName ? secondName : L"", NETCLI_NAME_CHARS);
    // Without both credentials the portal is asked for a token instead, and the stored account
    // name stays as it was.
    if (!accountName || !password) {
        NetCliPortalRequestToken(nullptr);
        return;
    }
    NetCliAccountSetName(accountName);
    // NetCliPortalLogin wipes the buffer it is given, and the caller's password is const, so it
    // gets a copy.
    wchar_t copy[NETCLI_PASSWORD_CHARS];
    StrCopy(copy, password, NETCLI_PASSWORD_CHARS);
    NetCliPortalLogin(acct.accountName, copy, NetCliGetLanguage());  // wipes the copy
}

// The order matters. Requests are cancelled first so none can refill the account, and the state is
// posted once the current name is empty, when NetCliIsLoggedIn already answers false.
void NetCliLogout() {
    NetCliCancel(NETCLI_CANCEL_ALL);
    NetCliSendLogout(0);
    NetCliAccountClear();
    NetCliPostLoginState();
    NetCliAccountFree();
}

// Both are needed: an account without a character has no current name and does not count as logged
// in, even when the connection does.
bool NetCliIsLoggedIn() {
    return Acct().currentName[0] && NetCliAuthIsLoggedIn();
}

int NetCliGetAccountDataStatus() {
    return Acct().dataStatus;
}

// Returns the number of bytes written. Only pending data is refused; after a failed upload the
// local copy can still be read.
unsigned NetCliGetAccountData(void* out, unsigned outBytes) {
    const Account& acct = Acct();
    ASSERT_TEXT(acct.dataStatus != NET_PENDING, "s_authDataError != NET_PENDING");
    ASSERT(outBytes >= acct.dataBytes);
    memcpy(out, acct.data, acct.dataBytes);
    return acct.dataBytes;
}

unsigned NetCliGetAccountKind() {
    return Acct().accountKind;
}

int NetCliGetAccountTerritory() {
    return Acct().accountTerritory;
}

int NetCliGetCurrentTerritory() {
    return Acct().currentTerritory;
}

void NetCliSetCurrentTerritory(int territory) {
    // NETCLI_TERRITORY_CURRENT means no change, so it is never stored as a territory.
    if (territory != NETCLI_TERRITORY_CURRENT)
        Acct().currentTerritory = territory;
}

uint64_t NetCliGetAccountFlags(bool saved) {
    return saved ? Acct().savedFlags[0] : Acct().flags[0];
}

uint64_t NetCliGetAccountFlags2(bool saved) {
    return saved ? Acct().savedFlags[1] : Acct().flags[1];
}

unsigned NetCliGetAccountItemCount(unsigned type) {
    const TArray<uint32_t>& items = Acct().items;
    const uint32_t* at = std::lower_bound(items.begin(), items.end(), type,
                                          [](uint32_t entry, unsigned key) { return ItemType(entry) < key; });
    // The search stops at the first entry not below the type. With types 3, 5, 5 and 9, a search
    // for 5 finds the first 5, while one for 6 stops at 9, fails the check and gives 0. Zero
    // therefore means either absent or a count of zero.
    return at != items.end() && ItemType(*at) == type ? *at >> 16 : 0;
}

unsigned NetCliGetLoginValue() {
    return Acct().loginValue;
}

// Counts up the local copy only; the next successful login overwrites it.
void NetCliIncLoginValue() {
    ++Acct().loginValue;
}

void NetCliGetAccountName(wchar_t out[], unsigned chars) {
    StrCopy(out, Acct().accountName, chars);
}

unsigned NetCliGetLoginType() {
    return Acct().loginType;
}

float NetCliGetServerCpu() {
    return Acct().serverCpu;
}

void NetCliSetServerCpu(float load) {
    Acct().serverCpu = load;
}

// Either pointer may be null when the caller wants just the other value.
void NetCliGetCurrentCharacter(wchar_t name[NETCLI_NAME_CHARS], uint8_t guid[NETCLI_GUID_BYTES]) {
    const Account& acct = Acct();
    if (name)
        StrCopy(name, acct.currentName, NETCLI_NAME_CHARS);
    if (guid)
        memcpy(guid, acct.currentGuid, NETCLI_GUID_BYTES);
}

// Copies the entry out, so the caller holds no pointer into the list. Past the end the output is
// zeroed, which lets a caller walk the list from 0 until false.
bool NetCliGetCharacterByIndex(unsigned index, NetCliCharacter* out) {
    const TArray<NetCliCharacter>& characters = Acct().characters;
    if (index >= characters.Count()) {
        memset(out, 0, sizeof(*out));
        return false;
    }
    *out = characters[index];
    return true;
}

// A null name asks for the current character. The output is zeroed before the search, so name must
// not point into it.
bool NetCliGetCharacter(const wchar_t name[], NetCliCharacter* out) {
    memset(out, 0, sizeof(*out));
    const NetCliCharacter* entry = FindCharacter(name ? name : Acct().currentName);
    if (entry)
        *out = *entry;
    return entry != nullptr;
}
