// Effect records, the NPC markers and the auras: the model files skills,
// gadgets and characters show, game content from the constant tables' file
// (none until it names them).
#pragma once

#include <cstdint>

const unsigned CONST_EFFECTS = 2077;  // effect ids below; CONST_EFFECTS also means none
const unsigned CONST_NPC_MARKERS = 256;
const unsigned CONST_AURAS = 256;

// An effect record: its model file and the file the alternative region
// shows (0 none).
struct ConstEffect {
    uint32_t file;
    uint32_t altFile;
};
// The record of an effect below CONST_EFFECTS (asserted); zeros for one the
// file does not name.
const ConstEffect& ConstEffectGet(unsigned effect);

// An NPC marker ("bang"): its model file, and the files of the marker for
// characters whose class has flag 0x40 or 0x80 (0 none).
const uint32_t CONST_NPC_MARKER_CLASS_A = 0x40;
const uint32_t CONST_NPC_MARKER_CLASS_B = 0x80;
struct ConstNpcBang {
    uint32_t file;
    uint32_t fileClassA;
    uint32_t fileClassB;
};
// The marker below CONST_NPC_MARKERS (asserted); zeros for one the file does
// not name.
const ConstNpcBang& ConstNpcBangGet(unsigned marker);

// The archive file of the aura's model, a character wears while it lasts; 0
// for none and past the last.
uint32_t ConstAuraGet(unsigned aura);
