// Character creation at the stand-ins, in a table of its own: an account
// with room for a new character beside the road's three, so that the select
// screen offers Create. The road (siroad.h) asks it for the account's slots.
//   "create@example.com": the road's characters and one free slot more.
#pragma once

#include <cstdint>

namespace standin {

extern const wchar_t ROAD_CREATE_ACCOUNT[];
const unsigned CREATE_EXTRA_SLOTS = 1;  // beyond the road's own

// The character slots the portal account whose user id this is owns beyond
// the road's: CREATE_EXTRA_SLOTS for the creation account, else 0.
unsigned CreateExtraSlots(const uint8_t userId[16]);

}  // namespace standin
