// The heap blocks that travel with the input-method records: composition,
// candidate list and reading string. Both input-method implementations build
// them here; the receiver of the record frees them.
#pragma once

#include <cstdint>

// Limits on what an input method hands us, applied before anything is copied.
const unsigned IME_STRING_MAX = 255;       // composition, result and candidate strings
const unsigned IME_CLAUSE_MAX = 256;
const unsigned IME_CAND_PAGE_MAX = 10;     // strings in one candidate block
const unsigned IME_READING_MAX = 64;       // characters of a reading string

const unsigned IME_COMP_HEADER_BYTES = 32;
const unsigned IME_CLAUSE_BYTES = 12;
const unsigned IME_CAND_HEADER_BYTES = 32;
const unsigned IME_CAND_BLOCK_BYTES = IME_CAND_HEADER_BYTES + IME_CAND_PAGE_MAX * (IME_STRING_MAX + 1) * 2;
static_assert(IME_CAND_BLOCK_BYTES == 5152);
const unsigned IME_READING_HEADER_BYTES = 16;

// Input languages of the current layout.
enum : unsigned {
    IME_LANG_NONE = 0,
    IME_LANG_KOREAN = 1,
    IME_LANG_CHT = 2,
    IME_LANG_CHS = 3,
    IME_LANG_JAPANESE = 4,
};

struct ImeClause {
    uint32_t start;
    uint32_t end;
    uint32_t attribute;  // 0-5, anything else 6
};

struct ImeCompHeader {
    uint32_t start;  // composition start (selection start under Text Services)
    uint32_t end;
    uint32_t caret;
    uint32_t composing;
    uint32_t interim;
};

// text: units including the final 0 (textUnits >= 1); clauses: at most IME_CLAUSE_MAX.
void* ImeBuildCompositionBlock(const ImeCompHeader& header, const wchar_t text[], unsigned textUnits,
                               const ImeClause clauses[], unsigned clauseCount);

// One candidate as the input method holds it: at most maxUnits readable units,
// ending at its first 0 unit or there.
struct ImeCandString {
    const wchar_t* text;
    unsigned maxUnits;
};

struct ImeCandHeader {
    uint32_t listLayout;
    uint32_t total;
    uint32_t listPaging;
    int32_t selected;  // -1 none
    uint32_t first;
    uint32_t pageSize;
};

// Copies at most IME_CAND_PAGE_MAX strings, each cut at IME_STRING_MAX
// characters, with every character of value 32 or less left out.
void* ImeBuildCandidateBlock(const ImeCandHeader& header, const ImeCandString strings[], unsigned count);

// chars: cut at IME_READING_MAX; cursor -1 none.
void* ImeBuildReadingBlock(unsigned horizontal, const wchar_t chars[], unsigned count, int cursor);

// Attribute of a clause: 0-5 as given, anything else 6.
inline uint32_t ImeClauseAttribute(int attribute) {
    return attribute >= 0 && attribute <= 5 ? (uint32_t)attribute : 6;
}
