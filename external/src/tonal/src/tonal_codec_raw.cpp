/*
 * Supplies the codec tables for two kinds of headerless sound: a file taken as bare sample data,
 * and a sound whose samples the caller writes. Both open functions run OpenCommon and then
 * TakeFormat, which fill the wave format held inside the codec object. RawRead and RawSetPosition
 * later depend on the format, lengths and block size stored there. Since that format is embedded
 * rather than allocated, closing has nothing to release.
 */
#include "external/src/tonal/src/tonal_codec_raw.h"

#include "external/src/tonal/src/tonal.h"
#include "external/src/tonal/src/tonal_file.h"

namespace tonal {
namespace {

constexpr uint32_t MODE_SOFTWARE = 0x40;
constexpr uint32_t MODE_COMPRESSED_SAMPLE = 0x200;

// Zero-filled by the registry; only the codec base is constructed.
struct RawCodec : Codec {
    CodecWaveFormat format;
    uint32_t fileSize;
};

RawCodec* RawOf(CodecState* state) { return static_cast<RawCodec*>(Codec::FromState(state)); }

// A range test, so it holds only while the PCM values stay contiguous in the enum, with PCM8 first
// and PCMFLOAT last.
bool IsPcmFormat(int32_t format) { return format >= SOUND_FORMAT_PCM8 && format <= SOUND_FORMAT_PCMFLOAT; }

// The caller's format, channels and frequency; `bytes` sets the length in samples.
TonalResult TakeFormat(RawCodec* raw, const TonalCreateSoundExInfo* info, uint32_t bytes) {
    if (info->numChannels <= 0)  // the length would divide by it
        return RESULT_INVALID_PARAM;
    CodecWaveFormat& format = raw->format;
    format.format = info->format;
    format.channels = info->numChannels;
    format.frequency = info->defaultFrequency;
    format.blockAlign = info->numChannels * 2;
    return TonalBytesToSamples(bytes, &format.lengthPcm, uint32_t(info->numChannels), info->format);
}

TonalResult OpenCommon(RawCodec* raw, int32_t type) {
    raw->type = type;
    raw->state.numSubsounds = 0;
    // Points into the codec object itself, so it is valid exactly as long as that object is.
    raw->state.waveFormat = &raw->format;
    raw->dataOffset = 0;
    return TonalFileSeek(raw->file, 0, 0);
}

TonalResult RawOpen(CodecState* state, uint32_t mode, TonalCreateSoundExInfo* info) {
    RawCodec* raw = RawOf(state);
    if (!info)
        return RESULT_INVALID_PARAM;
    TonalResult result = OpenCommon(raw, CODEC_TYPE_RAW);
    if (result == RESULT_OK)
        result = raw->file->getSize(&raw->format.lengthBytes);
    if (result != RESULT_OK)
        return result;
    // Software mode takes plain PCM only: asking to keep the sample compressed, or naming a
    // non-PCM format, is refused. Without the software flag neither condition is checked.
    if ((mode & MODE_SOFTWARE) && ((mode & MODE_COMPRESSED_SAMPLE) || !IsPcmFormat(info->format)))
        return RESULT_FORMAT;
    return TakeFormat(raw, info, raw->format.lengthBytes);
}

TonalResult RawRead(CodecState* state, void* buffer, uint32_t size, uint32_t* bytesRead) {
    RawCodec* raw = RawOf(state);
    if (raw->format.format != SOUND_FORMAT_PCM16)
        return TonalFileRead(raw->file, buffer, 1, size, bytesRead);
    // 16-bit data is read in two-byte elements, so the count is converted back to bytes for the
    // caller. An odd size loses its last byte: 7 asks for 3 elements and reports at most 6.
    uint32_t elements = 0;
    TonalResult result = TonalFileRead(raw->file, buffer, 2, size / 2, &elements);
    *bytesRead = elements * 2;
    return result;
}

TonalResult RawSetPosition(CodecState* state, int32_t, uint32_t position, uint32_t timeUnit) {
    RawCodec* raw = RawOf(state);
    const CodecWaveFormat& format = raw->format;
    uint64_t bytes = position;
    if (timeUnit != TIMEUNIT_RAWBYTES) {
        // Scales samples to bytes in 64 bits, since the product can exceed 32. With 4000 bytes,
        // 1000 samples and a block of 4, position 250 gives byte 1000. An unknown sample length
        // falls back to the start, and rounding down keeps the channels from being swapped.
        bytes = format.lengthPcm ? uint64_t(position) * format.lengthBytes / format.lengthPcm : 0;
        if (format.blockAlign > 0)
            bytes -= bytes % uint32_t(format.blockAlign);
    }
    return TonalFileSeek(raw->file, int32_t(raw->dataOffset + bytes), 0);
}

TonalResult UserOpen(CodecState* state, uint32_t, TonalCreateSoundExInfo* info) {
    RawCodec* raw = RawOf(state);
    if (!info)
        return RESULT_INVALID_PARAM;
    TonalResult result = OpenCommon(raw, CODEC_TYPE_USER);
    if (result != RESULT_OK)
        return result;
    if (!IsPcmFormat(info->format))
        return RESULT_FORMAT;
    result = raw->file->getSize(&raw->fileSize);
    if (result != RESULT_OK)
        return result;
    // The length comes from the caller's info, not from the file size read above.
    return TakeFormat(raw, info, info->length);
}

// The sound's own PCM routine writes the data.
TonalResult UserRead(CodecState*, void*, uint32_t size, uint32_t* bytesRead) {
    *bytesRead = size;
    // Reports the full request as read while leaving the buffer untouched.
    return RESULT_OK;
}

TonalResult Nothing(CodecState*) { return RESULT_OK; }
TonalResult AnyPosition(CodecState*, int32_t, uint32_t, uint32_t) { return RESULT_OK; }

// Fills what both codecs share. The open, read and setPosition entries stay null here, so each
// caller must set them before handing the table out.
CodecDescription Describe(const char* name, uint32_t units, int32_t type) {
    CodecDescription d = {};
    d.name = name;
    d.version = CODEC_VERSION;
    d.timeUnits = units;
    d.close = Nothing;
    d.type = type;
    d.objectSize = sizeof(RawCodec);
    return d;
}

}  // namespace

CodecDescription* CodecRawGetDescription() {
    // Built once, on the first call; later calls return the same table.
    static CodecDescription s_description = [] {
        CodecDescription d = Describe("Tonal Raw Codec", TIMEUNIT_PCM | TIMEUNIT_RAWBYTES, CODEC_TYPE_RAW);
        d.open = RawOpen;
        d.read = RawRead;
        d.setPosition = RawSetPosition;
        d.canPlayInPlace = Nothing;
        return d;
    }();
    return &s_description;
}

CodecDescription* CodecUserGetDescription() {
    static CodecDescription s_description = [] {
        CodecDescription d = Describe("Tonal User Reader Codec", TIMEUNIT_PCM, CODEC_TYPE_USER);
        d.open = UserOpen;
        d.read = UserRead;
        d.setPosition = AnyPosition;
        return d;
    }();
    return &s_description;
}

}  // namespace tonal
