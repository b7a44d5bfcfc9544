// 4 x 4 matrices of the draw code (row vectors: v' = v M).
#include <cmath>
#include <cstring>

#include "engine/gr/dx9/dx9draw.h"

// Multiplies, transposes and inverts matrices for the draw code without keeping any state. Each
// function builds its result in a local array and copies it out last, so out may be one of the
// inputs. With row vectors, the product a b applies a first and b second.
void Dx9MatMul(const float a[4][4], const float b[4][4], float out[4][4]) {
    float r[4][4];
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    memcpy(out, r, sizeof(r));
}

void Dx9MatTranspose(const float a[4][4], float out[4][4]) {
    float r[4][4];
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            r[i][j] = a[j][i];
    memcpy(out, r, sizeof(r));
}

// The s values are minors of rows 0 and 1, the c values those of rows 2 and 3. Sharing them
// between the determinant and all sixteen cofactors saves working out each 3 x 3 determinant
// separately.
void Dx9MatInverse(const float a[4][4], float out[4][4]) {
    // Cofactors by 2 x 2 minors of the upper and lower row pairs.
    const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1], s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3], s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3], s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3], c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2], c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2], c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];
    // Each s is paired with the c of the two other columns: s0 uses columns 0 and 1, c5 columns 2
    // and 3.
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // A mirrored matrix has a negative determinant and an inverse all the same.
    if (std::fabs(det) <= 1e-8f) {
        // Small scales end here too: a uniform scale of 0.002 has determinant 8e-9 and gives
        // zeros, while 0.003 gives 2.7e-8 and is inverted.
        memset(out, 0, 16 * sizeof(float));
        return;
    }
    const float k = 1 / det;
    float r[4][4];
    r[0][0] = (a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3) * k;
    r[0][1] = (-a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3) * k;
    r[0][2] = (a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3) * k;
    r[0][3] = (-a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3) * k;
    r[1][0] = (-a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1) * k;
    r[1][1] = (a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1) * k;
    r[1][2] = (-a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1) * k;
    r[1][3] = (a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1) * k;
    r[2][0] = (a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0) * k;
    r[2][1] = (-a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0) * k;
    r[2][2] = (a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0) * k;
    r[2][3] = (-a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0) * k;
    r[3][0] = (-a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0) * k;
    r[3][1] = (a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0) * k;
    r[3][2] = (-a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0) * k;
    r[3][3] = (a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0) * k;
    memcpy(out, r, sizeof(r));
}
