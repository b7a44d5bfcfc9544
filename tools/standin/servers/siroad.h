// The stand-in authentication server's main road, as a player walks it: the
// hello, the login (the login library's token checked), the account's data
// with its character list, choosing a character to play, and the way to the
// game server (the stand-in itself, as the client's port serves both).
// The login library's rules (tools/standin/portal) decide the password; the
// server adds one account rule so that tests and a client run by hand can
// ask for each outcome:
//   "drop@example.com": the server closes the connection once the login
//   request arrives, mid-login;
//   any other: logged in with the characters below.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/standin/siserver.h"

namespace standin {

const unsigned ROAD_NAME_CHARS = 20;

struct RoadCharacter {
    const wchar_t* name;
    uint8_t guid[16];
    uint32_t appearance;  // the summary's packed appearance word
};

// The account's characters in the order the server sends them (not by name).
const std::vector<RoadCharacter>& RoadCharacters();
// Extra character slots the account owns (account list type 1).
const unsigned ROAD_EXTRA_SLOTS = 1;
// The territory the login data announces.
const uint32_t ROAD_TERRITORY = 2;
// The agreement version the account accepted: the current one of its
// territory, so that the login asks for no agreement.
const uint32_t ROAD_AGREEMENT_VERSION = 23;
// The select reply's error for a name the account does not hold.
const uint32_t ROAD_ERROR_NO_CHARACTER = 36;
// The login reply's error for a token the login library did not hand out.
const uint32_t ROAD_ERROR_BAD_TOKEN = 227;
extern const wchar_t ROAD_DROP_ACCOUNT[];

// The summary record the list carries for a character: the oldest form, the
// appearance word alone.
std::vector<uint8_t> RoadSummary(const RoadCharacter& character);

class Road {
public:
    // gamePort: where the game server listens on 127.0.0.1.
    explicit Road(uint16_t gamePort) : m_gamePort(gamePort) {}
    // Answers an authentication message of the road; false when it is not one.
    bool Answer(Conn* conn, const Message& msg);
    // What the road saw, for logs and tests: "login", "select NAME", ...
    std::vector<std::string> TakeSteps();

private:
    void Login(Conn* conn, const Message& msg);
    void Select(Conn* conn, const Message& msg);
    void RequestGame(Conn* conn, const Message& msg);
    void Step(const std::string& step);

    uint16_t m_gamePort;
    std::vector<std::string> m_steps;
};

}  // namespace standin
