/*
 * Turns the direction from the listener to a 3D channel into levels for the speakers of the
 * current mode. An update works out an angle, fills a matrix of speaker rows by input columns,
 * mixes in the channel's 2D setting when the 3D pan level is below 1, and hands the result to the
 * inherited level methods. A single column goes out as one speaker mix, several go out row by row.
 * Voices without the 3D mode bit or without a parent are left untouched.
 */
#include "external/src/tonal/src/tonal_channelreal3d.h"

#include <cmath>
#include <cstring>

#include "external/src/tonal/src/tonal_channeli.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_speakermix.h"
#include "external/src/tonal/src/tonal_systemi.h"

namespace tonal {

namespace {

// Indexed by speaker mode, this divides the level of a sound that has no direction. The zeros at 0
// and 1 are never used as divisors, because update3D builds levels just for modes 2 to 7.
constexpr int32_t kSpeakersUsed[8] = {0, 0, 2, 4, 5, 5, 7, 5};

// Places an input channel across the spread, from -1 at the left end to 1 at the right. The
// default case divides by channels - 1, so at least two channels are needed; three channels give
// -1, 0 and 1.
float Offset(int32_t channel, int32_t channels) {
    switch (channels) {
    case 4:
        return channel == 0 ? -1.0f : (channel == 1 ? 1.0f : 0.0f);
    case 6: {
        constexpr float offsets[6] = {-0.5f, 0.5f, 0, 0, -1, 1};
        return offsets[channel];
    }
    case 8: {
        constexpr float offsets[8] = {-0.333f, 0.333f, 0, 0, -1, 1, -0.667f, 0.667f};
        return offsets[channel];
    }
    default:
        return 2.0f * float(channel) / float(channels - 1) - 1.0f;
    }
}

// Constant-power pan between the two speakers of the ring around `angle`.
void PlaceBetweenSpeakers(const SystemI* system, int32_t angle, float* column, int32_t stride) {
    // The order list ends at the first null or after eight entries. The search below relies on it
    // running by rising angle. At most two entries of the column are written, so the caller must
    // pass it zeroed.
    int32_t count = 0;
    while (count < 8 && system->speakerOrder[count])
        ++count;
    // A lone speaker would be both ends of its own span, and the second write would replace the
    // first, so it simply gets the full level.
    if (count == 1) {
        column[system->speakerOrder[0]->index * stride] = 1.0f;
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const Speaker* k = system->speakerOrder[i];
        const Speaker* l = system->speakerOrder[(i + 1) % count];
        const int32_t K = k->angle;
        // The last speaker pairs with the first one, a full turn further on. With speakers at 30
        // and 330 degrees, an angle of 10 is found as 370 between 330 and 390: f is 40/60, giving
        // 0.577 at 330 and 0.816 at 30.
        const int32_t L = i + 1 == count ? l->angle + 360 : l->angle;
        for (int32_t a : {angle, angle + 360}) {
            if (K <= a && a < L) {
                const float f = float(a - K) / float(L - K);
                column[k->index * stride] = std::sqrt(1.0f - f);
                column[l->index * stride] = std::sqrt(f);
                return;
            }
        }
    }
}

}  // namespace

void ChannelReal3D::blend2D(float (*m)[SPEAKER_MIX_MAX_INPUTS], int32_t columns, float p3) const {
    float levels[8];
    if (parent->speakerKind == SPEAKERKIND_PAN) {
        // This is a balance, not a power pan: the nearer side stays at 1 and the other falls. A
        // pan of 0.5 gives q = 0.75, so left is 0.5 and right is 1.
        const float q = (parent->pan + 1.0f) * 0.5f;
        const float l = q <= 0.5f ? 1.0f : 2.0f * (1.0f - q);
        const float r = q <= 0.5f ? 2.0f * q : 1.0f;
        const bool pair = columns == 2 && !(sound && (sound->mode & 0x10000000));
        const float pan2[8] = {l, r, 0, 0, 0, 0, 0, 0};
        const float pan8[8] = {l, r, 1, 1, l, r, l, r};
        memcpy(levels, pair ? pan2 : pan8, sizeof(levels));
    } else {
        memcpy(levels, parent->speakerMix, sizeof(levels));
    }
    // The mix matrix comes back packed, with rows in the mode's own order and `count` entries
    // each. The loop below scatters them to speaker numbers so they line up with `m`; a count of
    // zero leaves the 2D share silent.
    float flat[SPEAKER_MIX_LEVELS * SPEAKER_MIX_MAX_INPUTS];
    int32_t rows = 0, count = 0;
    const uint32_t mask = sound ? sound->speakerMask : 0;
    const int32_t kind = (mask & 0x10000000) ? SPEAKER_MASK_CENTRE : ((mask & 0x20000000) ? SPEAKER_MASK_PAIRS : 0);
    SpeakerMixMatrix(levels, system->speakerMode, columns, kind, flat, &rows, &count);
    float flat2D[8][SPEAKER_MIX_MAX_INPUTS] = {};
    int32_t row = 0;
    for (const int8_t* s = SpeakerMixRows(system->speakerMode); count && *s >= 0; ++s, ++row)
        for (int32_t c = 0; c < columns; ++c)
            flat2D[*s][c] = flat[row * count + c];
    // At p3 = 0.25, a 2D level of 1 and a 3D level of 0.4 blend to 0.75 + 0.1 = 0.85.
    for (int32_t s = 0; s < 8; ++s)
        for (int32_t c = 0; c < columns; ++c)
            m[s][c] = (1.0f - p3) * flat2D[s][c] + p3 * m[s][c];
}

void ChannelReal3D::foldToTwo(float (*m)[SPEAKER_MIX_MAX_INPUTS], int32_t columns) const {
    for (int32_t c = 0; c < columns; ++c) {
        float levels[8], folded[SPEAKER_MIX_LEVELS] = {};
        // The column is copied out first, because its own entries are overwritten with the folded
        // result below.
        for (int32_t s = 0; s < 8; ++s)
            levels[s] = m[s][c];
        int32_t rows = 0, count = 0;
        SpeakerMixMatrix(levels, SPEAKERMODE_PROLOGIC, 1, SPEAKER_MASK_PLAIN, folded, &rows, &count);
        for (int32_t s = 0; s < 8; ++s)
            m[s][c] = s < 2 ? folded[s] : 0.0f;
    }
}

// The angle is cleared for the new sound, since an update with other than one listener does not
// write it and the last sound's value would remain.
TonalResult ChannelReal3D::prepareSound(SoundI* played) {
    angleFromFront = 0.0f;
    return ChannelReal::prepareSound(played);
}

TonalResult ChannelReal3D::update3D() {
    if (!(mode & MODE_3D) || !parent)
        return RESULT_OK;
    const int32_t n = sourceChannels();
    if (n <= 0)
        return RESULT_INVALID_HANDLE;
    float x = 0.0f, z = 0.0f;
    int32_t angle = 0;
    // Stays true unless there is exactly one listener and the sound is away from it; then no angle
    // is used.
    bool centred = true;
    if (system->listenerCount == 1) {
        const Listener& listener = system->listeners[0];
        Vec3 d = parent->position3D, forward = listener.forward, right = listener.right;
        // A head-relative position is already measured from the listener, so fixed axes replace
        // the listener's and nothing is subtracted.
        if (mode & MODE_HEAD_RELATIVE) {
            forward = {0, 0, 1};
            right = {1, 0, 0};
        } else {
            d = {d.x - listener.position.x, d.y - listener.position.y, d.z - listener.position.z};
        }
        if (system->initFlags & INIT_3D_RIGHTHANDED) {
            d.z = -d.z;
            forward.z = -forward.z;
        }
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // At zero distance there is nothing to normalise; the test avoids dividing by zero and
        // leaves x and z at 0.
        if (length > 0.0f) {
            const Vec3 u = {d.x / length, d.y / length, d.z / length};
            x = u.x * right.x + u.y * right.y + u.z * right.z;
            z = u.x * forward.x + u.y * forward.y + u.z * forward.z;
        }
        // The direction has unit length, so a larger result means the listener's axes do not. The
        // 0.01 of slack admits rounding, which is why the cosine is still clamped before acos.
        // Failing here leaves frequency, levels and volume as they were.
        if (x < -1.01f || x > 1.01f || z < -1.01f || z > 1.01f)
            return RESULT_INVALID_VECTOR;
        angle = SpeakerAngle(x, z);
        angleFromFront = std::acos(z < -1.0f ? -1.0f : (z > 1.0f ? 1.0f : z)) * 57.295776f;
        centred = length == 0.0f;
    }
    setFrequency(parent->frequency);
    const int32_t speakerMode = system->speakerMode;
    if (speakerMode >= 2 && speakerMode <= 7) {
        // Speaker rows by input columns.
        float m[8][SPEAKER_MIX_MAX_INPUTS] = {};
        const int32_t columns = n < SPEAKER_MIX_MAX_INPUTS ? n : SPEAKER_MIX_MAX_INPUTS;
        const float p3 = parent->panLevel3D;
        for (int32_t c = 0; c < columns; ++c) {
            if (system->speakers[SPEAKER_LFE].active)
                m[SPEAKER_LFE][c] = parent->speakerMix[SPEAKER_LFE];
            // The column can stay empty because the 2D setting supplies the whole level at a pan
            // level of 0.
            if (p3 <= 0.0f)
                continue;
            // Without a direction the sound is shared equally by the active speakers other than
            // the LFE: a divisor of 5 gives about 0.283 each.
            if (centred) {
                for (int32_t s = 0; s < 8; ++s)
                    if (s != SPEAKER_LFE && system->speakers[s].active)
                        m[s][c] = 1.4142135f / float(kSpeakersUsed[speakerMode]);
                continue;
            }
            int32_t a = angle;
            // Each channel's direction is turned by half the spread times its offset. For a stereo
            // sound straight ahead with a spread of 60, channel 0 turns by 30 degrees to x = -0.5,
            // z = 0.866, and channel 1 mirrors it on the right.
            if (parent->spread3D != 0.0f && columns > 1) {
                const float theta = Offset(c, columns) * parent->spread3D * 0.017453292f * -0.5f;
                a = SpeakerAngle(x * std::cos(theta) - z * std::sin(theta), z * std::cos(theta) + x * std::sin(theta));
            }
            PlaceBetweenSpeakers(system, a, &m[0][c], SPEAKER_MIX_MAX_INPUTS);
        }
        if (columns == 1) {
            float rows[8];
            for (int32_t s = 0; s < 8; ++s)
                rows[s] = m[s][0];
            if (p3 < 1.0f) {
                if (parent->speakerKind == SPEAKERKIND_PAN) {
                    // A single channel pans by constant power, so a centred pan adds 0.707 on each
                    // side, scaled by the 2D share. The remaining speakers keep just their 3D
                    // part.
                    const float q = (parent->pan + 1.0f) * 0.5f;
                    rows[0] = p3 * rows[0] + (1.0f - p3) * std::sqrt(1.0f - q);
                    rows[1] = p3 * rows[1] + (1.0f - p3) * std::sqrt(q);
                    for (int32_t s : {2, 4, 5, 6, 7})
                        rows[s] *= p3;
                } else {
                    for (int32_t s : {0, 1, 2, 4, 5, 6, 7})
                        rows[s] = (1.0f - p3) * parent->speakerMix[s] + p3 * rows[s];
                }
            }
            // Set after the blend, so the pan level does not scale the LFE.
            rows[SPEAKER_LFE] = parent->speakerMix[SPEAKER_LFE];
            setSpeakerMix(rows);
        } else {
            // Blending has to come before folding, which rewrites rows 0 and 1 and zeroes the
            // rest.
            if (p3 < 1.0f)
                blend2D(m, columns, p3);
            if (speakerMode == SPEAKERMODE_PROLOGIC)
                foldToTwo(m, columns);
            // One row per speaker of the mode: what the connection's rows hold.
            int32_t row = 0;
            for (const int8_t* s = SpeakerMixRows(speakerMode); *s >= 0; ++s, ++row)
                setSpeakerLevels(row, m[*s], columns);
        }
    }
    // A silenced channel gets volume 0 here, while its frequency and levels have still been
    // brought up to date.
    return setVolume((parent->flags & CHANNEL_SILENCED) ? 0.0f : parent->volume);
}

}  // namespace tonal
