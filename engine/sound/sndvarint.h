// Sound variables and callbacks: the teardown's share.
#pragma once

// Frees every callback, then every variable and their pool; both tables work again afterwards.
void SndVarDestroyAll();
// The variables alive, and whether one is.
unsigned SndVarCount();
bool SndVarExists(unsigned key);
