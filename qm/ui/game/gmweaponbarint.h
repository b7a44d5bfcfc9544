// What the weapon bar and its slots share.
#pragma once

#include "qm/ui/game/gmweaponbar.h"

enum : unsigned {
    GM_WEAPON_SLOT_MSG_ACTIVE = 0x100000e7,  // p1: 1 active, 0 not (the bar's highlight)
};
const unsigned GM_WEAPON_SLOT_NOTIFY_SELECT = 6;  // param: the slot's set
