// The appearance pickers of create state 3: four grids of live thumbnails,
// one per free appearance property (hair style, hair colour, face, skin
// colour), four columns wide, with key navigation; the one under the mouse
// is active.
#pragma once

#include "engine/frame/frame.h"

int CrAppearanceGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CrAppearancePickProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The navigation keys: down, left, right, up.
enum : unsigned {
    CR_KEY_DOWN = 28,
    CR_KEY_LEFT = 29,
    CR_KEY_RIGHT = 30,
    CR_KEY_UP = 31,
};
const unsigned CR_PICK_COLUMNS = 4;
const unsigned CR_PICK_CHOICES = 16;
const float CR_PICK_PITCH = 73;
const float CR_PICK_WIDTH = 308;

// The choice a key moves to from cur among count choices; -1 when the key
// moves nothing (another key, or no choices).
int CrAppearancePickNavigate(unsigned count, unsigned cur, unsigned key);
// Where choice i sits in a picker of that height, and the picker's size.
void CrAppearanceChoicePos(unsigned index, float pickerHeight, float* x, float* y);
void CrAppearancePickMeasure(unsigned count, float* width, float* height);
