// What the net stream file offers tests.
#pragma once

#include <cstdint>

namespace tonal {

// The status lines and headers of an open's replies, redirects included, must
// all have come within this time (15 s, or this).
void NetSetOpenLimit(uint32_t ms);

}  // namespace tonal
