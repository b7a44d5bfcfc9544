// The decoder's stages and the state they share: the frame reader, the main
// data stages, stereo processing, the hybrid filter bank and the synthesis.
#pragma once

#include <cstdint>

#include "engine/sound/mp3/mp3api.h"
#include "engine/sound/mp3/mp3bits.h"

extern bool s_mp3Started;

// Lines of a granule and channel; the coded lines keep two spare entries for a
// count1 quadruple that begins at line 574.
const unsigned MP3_LINES = 576;
const unsigned MP3_CODED_LINES = 578;

// The frame reader.
// Finds the next acceptable frame from `start` (-1: the stream position) and
// reads its header, CRC word and side information; false when there is none.
bool Mp3FindFrame(Mp3Decoder* mp, int32_t start);
bool Mp3ReadSideInfo(Mp3Decoder* mp);
// Appends the frame's main data to the reservoir and decodes its granules into
// the PCM area; false when its main data begins before the data the reservoir holds.
bool Mp3DecodeFrame(Mp3Decoder* mp);
// Passes over the frame's main data as Mp3DecodeFrame takes it, without
// decoding; false when Mp3DecodeFrame would return false.
bool Mp3SkipFrame(Mp3Decoder* mp);
// Copies up to `count` bytes of the stream from `position`; returns the bytes copied.
uint32_t Mp3ReadInput(const Mp3Decoder* mp, uint8_t* dest, uint32_t count, uint32_t position);
// Band row of the frame: 0-2 MPEG-2, 3-5 MPEG-1 (the reserved version code
// included), 6-8 the halved rates; then by sample-rate index.
inline unsigned Mp3BandRow(const Mp3Decoder* mp) {
    const unsigned version = mp->header.id ? 1 : mp->header.mpeg25 ? 2 : 0;
    return version * 3 + (unsigned)mp->header.sampleRateIndex;
}
inline bool Mp3IsShortBlock(const Mp3Granule& g) {
    return g.windowSwitching && g.blockType == 2;
}

// Main data: scale factors and Huffman-coded lines, then requantisation.
void Mp3BuildHuffman();
void Mp3FreeHuffman();
void Mp3BuildRequantTables();
void Mp3FreeRequantTables();
// Reads part 2 and 3 of a granule and channel from `bits` (which it leaves at
// their end) into coded lines, and sets the channel's decoded line count.
void Mp3ReadHuffman(Mp3Decoder* mp, Mp3Bits* bits, int gr, int ch, int16_t coded[MP3_CODED_LINES]);
void Mp3ReadScaleFactors(Mp3Decoder* mp, Mp3Bits* bits, int gr, int ch);
void Mp3ReadScaleFactorsLsf(Mp3Decoder* mp, Mp3Bits* bits, int gr, int ch);
void Mp3Requantize(const Mp3Decoder* mp, int gr, int ch, const int16_t coded[MP3_CODED_LINES],
                   float lines[MP3_LINES]);

// Stereo processing, with the lines put into the order of the inverse
// transform (value k of subband sb at k x 32 + sb).
void Mp3Stereo(const Mp3Decoder* mp, int gr, float in[2][MP3_LINES], float out[2][MP3_LINES]);
void Mp3LsfIntensityFactors(int position, float base, float* left, float* right);

// The hybrid filter bank and the synthesis, on lines in the order of the
// inverse transform.
void Mp3BuildImdctWindows();
// The subband limit of a granule: subbands from it on hold no lines and are
// not transformed.
int Mp3SubbandLimit(const Mp3Decoder* mp, int gr);
// Alias reduction at the first `boundaries` subband boundaries (31 for long
// blocks, 1 for the long part of mixed blocks).
void Mp3AliasReduce(float lines[MP3_LINES], int boundaries);
// Alias reduction, inverse transforms and synthesis of one channel of a
// granule; PCM samples go to pcm, `step` samples apart.
void Mp3Hybrid(Mp3Decoder* mp, int gr, int ch, int limit, float lines[MP3_LINES], int16_t* pcm, int step);
// The 64 values of a ring slot from the 32 outputs X of the matrixing's DCT.
void Mp3FillSlot(const float* x, float* slot);

// Interchangeable kernels, chosen once from the processor's features. Lines,
// outputs and overlaps hold value i of subband sb at i x 32 + sb.
struct Mp3Kernels {
    // Long-block subbands [from, to): the window of their block type, prepared
    // by Mp3BuildImdctWindows.
    void (*imdct36)(const float* lines, float* out, float* overlap, int from, int to, const float* window);
    // Short-block subbands [from, to).
    void (*imdct12)(const float* lines, float* out, float* overlap, int from, int to);
    // The DCT of the matrixing for the 18 time slots of a granule: row t of
    // `in` (32 subband samples) to row t of `out`.
    void (*dct32)(const float* in, float* out);
    // Windowing: 32 PCM samples from the ring, whose newest slot is `slot`.
    void (*window)(const float* ring, int slot, int16_t* pcm, int step);
};
extern Mp3Kernels s_mp3Kernels;

// Feature word: bit 0 CPUID and MMX, bit 1 3DNow!, bit 2 SSE, bit 3 SSE2.
const uint32_t MP3_CPU_MMX = 1;
const uint32_t MP3_CPU_3DNOW = 2;
const uint32_t MP3_CPU_SSE = 4;
const uint32_t MP3_CPU_SSE2 = 8;
// The CPUID words the feature word is made of.
struct Mp3CpuId {
    bool present;         // the processor has CPUID
    uint32_t stdEdx;      // function 1, EDX
    uint32_t extMax;      // highest extended function
    uint32_t extEdx;      // function 0x80000001, EDX
};
Mp3CpuId Mp3ReadCpuId();
uint32_t Mp3CpuFeaturesFrom(const Mp3CpuId& id);
uint32_t Mp3CpuFeatures();
// Chooses the kernels for a feature word (tests choose the plain ones this way).
void Mp3ChooseKernels(uint32_t features);

// The kernels. The synthesis window: taps of the standard's window x the PCM
// scale, which maps the standard's sample value 1.0 to 32767.
const double MP3_PCM_SCALE = 32767.0;
extern float s_mp3SynthWindow[512];
// 1 / (2 cos(pi (2k + 1) / 2N)) for N = 32, 16, 8, 4, 2, at 32 - N.
extern float s_mp3DctScale[31];
void Mp3BuildSynthTables();
void Mp3Imdct36C(const float* lines, float* out, float* overlap, int from, int to, const float* window);
void Mp3Imdct12C(const float* lines, float* out, float* overlap, int from, int to);
void Mp3Dct32C(const float* in, float* out);
void Mp3WindowC(const float* ring, int slot, int16_t* pcm, int step);
void Mp3Imdct36Sse(const float* lines, float* out, float* overlap, int from, int to, const float* window);
void Mp3Imdct12Sse(const float* lines, float* out, float* overlap, int from, int to);
void Mp3Dct32Sse(const float* in, float* out);
void Mp3WindowSse(const float* ring, int slot, int16_t* pcm, int step);
// 3DNow! kernels, for processors that report it: their conversion to PCM truncates.
void Mp3Imdct36_3DNow(const float* lines, float* out, float* overlap, int from, int to, const float* window);
void Mp3Imdct12_3DNow(const float* lines, float* out, float* overlap, int from, int to);
void Mp3Dct32_3DNow(const float* in, float* out);
void Mp3Window_3DNow(const float* ring, int slot, int16_t* pcm, int step);

// A PCM sample from a windowed sum: rounded to nearest (ties to even), saturated.
int16_t Mp3PcmRound(float sum);
