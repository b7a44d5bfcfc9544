#include "qm/agentview/tests/avtables.h"

#include "qm/const/tests/consttest.h"

namespace avtest {

bool LoadTables(unsigned mission, uint32_t missionFlags, unsigned glow, uint32_t glowColor) {
    const MissionRow row = {mission, {{CONST_MISSION_WORD_FLAGS, missionFlags}}};
    return LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk({row})},
                                  {CONST_CHUNK_GLOWS, Rows({{glow, 0, glowColor}})}}));
}

bool LoadTableRows(uint32_t chunk, const std::vector<std::vector<uint32_t>>& rows) {
    return LoadGuarded(Container({{chunk, Rows(rows)}}));
}

}  // namespace avtest
