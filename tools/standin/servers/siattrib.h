// The stand-in game server's attributes of the player, in a table of their
// own: once asked, the player's attributes and points (one raised and one
// lowered by effects, one at rank 0, one at the top rank), and a raise or a
// lower the client asks for (0x0f, 0x0e) applied at the step costs and
// answered with the whole list again. The messages are the attributes'
// channel's (see qm/char/cli/charcliattribmsg.cpp for the client's side).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

struct AttribGiven {
    uint32_t attribute, baseRank;
    int32_t level;  // base rank plus the effects on the player
};
const AttribGiven ATTRIBS_GIVEN[] = {{3, 4, 4}, {0, 5, 7}, {1, 0, 0}, {2, 12, 12}, {4, 3, 2}};
const uint32_t ATTRIB_POINTS_AVAIL = 6, ATTRIB_POINTS_TOTAL = 100;

void AttribClientDefs(Defs* defs);
void AttribServerDefs(Defs* defs);

// 0x209: {agent, available, total, count, count {attribute, base rank, level, flags}}.
MsgBuilder AttribList(uint32_t agent, uint32_t avail, uint32_t total, const std::vector<AttribGiven>& attribs);

class AttribBook {
public:
    void Give(Conn* conn, uint32_t player, const std::function<void(const std::string&)>& step);
    // Answers a raise or a lower of the client; false when it is not one.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    void Send(Conn* conn) const;
    bool m_given = false;
    uint32_t m_agent = 0, m_avail = ATTRIB_POINTS_AVAIL;
    std::vector<AttribGiven> m_attribs{std::begin(ATTRIBS_GIVEN), std::end(ATTRIBS_GIVEN)};
};

}  // namespace standin
