/*
 * Prepares the shared tables once, then turns a stream into PCM one frame per call. Opening clears
 * the caller's record and takes the output format from the first frame. Each decode call finds the
 * next frame, decodes it into the record's own buffer, brings it to the stream's channel count and
 * copies it out. Counting walks the same frames with the same reservoir bookkeeping but without
 * decoding them.
 */
#include "engine/sound/mp3/mp3api.h"

#include <windows.h>
#include <mmreg.h>

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/sound/mp3/mp3int.h"

bool s_mp3Started;

namespace {

template <class T>
T* Align16(uint8_t* area) {
    // Rounds up to a multiple of 16, so 0x1009 becomes 0x1010. This can skip up to 15 bytes, which
    // the 16 spare bytes of each area cover.
    return (T*)(((uintptr_t)area + 15) & ~(uintptr_t)15);
}

// A frame whose channel count differs from the stream's is converted to the
// stream's: one channel is doubled, two are averaged.
void ConvertChannels(Mp3Decoder* mp) {
    const int32_t streamChannels = mp->reference.channels;
    if (mp->channels == streamChannels || !mp->pcmProduced)
        return;
    int16_t* pcm = mp->pcm;
    const int32_t frames = mp->pcmProduced / (2 * mp->channels);
    if (streamChannels == 2) {
        // Works in place from the end: going forward, sample 0 would overwrite sample 1 before it
        // was read.
        for (int32_t i = frames - 1; i >= 0; --i) {
            pcm[2 * i + 1] = pcm[i];
            pcm[2 * i] = pcm[i];
        }
    } else {
        for (int32_t i = 0; i < frames; ++i)
            pcm[i] = (int16_t)((pcm[2 * i] + pcm[2 * i + 1]) >> 1);
    }
    mp->pcmProduced = frames * 2 * streamChannels;
}

struct ExitShutdown {
    // Runs at program exit; the flag keeps tables that were already shut down from being freed
    // again.
    ~ExitShutdown() {
        if (s_mp3Started)
            Mp3Shutdown();
    }
} s_exitShutdown;

}  // namespace

void Mp3Startup() {
    if (s_mp3Started)
        return;
    s_mp3Started = true;
    Mp3BuildSynthTables();
    Mp3ChooseKernels(Mp3CpuFeatures());
    Mp3BuildImdctWindows();
    Mp3BuildHuffman();
    Mp3BuildRequantTables();
}

int Mp3Shutdown() {
    Mp3FreeHuffman();
    Mp3FreeRequantTables();
    s_mp3Started = false;
    return 1;
}

int Mp3Open(Mp3Decoder* mp, const void* data, uint32_t bytes, tWAVEFORMATEX* format) {
    ASSERT(s_mp3Started);
    ASSERT(mp);
    ASSERT(data || !bytes);
    memset(mp, 0, sizeof(*mp));
    mp->data = (const uint8_t*)data;
    mp->size = bytes;
    mp->synth = Align16<float>(mp->synthArea);
    mp->pcm = Align16<int16_t>(mp->pcmArea);
    if (!Mp3FindFrame(mp, 0))
        return 0;
    // The search above moved past the first frame's header and side information, so the first
    // decode call must start again at 0.
    mp->nextSearch = 0;
    if (format) {
        const unsigned channels = (unsigned)mp->reference.channels;
        format->wFormatTag = WAVE_FORMAT_PCM;
        format->nChannels = (WORD)channels;
        format->nSamplesPerSec = (DWORD)mp->sampleRate;
        format->nAvgBytesPerSec = (DWORD)(channels * (unsigned)mp->sampleRate * 2);
        format->nBlockAlign = (WORD)(channels * 2);
        format->wBitsPerSample = 16;
        format->cbSize = 0;
    }
    return 1;
}

int Mp3Decode(Mp3Decoder* mp, uint8_t** dstPtr, uint32_t* dstBytes) {
    ASSERT(s_mp3Started);
    ASSERT(mp);
    ASSERT(dstPtr);
    ASSERT(dstBytes);
    mp->pcmProduced = 0;
    mp->pcmDelivered = 0;
    if (!Mp3FindFrame(mp, mp->nextSearch))
        return MP3_DECODE_END;
    mp->nextSearch = -1;
    Mp3DecodeFrame(mp);
    ConvertChannels(mp);
    const uint32_t n = (uint32_t)(mp->pcmProduced - mp->pcmDelivered);
    if (n > *dstBytes)
        return MP3_DECODE_TOO_SMALL;
    // Nothing was produced when the frame's main data begins before the stream; the caller should
    // just call again.
    if (!n)
        return MP3_DECODE_NO_PCM;
    memcpy(*dstPtr, (const uint8_t*)mp->pcm + mp->pcmDelivered, n);
    *dstPtr += n;
    *dstBytes -= n;
    mp->pcmDelivered += (int32_t)n;
    return MP3_DECODE_PCM;
}

uint32_t Mp3GetFrameBytes(uint32_t sampleRate, uint32_t channels, uint32_t bytesPerSample) {
    ASSERT_TEXT(channels == 1 || channels == 2, "channels==1 || channels==2");
    ASSERT(bytesPerSample == 2);
    return (sampleRate < 32000 ? 576 : 1152) * channels * bytesPerSample;
}

uint64_t Mp3CountPcmBytes(Mp3Decoder* mp, const void* data, uint32_t bytes) {
    ASSERT(s_mp3Started);
    ASSERT(mp);
    ASSERT(data || !bytes);
    if (!Mp3Open(mp, data, bytes, nullptr))
        return 0;
    // Every frame that would give PCM gives its granules in the stream's channels.
    uint64_t total = 0;
    // The first search starts at 0, later ones where the last frame ended. Skipping is needed even
    // for frames that do not count, as it advances the stream and the reservoir fill. A stereo
    // MPEG-1 frame adds 2 x 576 x 2 x 2 = 4608 bytes.
    for (int32_t search = 0; Mp3FindFrame(mp, search); search = -1)
        if (Mp3SkipFrame(mp))
            total += (uint64_t)mp->granules * MP3_LINES * 2 * (uint32_t)mp->reference.channels;
    return total;
}
