#pragma once

#include <cstdint>

// The software mixer's inner loops: resampling a channel's PCM into float,
// adding a float block into a wider one with per-speaker levels, and turning
// the float mix into 16-bit output. Stateless; no allocation, no locks.
namespace tonal {

// 32.32 fixed point: lo is the fraction in 2^-32 frames, hi the frame index.
struct ResamplePosition {
    uint32_t lo;
    uint32_t hi;
};
using ResampleStep = ResamplePosition;

// CPUID leaf 1, EDX bit 25, asked once; a test may force the scalar members (tonal_pcm_test.h).
bool PcmHasSse();
// The wider members the SSE kernels hand their blocks to where the processor
// has them: the byte shuffle (SSSE3) and eight lanes (AVX2, with the system
// saving the wide registers). Asked once; off when the scalar path is forced.
bool PcmHasSsse3();
bool PcmHasAvx2();

// Source: interleaved frames of `channels` values in SoundFormat 1-5; the
// caller keeps the frames around the read range in place (2 before, 3 after).
using ResampleKernel = void (*)(float* out, uint32_t frames, const void* source, int32_t format,
                                ResamplePosition* position, const ResampleStep* step, int32_t channels);
void ResampleNone(float* out, uint32_t frames, const void* source, int32_t format, ResamplePosition* position,
                  const ResampleStep* step, int32_t channels);
void ResampleLinear(float* out, uint32_t frames, const void* source, int32_t format, ResamplePosition* position,
                    const ResampleStep* step, int32_t channels);
void ResampleCubic(float* out, uint32_t frames, const void* source, int32_t format, ResamplePosition* position,
                   const ResampleStep* step, int32_t channels);
void ResampleSpline(float* out, uint32_t frames, const void* source, int32_t format, ResamplePosition* position,
                    const ResampleStep* step, int32_t channels);
// The kernel for a 32.32 step and the system's resampler kind (0 none,
// 1 linear, 2 cubic, 3 spline): a step of one frame copies.
ResampleKernel ResampleKernelFor(uint64_t step, int32_t kind);
void ResampleLinearSse16Mono(float* out, uint32_t frames, const int16_t* source, ResamplePosition* position,
                             const ResampleStep* step);
void ResampleLinearSse16Stereo(float* out, uint32_t frames, const int16_t* source, ResamplePosition* position,
                               const ResampleStep* step);
// Resamples 16-bit mono as ResampleLinearSse16Mono does and adds each output
// into a stereo block as MixMonoToStereoSse does, without a block between
// them: the results are those of the two calls, bit for bit.
void ResampleLinearMix16MonoToStereo(float* out, uint32_t frames, const int16_t* source, ResamplePosition* position,
                                     const ResampleStep* step, float left, float right);

// Mix blocks start on a cache line, in memory allocated PCM_BLOCK_SLACK bytes
// beyond them: the eight-lane loops' 32-byte reads and writes of a stereo mix
// then never straddle two lines.
constexpr uint32_t PCM_BLOCK_SLACK = 64;
inline float* PcmBlockStart(void* raw) {
    return reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(raw) + PCM_BLOCK_SLACK - 1) &
                                    ~uintptr_t(PCM_BLOCK_SLACK - 1));
}

// out += in x level. The output need not be aligned; the level mixes past
// mono to stereo want it 16-byte aligned where the vector loop starts (the
// caller mixes single frames until it is).
void MixMonoToStereoSse(const float* in, float* out, uint32_t frames, float left, float right);
void MixStereoToStereoSse(const float* in, float* out, uint32_t frames, float left, float right);
// Six levels as three vectors rotated for the six-frame pattern:
// (l0 l1 l2 l3), (l4 l5 l0 l1), (l2 l3 l4 l5).
void MixMonoTo6Sse(const float* in, float* out, uint32_t frames, const float* levels12);
void Mix6To6Sse(const float* in, float* out, uint32_t frames, const float* levels12);
void MixMonoTo8Sse(const float* in, float* out, uint32_t frames, const float* levels8);
void Mix8To8Sse(const float* in, float* out, uint32_t frames, const float* levels8);
// The three rotated vectors of six levels.
void PcmRotateLevels6(const float* levels6, float* levels12);

// Each output sample = input x scale, truncated toward zero and saturated;
// strides in elements let one call write one channel of an interleaved buffer.
void FloatToPcm16Sse(int16_t* out, const float* in, uint32_t frames, int32_t outStride, int32_t inStride,
                     float scale);

}  // namespace tonal
