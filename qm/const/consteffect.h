// The effect records and the auras: game content from the constant tables'
// file. An effect names the model file it shows, and another for the regions
// that show the alternate art; an aura names the model a character wears
// while it lasts. What the file does not name shows nothing.
#pragma once

#include <cstdint>

const unsigned CONST_EFFECTS = 2077;  // effect ids below; CONST_EFFECTS means none
const unsigned CONST_AURAS = 256;

struct ConstEffect {
    uint32_t file;     // archive file id; 0 none
    uint32_t altFile;  // in the regions of the alternate art; 0 the same as file
};

// The record of an effect below CONST_EFFECTS (asserted).
const ConstEffect& ConstEffectGet(unsigned effect);
// The archive file of the aura's model; 0 for none and past the last.
uint32_t ConstAuraGet(unsigned aura);
