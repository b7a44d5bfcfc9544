/*
 * Mixes one unit's output into another's input through a matrix of levels, with rows for output
 * channels and columns for input channels. The setters write the target levels and start a ramp,
 * and mix() moves the current levels, which include the volume, towards them sample by sample.
 * Once the ramp is over, mix() uses fixed levels and hands common channel layouts to SSE routines.
 * Mixing adds to the output buffer, so several connections can share one.
 */
#include "external/src/tonal/src/tonal_dsp_connection.h"

#include <cmath>
#include <cstdint>

#include "external/src/tonal/src/tonal_dspi.h"
#include "external/src/tonal/src/tonal_pcm.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/win32/src/tonal_assert.h"

namespace tonal {

namespace {

inline bool Aligned(const float* p) {
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

// Frames mixed one at a time until the output reaches a 16-byte boundary,
// the first of them through the same formula the vector loop applies.
uint32_t FramesToAlign(const float* out, int32_t outputChannels, uint32_t length) {
    // A stereo frame has 8 bytes, so an address 8 bytes past a boundary needs one frame. Where no
    // boundary turns up within four frames, the full length is returned and mix() does the whole
    // buffer with its scalar loop.
    uint32_t n = 0;
    while (n < length && !Aligned(out + n * uint32_t(outputChannels)))
        if (++n > 4)
            return length;  // an odd float address never aligns
    return n;
}

}  // namespace

// Leaves all levels at zero, so the connection is silent until levels are set.
void DSPConnection::reset() {
    volume = 1.0f;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            target[r][c] = current[r][c] = delta[r][c] = 0.0f;
    levelsSet = 0;
    reserved = 0;
}

// Writes the current levels along with the targets and cancels a running ramp, so the change is
// immediate. The volume goes to 1 to match, since current levels are volume times target.
void DSPConnection::setIdentity() {
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            target[r][c] = current[r][c] = r == c ? 1.0f : 0.0f;
    rampCount = 0;
    volume = 1.0f;
}

// Compares the targets, so the answer can be yes while a ramp is still on its way there. Levels
// outside the given channel counts are not looked at.
TonalResult DSPConnection::isIdentity(int32_t outputChannels, int32_t inputChannels) const {
    if (volume != 1.0f || outputChannels != inputChannels || outputChannels > rows || inputChannels > columns)
        return RESULT_LEVELS_NOT_IDENTITY;
    for (int32_t r = 0; r < outputChannels; ++r)
        for (int32_t c = 0; c < inputChannels; ++c)
            if (target[r][c] != (r == c ? 1.0f : 0.0f))
                return RESULT_LEVELS_NOT_IDENTITY;
    return RESULT_OK;
}

// Starts from the current levels rather than the old targets, so a change in the middle of a ramp
// bends it without a jump. Going from volume 1 to 0.5 on a level of 1 gives a delta of -0.5 / 64 =
// -0.0078125. If the deltas add up to less than 0.000001, no new ramp is started.
void DSPConnection::startRamp() {
    float sum = 0.0f;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            delta[r][c] = (volume * target[r][c] - current[r][c]) / float(DSP_RAMP_SAMPLES);
            sum += std::fabs(delta[r][c]);
        }
    if (sum >= 0.000001f)
        rampCount = DSP_RAMP_SAMPLES;
}

// Replaces the sums of 64 small steps by the exact products. Rounding left in a level meant to be
// zero could otherwise make mix() miss its diagonal case.
void DSPConnection::finishRamp() {
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            current[r][c] = volume * target[r][c];
}

void DSPConnection::setMix(float value) {
    // Written so that a NaN lands on the lower bound.
    value = value >= -1.0f ? value : -1.0f;
    // Volumes run from -1 to 1, where a negative one inverts the signal. An unchanged volume
    // returns early and leaves a running ramp alone.
    value = value > 1.0f ? 1.0f : value;
    if (value == volume)
        return;
    volume = value;
    startRamp();
}

// The values come row by row, count to a row, so the array must hold rows * count floats even when
// count exceeds the columns; the surplus is skipped.
TonalResult DSPConnection::setLevels(const float* values, int32_t count) {
    if (!values)
        return RESULT_INVALID_PARAM;
    if (count == 0)
        return RESULT_OK;
    // With six rows and one or two values per row, the remaining columns keep their levels; in
    // other cases they are set to zero. A count of 2 thus changes columns 0 and 1 only.
    const bool keepOthers = rows == 6 && (count == 1 || count == 2);
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < count && c < columns; ++c)
            target[r][c] = values[r * count + c];
        if (!keepOthers)
            for (int32_t c = count; c < columns; ++c)
                target[r][c] = 0.0f;
    }
    levelsSet = 1;
    startRamp();
    return RESULT_OK;
}

// Returns the levels as set, without volume or ramp progress, and fills columns the matrix lacks
// with zero. The array must hold rows * count floats.
TonalResult DSPConnection::getLevels(float* values, int32_t count) const {
    if (!values)
        return RESULT_INVALID_PARAM;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < count; ++c)
            values[r * count + c] = c < columns ? target[r][c] : 0.0f;
    return RESULT_OK;
}

TonalResult DSPConnection::setPanLevels(float pan, int32_t outputChannels, int32_t inputChannels,
                                        int32_t speakerMode) {
    if (!inputUnit || !inputUnit->system)
        return TONAL_INTERNAL_ERROR;  // levels are set on a connection in place
    const int32_t outs = outputChannels < rows ? outputChannels : rows;
    const int32_t ins = inputChannels < columns ? inputChannels : columns;
    // Drops writes outside the matrix or the given channel counts, so the cases below can name
    // channels freely.
    auto set = [&](int32_t r, int32_t c, float v) {
        if (r < outs && c < ins)
            target[r][c] = v;
    };
    auto diagonal = [&] {
        for (int32_t i = 0; i < outs && i < ins; ++i)
            target[i][i] = 1.0f;
    };
    for (int32_t r = 0; r < outs; ++r)
        for (int32_t c = 0; c < ins; ++c)
            target[r][c] = 0.0f;

    // Maps pan from -1..1 to p in 0..1. left and right form a balance that only lowers the far
    // side: pan 0 gives 1 and 1, pan 0.5 gives p = 0.75 and so left 0.5, right 1.
    const float p = (pan + 1.0f) / 2.0f;
    const float left = p > 0.5f ? 2.0f * (1.0f - p) : 1.0f;
    const float right = p > 0.5f ? 1.0f : 2.0f * p;
    // Modes 2 and 1000 share the stereo downmix but place a mono input differently. Mode 2 uses
    // square roots, about 0.707 per side at the centre, so that the squares add up to 1 at each
    // position; mode 1000 is linear, with 0.5 per side.
    const bool stereo = speakerMode == 2 || speakerMode == 1000;
    const bool surround = speakerMode >= 3 && speakerMode <= 7;
    if (speakerMode == 0) {
        diagonal();
    } else if (speakerMode == 1) {
        for (int32_t c = 0; c < ins; ++c)
            set(0, c, 1.0f);
    } else if ((speakerMode == 2 || surround) && inputChannels == 1) {
        set(0, 0, std::sqrt(1.0f - p));
        set(1, 0, std::sqrt(p));
    } else if (speakerMode == 1000 && inputChannels == 1) {
        set(0, 0, 1.0f - p);
        set(1, 0, p);
    } else if (stereo && (inputChannels == 2 || inputChannels == 4 || inputChannels == 6 || inputChannels == 8)) {
        // Downmix rows: left and right weights of input channels 0..7.
        static const float LEFT[8] = {1.0f, 0.0f, 0.707f, 0.0f, -0.872f, -0.49f, 1.0f, 0.0f};
        static const float RIGHT[8] = {0.0f, 1.0f, 0.707f, 0.0f, 0.49f, 0.872f, 0.0f, 1.0f};
        static const float QUAD_LEFT[4] = {1.0f, 0.0f, 0.707f, -0.707f};
        static const float QUAD_RIGHT[4] = {0.0f, 1.0f, 0.707f, -0.707f};
        // Four-channel input has tables of its own, because its channels 2 and 3 are weighted
        // differently from those of the larger layouts.
        const bool quad = inputChannels == 4;
        for (int32_t c = 0; c < inputChannels; ++c) {
            set(0, c, (quad ? QUAD_LEFT[c] : LEFT[c]) * left);
            set(1, c, (quad ? QUAD_RIGHT[c] : RIGHT[c]) * right);
        }
    } else if (surround && inputChannels == 2) {
        set(0, 0, left);
        set(1, 1, right);
    } else if (stereo || surround) {
        // Other channel counts go straight through, channel by channel, and pan has no effect on
        // them.
        diagonal();
    }
    levelsSet = 1;
    startRamp();
    return RESULT_OK;
}

// Copies current levels, deltas and ramp count together, so a ramp under way goes on from the same
// point. Levels outside the area both matrices share stay as they are.
void DSPConnection::copyFrom(const DSPConnection& other) {
    volume = other.volume;
    for (int32_t r = 0; r < rows && r < other.rows; ++r)
        for (int32_t c = 0; c < columns && c < other.columns; ++c) {
            target[r][c] = other.target[r][c];
            current[r][c] = other.current[r][c];
            delta[r][c] = other.delta[r][c];
        }
    rampCount = other.rampCount;
    levelsSet = other.levelsSet;
}

bool DSPConnection::mixesMonoSteadily(int32_t outputChannels) const {
    // A silenced connection mixes nothing, yet its source moves on: left to mix().
    return !rampCount && volume != 0.0f && outputChannels == 2 && rows >= 2 && columns >= 1 && PcmHasSse();
}

void DSPConnection::mixLinear16Mono(float* out, int32_t outputChannels, const int16_t* source,
                                    ResamplePosition* position, const ResampleStep* step, uint32_t length) {
    TONAL_ASSERT(mixesMonoSteadily(outputChannels));
    // The current levels already include the volume, so the two of them are all the gain this mix
    // needs.
    ResampleLinearMix16MonoToStereo(out, length, source, position, step, current[0][0], current[1][0]);
}

void DSPConnection::mix(float* out, const float* in, int32_t outs, int32_t ins, uint32_t length) {
    // Channels beyond the matrix take nothing but keep their place in the frame.
    const int32_t outStride = outs, inStride = ins;
    outs = outs < rows ? outs : rows;
    ins = ins < columns ? ins : columns;
    while (rampCount && length) {
        // A ramp may span several calls: 40 frames use up 40 of its 64 steps and leave 24 for the
        // next call, while 256 frames finish it and mix the other 192 at fixed levels.
        const uint32_t n = length < uint32_t(rampCount) ? length : uint32_t(rampCount);
        for (uint32_t s = 0; s < n; ++s, out += outStride, in += inStride)
            for (int32_t o = 0; o < outs; ++o) {
                float sum = 0.0f;
                for (int32_t i = 0; i < ins; ++i) {
                    sum += in[i] * current[o][i];
                    current[o][i] += delta[o][i];
                }
                out[o] += sum;
            }
        rampCount = int16_t(rampCount - n);
        if (rampCount == 0)
            finishRamp();
        length -= n;
    }
    // Tested after the ramp, so that a fade to zero volume is still mixed to its end.
    if (!length || volume == 0.0f)
        return;

    // A copy of the levels, so that dropping small cross levels below does not alter the
    // connection's own.
    float level[DSP_MAX_LEVEL_ROWS][DSP_MAX_LEVEL_ROWS];
    bool diagonal = outs == ins;
    for (int32_t o = 0; o < outs; ++o)
        for (int32_t i = 0; i < ins; ++i) {
            level[o][i] = current[o][i];
            diagonal = diagonal && (o == i || level[o][i] == 0.0f);
        }
    // The two-into-two mix drops cross levels too small to hear.
    const bool straight = outs == 2 && ins == 2 && std::fabs(level[0][1]) < 0.0001f &&
                          std::fabs(level[1][0]) < 0.0001f;
    if (straight) {
        level[0][1] = level[1][0] = 0.0f;
        diagonal = true;
    }

    // Single frames up to the boundary, then the vector members.
    auto scalar = [&](uint32_t frames) {
        for (uint32_t s = 0; s < frames; ++s, out += outStride, in += inStride)
            for (int32_t o = 0; o < outs; ++o) {
                float sum = 0.0f;
                for (int32_t i = 0; i < ins; ++i)
                    sum += in[i] * level[o][i];
                out[o] += sum;
            }
    };
    // The vector routines take no stride, so they fit only if no channel was cut off by the
    // matrix. They also need a mono input or a purely diagonal matrix, as they get just one level
    // per output channel.
    const bool vector = PcmHasSse() && outs == outStride && ins == inStride &&
                        ((ins == 1 && (outs == 2 || outs == 6 || outs == 8)) ||
                                        (diagonal && (outs == 2 || outs == 6 || outs == 8)));
    if (!vector) {
        scalar(length);
        return;
    }
    const uint32_t head = FramesToAlign(out, outs, length);
    scalar(head);
    length -= head;
    if (!length)
        return;
    float column[8];
    // A mono input uses the first column of each row, a diagonal matrix the level where row and
    // column meet.
    for (int32_t o = 0; o < outs; ++o)
        column[o] = ins == 1 ? level[o][0] : level[o][o];
    float rotated[12];
    if (outs == 2 && ins == 1)
        MixMonoToStereoSse(in, out, length, column[0], column[1]);
    else if (outs == 2)
        MixStereoToStereoSse(in, out, length, column[0], column[1]);
    else if (outs == 6) {
        PcmRotateLevels6(column, rotated);
        (ins == 1 ? MixMonoTo6Sse : Mix6To6Sse)(in, out, length, rotated);
    } else {
        (ins == 1 ? MixMonoTo8Sse : Mix8To8Sse)(in, out, length, column);
    }
}

}  // namespace tonal
