// The stand-in game server's map markers, in a table of its own: with the
// world map's explored field it names three markers of the generated map's
// world (0x2a2 {id, x, y as float bits, team colour, flags, icon, tip}, this
// client's own number): an inn on the map, explored; a stone in a cell not
// explored; and a beacon shown without exploration. 0x2a3 {id} takes a marker
// away. See qm/char/cli/charclimarkermsg.cpp for the client's side.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/standin/siauth.h"
#include "tools/standin/siserver.h"

namespace standin {

struct StandinMarker {
    uint32_t id;
    float worldMap[2];  // where it lies on the world map
    uint32_t flags, icon, tip;
};
const StandinMarker STANDIN_MARKERS[] = {
    {1, {520, 250}, 0, 310501, 61201},
    {2, {624, 240}, 0, 310502, 61202},
    {3, {600, 232}, 0x1, 310503, 61203},
};

void MarkerServerDefs(Defs* defs);
MsgBuilder MapMarker(const StandinMarker& marker);
MsgBuilder MapMarkerGone(uint32_t id);
// Every marker, a step "marker ID" each.
void SendMarkers(Conn* conn, const std::function<void(const std::string&)>& step);

}  // namespace standin
