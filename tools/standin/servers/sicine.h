// The stand-in game server's cinematics, in a table of their own: a test asks
// for a cinematic to begin (and later to end) for the players in the map; a
// skip from the client counts the player (one of one), which ends it. The
// messages are the character channel's (see qm/cinematic/cli/cinematiccli.h
// for the client's side).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

// The rows of what the server reads and writes.
void CinematicClientDefs(Defs* defs);
void CinematicServerDefs(Defs* defs);

MsgBuilder CinematicBegin(uint32_t resume);               // 0x1f0: 0 a new cinematic, 1 one resumed
MsgBuilder CinematicEnd();                                // 0x1f1
MsgBuilder CinematicSkipCount(uint32_t count, uint32_t total);  // 0x1f2

// One map's cinematic: begins and ends asked for, each sent once by the
// first Send after it; a skip of the client ends a running one at once.
class Cinematics {
public:
    // resume: the begin's flag (1 shows the world between the bars at once).
    void Ask(bool begin, uint32_t resume = 0) { m_asked.push_back({begin, resume}); }
    // Sends what was asked; each message sent is a step ("cinematic begun", "cinematic ended").
    void Send(Conn* conn, const std::function<void(const std::string&)>& step);
    // Answers the client's skip; false for another message.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    struct Asked {
        bool begin;
        uint32_t resume;
    };
    std::vector<Asked> m_asked;
    bool m_running = false;
};

}  // namespace standin
