// Tagged sections inside a map part's data. Every section starts with a header:
// the tag byte alone in the stripped stage, the tag byte and a u32 length of
// the content in the raw and bloated stages.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/endian.h"

enum EMapStage {
    MAP_STAGE_RAW = 0,
    MAP_STAGE_STRIP = 1,
    MAP_STAGE_BLOAT = 2,
};

// Reads a section header at *cursor. True when its tag is tag and, outside the
// stripped stage, its content lies before end (length, when asked, receives
// it; the stripped stage has none to give). The cursor moves past the header
// whenever a whole header was there, matching or not.
bool MsChunkRead(EMapStage stage, const uint8_t** cursor, const uint8_t* end, unsigned tag, unsigned* length);
// The same for any tag, which is returned in *tag.
bool MsChunkReadAny(EMapStage stage, const uint8_t** cursor, const uint8_t* end, unsigned* tag, unsigned* length);
// The content of the next section of the raw or bloated stage, which must have
// the tag and exactly the given size; the cursor moves past it.
bool MsChunkReadContent(EMapStage stage, const uint8_t** cursor, const uint8_t* end, unsigned tag, uint64_t bytes,
                        const uint8_t** content);
// Moves past a whole section (header and content) of the raw or bloated stage;
// false, with the cursor left alone, when it does not lie before end.
bool MsChunkSkip(EMapStage stage, const uint8_t** cursor, const uint8_t* end);

// The u32 magic and version a part's chunk begins with; the cursor moves
// past them when both are there and match.
bool MsChunkReadSignature(const uint8_t** cursor, const uint8_t* end, uint32_t magic, uint32_t version);

// Of a chunk's count records, those kept when at most max are: past it the
// log hears that the part (what) keeps only the first max.
unsigned MsChunkKeptRecords(unsigned count, unsigned max, const char what[]);

// A chunk of counted records, its sections stripped in every stage: the
// signature, section 0 of a u16 count and the records, then section 255.
// Only the first max records are kept: reserve(kept) hears how many first,
// then record(keep, &cursor, end) reads each and moves the cursor past it,
// false when it does not lie before end. False when anything is missing or
// damaged.
template <class FReserve, class FRecord>
bool MsChunkReadRecords(unsigned dataLength, const void* data, uint32_t magic, uint32_t version, unsigned max,
                        const char what[], const FReserve& reserve, const FRecord& record) {
    const uint8_t* p = (const uint8_t*)data;
    const uint8_t* end = p + (data ? dataLength : 0);
    if (!data || !MsChunkReadSignature(&p, end, magic, version) || !MsChunkRead(MAP_STAGE_STRIP, &p, end, 0, nullptr) ||
        end - p < 2)
        return false;
    const unsigned count = LeGet16(p);
    p += 2;
    const unsigned kept = MsChunkKeptRecords(count, max, what);
    reserve(kept);
    for (unsigned i = 0; i < count; ++i)
        if (!record(i < kept, &p, end))
            return false;
    return MsChunkRead(MAP_STAGE_STRIP, &p, end, 255, nullptr);
}

// Appends a section header; outside the stripped stage *lengthOffset receives
// where its length field lies, for MsChunkPatchLength.
void MsChunkWrite(EMapStage stage, unsigned tag, unsigned length, unsigned* lengthOffset, TArray<uint8_t>* buffer);
// Stores the number of bytes appended after the length field into it.
void MsChunkPatchLength(EMapStage stage, unsigned lengthOffset, TArray<uint8_t>* buffer);
