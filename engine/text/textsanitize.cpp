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
    auto copy = [&](const wchar_t* start, const wchar_t* end) { out->Append(start, (unsigned)(end - start)); };
    auto segment = [&](const wchar_t* start, const CodedHead& head) {
        copy(start, head.params);
        const wchar_t* param = head.params;
        while (*param > CONCAT_LITERAL) {
            const unsigned kindWord = *param;
            const unsigned kind = kindWord - WORD_VALUE_BASE;
            if (IsParamSegment(kindWord)) {
                out->Add(*param);
                param = SanitizeLevel(param + 1, range, out);
            } else if (IsParamNumeric(kindWord) && kind >= range.lowest && kind <= range.highest) {
                uint32_t value;
                param = CodedReadNumber(param + 1, &value);
                const unsigned slot = kind - range.lowest;
                if (const wchar_t* name = range.lookup(value)) {
                    out->Add((wchar_t)(WORD_VALUE_BASE + TEXT_PARAM_SEGMENT1 + slot));
                    out->Append(name, StrLen(name));
                } else {
                    out->Add((wchar_t)(WORD_VALUE_BASE + TEXT_PARAM_STR1 + slot));
                }
                out->Add(TERM_INTERMEDIATE);
            } else {
                const wchar_t* next = CodedSkipParam(param);
                copy(param, next);
                param = next;
            }
        }
        return param;
    };
    const wchar_t* terminator = CodedWalkLevel(data, copy, segment);
    out->Add(*terminator);
    return terminator + 1;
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
    // comes from outside. What the grammar alone lets in (a lone terminator,
    // a literal or a join first) could not be decoded.
    if (TextValidateCoded(codedString)) {
        SanitizeLevel(codedString, {lowestKind, highestKind, lookup}, out);
        if (IsValid(out->Ptr(), out->Term()))
            return out->Ptr();
    }
    out->SetCount(0);
    TextEncoderIdParams(out, 0, nullptr);
    return out->Ptr();
}
