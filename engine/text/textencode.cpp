// The encoder: coded text written into a word buffer that is empty or holds
// valid coded text, to which the new segment is joined.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/text/textint.h"

namespace {

const wchar_t ESCAPE = L'\\';

// Joins what follows to the text already in the buffer. Text that begins
// with a join or a literal segment of its own takes the old end's place.
void Begin(TArray<wchar_t>* buffer, wchar_t first = 0) {
    if (!buffer->Count())
        return;
    ASSERT_TEXT(*buffer->Top() == TERM_FINAL, "*buffer->Top() == TERM_FINAL");
    if (first == CONCAT_CODED || first == CONCAT_LITERAL)
        buffer->Trunc(buffer->Count() - 1);
    else
        *buffer->Top() = CONCAT_CODED;
}

void End(TArray<wchar_t>* buffer) {
    ASSERT_TEXT(buffer->Count(), "m_buffer->Count()");
    ASSERT_TEXT(*buffer->Top() != TERM_FINAL, "*m_buffer->Top() != TERM_FINAL");
    ASSERT_TEXT(*buffer->Top() != CONCAT_CODED, "*m_buffer->Top() != CONCAT_CODED");
    ASSERT_TEXT(*buffer->Top() != CONCAT_LITERAL, "*m_buffer->Top() != CONCAT_LITERAL");
    buffer->Add(TERM_FINAL);
}

void WriteNumber(TArray<wchar_t>* buffer, uint32_t value) {
    wchar_t words[CODED_NUMBER_MAX_WORDS];
    buffer->Append(words, CodedNumberWords(value, words));
}

// The words of a value read from valid coded text, copied as they are.
const wchar_t* CopyNumber(TArray<wchar_t>* buffer, const wchar_t* data) {
    for (;;) {
        const wchar_t value = *data++;
        ASSERT_TEXT(IsValueWord(value), "(value & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
        buffer->Add(value);
        if (!(value & WORD_BIT_MORE))
            return data;
    }
}

void WriteParams(TArray<wchar_t>* buffer, const TextParam params[]) {
    for (const TextParam* param = params; param && param->kind; ++param) {
        const unsigned word = WORD_VALUE_BASE + param->kind;
        ASSERT(IsParam(word));
        buffer->Add((wchar_t)word);
        if (IsParamLiteral(word)) {
            ASSERT_TEXT(param->text, "string");
            for (const wchar_t* ch = param->text; *ch; ++ch) {
                if (*ch == L'[' || *ch == ESCAPE || *ch == L']')
                    buffer->Add(ESCAPE);
                buffer->Add(*ch);
            }
            buffer->Add(TERM_INTERMEDIATE);
        } else if (IsParamSegment(word)) {
            ASSERT_TEXT(param->text, "string");
            buffer->Append(param->text, StrLen(param->text));
            buffer->Add(TERM_INTERMEDIATE);
        } else {
            WriteNumber(buffer, param->number);
        }
    }
}

}  // namespace

unsigned CodedNumberWords(uint32_t value, wchar_t words[CODED_NUMBER_MAX_WORDS]) {
    if (value <= CODED_DIGIT_MAX) {
        words[0] = (wchar_t)(WORD_VALUE_BASE + value);
        return 1;
    }
    uint32_t power = CODED_NUMBER_BASE;
    while (value / power > CODED_DIGIT_MAX)
        power *= CODED_NUMBER_BASE;  // at most base squared for 32 bits
    unsigned count = 0;
    for (uint32_t p = power; p; p /= CODED_NUMBER_BASE)
        words[count++] = (wchar_t)((value / p) % CODED_NUMBER_BASE + (WORD_VALUE_BASE | WORD_BIT_MORE));
    words[count - 1] = (wchar_t)(value % CODED_NUMBER_BASE + WORD_VALUE_BASE);
    return count;
}

void TextEncoderIdParams(TArray<wchar_t>* buffer, unsigned id, const TextParam params[]) {
    Begin(buffer);
    if (TextIsSecureId(TextGetContext(), id)) {
        // Only the server knows the keys of such strings.
        LogPrintf(LOG_ERROR, L"Text: Encoding encrypted string (%u). Check this string's security field.", id);
        id = 0;
    }
    WriteNumber(buffer, id);
    WriteParams(buffer, params);
    End(buffer);
}

void TextEncoderAppendCoded(TArray<wchar_t>* buffer, const wchar_t codedString[]) {
    ASSERT_TEXT(codedString, "codedString");
    Begin(buffer, codedString[0]);
    buffer->Append(codedString, StrLen(codedString));
    End(buffer);
}

void TextEncoderReencode(TArray<wchar_t>* buffer, const wchar_t codedString[], const TextParam params[]) {
    Begin(buffer);
    ASSERT_TEXT(codedString, "codedString");
    const wchar_t* data = CopyNumber(buffer, codedString);
    if (*data & WORD_BIT_MORE)
        CopyNumber(buffer, data);
    WriteParams(buffer, params);
    End(buffer);
}
