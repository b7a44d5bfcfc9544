#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/str.h"

static inline bool IsDelimiter(wchar_t ch, const wchar_t delimiters[]) {
    return ch && StrChr(delimiters, ch);
}

// Reads one token from the cursor, handing its characters to the sink. True
// when the token had characters or was quoted.
template <class SINK>
static bool GetToken(const wchar_t** cursor, const wchar_t delimiters[], SINK& sink) {
    const wchar_t* s = *cursor;
    bool quoted = false;
    while (IsDelimiter(*s, delimiters)) {
        if (*s++ == L'"') {
            quoted = true;
            break;
        }
    }

    // The stopping delimiter stays: the next call skips it as a leading one.
    const wchar_t* start = s;
    for (; *s; ++s) {
        if (quoted ? *s == L'"' : IsDelimiter(*s, delimiters))
            break;
        sink.Put(*s);
    }
    bool token = quoted || s != start;
    if (quoted && *s == L'"')
        ++s;

    sink.Terminate();
    *cursor = s;
    return token;
}

namespace {
struct CArraySink {
    TArray<wchar_t>* m_dest;

    void Put(wchar_t ch) { m_dest->Add(ch); }
    void Terminate() { m_dest->Add(L'\0'); }
};

struct CFixedSink {
    wchar_t* m_dest;
    unsigned m_chars;
    unsigned m_offset;

    void Put(wchar_t ch) {
        if (m_offset + 1 < m_chars)
            m_dest[m_offset++] = ch;  // the rest of a long token is passed over
    }
    void Terminate() {
        if (!m_chars)
            return;
        ASSERT(m_offset < m_chars);
        m_dest[m_offset] = 0;
    }
};
}  // namespace

bool StrGetToken(const wchar_t** cursor, TArray<wchar_t>* dest, const wchar_t delimiters[]) {
    ASSERT_TEXT(!dest->Count(), "!destArray->Count()");
    CArraySink sink = {dest};
    return GetToken(cursor, delimiters, sink);
}

bool StrGetToken(const wchar_t** cursor, wchar_t dest[], unsigned chars, const wchar_t delimiters[]) {
    CFixedSink sink = {dest, chars, 0};
    return GetToken(cursor, delimiters, sink);
}
