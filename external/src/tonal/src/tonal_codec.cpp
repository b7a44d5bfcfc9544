/*
 * Runs a codec's table of entry points behind one common object. It builds that object in the
 * caller's memory, gives the entry points a state with file and tag callbacks, cuts decoded blocks
 * into reads of the size asked for, converts seek positions to a unit the codec takes, and gathers
 * tags. Entry points see just the state, and callbacks find the object again from its address.
 * Reading, seeking and resetting share the block position, where 0 means that the next buffered
 * read must decode a new block.
 */
#include "external/src/tonal/src/tonal_codec.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "external/src/tonal/src/tonal_file.h"
#include "external/src/tonal/src/tonal_memory.h"

#define TONAL_SOURCE "external\\src\\tonal\\src\\tonal_codec"

namespace tonal {

namespace {

TonalResult StateFileRead(File* file, void* buffer, uint32_t size, uint32_t* bytesRead, void*) {
    return TonalFileRead(file, buffer, 1, size, bytesRead);
}

TonalResult StateFileSeek(File* file, uint32_t position, void*) {
    return TonalFileSeek(file, int32_t(position), 0);
}

// The state's interface passes `unique` as an integer, and no value but 1 counts as true.
TonalResult StateAddTag(CodecState* state, int32_t kind, const char* name, const void* data, int32_t length,
                        int32_t dataType, int32_t unique) {
    return CodecAddTag(Codec::FromState(state), kind, name, data, length, dataType, unique == 1);
}

TonalResult WaveFormatOf(Codec* codec, int32_t subsound, CodecWaveFormat* format) {
    return codec->description.getWaveFormat(&codec->state, subsound, format);
}

}  // namespace

// Steps back from the embedded state to the object around it. This holds solely for the state
// inside a Codec; a pointer to a copy of the state would lead to unrelated memory.
Codec* Codec::FromState(CodecState* state) {
    return reinterpret_cast<Codec*>(reinterpret_cast<char*>(state) - offsetof(Codec, state));
}

// The memory stays the caller's choice, so a codec may ask for a larger object that begins with
// this base. It must come from the allocator that release() gives it back to.
Codec* CodecConstruct(void* memory, SystemI* system, const CodecDescription& description) {
    auto* codec = new (memory) Codec;
    codec->system = system;
    codec->state.fileRead = StateFileRead;
    codec->state.fileSeek = StateFileSeek;
    codec->state.addTag = StateAddTag;
    codec->description = description;
    codec->type = description.type;
    // The description is a private copy, so the registry's links are cleared in it and the object
    // never appears to be part of that list.
    codec->description.next = codec->description.prev = nullptr;
    if (!codec->description.getWaveFormat)
        codec->description.getWaveFormat = CodecDefaultGetWaveFormat;
    return codec;
}

// The codec closes first, while its file is still open for it. The object frees itself at the end,
// so the pointer is dead once this returns, and the result of close is not passed on.
TonalResult Codec::release() {
    if (description.close)
        description.close(&state);
    if (file) {
        TonalFileClose(file);
        // The destructor is called by hand because the memory goes back through TONAL_FREE rather
        // than delete.
        file->~File();
        TONAL_FREE(file);
        file = nullptr;
    }
    TagListFree(tags);
    tags = nullptr;
    TONAL_FREE(this);
    return RESULT_OK;
}

TonalResult CodecRelease(Codec* codec) {
    return codec->release();
}

// Without a block buffer the request goes straight to the codec. With one, what is left of a block
// is kept for the next call: for blocks of 4096 bytes, a read of 6000 uses one block and 1904
// bytes of the second, and the next read starts with the other 2192. Bytes copied before a failure
// are still reported beside the error.
TonalResult CodecRead(Codec* codec, void* buffer, uint32_t size, uint32_t* bytesRead) {
    uint32_t total = 0;
    TonalResult result = RESULT_OK;
    bool readOnce = false;
    if (!codec->blockBuffer || codec->blockSize == 0) {
        result = codec->description.read(&codec->state, buffer, size, &total);
        readOnce = result == RESULT_OK || result == RESULT_FILE_EOF;
    } else {
        auto* out = static_cast<uint8_t*>(buffer);
        while (total < size) {
            if (codec->blockPosition == 0) {
                uint32_t produced = 0;
                result = codec->description.read(&codec->state, codec->blockBuffer, codec->blockSize, &produced);
                if (result != RESULT_OK && result != RESULT_FILE_EOF)
                    break;
                readOnce = true;
                // The codec's count is capped at the block size, so the copy below cannot run past
                // the buffer.
                codec->blockFilled = produced < codec->blockSize ? produced : codec->blockSize;
            }
            uint32_t left = codec->blockFilled > codec->blockPosition ? codec->blockFilled - codec->blockPosition : 0;
            uint32_t piece = size - total < left ? size - total : left;
            // A decode that produced nothing ends the loop here; otherwise it would go round
            // without progress.
            if (piece == 0) {
                codec->blockPosition = 0;
                break;  // end of data
            }
            memcpy(out + total, codec->blockBuffer + codec->blockPosition, piece);
            codec->blockPosition += piece;
            // Returning to 0 marks the block as used up, which makes the next pass decode again.
            if (codec->blockPosition >= codec->blockFilled)
                codec->blockPosition = 0;
            total += piece;
            if (result == RESULT_FILE_EOF && codec->blockPosition == 0)
                break;  // the last decode is used up
        }
    }
    // A call served wholly from the kept block skips this, since no decode has run that could have
    // moved the file on to new tags.
    if (readOnce)
        CodecUpdateFileTags(codec);
    if (bytesRead)
        *bytesRead = total;
    return result;
}

// The raw byte length comes from the current sub-sound's wave format; if that lookup fails,
// `length` is not written.
TonalResult CodecGetLength(Codec* codec, uint32_t* length, uint32_t timeUnit) {
    if (timeUnit == TIMEUNIT_RAWBYTES) {
        CodecWaveFormat format;
        TonalResult result = WaveFormatOf(codec, codec->currentSubsound, &format);
        if (result == RESULT_OK)
            *length = format.lengthBytes;
        return result;
    }
    if (!codec->description.getLength) {
        *length = 0;
        return RESULT_UNSUPPORTED;
    }
    return codec->description.getLength(&codec->state, length, timeUnit);
}

// A negative sub-sound means the current one, and a codec without sub-sounds works with 0 whatever
// is passed.
TonalResult CodecSetPosition(Codec* codec, int32_t subsound, uint32_t position, uint32_t timeUnit) {
    if (codec->state.numSubsounds > 0 && subsound >= codec->state.numSubsounds)
        return RESULT_INVALID_PARAM;
    if (!codec->description.setPosition)
        return RESULT_UNSUPPORTED;
    if (subsound < 0)
        subsound = codec->currentSubsound;
    if (codec->state.numSubsounds == 0)
        subsound = 0;
    CodecWaveFormat format;
    TonalResult result = WaveFormatOf(codec, subsound, &format);
    if (result != RESULT_OK)
        return result;

    // The first unit the codec accepts, in the order samples, bytes, milliseconds, becomes the
    // target. For 44100 Hz 16-bit stereo, 1000 ms becomes 44100 samples, or 176400 bytes for a
    // codec that takes bytes. Other units pass unchanged and must be ones the codec lists.
    uint32_t units = codec->description.timeUnits;
    if (units & TIMEUNIT_PCM) {
        if (timeUnit == TIMEUNIT_PCMBYTES)
            result = TonalBytesToSamples(position, &position, uint32_t(format.channels), format.format);
        else if (timeUnit == TIMEUNIT_MS)
            position = TonalMsToSamples(position, uint32_t(format.frequency));
        if (timeUnit == TIMEUNIT_PCMBYTES || timeUnit == TIMEUNIT_MS)
            timeUnit = TIMEUNIT_PCM;
    } else if (units & TIMEUNIT_PCMBYTES) {
        if (timeUnit == TIMEUNIT_MS)
            position = TonalMsToSamples(position, uint32_t(format.frequency));
        if (timeUnit == TIMEUNIT_PCM || timeUnit == TIMEUNIT_MS) {
            result = TonalSamplesToBytes(position, &position, uint32_t(format.channels), format.format);
            timeUnit = TIMEUNIT_PCMBYTES;
        }
    } else if (units & TIMEUNIT_MS) {
        // Bytes go through samples on their way to milliseconds, so a failed first step must stop
        // the second.
        if (timeUnit == TIMEUNIT_PCMBYTES)
            result = TonalBytesToSamples(position, &position, uint32_t(format.channels), format.format);
        if ((timeUnit == TIMEUNIT_PCM || timeUnit == TIMEUNIT_PCMBYTES) && result == RESULT_OK) {
            // The product needs 64 bits: in 32 it would wrap beyond 4294967 samples, about 97
            // seconds at 44100 Hz. A frequency of zero gives position 0 instead of a division by
            // zero.
            position = format.frequency > 0 ? uint32_t(uint64_t(position) * 1000 / uint32_t(format.frequency)) : 0;
            timeUnit = TIMEUNIT_MS;
        }
    }
    if (result != RESULT_OK)
        return result;
    if (!(timeUnit & units))
        return RESULT_FORMAT;

    // Drops the rest of the decoded block, or the next read would return sound from the old place.
    // This happens before the seek, so the rest is gone even if the seek fails.
    codec->blockPosition = 0;
    result = codec->description.setPosition(&codec->state, subsound, position, timeUnit);
    if (result != RESULT_OK && result != RESULT_FILE_EOF)
        return result;
    // Recorded after the seek has succeeded, so a failed one leaves the current sub-sound alone.
    // Reaching the end of the file counts as success.
    codec->currentSubsound = subsound;
    return RESULT_OK;
}

TonalResult CodecGetPosition(Codec* codec, uint32_t* position, uint32_t timeUnit) {
    // Raw bytes are counted from the start of the sound data, not of the file: at file offset 1044
    // with data at 44 the answer is 1000.
    if (timeUnit == TIMEUNIT_RAWBYTES) {
        uint32_t at = 0;
        if (codec->file)
            TonalFileGetPosition(codec->file, &at);
        *position = codec->file ? at - codec->dataOffset : 0;
        return RESULT_OK;
    }
    if (!codec->description.getPosition)
        return RESULT_UNSUPPORTED;
    // Unlike seeking, this converts nothing; the unit must be one the codec lists.
    if (!(timeUnit & codec->description.timeUnits))
        return RESULT_FORMAT;
    return codec->description.getPosition(&codec->state, position, timeUnit);
}

// Old block contents are dropped and zeroed before the codec's own reset, which is optional. The
// current sub-sound is kept.
TonalResult CodecReset(Codec* codec) {
    codec->blockPosition = 0;
    if (codec->blockBuffer)
        memset(codec->blockBuffer, 0, codec->blockSize);
    return codec->description.reset ? codec->description.reset(&codec->state) : RESULT_OK;
}

TonalResult CodecAddTag(Codec* codec, int32_t kind, const char* name, const void* data, int32_t length,
                        int32_t dataType, bool unique) {
    if (!codec->tags && !(codec->tags = TagListCreate()))
        return RESULT_MEMORY;
    return TagListAdd(codec->tags, kind, name, data, length, dataType, unique);
}

// Having no file or no file tags is an ordinary case and returns success, so a read can call this
// after each decode.
TonalResult CodecUpdateFileTags(Codec* codec) {
    TagList* fileTags = nullptr;
    if (!codec->file || codec->file->getTags(&fileTags) != RESULT_OK || !fileTags)
        return RESULT_OK;
    if (!codec->tags && !(codec->tags = TagListCreate()))
        return RESULT_MEMORY;
    return TagListMerge(codec->tags, fileTags);
}

TonalResult CodecDefaultGetWaveFormat(CodecState* state, int32_t index, CodecWaveFormat* format) {
    if (!state->waveFormat)
        return RESULT_INTERNAL;
    // Without sub-sounds the table has one usable entry, index 0; with three, indices 0 to 2 are
    // accepted.
    if (index < 0 || (state->numSubsounds == 0 && index > 0) ||
        (state->numSubsounds > 0 && index >= state->numSubsounds))
        return RESULT_INVALID_PARAM;
    *format = state->waveFormat[index];
    return RESULT_OK;
}

}  // namespace tonal
