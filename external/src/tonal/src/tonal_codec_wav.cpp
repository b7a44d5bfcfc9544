/*
 * Opens RIFF/WAVE files and delivers their samples, directly for PCM and float data and through
 * the Windows Audio Compression Manager for other formats. WavOpen checks the header, walks the
 * chunks to gather format, data position, loop and cues, and only then lets ChooseFormat pick a
 * decoding path, since chunk order is not fixed. Reading and seeking depend on the data offset and
 * the lengths found there. Cue points are held until WavSoundCreated turns them into sync points.
 * WavClose releases everything else, and also cleans up after an open that failed halfway.
 */
#include "external/src/tonal/src/tonal_codec_wav.h"

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <cstring>

#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_memory.h"
#include "external/src/tonal/src/tonal_soundi.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_codec_wav"

namespace tonal {
namespace {

// Marks that no data chunk has been seen yet; the walk uses it to keep the first one.
constexpr uint32_t kNoData = 0xFFFFFFFFu;
constexpr uint32_t kFmtMinimum = 40;          // a WAVEFORMATEXTENSIBLE, zero-filled past the chunk
constexpr uint32_t kFmtLargest = 18 + 65535;  // a WAVEFORMATEX with the largest extra block
constexpr uint32_t kCueRecord = 24;
// The 36 fixed bytes of a sampler chunk plus its first 24-byte loop record.
constexpr uint32_t kSmplRead = 60;
constexpr int kListDepth = 4;                 // lists inside lists beyond this are skipped
constexpr uint32_t kDiscardPiece = 1000;

struct WavCue {
    // Points at the label in the same element, so the array must not be moved or copied once it is
    // filled.
    char* name;
    uint32_t sampleOffset;
    uint32_t id;
    char label[256];
};

// Zero-filled by the registry; only the codec base is constructed.
struct WavCodec : Codec {
    // Holds one block of input for the compression manager. It is allocated only when OpenAcm has
    // set the size below, so it stays null for PCM.
    uint8_t* compressedBlock;
    uint32_t compressedBlockSize;
    uint32_t loopStart;
    uint32_t loopEnd;
    HACMSTREAM acmStream;
    // Large enough for a WAVEFORMATEXTENSIBLE. It holds a copy of the file's header for PCM and
    // float, or the decoder's output format for compressed data.
    uint8_t pcmFormat[40];
    int32_t cueCount;
    WavCue* cues;
    // The chunk's raw bytes, owned by the codec. The buffer is never shorter than kFmtMinimum, so
    // fixed offsets below 40 can be read even when fmtSize is smaller.
    uint8_t* fmt;
    uint32_t fmtSize;
    // Allocated on open and also published as state.waveFormat, so both pointers have to be
    // cleared together.
    CodecWaveFormat* format;
};

WavCodec* WavOf(CodecState* state) { return static_cast<WavCodec*>(Codec::FromState(state)); }

// Puts the little-endian bytes together one at a time, so the pointer needs no alignment.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
bool IsId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

const uint8_t kSubtypeTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Reads exactly `bytes`; a short read is the end of the file.
TonalResult ReadAll(File* file, void* buffer, uint32_t bytes) {
    uint32_t got = 0;
    TonalResult result = TonalFileRead(file, buffer, 1, bytes, &got);
    if (result == RESULT_OK && got < bytes)
        result = RESULT_FILE_EOF;
    return result;
}

TonalResult ReadWord(File* file, uint32_t* value) {
    uint8_t word[4];
    TonalResult result = ReadAll(file, word, 4);
    *value = U32(word);
    return result;
}

// The count is cleared with the pointer, so that loops over cueCount cannot walk a freed array.
void FreeCues(WavCodec* wav) {
    TONAL_FREE(wav->cues);
    wav->cues = nullptr;
    wav->cueCount = 0;
}

TonalResult ReadFmt(WavCodec* wav, uint32_t size) {
    if (size < 16 || size > kFmtLargest)
        return RESULT_FORMAT;
    uint8_t* fmt = static_cast<uint8_t*>(TONAL_CALLOC(size > kFmtMinimum ? size : kFmtMinimum));
    if (!fmt)
        return RESULT_MEMORY;
    TonalResult result = ReadAll(wav->file, fmt, size);
    if (result != RESULT_OK) {
        TONAL_FREE(fmt);
        return result;
    }
    // The old copy goes only once the new one has been read in full. A repeated format chunk
    // therefore replaces the earlier one, and a failed read leaves it in place.
    TONAL_FREE(wav->fmt);
    wav->fmt = fmt;
    wav->fmtSize = size;
    return RESULT_OK;
}

TonalResult ReadCues(WavCodec* wav, uint32_t size) {
    uint32_t count = 0;
    if (size < 4)
        return RESULT_OK;
    TonalResult result = ReadWord(wav->file, &count);
    if (result != RESULT_OK)
        return result;
    // The count must fit both the chunk and what is left of the file.
    if (count > (size - 4) / kCueRecord)
        return RESULT_FORMAT;
    uint32_t at = 0;
    TonalFileGetPosition(wav->file, &at);
    File* file = wav->file;
    if (file->length != FILE_NO_LENGTH && uint64_t(at) + uint64_t(count) * kCueRecord > file->length)
        return RESULT_FORMAT;
    // Past the checks this chunk replaces any earlier cues, even when its count is zero.
    FreeCues(wav);
    if (count == 0)
        return RESULT_OK;
    // Where the file's length is unknown only the chunk bounds the count, so
    // the array's size is reckoned in 64 bits.
    auto* cues = static_cast<WavCue*>(TONAL_CALLOC_ARRAY(count, uint32_t(sizeof(WavCue))));
    if (!cues)
        return RESULT_MEMORY;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t record[kCueRecord];
        result = ReadAll(file, record, kCueRecord);
        if (result != RESULT_OK) {
            TONAL_FREE(cues);
            return result;
        }
        // Until a label chunk supplies text, the name is the empty string from the zeroed array.
        cues[i].name = cues[i].label;
        cues[i].id = U32(record);
        cues[i].sampleOffset = U32(record + 20);
    }
    wav->cues = cues;
    wav->cueCount = int32_t(count);
    return RESULT_OK;
}

TonalResult ReadLabel(WavCodec* wav, uint32_t size) {
    uint32_t id = 0;
    if (size < 4)
        return RESULT_OK;
    TonalResult result = ReadWord(wav->file, &id);
    if (result != RESULT_OK)
        return result;
    // Only cues already read can match, so a label that comes before its cue chunk is passed over.
    // The first cue with the id takes the text.
    for (int32_t i = 0; i < wav->cueCount; ++i) {
        WavCue& cue = wav->cues[i];
        if (cue.id != id)
            continue;
        // Keeps one byte for the terminator: a 300-byte chunk has 296 bytes of text, of which 255
        // are stored.
        uint32_t n = size - 4 < sizeof(cue.label) - 1 ? size - 4 : uint32_t(sizeof(cue.label) - 1);
        uint32_t got = 0;
        result = TonalFileRead(wav->file, cue.label, 1, n, &got);
        cue.label[got] = 0;
        return result;
    }
    return RESULT_OK;
}

TonalResult ReadSmpl(WavCodec* wav, uint32_t size) {
    uint8_t smpl[kSmplRead];
    // A sampler chunk too short to hold one loop is ignored, not treated as an error.
    if (size < kSmplRead)
        return RESULT_OK;
    TonalResult result = ReadAll(wav->file, smpl, kSmplRead);
    // The word at 28 is the loop count. With at least one loop, the first record starts at 36 and
    // its start and end lie 8 and 12 bytes into it. Further loops are not read.
    if (result == RESULT_OK && U32(smpl + 28) != 0) {
        wav->loopStart = U32(smpl + 44);
        wav->loopEnd = U32(smpl + 48);
    }
    return result;
}

// Walks the chunks from the file position until `limit` bytes (the list
// type word included) are consumed. Steps are reckoned in 64 bits so that a
// size near 4 GiB ends the walk instead of stalling it.
TonalResult WavParseChunks(WavCodec* wav, uint32_t limit, int depth, bool* stop) {
    File* file = wav->file;
    uint32_t header = 0;
    TonalFileGetPosition(file, &header);
    // Starts at 4 because the caller has already read the type word, "WAVE" or the list's own, and
    // the enclosing size includes it.
    uint64_t consumed = 4;
    while (consumed < limit && !*stop) {
        // Every chunk is found by its absolute offset, so the reader of the previous one may leave
        // the file position anywhere.
        TonalResult result = TonalFileSeek(file, int32_t(header), 0);
        uint8_t h[8];
        if (result == RESULT_OK)
            result = ReadAll(file, h, 8);
        // Running out of file ends the walk quietly. A truncated file keeps what was gathered, and
        // OpenSteps decides whether that is enough.
        if (result == RESULT_FILE_EOF)
            return RESULT_OK;
        if (result != RESULT_OK)
            return result;
        uint32_t size = U32(h + 4);
        if (IsId(h, "fmt ")) {
            result = ReadFmt(wav, size);
        } else if (IsId(h, "data")) {
            // Only the first data chunk counts. On a file that cannot seek, the walk stops with
            // the position just behind this chunk header, where the samples begin. Such a stream
            // must therefore have its format chunk before the data, and anything after the data
            // goes unread.
            if (wav->dataOffset == kNoData) {
                wav->dataOffset = header + 8;
                // Data cannot run past the end of a file whose length is known.
                const uint32_t held = file->length == FILE_NO_LENGTH ? size
                                      : file->length > wav->dataOffset ? file->length - wav->dataOffset
                                                                       : 0;
                wav->format->lengthBytes = size < held ? size : held;
            }
            *stop = !(file->flags & FILE_SEEKABLE);  // a stream plays from here
        } else if (IsId(h, "fact")) {
            if (size >= 4)
                result = ReadWord(file, &wav->format->lengthPcm);
        } else if (IsId(h, "cue ")) {
            result = ReadCues(wav, size);
        } else if (IsId(h, "LIST")) {
            uint32_t listType = 0;
            // The nested walk shares `stop`, so data found inside a list ends the outer walks as
            // well.
            if (size >= 4 && depth < kListDepth && (result = ReadWord(file, &listType)) == RESULT_OK)
                result = WavParseChunks(wav, size, depth + 1, stop);
        } else if (IsId(h, "labl")) {
            result = ReadLabel(wav, size);
        } else if (IsId(h, "smpl")) {
            result = ReadSmpl(wav, size);
        }
        if (result == RESULT_FILE_EOF)
            return RESULT_OK;
        if (result != RESULT_OK)
            return result;
        // Chunks are padded to an even length and the pad byte is not in the size: 5 bytes of
        // content take 8 + 5 + 1 = 14.
        uint64_t step = 8 + uint64_t(size) + (size & 1);
        consumed += step;
        uint64_t next = header + step;
        if (next > 0x7FFFFFFF)  // past anything the file layer can seek to
            return RESULT_OK;
        header = uint32_t(next);
    }
    return RESULT_OK;
}

TonalResult PcmFormatOf(uint32_t bits, int32_t* format) {
    switch (bits) {
    case 8: *format = SOUND_FORMAT_PCM8; return RESULT_OK;
    case 16: *format = SOUND_FORMAT_PCM16; return RESULT_OK;
    case 24: *format = SOUND_FORMAT_PCM24; return RESULT_OK;
    case 32: *format = SOUND_FORMAT_PCM32; return RESULT_OK;
    default: return RESULT_FORMAT;
    }
}

// Multiplies in 64 bits because bytes * 8 can overflow 32: 1000 bytes of 16-bit stereo give 8000 /
// 16 / 2 = 250 samples. Callers must rule out zero bits and zero channels first.
uint32_t PcmLength(uint32_t bytes, uint32_t bits, uint32_t channels) {
    return uint32_t(uint64_t(bytes) * 8 / bits / channels);
}

// The system's decoders divide by a header's block align and samples per
// block and decode as many samples as it claims from one block: each
// compressed format we know is held to its own rules before any of them sees
// it, and every other one at least to whole blocks of some channels.
bool CompressedHeaderUsable(const WavCodec* wav) {
    const uint8_t* fmt = wav->fmt;
    const uint32_t channels = U16(fmt + 2), rate = U32(fmt + 4), blockAlign = U16(fmt + 12), bits = U16(fmt + 14);
    if (channels == 0 || rate == 0 || blockAlign == 0)
        return false;
    // The extra fields must be in the chunk itself, not in our zero fill.
    auto has = [wav](uint32_t bytes) { return wav->fmtSize >= bytes && uint32_t(18) + U16(wav->fmt + 16) >= bytes; };
    // Blocks of a header per channel (its samples counted) and 4-bit codes.
    auto adpcmBlock = [&](uint32_t headerBytes, uint32_t headerSamples) {
        const uint32_t perBlock = U16(fmt + 18);
        // The block is compared with the headers before they are subtracted below; the unsigned
        // difference would otherwise wrap to a huge limit.
        if (bits != 4 || channels > 2 || !has(20) || blockAlign < headerBytes * channels || perBlock == 0)
            return false;
        // The most samples a block can hold. For mono IMA with 256-byte blocks that is (256 - 4) *
        // 8 / 4 + 1 = 505, and a header claiming more is refused.
        return perBlock <= (blockAlign - headerBytes * channels) * 8 / (4 * channels) + headerSamples;
    };
    switch (U16(fmt)) {
    case WAVE_FORMAT_IMA_ADPCM:
        // Each channel's codes come in 4-byte words after its 4-byte header.
        return adpcmBlock(4, 1) && blockAlign % (4 * channels) == 0;
    case WAVE_FORMAT_ADPCM: {
        // Each coefficient entry is a pair of 16-bit values. The seven standard pairs are the
        // minimum, so the chunk needs at least 22 + 28 = 50 bytes.
        const uint32_t coefficients = U16(fmt + 20);
        return adpcmBlock(7, 2) && coefficients >= 7 && has(22 + 4 * coefficients);
    }
    case WAVE_FORMAT_ALAW:
    case WAVE_FORMAT_MULAW:
        return bits == 8 && blockAlign == channels;
    case WAVE_FORMAT_GSM610:
        // GSM 6.10 has a single layout here: mono, with 65 bytes decoding to 320 samples.
        return channels == 1 && blockAlign == 65 && has(20) && U16(fmt + 18) == 320;
    default:
        return true;
    }
}

TonalResult OpenAcm(WavCodec* wav) {
    if (!CompressedHeaderUsable(wav))
        return RESULT_FORMAT;
    auto* source = reinterpret_cast<WAVEFORMATEX*>(wav->fmt);
    auto* pcm = reinterpret_cast<WAVEFORMATEX*>(wav->pcmFormat);
    // The compression manager trusts the extra-bytes count: keep it inside our copy.
    uint32_t extra = wav->fmtSize > 18 ? wav->fmtSize - 18 : 0;
    if (source->cbSize > extra)
        source->cbSize = uint16_t(extra);
    // Asks for any PCM format the installed decoders can produce from this source. The tag flag
    // makes the call honour the PCM tag that ChooseFormat put into pcmFormat beforehand.
    if (acmFormatSuggest(nullptr, source, pcm, 18, ACM_FORMATSUGGESTF_WFORMATTAG) != 0 ||
        acmStreamOpen(&wav->acmStream, nullptr, source, pcm, nullptr, 0, 0, ACM_STREAMOPENF_NONREALTIME) != 0) {
        // Cleared so that WavClose does not close a stream that never opened. Later failures leave
        // the handle set, and WavClose closes it.
        wav->acmStream = nullptr;
        return RESULT_FORMAT;
    }
    CodecWaveFormat* format = wav->format;
    format->format = SOUND_FORMAT_PCM16;
    DWORD decoded = 0;
    // Asks how many PCM bytes the whole data chunk decodes to; the sample length is derived from
    // that.
    if (acmStreamSize(wav->acmStream, format->lengthBytes, &decoded, ACM_STREAMSIZEF_SOURCE) != 0 ||
        pcm->wBitsPerSample == 0 || pcm->nChannels == 0)
        return RESULT_FORMAT;
    format->lengthPcm = PcmLength(decoded, pcm->wBitsPerSample, pcm->nChannels);
    uint16_t blockAlign = U16(wav->fmt + 12);
    if (blockAlign != 0) {
        // A format with one-byte blocks is read 1024 bytes at a time, as converting single bytes
        // would be wasteful.
        wav->compressedBlockSize = blockAlign == 1 ? 1024 : blockAlign;
        DWORD block = 0;
        // Finds how much PCM one compressed block turns into. That becomes the codec's blockSize
        // and the size of the buffer OpenSteps allocates.
        acmStreamSize(wav->acmStream, wav->compressedBlockSize, &block, ACM_STREAMSIZEF_SOURCE);
        if (block == 0)
            return RESULT_MEMORY;
        wav->blockSize = block;
    }
    return RESULT_OK;
}

TonalResult ChooseFormat(WavCodec* wav) {
    const uint8_t* fmt = wav->fmt;
    CodecWaveFormat* format = wav->format;
    uint16_t tag = U16(fmt);
    uint32_t channels = U16(fmt + 2);
    uint32_t bits = U16(fmt + 14);
    std::memset(wav->pcmFormat, 0, sizeof(wav->pcmFormat));
    // Writes the PCM tag into the zeroed header, little-endian. OpenAcm relies on it; the other
    // paths overwrite it with the file's header.
    wav->pcmFormat[0] = 1;
    if (channels == 0)  // every length below divides by it
        return RESULT_FORMAT;
    switch (tag) {
    case WAVE_FORMAT_PCM:
    case WAVE_FORMAT_IEEE_FLOAT:
        std::memcpy(wav->pcmFormat, fmt, 18);
        if (tag == WAVE_FORMAT_IEEE_FLOAT) {
            if (bits != 32)
                return RESULT_FORMAT;
            format->format = SOUND_FORMAT_PCMFLOAT;
        } else if (PcmFormatOf(bits, &format->format) != RESULT_OK) {
            return RESULT_FORMAT;
        }
        format->lengthPcm = PcmLength(format->lengthBytes, bits, channels);
        return RESULT_OK;
    // MPEG audio inside a WAV is refused here and never reaches the compression manager.
    case WAVE_FORMAT_MPEG:
    case WAVE_FORMAT_MPEGLAYER3:
        return RESULT_FORMAT;
    case WAVE_FORMAT_EXTENSIBLE: {
        // The first two GUID bytes carry the real format tag, 1 for PCM or 3 for float, and the
        // rest must match the standard tail. A chunk too short to contain the GUID leaves zeros
        // there and fails the comparison.
        const uint8_t* guid = fmt + 24;
        bool known = std::memcmp(guid + 2, kSubtypeTail, sizeof(kSubtypeTail)) == 0 && guid[1] == 0;
        bool isFloat = known && guid[0] == 3;
        if (!known || (guid[0] != 1 && !isFloat))
            return RESULT_FORMAT;
        std::memcpy(wav->pcmFormat, fmt, 40);
        if (isFloat) {
            if (bits != 32)
                return RESULT_FORMAT;
            format->format = SOUND_FORMAT_PCMFLOAT;
        } else if (PcmFormatOf(bits, &format->format) != RESULT_OK) {
            return RESULT_FORMAT;
        }
        format->lengthPcm = PcmLength(format->lengthBytes, bits, channels);
        format->channelMask = U32(fmt + 20);
        return RESULT_OK;
    }
    default:
        return OpenAcm(wav);
    }
}

// Pointers are cleared as they are released, so the object is left holding none to freed memory.
// The stream is closed before the block buffers go.
TonalResult WavClose(CodecState* state) {
    WavCodec* wav = WavOf(state);
    if (wav->acmStream) {
        acmStreamClose(wav->acmStream, 0);
        wav->acmStream = nullptr;
    }
    TONAL_FREE(wav->fmt);
    TONAL_FREE(wav->format);
    TONAL_FREE(wav->compressedBlock);
    TONAL_FREE(wav->blockBuffer);
    wav->fmt = nullptr;
    wav->format = nullptr;
    // Pointed at the format just freed.
    wav->state.waveFormat = nullptr;
    wav->compressedBlock = nullptr;
    wav->blockBuffer = nullptr;
    FreeCues(wav);
    return RESULT_OK;
}

// Returns at the first failure without undoing earlier steps; WavOpen then calls WavClose for the
// cleanup.
TonalResult OpenSteps(WavCodec* wav) {
    File* file = wav->file;
    uint8_t head[8];
    TonalResult result = TonalFileSeek(file, 0, 0);
    if (result != RESULT_OK)
        return result;
    if (ReadAll(file, head, 8) != RESULT_OK || !IsId(head, "RIFF"))
        return RESULT_FORMAT;
    uint32_t riffSize = U32(head + 4);
    uint8_t wave[4];
    if (ReadAll(file, wave, 4) != RESULT_OK || !IsId(wave, "WAVE"))
        return RESULT_FORMAT;
    wav->format = static_cast<CodecWaveFormat*>(TONAL_CALLOC(sizeof(CodecWaveFormat)));
    if (!wav->format)
        return RESULT_MEMORY;
    wav->state.waveFormat = wav->format;
    // Has to be set before the walk, because the zero-filled value would look like a data chunk
    // already found.
    wav->dataOffset = kNoData;
    FreeCues(wav);

    bool stop = false;
    result = WavParseChunks(wav, riffSize, 0, &stop);
    if (result != RESULT_OK)
        return result;
    if (!wav->fmt)
        return RESULT_FORMAT;
    if (wav->dataOffset == kNoData) {
        TONAL_FREE(wav->fmt);
        wav->fmt = nullptr;
        wav->dataOffset = 0;
        return RESULT_FORMAT;
    }
    result = ChooseFormat(wav);
    if (result != RESULT_OK)
        return result;

    // Both sizes are set only by OpenAcm, so PCM and float files allocate neither buffer.
    if (wav->compressedBlockSize &&
        !(wav->compressedBlock = static_cast<uint8_t*>(TONAL_CALLOC(wav->compressedBlockSize))))
        return RESULT_MEMORY;
    if (wav->blockSize && !(wav->blockBuffer = static_cast<uint8_t*>(TONAL_CALLOC(wav->blockSize))))
        return RESULT_MEMORY;

    CodecWaveFormat* format = wav->format;
    format->channels = U16(wav->fmt + 2);
    format->frequency = int32_t(U32(wav->fmt + 4));
    format->blockAlign = U16(wav->fmt + 12);
    format->loopStart = int32_t(wav->loopStart);
    format->loopEnd = int32_t(wav->loopEnd);
    // An empty or reversed loop range leaves the mode at zero.
    if (wav->loopStart < wav->loopEnd)
        format->mode = 2;
    // The walk may have gone past the data: reading starts at the samples.
    return (file->flags & FILE_SEEKABLE) ? TonalFileSeek(file, int32_t(wav->dataOffset), 0) : RESULT_OK;
}

TonalResult WavOpen(CodecState* state, uint32_t, TonalCreateSoundExInfo*) {
    WavCodec* wav = WavOf(state);
    wav->type = CODEC_TYPE_WAV;
    wav->state.numSubsounds = 0;
    TonalResult result = OpenSteps(wav);
    if (result != RESULT_OK)
        WavClose(state);
    return result;
}

TonalResult WavReadAcm(WavCodec* wav, void* buffer, uint32_t size, uint32_t* bytesRead) {
    if (!wav->acmStream)
        return RESULT_PLUGIN_MISSING;
    // Each call feeds one compressed block to the decoder, however large the request is, so the
    // caller has to be ready for fewer bytes than it asked for.
    uint32_t got = 0;
    TonalResult result = TonalFileRead(wav->file, wav->compressedBlock, 1, wav->compressedBlockSize, &got);
    // Only an empty read ends the stream here. A short block goes on to the decoder, and the
    // file's own result is returned with the decoded bytes.
    if (got == 0)
        return result == RESULT_OK ? RESULT_FILE_EOF : result;
    ACMSTREAMHEADER header = {};
    header.cbStruct = sizeof(header);
    header.pbSrc = wav->compressedBlock;
    header.cbSrcLength = got;
    header.pbDst = static_cast<BYTE*>(buffer);
    header.cbDstLength = size;
    if (acmStreamPrepareHeader(wav->acmStream, &header, 0) != 0)
        return RESULT_FORMAT;
    // The flag makes the decoder convert whole blocks only, so an incomplete block at the end of
    // the file is not turned into noise.
    MMRESULT converted = acmStreamConvert(wav->acmStream, &header, ACM_STREAMCONVERTF_BLOCKALIGN);
    // Done before the result is looked at, so a failed conversion releases its header too.
    acmStreamUnprepareHeader(wav->acmStream, &header, 0);
    if (converted != 0)
        return RESULT_FORMAT;
    *bytesRead = header.cbDstLengthUsed;
    return result;
}

TonalResult WavRead(CodecState* state, void* buffer, uint32_t size, uint32_t* bytesRead) {
    WavCodec* wav = WavOf(state);
    *bytesRead = 0;
    // PCM and float leave the block size and the stream unset, so this condition picks out
    // compressed sounds.
    if (wav->compressedBlockSize || wav->acmStream || !wav->format)
        return WavReadAcm(wav, buffer, size, bytesRead);
    uint32_t at = 0;
    TonalFileGetPosition(wav->file, &at);
    // The data's end is enforced here because further chunks may follow it and would play as
    // noise. With data at 44 and 1000 bytes long, a 100-byte read at 1000 is cut to 44 bytes.
    uint64_t end = uint64_t(wav->dataOffset) + wav->format->lengthBytes;
    if (at >= end)
        return RESULT_FILE_EOF;
    bool cut = at + uint64_t(size) > end;
    if (cut)
        size = uint32_t(end - at);
    TonalResult result;
    uint32_t got = 0;
    switch (wav->format->format) {
    case SOUND_FORMAT_PCM8:
        result = TonalFileRead(wav->file, buffer, 1, size, &got);
        // WAV stores 8-bit samples unsigned while the output is signed, so silence moves from 128
        // to 0. This rewriting is why WavCanPlayInPlace refuses 8-bit data.
        for (uint32_t i = 0; i < got; ++i)
            static_cast<uint8_t*>(buffer)[i] -= 128;
        break;
    case SOUND_FORMAT_PCM16:
        result = TonalFileRead(wav->file, buffer, 2, size / 2, &got);
        got *= 2;
        break;
    default:
        result = TonalFileRead(wav->file, buffer, 1, size, &got);
        break;
    }
    *bytesRead = got;
    // The last, shortened read returns its bytes together with end of file, so a caller must use
    // bytesRead even when the result is not RESULT_OK.
    if (result == RESULT_OK && cut)
        result = RESULT_FILE_EOF;
    return result;
}

TonalResult WavSetPosition(CodecState* state, int32_t, uint32_t position, uint32_t timeUnit) {
    WavCodec* wav = WavOf(state);
    CodecWaveFormat* format = wav->format;
    // Raw byte positions are used as given, without rounding to a block.
    if (timeUnit == TIMEUNIT_RAWBYTES)
        return TonalFileSeek(wav->file, int32_t(wav->dataOffset + position), 0);
    if (position == 0 || format->lengthPcm == 0 || format->lengthBytes == 0)
        return TonalFileSeek(wav->file, int32_t(wav->dataOffset), 0);
    // Compressed data can be entered only at a block start, so the seek lands at or before the
    // target. With 505 samples per 256-byte block, 2560 bytes and 5050 samples, position 1000 maps
    // to byte 506 and rounds down to 256.
    uint64_t bytePos = uint64_t(position) * format->lengthBytes / format->lengthPcm;
    if (format->blockAlign > 0)
        bytePos -= bytePos % uint32_t(format->blockAlign);
    // Converts the rounded offset back to the sample the block begins with; in that example 256 *
    // 5050 / 2560 = 505.
    uint32_t startSample = uint32_t(bytePos * format->lengthPcm / format->lengthBytes);
    TonalResult result = TonalFileSeek(wav->file, int32_t(wav->dataOffset + bytePos), 0);
    if (result != RESULT_OK)
        return result;
    uint32_t want = 0, have = 0;
    TonalSamplesToBytes(position, &want, uint32_t(format->channels), format->format);
    TonalSamplesToBytes(startSample, &have, uint32_t(format->channels), format->format);
    uint8_t scratch[kDiscardPiece];
    // Decodes and throws away the samples between the block start and the target: 495 mono 16-bit
    // samples are 990 bytes, which fits in one piece. When the seek hits the target exactly, want
    // equals have and nothing is read.
    for (uint32_t left = want > have ? want - have : 0; left > 0;) {
        uint32_t piece = left < kDiscardPiece ? left : kDiscardPiece, got = 0;
        result = CodecRead(wav, scratch, piece, &got);
        if (result != RESULT_OK)
            return result;
        // Without this, a read that succeeds with no data would keep the loop running forever.
        if (got == 0)
            break;
        left -= got < left ? got : left;
    }
    return RESULT_OK;
}

// Every cue becomes a sync point named by its label; the points are numbered
// in offset order once the last is in.
TonalResult WavSoundCreated(CodecState* state, int32_t subsound, SoundI* sound) {
    WavCodec* wav = WavOf(state);
    TonalResult result = RESULT_OK;
    for (int32_t i = 0; i < wav->cueCount && result == RESULT_OK; ++i) {
        const WavCue& cue = wav->cues[i];
        // The last argument is true only for the final cue. If an earlier one fails, the loop ends
        // and that signal is never sent.
        result = sound->addSyncPoint(cue.sampleOffset, TIMEUNIT_PCM, cue.name, nullptr, subsound,
                                     i + 1 == wav->cueCount);
    }
    // Freed on failure as well, so a second call would find no cues and add nothing.
    FreeCues(wav);
    return result;
}

// Playing in place uses the file's bytes as they are, so anything WavRead would convert is
// refused: compressed data and 8-bit samples.
TonalResult WavCanPlayInPlace(CodecState* state) {
    WavCodec* wav = WavOf(state);
    if (wav->acmStream || !wav->fmt)
        return RESULT_MEMORY_CANT_POINT;
    uint16_t tag = U16(wav->fmt);
    bool direct = tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT || tag == WAVE_FORMAT_EXTENSIBLE;
    if (!direct || (wav->format && wav->format->format == SOUND_FORMAT_PCM8))
        return RESULT_MEMORY_CANT_POINT;
    return RESULT_OK;
}

}  // namespace

CodecDescription* CodecWavGetDescription() {
    static CodecDescription s_description = [] {
        CodecDescription d = {};
        d.name = "Tonal Wav Codec";
        d.version = CODEC_VERSION;
        d.timeUnits = TIMEUNIT_PCM | TIMEUNIT_RAWBYTES;
        d.open = WavOpen;
        d.close = WavClose;
        d.read = WavRead;
        d.setPosition = WavSetPosition;
        d.soundCreated = WavSoundCreated;
        d.canPlayInPlace = WavCanPlayInPlace;
        d.type = CODEC_TYPE_WAV;
        // Gives the size of the derived type, so that the object has room for the fields beyond
        // the codec base.
        d.objectSize = sizeof(WavCodec);
        return d;
    }();
    return &s_description;
}

}  // namespace tonal
