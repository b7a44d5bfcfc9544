// The key bindings a new account starts with: for each of the frame system's
// key slots, the code the slot is remapped to. Account preference blobs store
// only the slots that differ from this table, so it is part of their format.
#pragma once

const unsigned CONST_KEY_BINDINGS = 117;

// CONST_KEY_BINDINGS entries, slot 0 first.
const unsigned* ConstKeyGetDefaultBindings();
