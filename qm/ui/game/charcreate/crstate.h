// The state bar of character creation: the six create states as a row of
// steps, the passed ones marked, the current one labelled; a click on a step
// jumps to its state. It also moves the pre-game scene's camera to the
// preset of each state.
#pragma once

#include "engine/frame/frame.h"

int CrStateProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int CrStateStepProc(const FrameMsgHdr* hdr, void* p1, void* p2);

const unsigned LAYOUT_TYPES = 3;
// The step labels' text ids by create state.
unsigned CrStateLabelText(unsigned state);
// The camera preset of a create state below 6; once an appearance, body or
// name state was shown (*sticky, which it sets) the first three keep the
// select camera.
unsigned CrStateCameraPreset(unsigned state, bool* sticky);
