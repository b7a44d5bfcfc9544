// The stand-in game server's side of the world map, in a table of its own:
// asked (`RoadServers::WorldMapWorld`), it gives the player an explored field
// the size of world 0's (0x2a0 {width, height}, this client's own number)
// and explores the cells around the player's place as the player walks
// (0x2a1 {x, y}, each with the block of 3 x 3 around it); with the field the
// player's flags (0x1cd, this client's own number) let the player walk by the
// world map (flag 0x4). See
// qm/char/cli/charcliexploredmsg.cpp for the client's side.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

// World 0's field: 8192 x 16384 world-map units in cells of 32.
const uint32_t WORLD_MAP_FIELD[2] = {256, 512};
// Where the generated map lies on the world map (the mission's rectangle,
// tools/contentgen/minimapart.py), and the game units of its half side.
const float WORLD_MAP_ORIGIN[2] = {480, 200};
const float WORLD_MAP_HALF = 3072;
const float WORLD_MAP_UNIT = 96;
const float WORLD_MAP_CELL = 32;

void WorldMapServerDefs(Defs* defs);
MsgBuilder ExploredField(uint32_t width, uint32_t height);  // 0x2a0
MsgBuilder ExploredCell(uint32_t x, uint32_t y);            // 0x2a1
// The explored cell of a game point of the generated map.
void WorldMapCellOf(float x, float y, int32_t cell[2]);

// Once asked, the field and the player's cell; then each new cell the player walks into.
class ExploredWalk {
public:
    void Ask() { m_asked = true; }
    void Send(Conn* conn, float playerX, float playerY, const std::function<void(const std::string&)>& step);

private:
    bool m_asked = false, m_sent = false;
    int32_t m_cell[2] = {-1, -1};
};

}  // namespace standin
