// What the creation context's tests put in place of the program: the clock,
// the random numbers and every call into the rest of the client.
#pragma once

#include <cstdint>

struct CrContextServices {
    unsigned (*now)();     // ms
    unsigned (*random)();  // 32 bits
    void (*broadcast)(unsigned msg, uintptr_t param);
    void (*sendProfession)(unsigned campaign, unsigned profession);
    void (*sendSlotColor)(unsigned equipSlot, unsigned color);
    uint32_t (*equippedItem)(unsigned equipSlot);  // the player's inventory; 0 none
    unsigned (*itemEquipSlot)(uint32_t item);      // CR_EQUIP_NONE when not equipped
    void (*dropIcon)(uint32_t item);
    void (*setMusic)(unsigned state, uint32_t value);
    void (*setCharFlag)(unsigned pref, bool value);
    void (*setTextGender)(unsigned female);
};
// Null: the program's own.
void CrContextTestSetServices(const CrContextServices* services);
