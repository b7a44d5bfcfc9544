// Writing a profile as file text.
#include "base/rtl/str.h"
#include "base/services/profileint.h"

namespace {

// Pieces are formatted through a buffer of this size, so longer names and values are cut.
const unsigned PIECE_CHARS = 4096;

void AppendChars(TArray<wchar_t>* text, const wchar_t chars[], unsigned count) {
    unsigned at = text->Count();
    text->SetCount(at + count);
    for (unsigned i = 0; i < count; ++i)
        (*text)[at + i] = chars[i];
}

void AppendPiece(TArray<wchar_t>* text, const wchar_t format[], const wchar_t str[]) {
    wchar_t piece[PIECE_CHARS];
    unsigned chars = (unsigned)StrPrintf(piece, PIECE_CHARS, format, str ? str : L"");
    AppendChars(text, piece, chars);
}

// Values go out as they are, except that a line end is always written inside
// double quotes and a value never leaves quoting open: read back, a value can
// then not end its line early and add keys or sections of its own.
void AppendValue(TArray<wchar_t>* text, const wchar_t format[], const wchar_t value[]) {
    wchar_t piece[PIECE_CHARS];
    unsigned chars = (unsigned)StrPrintf(piece, PIECE_CHARS, format, value ? value : L"");
    bool quoting = false;
    for (unsigned i = 0; i < chars; ++i) {
        wchar_t ch = piece[i];
        if (ch == L'"') {
            quoting = !quoting;
        } else if ((ch == L'\r' || ch == L'\n') && !quoting) {
            text->Add(L'"');
            quoting = true;
        }
        text->Add(ch);
    }
    if (quoting)
        text->Add(L'"');
}

}  // namespace

void ProfileWriteText(const CProfile& profile, TArray<wchar_t>* text) {
    text->Add(0xFEFF);
    for (ProfileSection* section = profile.m_sections.Head(); section; section = profile.m_sections.Next(section)) {
        AppendPiece(text, L"[%s]\r\n", section->GetString());
        for (ProfileKey* key = section->m_keys.Head(); key; key = section->m_keys.Next(key)) {
            AppendPiece(text, L"%s=", key->GetString());
            for (unsigned i = 0; i < key->m_values.Count(); ++i)
                AppendValue(text, i ? L",%s" : L"%s", key->m_values[i]);
            AppendChars(text, L"\r\n", 2);
        }
        AppendChars(text, L"\r\n", 2);
    }
}
