// The friend module's seams for its tests.
#pragma once

#include "qm/friend/friend.h"
#include "qm/net/cli/netcliapi.h"

// A name of 1 to 19 characters within its field of chars.
bool FriendNameIsValid(const wchar_t name[], unsigned chars);
// A notice's value: bits 0-7 the status (0..4), bits 8-15 the category (0
// removed, 1 or 2); false for anything else.
bool FriendUnpackNotice(uint32_t value, unsigned* category, unsigned* status);
void FriendOnNotice(const NetCliFriendNotice& notice);
