/*
 * Reads and writes runs of tagged sections in a byte buffer. The readers take a cursor and an end,
 * and check the bytes left before touching them; MsChunkReadAny decodes the header, and the reads
 * for a known tag, for content and for skipping build on it. When writing, the header goes out
 * first with a provisional length, the content is appended behind it, and MsChunkPatchLength then
 * derives the real length from the buffer's size.
 */
#include "engine/map/services/mschunk.h"

#include "base/rtl/endian.h"
#include "base/rtl/log.h"

namespace {

const unsigned HEADER_BYTES_STRIP = 1;
const unsigned HEADER_BYTES_LENGTH = 5;

}  // namespace

bool MsChunkReadAny(EMapStage stage, const uint8_t** cursor, const uint8_t* end, unsigned* tag, unsigned* length) {
    ASSERT(cursor && *cursor <= end);
    const uint8_t* p = *cursor;
    const size_t left = (size_t)(end - p);
    if (stage == MAP_STAGE_STRIP) {
        ASSERT_TEXT(!length, "bytes == NULL");
        if (left < HEADER_BYTES_STRIP)
            return false;
        *tag = p[0];
        *cursor = p + HEADER_BYTES_STRIP;
        return true;
    }
    if (left < HEADER_BYTES_LENGTH)
        return false;
    *tag = p[0];
    const unsigned bytes = LeGet32(p + 1);
    *cursor = p + HEADER_BYTES_LENGTH;
    if (length)
        *length = bytes;
    // Compared with what is left instead of added to the cursor, so a huge length cannot wrap. The
    // cursor and the outputs are already set when this turns out false.
    return bytes <= left - HEADER_BYTES_LENGTH;
}

bool MsChunkRead(EMapStage stage, const uint8_t** cursor, const uint8_t* end, unsigned tag, unsigned* length) {
    ASSERT(tag < 256);
    unsigned found;
    // found is set only when a whole header was there, so the tag is compared second.
    return MsChunkReadAny(stage, cursor, end, &found, length) && found == tag;
}

bool MsChunkReadContent(EMapStage stage, const uint8_t** cursor, const uint8_t* end, unsigned tag, uint64_t bytes,
                        const uint8_t** content) {
    ASSERT(stage != MAP_STAGE_STRIP);
    unsigned length;
    if (!MsChunkRead(stage, cursor, end, tag, &length) || length != bytes)
        return false;
    *content = *cursor;
    *cursor += length;
    return true;
}

bool MsChunkSkip(EMapStage stage, const uint8_t** cursor, const uint8_t* end) {
    ASSERT(stage != MAP_STAGE_STRIP);
    // Works on a copy, so that a header whose content is cut short does not move the caller's
    // cursor.
    const uint8_t* p = *cursor;
    unsigned tag, length;
    if (!MsChunkReadAny(stage, &p, end, &tag, &length))
        return false;
    *cursor = p + length;
    return true;
}

void MsChunkWrite(EMapStage stage, unsigned tag, unsigned length, unsigned* lengthOffset, TArray<uint8_t>* buffer) {
    ASSERT(tag < 256);
    ASSERT(buffer);
    buffer->Add((uint8_t)tag);
    if (stage == MAP_STAGE_STRIP)
        return;
    // An offset and not a pointer, as the array may move its storage while the content is
    // appended.
    const unsigned offset = buffer->Count();
    buffer->SetCount(offset + 4);
    LePut32(buffer->Ptr() + offset, length);
    if (lengthOffset)
        *lengthOffset = offset;
}

void MsChunkPatchLength(EMapStage stage, unsigned lengthOffset, TArray<uint8_t>* buffer) {
    ASSERT(stage != MAP_STAGE_STRIP);
    ASSERT(lengthOffset + 4 <= buffer->Count());
    // The 4 is the length field itself: at offset 1 in a buffer of 8 bytes the content is 8 - 1 -
    // 4 = 3. Call this before the next section is appended, or that is counted too.
    LePut32(buffer->Ptr() + lengthOffset, buffer->Count() - lengthOffset - 4);
}

unsigned MsChunkKeptRecords(unsigned count, unsigned max, const char what[]) {
    if (count <= max)
        return count;
    LogPrintf(LOG_WARNING, "%s: the chunk holds %u records; only the first %u are kept", what, count, max);
    return max;
}

bool MsChunkReadSignature(const uint8_t** cursor, const uint8_t* end, uint32_t magic, uint32_t version) {
    ASSERT(cursor && *cursor <= end);
    const uint8_t* p = *cursor;
    if (end - p < 8 || LeGet32(p) != magic || LeGet32(p + 4) != version)
        return false;
    *cursor = p + 8;
    return true;
}
