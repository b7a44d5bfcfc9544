// The constant tables the character views' tests read: a mission's flags and
// a glow, loaded through the constant tables' own test writers (in a file of
// their own: those writers' names clash with the recording device's).
#pragma once

#include <cstdint>

namespace avtest {

bool LoadTables(unsigned mission, uint32_t missionFlags, unsigned glow, uint32_t glowColor);

}  // namespace avtest
