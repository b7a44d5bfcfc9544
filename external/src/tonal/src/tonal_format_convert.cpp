/*
 * Converts runs of samples between float and the integer PCM formats, scaling on the way.
 * TonalFormatConvert looks at which side is float and hands the run to ToFloat or FromFloat; float
 * to float takes the first path and comes out as a scaled copy. Integers are normalised by their
 * negative full scale, so at scale 1 the 16-bit value -32768 is -1.0 and 16384 is 0.5.
 */
#include "external/src/tonal/src/tonal_format_convert.h"

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_pcm.h"

namespace tonal {

namespace {

// The three bytes, low one first, go to the top of the word so that the shift back down spreads
// the sign bit: FF FF FF becomes 0xFFFFFF00 and then -1.
int32_t Read24(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
}

// Truncated and clamped in float, so that no value beyond the integer's
// range reaches the conversion (NaN lands on the low end).
int32_t Saturate(float x, float low, float high) {
    x = x >= low ? x : low;
    x = x > high ? high : x;
    return int32_t(x);
}

void ToFloat(float* out, const void* in, int32_t format, uint32_t count, int32_t outStride, int32_t inStride,
             float scale) {
    const auto* bytes = static_cast<const uint8_t*>(in);
    for (uint32_t i = 0; i < count; ++i, out += outStride) {
        // Counted in samples, not bytes: typed pointers index with it directly, while 24-bit data
        // needs three times as much. With a stride of 2, i = 3 is sample 6, or byte 18.
        const uint32_t at = i * uint32_t(inStride);
        switch (format) {
        case SOUND_FORMAT_PCM8:
            *out = float(int8_t(bytes[at])) * scale * (1.0f / 128.0f);
            break;
        case SOUND_FORMAT_PCM16:
            *out = float(static_cast<const int16_t*>(in)[at]) * scale * (1.0f / 32768.0f);
            break;
        case SOUND_FORMAT_PCM24:
            *out = float(Read24(bytes + at * 3)) * scale * (1.0f / 8388608.0f);
            break;
        case SOUND_FORMAT_PCM32:
            *out = float(static_cast<const int32_t*>(in)[at]) * scale * (1.0f / 2147483648.0f);
            break;
        default:
            *out = static_cast<const float*>(in)[at] * scale;
            break;
        }
    }
}

void FromFloat(void* out, const float* in, int32_t format, uint32_t count, int32_t outStride, int32_t inStride,
               float scale) {
    auto* bytes = static_cast<uint8_t*>(out);
    // The SSE routine takes the whole run, with 32768 already folded into its scale. The 16-bit
    // case in the loop below is reached only when PcmHasSse() answers no.
    if (format == SOUND_FORMAT_PCM16 && PcmHasSse()) {
        FloatToPcm16Sse(static_cast<int16_t*>(out), in, count, outStride, inStride, scale * 32768.0f);
        return;
    }
    for (uint32_t i = 0; i < count; ++i, in += inStride) {
        const uint32_t at = i * uint32_t(outStride);
        switch (format) {
        case SOUND_FORMAT_PCM8:
            bytes[at] = uint8_t(Saturate(*in * scale * 128.0f, -128.0f, 127.0f));
            break;
        case SOUND_FORMAT_PCM16:
            static_cast<int16_t*>(out)[at] = int16_t(Saturate(*in * scale * 32768.0f, -32768.0f, 32767.0f));
            break;
        case SOUND_FORMAT_PCM24: {
            // At scale 1, 0.5 becomes 4194304, or 0x400000, stored low byte first as 00 00 40.
            const int32_t v = Saturate(*in * scale * 8388608.0f, -8388608.0f, 8388607.0f);
            bytes[at * 3] = uint8_t(v);
            bytes[at * 3 + 1] = uint8_t(v >> 8);
            bytes[at * 3 + 2] = uint8_t(v >> 16);
            break;
        }
        case SOUND_FORMAT_PCM32: {
            // 2^31 itself is not a 32-bit value: both ends are taken by hand.
            const float y = *in * scale * 2147483648.0f;
            // Saturate cannot serve here: 2147483647 has no float of its own and rounds up to
            // 2^31, which would then reach the conversion. NaN fails all three tests below and
            // keeps this 0.
            int32_t v = 0;  // NaN
            if (y < -2147483648.0f)
                v = -2147483647;
            else if (y >= 2147483648.0f)
                v = 2147483647;
            else if (y == y)
                v = int32_t(y);
            static_cast<int32_t*>(out)[at] = v;
            break;
        }
        default:
            static_cast<float*>(out)[at] = *in * scale;
            break;
        }
    }
}

// Relies on the PCM formats having consecutive values in SoundFormat, with float as the last of
// them.
bool Pcm(int32_t format) {
    return format >= SOUND_FORMAT_PCM8 && format <= SOUND_FORMAT_PCMFLOAT;
}

}  // namespace

TonalResult TonalFormatConvert(void* out, const void* in, int32_t outFormat, int32_t inFormat, uint32_t count,
                               int32_t outStride, int32_t inStride, float scale) {
    // Tested first, so that a pair with float on both sides is served here. A format outside the
    // PCM range opposite float leaves the output untouched and still answers RESULT_OK.
    if (outFormat == SOUND_FORMAT_PCMFLOAT) {
        if (Pcm(inFormat))
            ToFloat(static_cast<float*>(out), in, inFormat, count, outStride, inStride, scale);
        return RESULT_OK;
    }
    if (inFormat != SOUND_FORMAT_PCMFLOAT)
        return RESULT_DSP_FORMAT;
    if (Pcm(outFormat))
        FromFloat(out, static_cast<const float*>(in), outFormat, count, outStride, inStride, scale);
    return RESULT_OK;
}

}  // namespace tonal
