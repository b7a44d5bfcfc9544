/*
 * Turns the player's game position into a world map cell and reports the cell to the client
 * whenever it changes. The first report is preceded by the field's size, the player's flags, the
 * travel unlocks and the markers, so the field is there before a cell is named in it.
 */
#include "tools/standin/servers/siworldmap.h"

#include <cmath>

#include "tools/standin/servers/simarkers.h"
#include "tools/standin/servers/sitravel.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    S_EXPLORED_FIELD = 0x2a0,  // width, height
    S_EXPLORED_CELL = 0x2a1,   // x, y
    S_PLAYER_FLAGS = 0x1cd,    // flags
    PLAYER_FLAG_WALK_BY_MAP = 0x4,
};
const uint32_t v = MSG_FIELD_U32;

}  // namespace

void WorldMapServerDefs(Defs* defs) {
    const uint32_t field[] = {S_EXPLORED_FIELD, v, v}, cell[] = {S_EXPLORED_CELL, v, v}, flags[] = {S_PLAYER_FLAGS, v};
    defs->Add(field, 3);
    defs->Add(cell, 3);
    defs->Add(flags, 2);
    MarkerServerDefs(defs);
}

MsgBuilder ExploredField(uint32_t width, uint32_t height) {
    return MsgBuilder(S_EXPLORED_FIELD).V(width).V(height);
}

MsgBuilder ExploredCell(uint32_t x, uint32_t y) {
    return MsgBuilder(S_EXPLORED_CELL).V(x).V(y);
}

// Game y grows upward and map y downward, hence the opposite signs. The entry point (2400, -1700)
// gives mx = 480 + 5472 / 96 = 537 and my = 200 + 4772 / 96 = 249.7, so cell (16, 7).
void WorldMapCellOf(float x, float y, int32_t cell[2]) {
    const float mx = WORLD_MAP_ORIGIN[0] + (x + WORLD_MAP_HALF) / WORLD_MAP_UNIT;
    const float my = WORLD_MAP_ORIGIN[1] + (WORLD_MAP_HALF - y) / WORLD_MAP_UNIT;
    cell[0] = (int32_t)std::floor(mx / WORLD_MAP_CELL);
    cell[1] = (int32_t)std::floor(my / WORLD_MAP_CELL);
}

void ExploredWalk::Send(Conn* conn, float playerX, float playerY, const std::function<void(const std::string&)>& step) {
    if (!m_asked)
        return;
    if (!m_sent) {
        m_sent = true;
        standin::Send(conn, ExploredField(WORLD_MAP_FIELD[0], WORLD_MAP_FIELD[1]));
        step("explored field");
        // The player may walk by the world map and travel to the maps unlocked (sitravel.h).
        standin::Send(conn, MsgBuilder(S_PLAYER_FLAGS).V(PLAYER_FLAG_WALK_BY_MAP | TRAVEL_PLAYER_FLAG));
        standin::Send(conn, TravelUnlocked(0, TRAVEL_UNLOCKED_BITS));
        SendMarkers(conn, step);
    }
    int32_t cell[2];
    WorldMapCellOf(playerX, playerY, cell);
    // The starting cell (-1, -1) lies off the map, so the first position gets through. Just the
    // last cell is remembered: walking back into an earlier one sends it again.
    if (cell[0] == m_cell[0] && cell[1] == m_cell[1])
        return;
    m_cell[0] = cell[0], m_cell[1] = cell[1];
    standin::Send(conn, ExploredCell((uint32_t)cell[0], (uint32_t)cell[1]));
    step("explored cell " + std::to_string(cell[0]) + " " + std::to_string(cell[1]));
}

}  // namespace standin
