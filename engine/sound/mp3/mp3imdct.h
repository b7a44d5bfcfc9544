// The inverse MDCT's shared constants. A 36-point transform is an 18-point
// DCT-IV whose outputs are read out with signs; the DCT-IV splits into two
// 9-point transforms. The output scaling of that split and the read-out signs
// are folded into the windows.
#pragma once

// Windows of block types 0, 1 and 3, prepared by Mp3PrepareImdctWindow.
extern float s_mp3ImdctWindows[3][36];
void Mp3PrepareImdctWindow(const float window[36], float prepared[36]);

// The DCT-IV outputs that make the 36 transform outputs.
inline int Mp3Imdct36Source(int i) {
    return i < 9 ? 9 + i : i < 27 ? 26 - i : i - 27;
}

struct Mp3ImdctConstants {
    float dct9[9][4];     // cos(pi m (2n + 1) / 18), m = 0-8, n = 0-3
    float oddScale[9];    // 1 / (2 cos(pi (2n + 1) / 36))
    float dct6[6][6];     // cos(pi / 6 (n + 1/2) (k + 1/2))
    float shortWindow[12];
};
extern Mp3ImdctConstants s_mp3Imdct;
void Mp3BuildImdctConstants();
