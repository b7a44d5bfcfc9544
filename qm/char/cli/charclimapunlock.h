// The maps the character has unlocked: one bit a mission, least significant
// first in 32-bit words. The services send one word at a time (this
// client's own id); a word past the missions' is refused with a log line.
#pragma once

#include <cstdint>

const unsigned CHAR_MAP_UNLOCKED_WORDS = 28;  // 877 missions
const uint32_t CHAR_S_MAP_UNLOCKED = 0x2a4;   // word index, bits
// The stored words (wordCount of them; 0 before the services sent any).
const uint32_t* CharCliMapGetUnlocked(unsigned* wordCount);
bool CharCliMapIsUnlocked(unsigned mission);
// false, with a log line, for an index at or past CHAR_MAP_UNLOCKED_WORDS.
bool CharCliMapSetUnlockedWord(uint32_t index, uint32_t bits);
void CharCliMapUnlockedChannelRegister();
