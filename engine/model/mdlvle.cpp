// The variable-length codes of stored key lists: signed 16-bit differences,
// key times as differences from a linear prediction, and rotations as three
// angle differences turned into quaternions on one hemisphere.
#include <cmath>
#include <cstring>

#include "base/rtl/endian.h"
#include "base/rtl/log.h"
#include "engine/model/mdldecompint.h"

namespace {

// Writes the float's bit pattern as a 32-bit word; memcpy reads it without breaking the aliasing
// rules.
void AppendF32(TArray<uint8_t>* out, float value) {
    uint32_t bits;
    memcpy(&bits, &value, 4);
    MdlAppendU32(out, bits);
}

// Returns false so that a caller can log and fail in one statement. Levels 0 to 2 mean that the
// first, second or third byte is missing, 3 that the third holds too many bits.
bool SignedParseError(int level) {
    LogPrintf(LOG_ERROR, L"ExpandSignedDeltaVLEToWord() parse error lvl(%d)", level);
    return false;
}

// Levels 0 to 3 mean that byte two to five is missing, 4 that the fifth holds too many bits, 5
// that a time ran backwards.
bool DeltaParseError(int level) {
    LogPrintf(LOG_ERROR, L"ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", level);
    return false;
}

// Row-major 3x3 matrices.
struct Mat3 {
    float m[3][3];
};

Mat3 Matrix3Multiply(const Mat3& a, const Mat3& b) {
    Mat3 r;
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    }
    return r;
}

// Writes x, y, z, w for matrices that act on row vectors. The component taken from the square root
// is the divisor for the others, so each branch picks one that is not near zero.
void QuaternionFromMatrix(const Mat3& r, float q[4]) {
    const float (*m)[3] = r.m;
    const float t = m[0][0] + m[1][1] + m[2][2];
    // The trace is 4 * w * w - 1, so here w is above one half and e is 2 * w.
    if (t > 0) {
        const float e = std::sqrt(t + 1);
        const float f = 0.5f / e;
        q[3] = e / 2;
        q[0] = (m[1][2] - m[2][1]) * f;
        q[1] = (m[2][0] - m[0][2]) * f;
        q[2] = (m[0][1] - m[1][0]) * f;
        return;
    }
    float e;
    unsigned big;
    // Otherwise the largest diagonal element names the largest of x, y and z. A half turn about x
    // has the diagonal (1, -1, -1): e is 2 and the result is (1, 0, 0, 0).
    if (m[1][1] < m[0][0] && m[0][0] > m[2][2]) {
        e = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1);
        big = 0;
    } else if (m[1][1] > m[2][2]) {
        e = std::sqrt(m[1][1] - m[0][0] - m[2][2] + 1);
        big = 1;
    } else {
        e = std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1);
        big = 2;
    }
    const float f = e != 0 ? 0.5f / e : e;
    if (big == 0) {
        q[0] = e / 2;
        q[3] = (m[1][2] - m[2][1]) * f;
        q[1] = (m[1][0] + m[0][1]) * f;
        q[2] = (m[2][0] + m[0][2]) * f;
    } else if (big == 1) {
        q[1] = e / 2;
        q[3] = (m[2][0] - m[0][2]) * f;
        q[2] = (m[2][1] + m[1][2]) * f;
        q[0] = (m[1][0] + m[0][1]) * f;
    } else {
        q[2] = e / 2;
        q[3] = (m[0][1] - m[1][0]) * f;
        q[0] = (m[2][0] + m[0][2]) * f;
        q[1] = (m[2][1] + m[1][2]) * f;
    }
}

}  // namespace

// The first byte holds a continuation bit, a minus bit (0x40) and the six low bits; the sum wraps
// at 16 bits. Bytes C5 02 give 5 + (2 << 6) = 133 to subtract, so 100 becomes 65503. On failure
// neither *in nor *out changes.
bool ExpandSignedDeltaVLEToWord(const uint8_t** in, const uint8_t* end, uint16_t* out, uint16_t previous) {
    const uint8_t* p = *in;
    if (p == end)
        return SignedParseError(0);
    const uint8_t first = *p++;
    uint32_t value = first & 0x3F;
    if (first & 0x80) {
        if (p == end)
            return SignedParseError(1);
        const uint8_t second = *p++;
        value |= (uint32_t)(second & 0x7F) << 6;
        if (second & 0x80) {
            if (p == end)
                return SignedParseError(2);
            const uint8_t third = *p++;
            // 6 + 7 bits are already read, so three remain of 16; the mask also refuses a
            // continuation bit, as there is no fourth byte.
            if (third & 0xF8)
                return SignedParseError(3);
            value |= (uint32_t)third << 13;
        }
    }
    *out = (uint16_t)(first & 0x40 ? previous - value : previous + value);
    *in = p;
    return true;
}

// On failure *in stays put, but values decoded so far remain appended to out, so the caller must
// discard them.
bool ExpandUnsignedDeltaDeltaVLEToDword(TArray<uint8_t>* out, const uint8_t** in, const uint8_t* end,
                                        unsigned count) {
    const uint8_t* p = *in;
    uint32_t last1 = 0, last2 = 0;
    for (unsigned k = 0; k < count; ++k) {
        if (p == end)
            return false;
        const uint8_t first = *p++;
        uint32_t magnitude = first & 0x3F;
        bool more = (first & 0x80) != 0;
        // Bytes two to four carry seven bits each, the fifth the top five.
        for (unsigned level = 0; more; ++level) {
            if (p == end)
                return DeltaParseError((int)level);
            const uint8_t b = *p++;
            if (level == 3) {
                // 6 + 3 * 7 = 27 bits are read by now, which leaves five of 32.
                if (b & 0xE0)
                    return DeltaParseError(4);
                magnitude |= (uint32_t)b << 27;
                break;
            }
            magnitude |= (uint32_t)(b & 0x7F) << (6 + 7 * level);
            more = (b & 0x80) != 0;
        }
        // Continues the last step, so evenly spaced keys cost one byte each: after 100 and 200 the
        // prediction is 300 and the magnitude 0. Before the first key both values count as 0.
        const uint32_t predicted = 2 * last1 - last2;
        // The sign bit works the other way round from the 16-bit code: here 0x40 adds.
        const uint32_t value = first & 0x40 ? predicted + magnitude : predicted - magnitude;
        // Key times may repeat but not fall.
        if (value < last1) {
            LogPrintf(LOG_ERROR, L"ExpandUnsignedDeltaDeltaVLEToDword() decomp error %u %u %u %u", value, last1,
                      last2, magnitude);
            return DeltaParseError(5);
        }
        MdlAppendU32(out, value);
        last2 = last1;
        last1 = value;
    }
    *in = p;
    return true;
}

// The input holds all key times first, then three angle differences per key. The output has the
// same order: count times, then four floats per key. *in moves only when everything succeeded.
bool ExpandEulerVLEToQuaternion(TArray<uint8_t>* out, const uint8_t** in, const uint8_t* end, unsigned count) {
    const uint8_t* p = *in;
    if (!ExpandUnsignedDeltaDeltaVLEToDword(out, &p, end, count))
        return false;
    // Maps 0..65535 onto -pi..pi, so 32768 is almost no turn.
    const float k = 2 * 3.14159265f / 65535;
    const float pi = 3.14159265f;
    // Running angles, one per axis. They start at code 0, which stands for -pi, not for no turn.
    uint16_t angles[3] = {};
    float previous[4] = {};
    for (unsigned key = 0; key < count; ++key) {
        Mat3 axes[3];
        for (unsigned a = 0; a < 3; ++a) {
            if (!ExpandSignedDeltaVLEToWord(&p, end, &angles[a], angles[a]))
                return false;
            const float radians = (float)angles[a] * k - pi;
            const float c = std::cos(radians), s = std::sin(radians);
            const Mat3 x = {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
            const Mat3 y = {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
            const Mat3 z = {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
            axes[a] = a == 0 ? x : a == 1 ? y : z;
        }
        // With row vectors this product turns about x first, then y, then z; another order gives
        // another rotation.
        Mat3 r = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        for (const Mat3& axis : axes)
            r = Matrix3Multiply(r, axis);
        float q[4];
        QuaternionFromMatrix(r, q);
        const float lengthSq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
        // Written as a negated test so that a NaN length fails too.
        if (!(std::fabs(lengthSq - 1) <= 0.1f))
            return false;
        // q and -q are the same rotation. The first key gets w >= 0 and each later key the sign
        // nearer to its predecessor, so that blending between neighbours takes the short way.
        const bool flip = key == 0 ? q[3] < 0
                                   : q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] +
                                             q[3] * previous[3] < 0;
        for (unsigned i = 0; i < 4; ++i) {
            if (flip)
                q[i] = -q[i];
            // Stored after the flip, as the next key must be compared with what was written.
            previous[i] = q[i];
            AppendF32(out, q[i]);
        }
    }
    *in = p;
    return true;
}

// Depends on byte order, and the shift drops the top bit at each step. Empty input returns the
// start value; the single byte 1 gives (0xa20b56f5 ^ 1 ^ 4) << 1 = 0x4416ade0.
uint32_t MdlDecompChecksum(const void* data, unsigned bytes) {
    uint32_t h = 0xa20b56f5;
    const uint8_t* p = (const uint8_t*)data;
    for (unsigned i = 0; i < bytes; ++i)
        h = (h ^ p[i] ^ ((uint32_t)p[i] << 2)) << 1;
    return h;
}
