#include "tools/standin/servers/siroad.h"

#include <cstring>

#include "tools/standin/siauth.h"

namespace standin {
namespace {

enum : uint32_t {
    C_BUILD = 0x02,
    C_SELECT = 0x0A,
    C_REQUEST_GAME_DISTRICT = 0x25,
    C_REQUEST_GAME = 0x29,
    C_LOGIN = 0x38,
};
enum : uint32_t {
    S_HELLO = 0x01,
    S_RESULT = 0x03,
    S_CHARACTER = 0x07,
    S_SERVER_ADDRESS = 0x08,
    S_GAME_SERVER = 0x09,
    S_LOGIN_DATA = 0x11,
    S_LOGIN_TYPE = 0x14,
    S_ACCOUNT_DATA = 0x16,
    S_LOGIN_VALUES = 0x1B,
};

const uint32_t CHALLENGE = 0x5EED1234;
const uint32_t SERVER_VALUE = 1;
const uint32_t LOGIN_TYPE = 0;  // the e-mail state: validated, nothing to ask
const uint32_t ACCOUNT_KIND = 1;
const uint32_t LOGIN_VALUE = 1;
const uint32_t ACCOUNT_LIST_EXTRA_SLOTS = 1;  // the list entry's type
const uint8_t ACCOUNT_GUID[16] = {0xAC, 0xC0, 0x06, 0x7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const uint32_t GAME_MAP_KIND = 11;

// The game server's address as the protocol carries it: family, port in
// network order, the IPv4 address, the rest zero.
void GameAddress(uint16_t port, uint8_t address[24]) {
    memset(address, 0, 24);
    address[0] = 2;
    address[2] = (uint8_t)(port >> 8);
    address[3] = (uint8_t)port;
    address[4] = 127;
    address[7] = 1;
}

void Send(Conn* conn, const MsgBuilder& msg) {
    conn->Send(msg.Ptr(), msg.Size());
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        out.push_back(c < 128 ? (char)c : '?');
    return out;
}

}  // namespace

const wchar_t ROAD_DROP_ACCOUNT[] = L"drop@example.com";

const std::vector<RoadCharacter>& RoadCharacters() {
    static const std::vector<RoadCharacter> s_characters = {
        {L"Wren Ashdown", {0xC1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0x00000001},
        {L"Brannoc Vale", {0xC2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0x00000002},
        {L"Mira Sollen", {0xC3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0x00000003},
    };
    return s_characters;
}

std::vector<uint8_t> RoadSummary(const RoadCharacter& character) {
    std::vector<uint8_t> record(8, 0);
    for (unsigned i = 0; i < 4; ++i)
        record[i] = (uint8_t)(character.appearance >> (8 * i));
    return record;
}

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
    default: return false;
    }
}

void Road::Login(Conn* conn, const Message& msg) {
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    const std::vector<uint8_t> userId = request.B(16);
    const std::vector<uint8_t> token = request.B(16);
    uint8_t expected[16];
    PortalToken(userId.data(), expected);
    if (memcmp(expected, token.data(), 16)) {
        Step("login refused: token");
        Send(conn, MsgBuilder(S_RESULT).V(transId).V(ROAD_ERROR_BAD_TOKEN));
        return;
    }
    uint8_t dropId[16];
    PortalUserId(ROAD_DROP_ACCOUNT, dropId);
    if (!memcmp(dropId, userId.data(), 16)) {
        Step("login dropped");
        conn->Close();
        return;
    }
    Step("login");
    Send(conn, MsgBuilder(S_LOGIN_TYPE).V(transId).V(LOGIN_TYPE));
    for (const RoadCharacter& c : RoadCharacters()) {
        const std::vector<uint8_t> summary = RoadSummary(c);
        Send(conn, MsgBuilder(S_CHARACTER).V(transId).B(c.guid, 16).V(0).S(c.name, ROAD_NAME_CHARS)
                       .Data(summary.data(), (uint32_t)summary.size(), 64));
    }
    uint8_t list[4];
    const uint32_t entry = ACCOUNT_LIST_EXTRA_SLOTS | ROAD_EXTRA_SLOTS << 16;
    for (unsigned i = 0; i < 4; ++i)
        list[i] = (uint8_t)(entry >> (8 * i));
    const uint8_t none[16] = {};
    const uint8_t words[8] = {};
    Send(conn, MsgBuilder(S_LOGIN_DATA).V(transId).V(ROAD_TERRITORY).V(0).B(words, 8).B(words, 8)
                   .B(ACCOUNT_GUID, 16).B(none, 16).V(ACCOUNT_KIND).Data(list, sizeof(list), 200)
                   .V(ROAD_AGREEMENT_VERSION).V(LOGIN_VALUE));
    Send(conn, MsgBuilder(S_ACCOUNT_DATA).V(transId).Data(nullptr, 0, 2048));
    Send(conn, MsgBuilder(S_LOGIN_VALUES).V(transId).V(0).V(0).V(0));
}

void Road::Select(Conn* conn, const Message& msg) {
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    const std::wstring name = request.S(ROAD_NAME_CHARS);
    const RoadCharacter* found = nullptr;
    for (const RoadCharacter& c : RoadCharacters())
        if (name == c.name)
            found = &c;
    uint8_t address[24];
    GameAddress(m_gamePort, address);
    if (!found) {
        Step("select refused: " + Narrow(name));
        Send(conn, MsgBuilder(S_SERVER_ADDRESS).V(transId).V(0).B(address, 24).V(ROAD_ERROR_NO_CHARACTER));
        return;
    }
    Step("select " + Narrow(name));
    // The character's GUID comes with the login data's form.
    const uint8_t words[8] = {};
    const uint8_t list[4] = {};
    Send(conn, MsgBuilder(S_LOGIN_DATA).V(transId).V(ROAD_TERRITORY).V(0).B(words, 8).B(words, 8)
                   .B(ACCOUNT_GUID, 16).B(found->guid, 16).V(ACCOUNT_KIND).Data(list, 0, 200).V(ROAD_AGREEMENT_VERSION)
                   .V(LOGIN_VALUE));
    Send(conn, MsgBuilder(S_SERVER_ADDRESS).V(transId).V(0).B(address, 24).V(0));
}

void Road::RequestGame(Conn* conn, const Message& msg) {
    MsgReader request(msg.memory);
    const uint32_t transId = request.V();
    Step("game request");
    uint8_t address[24];
    GameAddress(m_gamePort, address);
    Send(conn, MsgBuilder(S_GAME_SERVER).V(transId).V(GAME_MAP_KIND).V(0).B(address, 24).V(0));
    Send(conn, MsgBuilder(S_RESULT).V(transId).V(0));
}

std::vector<std::string> Road::TakeSteps() {
    std::vector<std::string> steps;
    steps.swap(m_steps);
    return steps;
}

void Road::Step(const std::string& step) {
    m_steps.push_back(step);
}

}  // namespace standin
