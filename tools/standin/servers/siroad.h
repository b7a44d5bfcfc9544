// The stand-in authentication server's main road, as a player walks it: the
// hello, the login (the login library's token checked), the account's data
// with its character list, the login's further steps, the select screen's
// requests (delete, both renames, the purchase offer), choosing a character
// to play, and the way to the game server (the stand-in itself, as the
// client's port serves both).
// The login library's rules (tools/standin/portal) decide the password; the
// server adds account rules so that tests and a client run by hand can ask
// for each outcome:
//   "drop@example.com": the server closes the connection once the login
//   request arrives, mid-login;
//   "eula@example.com": the account accepted an older agreement, so the
//   login asks for the current one;
//   "matrix@example.com": the login asks for three cells of the account's
//   matrix card (RoadMatrixCode gives each cell's code);
//   "rename@example.com": the second character must get a new name before
//   it plays;
//   any other: logged in with the characters below.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/standin/servers/sistoreshop.h"
#include "tools/standin/siserver.h"

namespace standin {

const unsigned ROAD_NAME_CHARS = 20;

struct RoadCharacter {
    std::wstring name;
    uint8_t guid[16];
    uint32_t appearance;  // the summary's packed appearance word
    uint32_t chapter;
    uint32_t level;
    uint32_t isPvp;
    uint32_t profSecondary;
    uint32_t status;  // the record's last value: 0 may play, 107 needs a new name
};

// The account's characters in the order the server sends them (not by name).
const std::vector<RoadCharacter>& RoadCharacters();
// Extra character slots the account owns (account list type 1).
const unsigned ROAD_EXTRA_SLOTS = 1;
// Paid renames the account bought (list type 89) and those it has used (the
// login data's last value).
const unsigned ROAD_RENAME_CREDITS = 2;
const unsigned ROAD_RENAMES_USED = 1;
// The territory the login data announces.
const uint32_t ROAD_TERRITORY = 2;
// The agreement version the account accepted: the current one of its
// territory, so that the login asks for no agreement ("eula@example.com"
// accepted the one before).
const uint32_t ROAD_AGREEMENT_VERSION = 23;
// The purchase offer's flags.
const uint32_t ROAD_OFFER_FLAGS = 1;
// The select reply's error for a name the account does not hold.
const uint32_t ROAD_ERROR_NO_CHARACTER = 36;
// The login reply's error for a token the login library did not hand out.
const uint32_t ROAD_ERROR_BAD_TOKEN = 227;
// The error of a refused matrix-card answer, and of a rename to a name in use.
const uint32_t ROAD_ERROR_MATRIX_CARD = 223;
const uint32_t ROAD_ERROR_NAME_TAKEN = 16;
// The status of a character that must get a new name before it plays.
const uint32_t ROAD_STATUS_RENAME = 107;
// A rename (plain or paid) to a name with this last word is never answered:
// the client's wait stands until it cancels.
const wchar_t ROAD_HELD_NAME_WORD[] = L"Waits";
extern const wchar_t ROAD_DROP_ACCOUNT[];
extern const wchar_t ROAD_EULA_ACCOUNT[];
extern const wchar_t ROAD_MATRIX_ACCOUNT[];
extern const wchar_t ROAD_RENAME_ACCOUNT[];
// An account whose matrix card the server asks about with a cell off the card.
extern const wchar_t ROAD_BAD_MATRIX_ACCOUNT[];

// The matrix card's cells the login asks for (indices 0..80, row * 9 +
// column), and each cell's two-digit code.
const unsigned ROAD_MATRIX_CELLS[3] = {4, 40, 80};
const unsigned ROAD_BAD_MATRIX_CELLS[3] = {4, 81, 80};
std::wstring RoadMatrixCode(unsigned cell);
// The answer the player types: the three cells' codes in their order.
std::wstring RoadMatrixAnswer();

// The summary record the list carries for a character: version 6, written
// field by field as the services keep it.
std::vector<uint8_t> RoadSummary(const RoadCharacter& character);

// What a stand-in saw, for logs and tests, taken in order.
class Steps {
public:
    std::vector<std::string> TakeSteps() {
        std::vector<std::string> steps;
        steps.swap(m_steps);
        return steps;
    }

protected:
    void Step(const std::string& step) { m_steps.push_back(step); }

private:
    std::vector<std::string> m_steps;
};

class Road : public Steps {
public:
    // Where the game server listens: a loopback address (host order) and a
    // port (the client connects to its own port there, whatever this says).
    explicit Road(uint16_t gamePort, uint32_t gameAddress = 0x7F000001);
    // Answers an authentication message of the road; false when it is not one.
    bool Answer(Conn* conn, const Message& msg);
    // What the road saw ("login", "select NAME", ...) comes by TakeSteps.

    // The characters as the road's requests left them.
    const std::vector<RoadCharacter>& Characters() const { return m_characters; }
    // A character made on the game server joins the account (a name it
    // holds already is left as it is).
    void Add(const RoadCharacter& character);
    // The store service's answers (sistoreshop.h).
    RoadStore& Store() { return m_store; }

private:
    struct Session {
        std::wstring account;
        uint32_t dataBytes = 0;  // the account data upload: its size, and what arrived
        uint32_t dataArrived = 0;
    };

    void Login(Conn* conn, const Message& msg);
    void Select(Conn* conn, const Message& msg);
    void RequestGame(Conn* conn, const Message& msg);
    void Delete(Conn* conn, const Message& msg);
    void Rename(Conn* conn, const Message& msg, bool paid);
    void MatrixCard(Conn* conn, const Message& msg);
    void AccountData(Conn* conn, const Message& msg, bool head);
    RoadCharacter* Find(const std::wstring& name);

    uint16_t m_gamePort;
    uint32_t m_gameAddress;
    std::vector<RoadCharacter> m_characters;
    std::map<Conn*, Session> m_sessions;
    RoadStore m_store;
};

}  // namespace standin
