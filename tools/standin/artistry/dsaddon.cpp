// A stand-in for the adaptive-music add-on: its eight entry points, playing a
// 440 Hz tone in 16-bit mono at 22050 Hz while a stream runs. The tone's
// phase carries over between reads, so its output is one long sine.
#include <windows.h>

#include <mmreg.h>

#include <atomic>
#include <cmath>
#include <cstdint>

#include "tools/standin/artistry/dsmisbehave.h"

namespace {

const unsigned RATE = 22050;
const double TONE_HZ = 440.0;
const double AMPLITUDE = 12000.0;
const int VOLUME = -600;  // millibels

std::atomic<int> s_initialised;
std::atomic<int> s_streaming;
std::atomic<uint64_t> s_samples;  // samples delivered in the current stream
DsAddonMisbehaviour s_misbehaviour;  // set by the tests before a stream runs

}  // namespace

extern "C" {

__declspec(dllexport) int ArtistryInitialize() {
    s_initialised = 1;
    return 1;
}

__declspec(dllexport) void ArtistryDestroy() {
    s_initialised = 0;
    s_streaming = 0;
}

__declspec(dllexport) void ArtistrySetLogging(int) {}

// Declines a block whose first word is not 1.
__declspec(dllexport) int ArtistryStart(const uint32_t* params) {
    if (!s_initialised || !params || params[0] != 1)
        return 0;
    s_samples = 0;
    s_streaming = 1;
    return 1;
}

__declspec(dllexport) void ArtistryStop() {
    s_streaming = 0;
}

__declspec(dllexport) int ArtistryGetFormat(WAVEFORMATEX* format) {
    if (!s_streaming || !format)
        return 0;
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = 1;
    format->nSamplesPerSec = RATE;
    format->nAvgBytesPerSec = RATE * 2;
    format->nBlockAlign = 2;
    format->wBitsPerSample = 16;
    format->cbSize = 0;
    if (s_misbehaviour.replaceFormat)
        *format = s_misbehaviour.format;
    return 1;
}

// Delivers at most one tenth of a second per call, whole samples only.
__declspec(dllexport) unsigned ArtistryGetData(void* dest, unsigned bytes) {
    if (!s_streaming || !dest)
        return 0;
    unsigned count = bytes / 2;
    count = count < RATE / 10 ? count : RATE / 10;
    int16_t* out = static_cast<int16_t*>(dest);
    uint64_t n = s_samples;
    for (unsigned i = 0; i < count; ++i, ++n)
        out[i] = (int16_t)std::lround(AMPLITUDE * std::sin(2.0 * 3.14159265358979323846 * TONE_HZ * (double)n / RATE));
    s_samples = n;
    return count * 2 + s_misbehaviour.claimExtra;
}

__declspec(dllexport) int ArtistryGetVolume(uint32_t) {
    if (s_misbehaviour.replaceVolume)
        return s_misbehaviour.volume;
    return s_streaming ? VOLUME : -10000;
}

__declspec(dllexport) void DsAddonMisbehave(const DsAddonMisbehaviour* misbehaviour) {
    s_misbehaviour = misbehaviour ? *misbehaviour : DsAddonMisbehaviour{};
}

}  // extern "C"
