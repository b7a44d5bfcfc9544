// Every walk over coded text: the grammar check, and the passes of a decode
// (the ids that can be asked for now, the key of an id, a decoded string put
// in place of its segments). Only the grammar check takes text that may be
// malformed; the other walks are given valid text.
#pragma once

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/text/coded.h"

class CParser {
public:
    // The position after the terminator that ends the outer level; the text
    // is valid when that is term (one past its TERM_FINAL). Malformed text
    // gives null, or with strict set is logged and ends the program. Text
    // from outside passes a smaller depth (CODED_OUTSIDE_MAX_DEPTH).
    static const wchar_t* Validate(const wchar_t* data, const wchar_t* term, bool strict,
                                   unsigned maxDepth = CODED_MAX_DEPTH);
    // Appends, in text order, the id of every segment none of whose nested
    // parameters still holds a coded segment.
    static void Collect(const wchar_t* data, const wchar_t* term, TArray<unsigned>* ids);
    // The key of the last segment that carries the id; 0 when it has none.
    static uint64_t FindKey(const wchar_t* data, const wchar_t* term, unsigned id);
    // Writes the text into target with every resolved segment of the id
    // replaced by a literal segment of the string formatted with its
    // parameters; appends the ids of segments this made resolved.
    static void Substitute(const wchar_t* data, const wchar_t* term, unsigned id, const wchar_t string[],
                           TArray<wchar_t>* target, TArray<unsigned>* ids);
};

// Reading valid coded text.
const wchar_t* CodedReadNumber(const wchar_t* data, uint32_t* value);
const wchar_t* CodedReadNumber64(const wchar_t* data, uint64_t* value);
const wchar_t* CodedSkipNumber(const wchar_t* data);
const wchar_t* CodedSkipLiteral(const wchar_t* data);  // from after its opening word to after its end
const wchar_t* CodedSkipLevel(const wchar_t* data);    // to after the level's terminator
const wchar_t* CodedSkipParam(const wchar_t* data);    // from its kind word
const wchar_t* CodedSkipParams(const wchar_t* data);   // to the segment's terminator

// A coded segment's head: the id (after any CONCAT_CODED) and the key.
struct CodedHead {
    uint32_t id;
    uint64_t key;
    const wchar_t* keyWords;  // null without key
    const wchar_t* params;    // the first parameter's kind word, or the terminator
};
const wchar_t* CodedReadHead(const wchar_t* data, CodedHead* head);

// The string's characters with the segment's parameters in place of its
// placeholders, appended to target; params is the segment's first parameter.
void TextFormatString(const wchar_t string[], const wchar_t* params, TArray<wchar_t>* target);

// Walks one level of valid coded text up to the terminator that ends it,
// which it returns: literal(start, end) sees each literal segment with its
// opening and closing words, segment(start, head) each coded segment (start
// at its CONCAT_CODED, if any) and returns where its parameters end.
template <class LITERAL, class SEGMENT>
const wchar_t* CodedWalkLevel(const wchar_t* data, LITERAL literal, SEGMENT segment) {
    for (;;) {
        const wchar_t word = *data;
        if (word == TERM_FINAL || word == TERM_INTERMEDIATE)
            return data;
        if (word == CONCAT_LITERAL) {
            const wchar_t* end = CodedSkipLiteral(data + 1);
            literal(data, end);
            data = end;
            continue;
        }
        CodedHead head;
        CodedReadHead(data, &head);
        data = segment(data, head);
    }
}
