#include "external/src/tonal/win32/src/outputs/tonal_output_win32.h"

#include <windows.h>
#include <mmreg.h>

#include <cstring>

#include "external/src/tonal/src/tonal_format.h"

namespace tonal {
namespace {

const GUID kSubtypePcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const GUID kSubtypeFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

}  // namespace

void OutputCopyName(const char* text, char* name, int32_t length) {
    if (!name || length <= 0)
        return;
    size_t n = strnlen(text, size_t(length) - 1);
    std::memcpy(name, text, n);
    name[n] = 0;
}

TonalResult OutputRingRecordLock(uint8_t* ring, uint32_t ringBytes, uint32_t offset, uint32_t length, void** first,
                                 void** second, uint32_t* firstLength, uint32_t* secondLength) {
    *first = *second = nullptr;
    *firstLength = *secondLength = 0;
    if (!ring || offset >= ringBytes)
        return RESULT_INVALID_PARAM;
    if (length > ringBytes)
        length = ringBytes;
    *first = ring + offset;
    if (length > ringBytes - offset) {
        *firstLength = ringBytes - offset;
        *second = ring;
        *secondLength = length - *firstLength;
    } else {
        *firstLength = length;
    }
    return RESULT_OK;
}

OutputWaveFormat OutputExtensibleFormat(int32_t format, uint32_t bits, int32_t channels, uint32_t rate) {
    static_assert(sizeof(WAVEFORMATEXTENSIBLE) == sizeof(OutputWaveFormat::bytes));
    WAVEFORMATEXTENSIBLE w = {};
    w.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    w.Format.nChannels = WORD(channels);
    w.Format.nSamplesPerSec = rate;
    w.Format.nBlockAlign = WORD(bits * uint32_t(channels) / 8);
    w.Format.nAvgBytesPerSec = rate * w.Format.nBlockAlign;
    w.Format.wBitsPerSample = WORD(bits);
    w.Format.cbSize = 22;
    w.Samples.wValidBitsPerSample = WORD(bits);
    w.dwChannelMask = 0;
    w.SubFormat = format == SOUND_FORMAT_PCMFLOAT ? kSubtypeFloat : kSubtypePcm;
    OutputWaveFormat out;
    std::memcpy(out.bytes, &w, sizeof(w));
    return out;
}

}  // namespace tonal
