// The building functions: each picks a buffer (a scratch buffer or the
// caller's), runs one encoder operation and checks the result strictly.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"
#include "engine/text/textparseri.h"

namespace {

// Builds coded text by handing a buffer to one encoder operation and asserting that the result is
// valid from its first word to its end. The forms that take a bare id go through their parameter
// forms with a null list. Scratch results live in buffers of the thread's text context, while the
// buffer forms write into the caller's array. Inputs that are already coded are asserted valid
// before the encoder sees them. TextValidateCoded builds nothing and answers with a bool, so it is
// the one to use on text from outside.
const wchar_t* Checked(const TArray<wchar_t>* buffer) {
    ASSERT_TEXT(CParser::Validate(buffer->Ptr(), buffer->Term(), true) == buffer->Term(),
                "CParser::Validate(buffer->Ptr(), buffer->Term(), true ) == buffer->Term()");
    return buffer->Ptr();
}

// An empty buffer passes; otherwise its words, terminator included, must be valid. Checking before
// the encoder runs separates a caller's bad text from a bad encoding, which Checked would report.
void CheckCaller(const TArray<wchar_t>* buffer) {
    ASSERT(buffer);
    ASSERT_TEXT(!buffer->Count() || (CParser::Validate(buffer->Ptr(), buffer->Term(), true) == buffer->Term()),
                "!buffer->Count() || (CParser::Validate(buffer->Ptr(), buffer->Term(), true ) == buffer->Term())");
}

// Stricter than CheckCaller: a text that is only its terminator fails here, as there is no segment
// to append or re-encode.
void CheckCoded(const wchar_t codedString[]) {
    ASSERT_TEXT(codedString, "codedString");
    ASSERT_TEXT(codedString[0], "codedString[0]");
    // One past the terminator, which belongs to the text: three words and their zero put term at
    // codedString + 4.
    const wchar_t* term = codedString + StrLen(codedString) + 1;
    ASSERT_TEXT(CParser::Validate(codedString, term, true) == term,
                "CParser::Validate(codedString, codedString + StrLen(codedString) + 1, true )");
}

// A scratch copy of existing text (empty or valid) to build on.
TArray<wchar_t>* ScratchFrom(const wchar_t existing[]) {
    ASSERT(existing);
    const wchar_t* existingTerm = existing + StrLen(existing) + 1;
    ASSERT_TEXT(!existing[0] || (CParser::Validate(existing, existingTerm, true) == existingTerm),
                "!existing[0] || (CParser::Validate(existing, existingTerm, true ) == existingTerm)");
    TArray<wchar_t>* buffer = TextGetScratch(TextGetContext());
    // An empty text adds nothing to join to.
    if (existing[0])
        buffer->Append(existing, (unsigned)(existingTerm - existing));
    return buffer;
}

}  // namespace

const wchar_t* TextEncodeId(unsigned id) {
    return TextEncodeParams(id, nullptr);
}

const wchar_t* TextEncodeParams(unsigned id, const TextParam params[]) {
    TArray<wchar_t>* buffer = TextGetScratch(TextGetContext());
    TextEncoderIdParams(buffer, id, params);
    return Checked(buffer);
}

const wchar_t* TextEncodeLiteral(const wchar_t text[]) {
    const unsigned STR_LITERAL = 8;  // "%str1%" in every language's string file
    // A null text is treated as an empty one, and the empty second element is the kind 0 that ends
    // the list.
    const TextParam params[] = {{TEXT_PARAM_STR1, 0, text ? text : L""}, {}};
    return TextEncodeParams(STR_LITERAL, params);
}

const wchar_t* TextEncodeCodedParams(const wchar_t codedString[], const TextParam params[]) {
    CheckCoded(codedString);
    TArray<wchar_t>* buffer = TextGetScratch(TextGetContext());
    TextEncoderReencode(buffer, codedString, params);
    return Checked(buffer);
}

const wchar_t* TextBufferEncodeId(TArray<wchar_t>* buffer, unsigned id) {
    return TextBufferEncodeParams(buffer, id, nullptr);
}

const wchar_t* TextBufferEncodeParams(TArray<wchar_t>* buffer, unsigned id, const TextParam params[]) {
    ASSERT(buffer);
    // Emptied before TextBufferAppendParams checks the buffer, so the old words need not be valid
    // here, unlike in the append forms. The assertion above has to come first because this line
    // already uses the buffer.
    buffer->SetCount(0);
    return TextBufferAppendParams(buffer, id, params);
}

const wchar_t* TextBufferAppendId(TArray<wchar_t>* buffer, unsigned id) {
    return TextBufferAppendParams(buffer, id, nullptr);
}

const wchar_t* TextBufferAppendParams(TArray<wchar_t>* buffer, unsigned id, const TextParam params[]) {
    CheckCaller(buffer);
    TextEncoderIdParams(buffer, id, params);
    return Checked(buffer);
}

const wchar_t* TextBufferAppendCoded(TArray<wchar_t>* buffer, const wchar_t codedString[]) {
    CheckCaller(buffer);
    CheckCoded(codedString);
    TextEncoderAppendCoded(buffer, codedString);
    return Checked(buffer);
}

// Existing is copied and left unchanged, so it may be an earlier scratch result, which lets calls
// be chained until TextFreeScratch.
const wchar_t* TextConcatCoded(const wchar_t existing[], const wchar_t codedString[]) {
    CheckCoded(codedString);
    TArray<wchar_t>* buffer = ScratchFrom(existing);
    TextEncoderAppendCoded(buffer, codedString);
    return Checked(buffer);
}

const wchar_t* TextConcatId(const wchar_t existing[], unsigned id) {
    return TextConcatParams(existing, id, nullptr);
}

const wchar_t* TextConcatParams(const wchar_t existing[], unsigned id, const TextParam params[]) {
    TArray<wchar_t>* buffer = ScratchFrom(existing);
    TextEncoderIdParams(buffer, id, params);
    return Checked(buffer);
}

bool TextValidateCoded(const wchar_t codedString[]) {
    ASSERT_TEXT(codedString, "codedString");
    // Turns away text with a wrong first word before its length is taken. The text must be
    // zero-terminated, as StrLen below relies on it.
    if (!IsValueWord(codedString[0]))
        return false;
    const wchar_t* term = codedString + StrLen(codedString) + 1;
    // Not the strict mode used for building, but with a depth limit. Validation has to end exactly
    // at term; stopping anywhere earlier means false.
    return CParser::Validate(codedString, term, false, CODED_OUTSIDE_MAX_DEPTH) == term;
}
