// The constant tables the agent views' tests read: a mission's flags and a
// glow, or a chunk of rows {index, words...}, loaded through the constant tables' own test writers (in a file of
// their own: those writers' names clash with the recording device's).
#pragma once

#include <cstdint>
#include <vector>

namespace avtest {

bool LoadTables(unsigned mission, uint32_t missionFlags, unsigned glow, uint32_t glowColor);
bool LoadTableRows(uint32_t chunk, const std::vector<std::vector<uint32_t>>& rows);

}  // namespace avtest
