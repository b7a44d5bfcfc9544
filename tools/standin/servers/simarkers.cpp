/*
 * Converts the fixed markers from world-map units to game units and sends them one by one, noting
 * a step after each send. MapMarker and MapMarkerGone only build a message, so a caller can also
 * send one alone.
 */
#include "tools/standin/servers/simarkers.h"

#include <cstring>

#include "tools/standin/servers/siworldmap.h"
#include "tools/standin/simsgsend.h"

namespace standin {
namespace {

enum : uint32_t {
    S_MAP_MARKER = 0x2a2,       // id, x, y, colour, flags, icon, tip
    S_MAP_MARKER_GONE = 0x2a3,  // id
};
const uint32_t v = MSG_FIELD_U32;

// Copies the bytes, since a plain conversion would drop the fraction: 1.5f becomes 0x3fc00000, not
// 1.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

}  // namespace

void MarkerServerDefs(Defs* defs) {
    const uint32_t marker[] = {S_MAP_MARKER, v, v, v, v, v, v, v}, gone[] = {S_MAP_MARKER_GONE, v};
    defs->Add(marker, 8);
    defs->Add(gone, 2);
}

MsgBuilder MapMarker(const StandinMarker& m) {
    // World-map units back to the generated map's game units.
    const float x = (m.worldMap[0] - WORLD_MAP_ORIGIN[0]) * WORLD_MAP_UNIT - WORLD_MAP_HALF;
    // The y axis flips here: a marker at WORLD_MAP_ORIGIN lands at x = -WORLD_MAP_HALF, y =
    // +WORLD_MAP_HALF.
    const float y = WORLD_MAP_HALF - (m.worldMap[1] - WORLD_MAP_ORIGIN[1]) * WORLD_MAP_UNIT;
    return MsgBuilder(S_MAP_MARKER).V(m.id).V(Bits(x)).V(Bits(y)).V(0).V(m.flags).V(m.icon).V(m.tip);
}

MsgBuilder MapMarkerGone(uint32_t id) {
    return MsgBuilder(S_MAP_MARKER_GONE).V(id);
}

void SendMarkers(Conn* conn, const std::function<void(const std::string&)>& step) {
    for (const StandinMarker& m : STANDIN_MARKERS) {
        Send(conn, MapMarker(m));
        step("marker " + std::to_string(m.id));
    }
}

}  // namespace standin
