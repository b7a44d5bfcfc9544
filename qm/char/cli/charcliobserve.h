// The observer's camera request: whether the observer camera follows the
// game's action (character message 0x25), in a send table of its own.
#pragma once

#include <cstdint>

const uint32_t CHAR_C_OBSERVE_CAMERA = 0x25;  // follow flag
void CharCliRequestObserve(bool follow);
void CharCliObserveChannelRegister();
