/*
 * Wraps the dictionary coders into whole-buffer calls that never expand their input. Compression
 * picks delta or window coding, writes that choice as the stream's first bits, and falls back to a
 * raw copy when the stream saves too little. Nothing marks a raw copy but its size, so
 * decompression compares the two sizes before it reads any bits, then hands the reader to the
 * decoder that the mode names. Both sides must agree on the mode bits and the size rule.
 */
#include "base/compress/cmpapi.h"

#include <cstdint>
#include <cstring>

#include "base/compress/cmpdict.h"
#include "base/compress/cmpio.h"
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"

namespace {

// Compressed streams are whole words and must save at least one of them.
const unsigned MIN_SAVING = 4;

// Ranges that merely touch are disjoint, and an empty one is disjoint from anything, so null with
// size 0 passes.
bool Disjoint(const void* a, unsigned aBytes, const void* b, unsigned bBytes) {
    uintptr_t pa = (uintptr_t)a;
    uintptr_t pb = (uintptr_t)b;
    return !aBytes || !bBytes || pa + aBytes <= pb || pb + bBytes <= pa;
}

// Both within a factor of two, or the old-data index is not worth building.
// Copy offsets travel as signed 32-bit values, which bounds the sizes.
bool UseDelta(const void* oldSource, unsigned oldBytes, unsigned sourceBytes) {
    const unsigned MAX_DELTA_BYTES = 0x7FFFFFFF;
    // With 100 old bytes, sources of 50 to 200 bytes qualify. Empty old data fails for any source
    // that is not empty.
    return oldSource && oldBytes <= MAX_DELTA_BYTES && sourceBytes <= MAX_DELTA_BYTES &&
           (uint64_t)oldBytes * 2 >= sourceBytes && (uint64_t)sourceBytes * 2 >= oldBytes;
}

}  // namespace

void CmpCompress(void* output, unsigned* outputBytes, const void* source, unsigned sourceBytes,
                 const void* oldSource, unsigned oldBytes, unsigned flags) {
    ASSERT(!flags);
    ASSERT(output && outputBytes && (source || !sourceBytes));
    ASSERT(oldSource || !oldBytes);
    ASSERT(Disjoint(output, sourceBytes, source, sourceBytes));
    ASSERT(Disjoint(output, sourceBytes, oldSource, oldBytes));

    unsigned written = sourceBytes;
    // A stream takes at least one word and must save another, so sources under 8 bytes go straight
    // to the raw copy.
    if (sourceBytes >= 2 * MIN_SAVING) {
        CmpBitWriter writer(output, sourceBytes);
        if (UseDelta(oldSource, oldBytes, sourceBytes)) {
            writer.Write(CMP_MODE_DELTA, CMP_MODE_BITS);
            CmpDictEncodeDelta(&writer, source, sourceBytes, oldSource, oldBytes);
        } else {
            writer.Write(CMP_MODE_WINDOW, CMP_MODE_BITS);
            CmpDictEncodeWindow(&writer, source, sourceBytes);
        }
        writer.Flush();
        written = writer.Bytes();
    }
    // The writer stops at the limit, so an overflowing stream lands here too.
    if (written + MIN_SAVING > sourceBytes) {
        // For 102 bytes a stream of 96 is kept, but one of 100 saves only 2 and is overwritten by
        // the source.
        memcpy(output, source, sourceBytes);
        written = sourceBytes;
    }
    *outputBytes = written;
}

bool CmpDecompress(void* output, unsigned outputBytes, const void* compressed, unsigned compressedBytes,
                   const void* oldSource, unsigned oldBytes) {
    ASSERT(compressedBytes <= outputBytes);
    ASSERT(oldSource || !oldBytes);
    ASSERT((output || !outputBytes) && (compressed || !compressedBytes));
    ASSERT(Disjoint(output, outputBytes, compressed, compressedBytes));
    ASSERT(Disjoint(output, outputBytes, oldSource, oldBytes));

    // Also covers an empty buffer, where both sizes are 0.
    if (compressedBytes == outputBytes) {
        memcpy(output, compressed, outputBytes);
        return true;
    }
    CmpBitReader reader(compressed, compressedBytes);
    bool valid = false;
    switch (reader.Read(CMP_MODE_BITS)) {
        case CMP_MODE_WINDOW:
            valid = CmpDictDecodeWindow(output, outputBytes, &reader);
            break;
        case CMP_MODE_DELTA:
            valid = CmpDictDecodeDelta(output, outputBytes, &reader, oldSource, oldBytes);
            break;
        // An unknown mode leaves valid false and is reported like any other damage.
        default:
            break;
    }
    if (!valid)
        LogPrintf(LOG_ERROR, "CmpDecompress(): corrupt data");
    return valid;
}
