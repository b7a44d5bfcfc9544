// Inside forms: the hooks of the frame core they answer, and the tests' view.
#pragma once

#include "engine/frame/frmint.h"

void FrameFormFillHooks(FrameHooks* hooks);
void FrFormShutdown();  // forgets every form
unsigned FrFormCount();
