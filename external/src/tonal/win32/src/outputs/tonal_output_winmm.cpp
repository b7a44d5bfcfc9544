#include "external/src/tonal/win32/src/outputs/tonal_output_winmm.h"

#include <windows.h>
#include <mmreg.h>
#include <mmsystem.h>
#include <objbase.h>

#include <cstring>

#include "external/src/tonal/src/tonal_format.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_soundi.h"
#include "external/src/tonal/src/tonal_systemi.h"
#include "external/src/tonal/src/tonal_thread.h"
#include "external/src/tonal/win32/src/outputs/tonal_output_win32.h"

#define TONAL_SOURCE "external\\src\\tonal\\win32\\src\\tonal_output_winmm"

namespace tonal {
namespace {

constexpr int kHeaders = 1;
constexpr uint32_t kRecordBlocks = 100;
constexpr uint32_t kRecordBlockMs = 5;

struct Header {
    WAVEHDR header;
    char* data;
};

// Zero-filled by the registry; only the output base is constructed.
struct WinMMOutput : Output {
    uint8_t comInitialised;
    HWAVEOUT waveOut;
    uint8_t playing;
    uint8_t* ring;
    uint32_t ringBytes;
    int32_t headerCount;
    Header headers[kHeaders];
    TonalThread recordThread;
    HWAVEIN waveIn;
    volatile uint8_t recording;
    volatile LONG inCallback;  // wave-in callbacks between their check and their wake
    volatile LONG processed;
    volatile LONG completed;
    Header recordHeaders[kRecordBlocks];
    uint8_t* recordRing;
    uint32_t recordBlockBytes;
    uint32_t recordBlockAlign;
};

WinMMOutput* WinMMOf(OutputState* state) { return static_cast<WinMMOutput*>(Output::FromState(state)); }

// PCM for up to two channels of up to 16 bits, else the extensible form.
OutputWaveFormat PlaybackFormat(int32_t format, int32_t channels, uint32_t rate) {
    uint32_t bits = 0;
    TonalFormatGetBits(format, &bits);
    OutputWaveFormat wave = OutputExtensibleFormat(format, bits, channels, rate);
    if (bits <= 16 && channels <= 2) {
        WAVEFORMATEX* plain = reinterpret_cast<WAVEFORMATEX*>(wave.bytes);
        plain->wFormatTag = WAVE_FORMAT_PCM;
        plain->cbSize = 0;
    }
    return wave;
}

TonalResult GetNumDrivers(OutputState*, int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    *count = int32_t(waveOutGetNumDevs());
    return RESULT_OK;
}

TonalResult GetDriverName(OutputState*, int32_t driver, char* name, int32_t length) {
    WAVEOUTCAPSA caps = {};
    static_assert(sizeof(WAVEOUTCAPSA) == 52);
    if (waveOutGetDevCapsA(UINT(driver), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
        return RESULT_OUTPUT_INIT;
    OutputCopyName(caps.szPname, name, length);
    return RESULT_OK;
}

TonalResult GetDriverCaps(OutputState*, int32_t driver, uint32_t* caps) {
    struct Probe {
        int32_t format;
        int32_t channels;
        uint32_t bit;
    };
    static const Probe kProbes[] = {
        {SOUND_FORMAT_PCM16, 8, 0x4}, {SOUND_FORMAT_PCM8, 2, 0x8},  {SOUND_FORMAT_PCM16, 2, 0x10},
        {SOUND_FORMAT_PCM24, 2, 0x20}, {SOUND_FORMAT_PCM32, 2, 0x40}, {SOUND_FORMAT_PCMFLOAT, 2, 0x80},
    };
    for (const Probe& probe : kProbes) {
        OutputWaveFormat wave = PlaybackFormat(probe.format, probe.channels, 44100);
        HWAVEOUT device = nullptr;
        if (waveOutOpen(&device, UINT(driver), reinterpret_cast<WAVEFORMATEX*>(wave.bytes), 0, 0, 0) ==
            MMSYSERR_NOERROR) {
            waveOutClose(device);
            *caps |= probe.bit;
        }
    }
    return RESULT_OK;
}

TonalResult Close(OutputState* state) {
    WinMMOutput* out = WinMMOf(state);
    for (int i = 0; i < out->headerCount; i++) {
        if (out->waveOut && out->headers[i].header.dwFlags & WHDR_PREPARED)
            waveOutUnprepareHeader(out->waveOut, &out->headers[i].header, sizeof(WAVEHDR));
        out->headers[i] = Header{};
    }
    out->headerCount = 0;
    if (out->ring)
        TONAL_FREE(out->ring);
    out->ring = nullptr;
    out->ringBytes = 0;
    if (out->waveOut)
        waveOutClose(out->waveOut);
    out->waveOut = nullptr;
    if (out->comInitialised)
        CoUninitialize();
    out->comInitialised = 0;
    return RESULT_OK;
}

TonalResult Init(OutputState* state, int32_t driver, uint32_t, int32_t* rate, int32_t channels, int32_t* format,
                 int32_t blockLength, int32_t blockCount, void*) {
    WinMMOutput* out = WinMMOf(state);
    if (!rate || !format || blockLength <= 0 || blockCount <= 0 || channels <= 0)
        return RESULT_INVALID_PARAM;
    if (!out->comInitialised && SUCCEEDED(CoInitialize(nullptr)))
        out->comInitialised = 1;
    OutputWaveFormat wave = PlaybackFormat(*format, channels, uint32_t(*rate));
    MMRESULT opened = waveOutOpen(&out->waveOut, UINT(driver), reinterpret_cast<WAVEFORMATEX*>(wave.bytes), 0, 0, 0);
    if (opened != MMSYSERR_NOERROR) {
        out->waveOut = nullptr;
        Close(state);
        return opened == WAVERR_BADFORMAT ? RESULT_FORMAT
               : opened == MMSYSERR_ALLOCATED ? RESULT_OUTPUT_ALLOCATED
                                              : RESULT_OUTPUT_INIT;
    }
    TonalResult result = TonalSamplesToBytes(uint32_t(blockLength) * uint32_t(blockCount), &out->ringBytes,
                                             uint32_t(channels), *format);
    if (result == RESULT_OK) {
        out->ring = static_cast<uint8_t*>(TONAL_CALLOC(out->ringBytes));
        result = out->ring ? RESULT_OK : RESULT_MEMORY;
    }
    out->headerCount = kHeaders;
    for (int i = 0; result == RESULT_OK && i < kHeaders; i++) {
        Header& h = out->headers[i];
        uint32_t part = out->ringBytes / kHeaders;
        h.data = reinterpret_cast<char*>(out->ring + part * uint32_t(i));
        h.header.lpData = h.data;
        h.header.dwBufferLength = part;
        h.header.dwBytesRecorded = 0;
        h.header.dwUser = DWORD_PTR(i);
        h.header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        h.header.dwLoops = 0xFFFFFFFF;
        if (waveOutPrepareHeader(out->waveOut, &h.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            out->playing = 0;
            result = RESULT_OUTPUT_CREATE_BUFFER;
        }
    }
    if (result != RESULT_OK)
        Close(state);
    return result;
}

TonalResult Start(OutputState* state) {
    WinMMOutput* out = WinMMOf(state);
    TonalResult result = OutputStartMixerThread(out);
    if (result != RESULT_OK)
        return result;
    out->playing = 1;
    for (int i = 0; i < out->headerCount; i++) {
        if (waveOutWrite(out->waveOut, &out->headers[i].header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            out->playing = 0;
            return RESULT_OUTPUT_DRIVER_CALL;
        }
    }
    return RESULT_OK;
}

TonalResult Stop(OutputState* state) {
    WinMMOutput* out = WinMMOf(state);
    TonalResult result = OutputStopMixerThread(out);
    if (result != RESULT_OK)
        return result;
    out->playing = 0;
    if (out->waveOut)
        waveOutReset(out->waveOut);
    return RESULT_OK;
}

TonalResult GetHandle(OutputState* state, void** handle) {
    if (!handle)
        return RESULT_INVALID_PARAM;
    *handle = WinMMOf(state)->waveOut;
    return RESULT_OK;
}

TonalResult GetPosition(OutputState* state, uint32_t* position) {
    WinMMOutput* out = WinMMOf(state);
    int32_t channels = 0;
    uint32_t bits = 0;
    out->system->getSoftwareFormat(nullptr, nullptr, &channels, nullptr, nullptr, &bits);
    MMTIME time = {};
    time.wType = TIME_BYTES;
    if (!out->waveOut || waveOutGetPosition(out->waveOut, &time, sizeof(time)) != MMSYSERR_NOERROR ||
        time.wType != TIME_BYTES)
        return RESULT_OUTPUT_DRIVER_CALL;
    if (bits == 0 || channels <= 0)
        return RESULT_INTERNAL;
    *position = uint32_t(uint64_t(time.u.cb) * 8 / bits / uint32_t(channels));
    return RESULT_OK;
}

TonalResult Lock(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                 uint32_t* firstLength, uint32_t* secondLength) {
    WinMMOutput* out = WinMMOf(state);
    if (!out->ring || out->ringBytes == 0 || length > out->ringBytes)
        return RESULT_INVALID_PARAM;
    offset %= out->ringBytes;
    *first = out->ring + offset;
    if (uint64_t(offset) + length > out->ringBytes) {
        *firstLength = out->ringBytes - offset;
        *second = out->ring;
        *secondLength = offset + length - out->ringBytes;
    } else {
        *firstLength = length;
        *second = nullptr;
        *secondLength = 0;
    }
    return RESULT_OK;
}

// Recording ------------------------------------------------------------------

void CALLBACK WaveInDone(HWAVEIN, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    WinMMOutput* out = reinterpret_cast<WinMMOutput*>(instance);
    InterlockedIncrement(&out->inCallback);
    if (message == WIM_DATA && out->recording) {
        InterlockedIncrement(&out->completed);
        TonalThreadWake(&out->recordThread);
    }
    InterlockedDecrement(&out->inCallback);
}

// The newest full block stays out of the queue for reading; the other 99 circulate.
void RecyclePass(void* data) {
    WinMMOutput* out = static_cast<WinMMOutput*>(data);
    while (out->recording && out->processed < out->completed) {
        uint32_t index = uint32_t(out->processed) % kRecordBlocks;
        uint32_t before = index ? index - 1 : kRecordBlocks - 1;
        waveInUnprepareHeader(out->waveIn, &out->recordHeaders[index].header, sizeof(WAVEHDR));
        waveInPrepareHeader(out->waveIn, &out->recordHeaders[before].header, sizeof(WAVEHDR));
        waveInAddBuffer(out->waveIn, &out->recordHeaders[before].header, sizeof(WAVEHDR));
        InterlockedIncrement(&out->processed);
    }
}

TonalResult RecordGetNumDrivers(OutputState*, int32_t* count) {
    if (!count)
        return RESULT_INVALID_PARAM;
    *count = int32_t(waveInGetNumDevs());
    return RESULT_OK;
}

TonalResult RecordGetDriverInfo(OutputState*, int32_t driver, char* name, int32_t length, void*) {
    WAVEINCAPSA caps = {};
    static_assert(sizeof(WAVEINCAPSA) == 48);
    if (waveInGetDevCapsA(UINT(driver), &caps, sizeof(caps)) != MMSYSERR_NOERROR)
        return RESULT_INVALID_PARAM;
    OutputCopyName(caps.szPname, name, length);
    return RESULT_OK;
}

TonalResult RecordStop(OutputState* state) {
    WinMMOutput* out = WinMMOf(state);
    out->recording = 0;
    while (out->inCallback)  // a callback that saw recording still wakes the thread
        Sleep(0);
    TonalThreadClose(&out->recordThread);
    if (out->waveIn) {
        waveInReset(out->waveIn);
        waveInClose(out->waveIn);
        for (Header& h : out->recordHeaders) {
            if (h.header.dwFlags & WHDR_PREPARED)
                waveInUnprepareHeader(out->waveIn, &h.header, sizeof(WAVEHDR));
            h = Header{};
        }
    }
    out->waveIn = nullptr;
    if (out->recordRing)
        TONAL_FREE(out->recordRing);
    out->recordRing = nullptr;
    return RESULT_OK;
}

TonalResult RecordStart(OutputState* state, int32_t driver, void* sound, int32_t) {
    WinMMOutput* out = WinMMOf(state);
    const SoundI* target = static_cast<const SoundI*>(sound);
    if (!target || target->length == 0 || target->channels <= 0)
        return RESULT_INVALID_PARAM;
    uint32_t bits = 0;
    if (TonalFormatGetBits(target->format, &bits) != RESULT_OK || bits == 0)
        return RESULT_FORMAT;
    uint32_t rate = uint32_t(target->defaultFrequency);
    OutputWaveFormat wave = OutputExtensibleFormat(target->format, bits, target->channels, rate);
    out->recordFormat = target->format;
    out->recordRate = int32_t(rate);
    out->recordBlockAlign = bits * uint32_t(target->channels) / 8;
    out->recordBlockBytes = rate * kRecordBlockMs / 1000 * out->recordBlockAlign;
    out->recordRingLength = rate * kRecordBlockMs / 1000 * kRecordBlocks;
    if (out->recordBlockBytes == 0)
        return RESULT_FORMAT;
    MMRESULT opened = waveInOpen(&out->waveIn, UINT(driver), reinterpret_cast<WAVEFORMATEX*>(wave.bytes),
                                 reinterpret_cast<DWORD_PTR>(WaveInDone), reinterpret_cast<DWORD_PTR>(out),
                                 CALLBACK_FUNCTION);
    if (opened != MMSYSERR_NOERROR) {
        out->waveIn = nullptr;
        return opened == MMSYSERR_ALLOCATED ? RESULT_OUTPUT_ALLOCATED
               : opened == WAVERR_BADFORMAT ? RESULT_OUTPUT_FORMAT
                                            : RESULT_OUTPUT_CREATE_BUFFER;
    }
    out->recordRing = static_cast<uint8_t*>(TONAL_CALLOC(out->recordBlockBytes * kRecordBlocks));
    if (!out->recordRing) {
        RecordStop(state);
        return RESULT_MEMORY;
    }
    for (uint32_t i = 0; i < kRecordBlocks; i++) {
        Header& h = out->recordHeaders[i];
        h.data = reinterpret_cast<char*>(out->recordRing + i * out->recordBlockBytes);
        h.header.lpData = h.data;
        h.header.dwBufferLength = out->recordBlockBytes;
        h.header.dwBytesRecorded = out->recordBlockBytes;
        h.header.dwUser = i;
    }
    for (uint32_t i = 0; i + 1 < kRecordBlocks; i++) {
        WAVEHDR* h = &out->recordHeaders[i].header;
        if (waveInPrepareHeader(out->waveIn, h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
            waveInAddBuffer(out->waveIn, h, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            RecordStop(state);
            return RESULT_OUTPUT_CREATE_BUFFER;
        }
    }
    out->processed = 0;
    out->completed = 0;
    out->recording = 1;
    TonalThreadInit(&out->recordThread);
    TonalResult result = TonalThreadCreate(&out->recordThread, "Tonal Record thread", RecyclePass, out, 3, nullptr,
                                           0, true, 0);
    if (result == RESULT_OK && waveInStart(out->waveIn) != MMSYSERR_NOERROR)
        result = RESULT_RECORD;
    if (result != RESULT_OK)
        RecordStop(state);
    return result;
}

TonalResult RecordGetPosition(OutputState* state, uint32_t* position) {
    WinMMOutput* out = WinMMOf(state);
    if (!position)
        return RESULT_INVALID_PARAM;
    if (out->recordBlockAlign == 0)
        return RESULT_INTERNAL;
    *position = uint32_t(out->processed) % kRecordBlocks * out->recordBlockBytes / out->recordBlockAlign;
    return RESULT_OK;
}

TonalResult RecordLock(OutputState* state, uint32_t offset, uint32_t length, void** first, void** second,
                       uint32_t* firstLength, uint32_t* secondLength) {
    WinMMOutput* out = WinMMOf(state);
    return OutputRingRecordLock(out->recordRing, out->recordBlockBytes * kRecordBlocks, offset, length, first, second,
                                firstLength, secondLength);
}

}  // namespace

OutputDescription* OutputWinMMGetDescription() {
    static OutputDescription s_description = [] {
        OutputDescription d = {};
        d.name = "Tonal WinMM Output";
        d.version = OUTPUT_VERSION;
        d.polling = 1;
        d.getNumDrivers = GetNumDrivers;
        d.getDriverName = GetDriverName;
        d.getDriverCaps = GetDriverCaps;
        d.init = Init;
        d.close = Close;
        d.getHandle = GetHandle;
        d.getPosition = GetPosition;
        d.lock = Lock;
        d.type = OUTPUT_WINMM;
        d.instanceSize = sizeof(WinMMOutput);
        d.start = Start;
        d.stop = Stop;
        d.recordGetNumDrivers = RecordGetNumDrivers;
        d.recordGetDriverInfo = RecordGetDriverInfo;
        d.recordStart = RecordStart;
        d.recordStop = RecordStop;
        d.recordGetPosition = RecordGetPosition;
        d.recordLock = RecordLock;
        return d;
    }();
    return &s_description;
}

}  // namespace tonal
