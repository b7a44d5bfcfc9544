// Sound variables and callbacks: the teardown's share.
#pragma once

// Frees every callback, then every variable and their pool; both tables work again afterwards.
void SndVarDestroyAll();
