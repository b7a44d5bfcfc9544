// The stand-in game server's buffs, in a table of its own: once asked, the
// player gets buffs of three skills (one of them twice, one timed), a morale
// and a counter, and maintains one on the standing figure, and is told its experience, its
// statistics and its faction maxima; the client's request to drop a
// maintained buff (0x2f) is answered with its end, the reports (0x26,
// 0x27) only seen. The messages are the buff channel's (see
// qm/char/cli/charclibuffmsg.cpp for the client's side).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

// The buffs given, in the order they are sent: {skill, value, buff id, seconds (0 untimed)}.
struct BuffGiven {
    uint32_t skill;
    int32_t value;
    uint32_t buffId;
    float seconds;
};
const BuffGiven BUFFS_GIVEN[] = {{1, 4, 101, 0}, {2, 7, 102, 60}, {3, 2, 103, 0}, {1, 9, 104, 0}};
// The player's morale and counter.
const int32_t BUFF_MORALE = 110;
const uint32_t BUFF_COUNTER = 3;
// The buff the player maintains on the standing figure.
const uint32_t BUFF_UPKEEP_SKILL = 4, BUFF_UPKEEP_ID = 201;

// The statistics given {statistic, value} and the faction maxima (factions 0..3).
const uint32_t BUFF_STATS_GIVEN[][2] = {{1, 1200}, {2, 5000}, {3, 300}, {4, 800}, {11, 4000},
                                        {12, 9000}, {13, 42}, {14, 100}};
const uint32_t BUFF_FACTION_MAX[] = {10000, 10000, 10000, 5000};

void BuffClientDefs(Defs* defs);
void BuffServerDefs(Defs* defs);

MsgBuilder BuffAdded(uint32_t agent, uint32_t skill, int32_t value, uint32_t buffId, uint32_t source,
                     float seconds);                                                            // 0x200
MsgBuilder BuffRemoved(uint32_t agent, uint32_t buffId);                                        // 0x202
MsgBuilder BuffUpkeepAdded(uint32_t agent, uint32_t skill, int32_t value, uint32_t buffId, uint32_t target);  // 0x203
MsgBuilder BuffUpkeepRemoved(uint32_t agent, uint32_t buffId);                                  // 0x204
MsgBuilder BuffCounter(uint32_t agent, uint32_t counter);                                       // 0x205
MsgBuilder BuffMorale(uint32_t agent, int32_t morale);                                          // 0x206
MsgBuilder BuffStat(uint32_t stat, uint32_t value);                                             // 0x207
MsgBuilder BuffFactionMax(uint32_t faction, uint32_t max);                                      // 0x208

// One player's buffs as the server keeps them.
class BuffBook {
public:
    // Once: the buffs on the player and the one it maintains on the target.
    void Give(Conn* conn, uint32_t player, uint32_t target, const std::function<void(const std::string&)>& step);
    // Answers a buff message of the client; false when it is not one.
    bool Answer(Conn* conn, const Message& msg, const std::function<void(const std::string&)>& step);

private:
    bool m_given = false;
    uint32_t m_agent = 0;
    bool m_upkeep = false;
};

}  // namespace standin
