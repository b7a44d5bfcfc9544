// Coded text from the server made safe to show: player ids become the
// players' names, and text that cannot be trusted the empty text.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"
#include "engine/text/textparseri.h"

namespace {

struct KindRange {
    unsigned lowest;
    unsigned highest;
    TextSanitizeLookup lookup;
};

// Copies one level of valid text, rewriting the parameters of the range.
const wchar_t* SanitizeLevel(const wchar_t* data, const KindRange& range, TArray<wchar_t>* out) {
    for (;;) {
        const wchar_t word = *data;
        if (word == TERM_FINAL || word == TERM_INTERMEDIATE) {
            out->Add(word);
            return data + 1;
        }
        if (word == CONCAT_LITERAL) {
            const wchar_t* end = CodedSkipLiteral(data + 1);
            out->Append(data, (unsigned)(end - data));
            data = end;
            continue;
        }
        CodedHead head;
        const wchar_t* segment = data;
        data = CodedReadHead(data, &head);
        out->Append(segment, (unsigned)(data - segment));
        while (*data > CONCAT_LITERAL) {
            const unsigned kindWord = *data;
            const unsigned kind = kindWord - WORD_VALUE_BASE;
            if (IsParamSegment(kindWord)) {
                out->Add(*data);
                data = SanitizeLevel(data + 1, range, out);
            } else if (IsParamNumeric(kindWord) && kind >= range.lowest && kind <= range.highest) {
                uint32_t value;
                data = CodedReadNumber(data + 1, &value);
                const unsigned slot = kind - range.lowest;
                if (const wchar_t* name = range.lookup(value)) {
                    out->Add((wchar_t)(WORD_VALUE_BASE + TEXT_PARAM_SEGMENT1 + slot));
                    out->Append(name, StrLen(name));
                } else {
                    out->Add((wchar_t)(WORD_VALUE_BASE + TEXT_PARAM_STR1 + slot));
                }
                out->Add(TERM_INTERMEDIATE);
            } else {
                const wchar_t* next = CodedSkipParam(data);
                out->Append(data, (unsigned)(next - data));
                data = next;
            }
        }
    }
}

bool IsValid(const wchar_t* data, const wchar_t* term) {
    return CParser::Validate(data, term, false) == term;
}

}  // namespace

const wchar_t* TextSanitizeCoded(const wchar_t codedString[], unsigned lowestKind, unsigned highestKind,
                                 TextSanitizeLookup lookup) {
    ASSERT_TEXT(codedString, "codedString");
    ASSERT(lookup);
    ASSERT(lowestKind <= highestKind && highestKind - lowestKind < TEXT_PARAM_STRS);
    ASSERT(IsParamNumeric(WORD_VALUE_BASE + lowestKind) && IsParamNumeric(WORD_VALUE_BASE + highestKind));
    TArray<wchar_t>* out = TextGetScratch(TextGetContext());
    // The walk needs valid text; its callers should have checked, but it
    // comes from outside.
    const wchar_t* term = codedString + StrLen(codedString) + 1;
    if (IsValid(codedString, term)) {
        SanitizeLevel(codedString, {lowestKind, highestKind, lookup}, out);
        if (IsValid(out->Ptr(), out->Term()))
            return out->Ptr();
    }
    out->SetCount(0);
    TextEncoderIdParams(out, 0, nullptr);
    return out->Ptr();
}
