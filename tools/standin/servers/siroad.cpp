/*
 * Answers the client on its way from login through the character list to a game server. Answer
 * sends each message to its method, or to the friend, account and store handlers if it is none of
 * the road's own. Most requests start with a transaction number, which the answers carry back, and
 * most end with a result, 0 for success. The characters are one list shared by all connections,
 * changed by deleting, renaming and adding; what belongs to one connection is kept in its session.
 * The account's name picks special cases such as a dropped login or a matrix card.
 */
#include "tools/standin/servers/siroad.h"

#include <cstring>

#include "tools/standin/servers/siaccount.h"
#include "tools/standin/servers/sicreate.h"
#include "tools/standin/servers/sifriend.h"
#include "tools/standin/siauth.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    C_BUILD = 0x02,
    C_DELETE = 0x07,
    C_SUMMARY = 0x09,
    C_SELECT = 0x0A,
    C_ACCOUNT_DATA_CHUNK = 0x20,
    C_ACCOUNT_DATA = 0x21,
    C_REQUEST_GAME_DISTRICT = 0x25,
    C_AGREEMENT = 0x26,
    C_REQUEST_GAME = 0x29,
    C_RENAME = 0x2A,
    C_MATRIX_CARD = 0x32,
    C_PURCHASE_OFFER = 0x35,
    C_RENAME_PAID = 0x37,
    C_LOGIN = 0x38,
};
enum : uint32_t {
    S_HELLO = 0x01,
    S_CHARACTER = 0x07,
    S_SERVER_ADDRESS = 0x08,
    S_GAME_SERVER = 0x09,
    S_LOGIN_DATA = 0x11,
    S_LOGIN_TYPE = 0x14,
    S_ACCOUNT_DATA = 0x16,
    S_LOGIN_VALUES = 0x1B,
    S_MATRIX_CARD = 0x22,
    S_OFFER = 0x26,
};

const uint32_t CHALLENGE = 0x5EED1234;
const uint32_t SERVER_VALUE = 1;
const uint32_t LOGIN_TYPE = 0;  // the e-mail state: validated, nothing to ask
const uint32_t ACCOUNT_KIND = 1;
const uint16_t LIST_EXTRA_SLOTS = 1;  // the account list's entry types
const uint16_t LIST_RENAMES = 89;
const uint8_t ACCOUNT_GUID[16] = {0xAC, 0xC0, 0x06, 0x7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const uint32_t GAME_MAP_KIND = 11;
const unsigned SUMMARY_VERSION = 6;
const unsigned ACCOUNT_DATA_CHUNK_BYTES = 512;

// The appearance word: face 5 bits, hair colour 5, hair style 6, primary
// profession 4, race 2, body scale 4, sex 1, skin colour 5, from bit 0 up.
uint32_t Appearance(unsigned face, unsigned profession, unsigned sex) {
    // The fields not given stay zero. The shifts are the sums of the widths before them: 5 + 5 + 6
    // = 16 and 16 + 4 + 2 + 4 = 26. Face 2, profession 1 and sex 1 give 0x04010002.
    return face | profession << 16 | sex << 26;
}

// The game server's address as the protocol carries it: family, port in
// network order, the IPv4 address, the rest zero.
void GameAddress(uint16_t port, uint32_t host, uint8_t address[24]) {
    memset(address, 0, 24);
    // The IPv4 family, in the low byte of its 16-bit field; the high byte stays zero from the
    // memset.
    address[0] = 2;
    // High byte first: port 0x1234 becomes 0x12, 0x34.
    address[2] = (uint8_t)(port >> 8);
    address[3] = (uint8_t)port;
    // The host number holds the first part of the address in its top byte, so 0x7F000001 is
    // written as 127, 0, 0, 1.
    for (unsigned i = 0; i < 4; ++i)
        address[4 + i] = (uint8_t)(host >> (24 - 8 * i));
}

bool Is(const std::wstring& account, const wchar_t rule[]) {
    return account == rule;
}

}  // namespace

const wchar_t ROAD_DROP_ACCOUNT[] = L"drop@example.com";
const wchar_t ROAD_EULA_ACCOUNT[] = L"eula@example.com";
const wchar_t ROAD_MATRIX_ACCOUNT[] = L"matrix@example.com";
const wchar_t ROAD_RENAME_ACCOUNT[] = L"rename@example.com";
const wchar_t ROAD_BAD_MATRIX_ACCOUNT[] = L"badmatrix@example.com";

// The starting characters. The table itself stays as it is, and Login picks out its second row by
// name for the rename and branch cases, so it needs at least two rows.
const std::vector<RoadCharacter>& RoadCharacters() {
    static const std::vector<RoadCharacter> s_characters = {
        {L"Wren Ashdown", {0xC1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, Appearance(1, 2, 0), 1, 20, 0, 4, 0},
        {L"Brannoc Vale", {0xC2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, Appearance(2, 1, 1), 1, 20, 1, 0, 0},
        {L"Mira Sollen", {0xC3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, Appearance(3, 6, 0), 2, 7, 0, 0, 0},
    };
    return s_characters;
}

std::wstring RoadMatrixCode(unsigned cell) {
    // A code made up from the cell's number, always two digits: cell 5 gives 196 % 100 = 96, cell
    // 54 gives 2009 % 100 = 9, written "09". As 37 and 100 share no factor, cells 0 to 99 all have
    // different codes.
    const unsigned code = (cell * 37 + 11) % 100;
    return {(wchar_t)(L'0' + code / 10), (wchar_t)(L'0' + code % 10)};
}

// The codes are joined without a separator, in the order in which Login asks for the cells.
std::wstring RoadMatrixAnswer() {
    std::wstring answer;
    for (unsigned cell : ROAD_MATRIX_CELLS)
        answer += RoadMatrixCode(cell);
    return answer;
}

std::vector<uint8_t> RoadSummary(const RoadCharacter& c) {
    std::vector<uint8_t> record;
    Put16(&record, SUMMARY_VERSION);
    Put16(&record, 0);  // no map
    Put32(&record, 0);
    Put32(&record, c.appearance);
    for (unsigned i = 0; i < 4; ++i)
        Put32(&record, 0);  // no guild hall
    // Packs four values: chapter in bits 0 to 3, level in bits 4 to 8, the PvP bit at 9 and the
    // second profession from 10. Chapter 1, level 20, no PvP and profession 4 give 1 + 320 + 4096
    // = 4417. A level above 31 would spill into the PvP bit.
    Put32(&record, c.chapter | c.level << 4 | c.isPvp << 9 | c.profSecondary << 10);
    record.push_back(0);  // no items
    Put32(&record, 0);
    return record;
}

// The characters are copied from the table, so deletions and renames last as long as this object
// and leave the table alone.
Road::Road(uint16_t gamePort, uint32_t gameAddress)
    : m_gamePort(gamePort), m_gameAddress(gameAddress), m_characters(RoadCharacters()) {}

// Returns true when the message was taken, also if the request was refused or left unanswered on
// purpose.
bool Road::Answer(Conn* conn, const Message& msg) {
    switch (msg.id) {
    case C_BUILD:
        // The client names its build once the exchange is done: the hello follows.
        Send(conn, MsgBuilder(S_HELLO).V(CHALLENGE).V(SERVER_VALUE).V(0).V(0));
        return true;
    case C_LOGIN: Login(conn, msg); return true;
    case C_SELECT: Select(conn, msg); return true;
    case C_REQUEST_GAME:
    case C_REQUEST_GAME_DISTRICT: RequestGame(conn, msg); return true;
    case C_DELETE: Delete(conn, msg); return true;
    case C_RENAME: Rename(conn, msg, false); return true;
    case C_RENAME_PAID: Rename(conn, msg, true); return true;
    case C_MATRIX_CARD: MatrixCard(conn, msg); return true;
    case C_ACCOUNT_DATA: AccountData(conn, msg, true); return true;
    case C_ACCOUNT_DATA_CHUNK: AccountData(conn, msg, false); return true;
    // The summary's content is not looked at; the client just gets a success for its transaction.
    case C_SUMMARY: SendResult(conn, MsgReader(msg.memory).V(), 0); return true;
    case C_AGREEMENT: Step("agreement " + std::to_string(MsgReader(msg.memory).V())); return true;
    case C_PURCHASE_OFFER: {
        const uint32_t transId = MsgReader(msg.memory).V();
        Step("purchase offer");
        // The offer goes before the result that ends the transaction.
        Send(conn, MsgBuilder(S_OFFER).V(transId).V(ROAD_OFFER_FLAGS));
        SendResult(conn, transId, 0);
        return true;
    }
    default:
        // The handlers are tried in this order and the first to return true ends the search, so
        // the store sees only what the other two leave.
        return RoadFriendAnswer(conn, msg, [this](const std::string& step) { Step(step); }) ||
               RoadAccountAnswer(conn, msg, [this](const std::string& step) { Step(step); }) ||
               m_store.Answer(conn, msg, [this](const std::string& step) { Step(step); });
    }
}

// Success is a fixed run of messages: login type, one message for each character, login data,
// account data, a matrix card question for two of the accounts, and the login values at the end.
void Road::Login(Conn* conn, const Message& msg) {
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    const std::vector<uint8_t> userId = request.B(16);
    const std::vector<uint8_t> token = request.B(16);
    uint8_t expected[16];
    // The token is worked out again from the user id and compared. A mismatch is refused before a
    // session is made or a character told.
    PortalToken(userId.data(), expected);
    if (memcmp(expected, token.data(), 16)) {
        Step("login refused: token");
        SendResult(conn, transId, ROAD_ERROR_BAD_TOKEN);
        return;
    }
    std::wstring account;
    // The request carries an id and no name, so the id of each special account is computed and
    // compared. For an ordinary player the name stays empty, and none of the special cases below
    // applies.
    for (const wchar_t* rule :
         {ROAD_DROP_ACCOUNT, ROAD_EULA_ACCOUNT, ROAD_MATRIX_ACCOUNT, ROAD_RENAME_ACCOUNT, ROAD_BAD_MATRIX_ACCOUNT}) {
        uint8_t ruleId[16];
        PortalUserId(rule, ruleId);
        if (!memcmp(ruleId, userId.data(), 16))
            account = rule;
    }
    // Closes the connection without a result, before a session is stored for it.
    if (Is(account, ROAD_DROP_ACCOUNT)) {
        Step("login dropped");
        conn->Close();
        return;
    }
    // A second login on the same connection replaces the session.
    m_sessions[conn] = {account};
    Step("login");
    // Null when the user has no branch, which is why the uses below test it first.
    const RoadBranch* branch = RoadFindBranch(userId.data());
    Send(conn, MsgBuilder(S_LOGIN_TYPE).V(transId).V(branch ? branch->loginType : LOGIN_TYPE));
    for (const RoadCharacter& c : m_characters) {
        const std::vector<uint8_t> summary = RoadSummary(c);
        // Matched by the current name: once the character is renamed, this no longer holds and its
        // own status, set to 0 by Rename, is sent instead.
        const bool renameFirst = Is(account, ROAD_RENAME_ACCOUNT) && c.name == RoadCharacters()[1].name;
        const bool second = branch && branch->secondStatus && c.name == RoadCharacters()[1].name;
        // The rename case wins over the branch's status, and the branch is read only if the test
        // above found one.
        const uint32_t status = renameFirst ? ROAD_STATUS_RENAME : second ? branch->secondStatus : c.status;
        Send(conn, MsgBuilder(S_CHARACTER).V(transId).B(c.guid, 16).V(status)
                       .S(c.name, ROAD_NAME_CHARS).Data(summary.data(), (uint32_t)summary.size(), 64));
    }
    // Entries of {16-bit type, 16-bit count}, sorted by type.
    std::vector<uint8_t> list;
    // The type sits in the low half and the count in the high half. Type 1 must stay before type
    // 89 to keep the list sorted, so a new entry goes in at its place by type.
    Put32(&list, LIST_EXTRA_SLOTS | (ROAD_EXTRA_SLOTS + CreateExtraSlots(userId.data())) << 16);
    Put32(&list, LIST_RENAMES | ROAD_RENAME_CREDITS << 16);
    const uint8_t none[16] = {};
    // The special account is told a version one lower than the one other players without a branch
    // get.
    uint32_t agreement = Is(account, ROAD_EULA_ACCOUNT) ? ROAD_AGREEMENT_VERSION - 1 : ROAD_AGREEMENT_VERSION;
    uint32_t territory = ROAD_TERRITORY, kind = ACCOUNT_KIND;
    uint64_t flags[2] = {0, 0};
    // A negative territory means the branch does not touch the login data. Otherwise territory,
    // agreement, kind and both flag words are all taken from it.
    if (branch && branch->territory >= 0)
        territory = branch->territory, agreement = branch->agreement, kind = branch->kind,
        flags[0] = branch->flags1, flags[1] = branch->flags2;
    // The sixteen zero bytes after the account's GUID are the place where Select puts the chosen
    // character's GUID.
    Send(conn, MsgBuilder(S_LOGIN_DATA).V(transId).V(territory).V(0).B(&flags[0], 8).B(&flags[1], 8)
                   .B(ACCOUNT_GUID, 16).B(none, 16).V(kind).Data(list.data(), (uint32_t)list.size(), 200)
                   .V(agreement).V(ROAD_RENAMES_USED));
    // No preferences are stored, so the account data goes out empty.
    Send(conn, MsgBuilder(S_ACCOUNT_DATA).V(transId).Data(nullptr, 0, 2048));
    if (Is(account, ROAD_MATRIX_ACCOUNT) || Is(account, ROAD_BAD_MATRIX_ACCOUNT)) {
        std::vector<uint8_t> cells;
        // Both lists must have the same type for this choice to compile; as plain arrays they need
        // the same length. MatrixCard checks the answer against the first list, whichever was
        // asked.
        for (unsigned cell : Is(account, ROAD_MATRIX_ACCOUNT) ? ROAD_MATRIX_CELLS : ROAD_BAD_MATRIX_CELLS)
            Put32(&cells, cell);
        Send(conn, MsgBuilder(S_MATRIX_CARD).V(transId).B(cells.data(), cells.size()));
    }
    Send(conn, MsgBuilder(S_LOGIN_VALUES).V(transId).V(0).V(0).V(0));
}

// A known name is answered with the login data and then the server address, an unknown one with
// the address message alone, its last word holding the error.
void Road::Select(Conn* conn, const Message& msg) {
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    const std::wstring name = request.S(ROAD_NAME_CHARS);
    const RoadCharacter* found = Find(name);
    // Worked out before the name is checked, because both answers carry the address.
    uint8_t address[24];
    GameAddress(m_gamePort, m_gameAddress, address);
    if (!found) {
        Step("select refused: " + Narrow(name));
        Send(conn, MsgBuilder(S_SERVER_ADDRESS).V(transId).V(0).B(address, 24).V(ROAD_ERROR_NO_CHARACTER));
        return;
    }
    Step("select " + Narrow(name));
    // The character's GUID comes with the login data's form.
    const uint8_t words[8] = {};
    // Passed on with a length of 0, so the list of extra slots and renames is not repeated here.
    const uint8_t list[4] = {};
    // Same form as in Login, but with the plain territory, kind and agreement: a branch's values
    // are not applied here.
    Send(conn, MsgBuilder(S_LOGIN_DATA).V(transId).V(ROAD_TERRITORY).V(0).B(words, 8).B(words, 8)
                   .B(ACCOUNT_GUID, 16).B(found->guid, 16).V(ACCOUNT_KIND).Data(list, 0, 200).V(ROAD_AGREEMENT_VERSION)
                   .V(ROAD_RENAMES_USED));
    Send(conn, MsgBuilder(S_SERVER_ADDRESS).V(transId).V(0).B(address, 24).V(0));
}

void Road::RequestGame(Conn* conn, const Message& msg) {
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    // The requested kind may be turned into another one for character creation. The step and the
    // message both go by the result, and a result of 11 counts as an ordinary game request.
    const uint32_t mapKind = CreateAnswerMapKind(request.V(), GAME_MAP_KIND);
    Step(mapKind == GAME_MAP_KIND ? "game request" : "creation request");
    uint8_t address[24];
    GameAddress(m_gamePort, m_gameAddress, address);
    // The server's address goes first, then the result for the same transaction.
    Send(conn, MsgBuilder(S_GAME_SERVER).V(transId).V(mapKind).V(0).B(address, 24).V(0));
    SendResult(conn, transId, 0);
}

void Road::Delete(Conn* conn, const Message& msg) {
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    const std::wstring name = request.S(ROAD_NAME_CHARS);
    // Leaves right after erasing, so the loop never goes on over the shifted list. The name is
    // free again afterwards, and Rename or Add may use it.
    for (size_t i = 0; i < m_characters.size(); ++i) {
        if (m_characters[i].name == name) {
            m_characters.erase(m_characters.begin() + (ptrdiff_t)i);
            Step("delete " + Narrow(name));
            SendResult(conn, transId, 0);
            return;
        }
    }
    Step("delete refused: " + Narrow(name));
    SendResult(conn, transId, ROAD_ERROR_NO_CHARACTER);
}

// Free and paid renames differ only in the step's text. The checks run in a fixed order: a held
// name, then a missing character, then a taken name.
void Road::Rename(Conn* conn, const Message& msg, bool paid) {
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    const std::wstring oldName = request.S(ROAD_NAME_CHARS);
    const std::wstring newName = request.S(ROAD_NAME_CHARS);
    const std::string what = std::string(paid ? "paid rename " : "rename ") + Narrow(oldName) + " to " + Narrow(newName);
    const std::wstring held = std::wstring(L" ") + ROAD_HELD_NAME_WORD;
    // Tests whether the new name ends in a space and the held word. The length is compared first,
    // as the subtraction would wrap for a shorter name, and it must be greater, so something has
    // to stand before the space. With a word of four letters, a name of nine is compared from
    // index 4.
    if (newName.size() > held.size() && !newName.compare(newName.size() - held.size(), held.size(), held)) {
        Step(what + " held");
        // No result is sent, so the client's transaction stays open.
        return;
    }
    RoadCharacter* character = Find(oldName);
    // The new name is looked up among all characters, the renamed one included, so renaming to the
    // same name is refused as taken.
    if (!character || Find(newName)) {
        Step(what + " refused");
        // If the old name is unknown, that error is sent even when the new name is taken too.
        SendResult(conn, transId, character ? ROAD_ERROR_NAME_TAKEN : ROAD_ERROR_NO_CHARACTER);
        return;
    }
    character->name = newName;
    // Clears a status such as the one asking for a rename, so the next login lists the character
    // without it.
    character->status = 0;
    Step(what);
    SendResult(conn, transId, 0);
}

void Road::MatrixCard(Conn* conn, const Message& msg) {
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    const std::wstring answer = request.S(12);
    // The whole string must match: one wrong digit or a code too few refuses the card. A refusal
    // changes nothing here, so the client may answer again.
    const bool right = answer == RoadMatrixAnswer();
    Step(right ? "matrix card accepted" : "matrix card refused");
    SendResult(conn, transId, right ? 0 : ROAD_ERROR_MATRIX_CARD);
}

// The preference blob: its size, then chunks; the upload ends with the last.
// Background traffic, not a step of the road.
void Road::AccountData(Conn* conn, const Message& msg, bool head) {
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    // Makes an empty session if the connection has none yet. The counts must outlive this call,
    // since an upload comes in several messages.
    Session& session = m_sessions[conn];
    if (head) {
        // A new head starts the count afresh, whatever was left of an earlier upload.
        session.dataBytes = request.V();
        session.dataArrived = 0;
    } else {
        // Only the size of a chunk is counted; its bytes are not kept.
        session.dataArrived += (uint32_t)request.Data(ACCOUNT_DATA_CHUNK_BYTES).size();
    }
    // The result goes out with the transaction number of the message that completes the upload.
    // For 1300 bytes, chunks of 512, 512 and 276 are counted and the third is answered; a head
    // announcing 0 bytes is answered at once.
    if (session.dataArrived >= session.dataBytes)
        SendResult(conn, transId, 0);
}

// A name already in the list is ignored without notice. Names must stay unique, as they are the
// key for selecting, deleting and renaming.
void Road::Add(const RoadCharacter& character) {
    if (!Find(character.name))
        m_characters.push_back(character);
}

// Compares whole names, case included. The pointer goes into the list and must not be kept across
// an Add or a Delete, which may move the entries.
RoadCharacter* Road::Find(const std::wstring& name) {
    for (RoadCharacter& c : m_characters)
        if (c.name == name)
            return &c;
    return nullptr;
}

}  // namespace standin
