// The character's equipment visibility: which of the cape, the helm and the
// two costume pieces its figure shows, two bits each (masks 0x3, 0xc, 0x30,
// 0xc0). The server says the whole word (this client's own 0x430); a change
// is raised to the UI as UI_MSG_EQUIP_VISIBILITY {bit word}.
#pragma once

#include <cstdint>

const unsigned UI_MSG_EQUIP_VISIBILITY = 0x1000006b;  // {bit word}
const uint32_t CHAR_VISIBILITY_BITS = 0xff;

uint32_t CharCliStatGetVisibility();
// A word with bits past the four selectors' is refused with a log line.
bool CharCliStatSetVisibility(uint32_t bits);
// Asks the server to set the bits under the mask (0x5d); bits outside the
// mask, or a mask past the selectors', are our own misuse.
void CharCliRequestSetEquipVisibility(uint32_t bits, uint32_t mask);
void CharCliVisibilityChannelRegister();
