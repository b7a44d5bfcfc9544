// Constant alpha tables shared by the whole image library.
#pragma once

// [alpha][value]: value weighted by a 4-bit alpha, rounded so that the
// weights of alpha and 15 - alpha always add up to the value exactly.
extern const unsigned g_alphaBlendTable[16][256];
// [alpha]: a 4-bit alpha widened to 8 bits, in the alpha byte of a pixel word.
extern const unsigned g_alphaExpandTable[16];

// Checks both tables against their formulas; a mismatch is fatal. Runs while
// globals initialise; calling it again is harmless.
void ImgAlphaInit();
