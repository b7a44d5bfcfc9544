// A decoded string with its segment's parameters in place of "%num1%" to
// "%num6%" and "%str1%" to "%str3%". Numbers carry the fixup tags that the
// languages' separators and plural forms read.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/textparseri.h"

namespace {

const wchar_t SEP_TAG[] = L"[sep]";
const wchar_t PLURAL_TAG[] = L"[plur]";
const wchar_t SINGULAR_TAG[] = L"[sing]";
const unsigned PLACEHOLDER_CHARS = 4;  // "num1" between the percent signs
// A string may name one parameter many times, and parameters nest: beyond
// this many characters a string takes no more parameters, so that a text
// grows at most by this much a level instead of by a factor.
const unsigned FORMAT_MAX_CHARS = 0x10000;

void AppendText(TArray<wchar_t>* target, const wchar_t text[]) {
    target->Append(text, StrLen(text));
}

// 1234567 is 1[sep]234[sep]567[plur].
void WriteNumber(uint32_t value, TArray<wchar_t>* target) {
    wchar_t digits[10];
    unsigned count = 0;
    for (uint32_t rest = value; count == 0 || rest; rest /= 10)
        digits[count++] = (wchar_t)(L'0' + rest % 10);
    while (count--) {
        target->Add(digits[count]);
        if (count && count % 3 == 0)
            AppendText(target, SEP_TAG);
    }
    AppendText(target, value == 1 ? SINGULAR_TAG : PLURAL_TAG);
}

// Characters up to the TERM_INTERMEDIATE that ends them.
const wchar_t* CopyRun(const wchar_t* data, TArray<wchar_t>* target) {
    const wchar_t* end = data;
    while (*end != TERM_INTERMEDIATE)
        ++end;
    target->Append(data, (unsigned)(end - data));
    return end + 1;
}

void WriteParam(unsigned kind, const wchar_t* params, TArray<wchar_t>* target) {
    for (const wchar_t* param = params; *param > CONCAT_LITERAL; param = CodedSkipParam(param)) {
        const unsigned paramKind = *param - WORD_VALUE_BASE;
        const bool strKind = kind >= TEXT_PARAM_STR1 && kind < TEXT_PARAM_SEGMENT1;
        if (paramKind != kind && !(strKind && paramKind == kind + TEXT_PARAM_STRS))
            continue;
        const wchar_t* data = param + 1;
        if (IsParamNumeric(*param)) {
            uint32_t value;
            CodedReadNumber(data, &value);
            WriteNumber(value, target);
        } else if (IsParamLiteral(*param)) {
            CopyRun(data, target);  // its escapes stay for the fixups
        } else {
            // Replaced only once everything in it was: literal segments alone.
            while (*data != TERM_INTERMEDIATE) {
                ASSERT_TEXT(*data == CONCAT_LITERAL, "*data == CONCAT_LITERAL");
                data = CopyRun(data + 1, target);
            }
        }
        return;
    }
}

// The kind a placeholder names, or 0.
unsigned PlaceholderKind(const wchar_t* name, unsigned chars) {
    if (chars != PLACEHOLDER_CHARS)
        return 0;
    const unsigned digit = (unsigned)(name[3] - L'1');
    if (!StrCmpI(name, L"num", 3) && digit < TEXT_PARAM_NUMS)
        return TEXT_PARAM_NUM1 + digit;
    if (!StrCmpI(name, L"str", 3) && digit < TEXT_PARAM_STRS)
        return TEXT_PARAM_STR1 + digit;
    return 0;
}

}  // namespace

void TextFormatString(const wchar_t string[], const wchar_t* params, TArray<wchar_t>* target) {
    const wchar_t* text = string;
    const unsigned start = target->Count();
    bool dropped = false;
    for (;;) {
        const wchar_t* open = StrChr(text, L'%');
        if (!open) {
            AppendText(target, text);
            return;
        }
        target->Append(text, (unsigned)(open - text));
        if (open[1] == L'%') {
            target->Add(L'%');
            text = open + 2;
            continue;
        }
        const wchar_t* close = StrChr(open + 1, L'%');
        if (!close)
            return;  // an open placeholder drops the rest
        if (const unsigned kind = PlaceholderKind(open + 1, (unsigned)(close - open - 1))) {
            if (target->Count() - start < FORMAT_MAX_CHARS) {
                WriteParam(kind, params, target);
            } else if (!dropped) {
                dropped = true;
                LogPrintf(LOG_ERROR, L"Text: A string of more than %u characters takes no more parameters",
                          FORMAT_MAX_CHARS);
            }
        }
        text = close + 1;
    }
}
