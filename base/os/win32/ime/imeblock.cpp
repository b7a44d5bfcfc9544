// Block builders shared by the input-method manager and Text Services.
#include "base/os/win32/ime/imeblock.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"

namespace {

uint8_t* PutWord(uint8_t* dest, uint32_t value) {
    memcpy(dest, &value, sizeof(value));
    return dest + sizeof(value);
}

}  // namespace

void* ImeBuildCompositionBlock(const ImeCompHeader& header, const wchar_t text[], unsigned textUnits,
                               const ImeClause clauses[], unsigned clauseCount) {
    ASSERT(text && textUnits);
    ASSERT(text[textUnits - 1] == 0);
    ASSERT(clauseCount <= IME_CLAUSE_MAX);
    ASSERT(textUnits <= (MAX_ALLOC - IME_COMP_HEADER_BYTES - IME_CLAUSE_MAX * IME_CLAUSE_BYTES) / 2);
    unsigned textBytes = textUnits * 2;
    unsigned clauseBytes = clauseCount * IME_CLAUSE_BYTES;
    uint8_t* block = (uint8_t*)ALLOC(IME_COMP_HEADER_BYTES + textBytes + clauseBytes);
    uint8_t* p = block;
    p = PutWord(p, header.start);
    p = PutWord(p, header.end);
    p = PutWord(p, header.caret);
    p = PutWord(p, header.composing);
    p = PutWord(p, header.interim);
    p = PutWord(p, clauseCount);
    p = PutWord(p, textBytes);
    p = PutWord(p, clauseBytes);
    memcpy(p, text, textBytes);
    p += textBytes;
    for (unsigned i = 0; i < clauseCount; ++i) {
        p = PutWord(p, clauses[i].start);
        p = PutWord(p, clauses[i].end);
        p = PutWord(p, clauses[i].attribute);
    }
    return block;
}

void* ImeBuildCandidateBlock(const ImeCandHeader& header, const ImeCandString strings[], unsigned count) {
    ASSERT(strings || !count);
    if (count > IME_CAND_PAGE_MAX)
        count = IME_CAND_PAGE_MAX;
    uint8_t* block = (uint8_t*)ALLOCZERO(IME_CAND_BLOCK_BYTES);
    wchar_t* dest = (wchar_t*)(block + IME_CAND_HEADER_BYTES);
    wchar_t* start = dest;
    for (unsigned i = 0; i < count; ++i) {
        const wchar_t* src = strings[i].text;
        unsigned kept = 0;
        for (unsigned j = 0; src && j < strings[i].maxUnits && src[j] && kept < IME_STRING_MAX; ++j) {
            if (src[j] > 32) {
                dest[kept++] = src[j];
            }
        }
        dest[kept] = 0;
        dest += kept + 1;
    }
    uint8_t* p = block;
    p = PutWord(p, header.listLayout);
    p = PutWord(p, header.total);
    p = PutWord(p, header.listPaging);
    p = PutWord(p, (uint32_t)header.selected);
    p = PutWord(p, header.first);
    p = PutWord(p, header.pageSize);
    p = PutWord(p, count);
    PutWord(p, (uint32_t)((dest - start) * 2));
    return block;
}

void* ImeBuildReadingBlock(unsigned horizontal, const wchar_t chars[], unsigned count, int cursor) {
    ASSERT(chars || !count);
    if (count > IME_READING_MAX)
        count = IME_READING_MAX;
    uint8_t* block = (uint8_t*)ALLOC(IME_READING_HEADER_BYTES + count * 4);
    uint8_t* p = block;
    p = PutWord(p, horizontal);
    p = PutWord(p, count);
    p = PutWord(p, (uint32_t)cursor);
    p = PutWord(p, count * 4);
    for (unsigned i = 0; i < count; ++i)
        p = PutWord(p, (uint16_t)chars[i]);
    return block;
}
