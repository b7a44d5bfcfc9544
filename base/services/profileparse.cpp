// The profile file grammar: one pass over the text, character by character.
#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/services/profileint.h"

namespace {

const wchar_t BYTE_ORDER_MARK = 0xFEFF;

enum EState { STATE_LINE, STATE_COMMENT, STATE_SECTION, STATE_KEY, STATE_VALUE };

bool IsBlank(wchar_t ch) {
    return ch == L' ' || ch == L'\t';
}
bool IsLineEnd(wchar_t ch) {
    return ch == L'\r' || ch == L'\n';
}

// A growable name or value; the trailing blanks are counted so they can be cut.
class CBuffer {
public:
    void Clear() {
        m_chars.SetCount(0);
        m_trailing = 0;
    }
    void Append(wchar_t ch, bool blank) {
        m_chars.Add(ch);
        m_trailing = blank ? m_trailing + 1 : 0;
    }
    bool IsEmpty() const { return !m_chars.Count(); }
    // The text without its trailing blanks, terminated.
    const wchar_t* Trimmed() {
        m_chars.SetCount(m_chars.Count() - m_trailing);
        m_trailing = 0;
        m_chars.Add(0);
        m_chars.SetCount(m_chars.Count() - 1);
        return m_chars.Ptr();
    }

private:
    TArray<wchar_t> m_chars{64};
    unsigned m_trailing = 0;
};

class CParser {
public:
    explicit CParser(CProfile* profile) : m_profile(profile) {}
    void Parse(const wchar_t text[]);

private:
    void EndKey() {
        m_profile->SetValue(m_section.Trimmed(), m_key.Trimmed(), nullptr, 0);
    }
    void EndValue() {
        m_profile->SetValue(m_section.Trimmed(), m_key.Trimmed(), m_value.Trimmed(), m_valueIndex++);
        m_value.Clear();
    }

    CProfile* m_profile;
    CBuffer m_section;
    CBuffer m_key;
    CBuffer m_value;
    unsigned m_valueIndex = 0;
};

void CParser::Parse(const wchar_t text[]) {
    if (text[0] != BYTE_ORDER_MARK) {
        LogPrintf(LOG_ERROR, L"Profile: Invalid unicode file");
        return;
    }
    EState state = STATE_LINE;
    bool quoting = false;
    for (const wchar_t* p = text + 1; *p; ++p) {
        wchar_t ch = *p;
        bool commentStart = ch == L';' && (p == text + 1 || IsBlank(p[-1]) || IsLineEnd(p[-1]));
        switch (state) {
        case STATE_LINE:
            if (commentStart) {
                state = STATE_COMMENT;
            } else if (ch == L'[') {
                m_section.Clear();
                state = STATE_SECTION;
            } else if (!IsBlank(ch) && !IsLineEnd(ch)) {
                m_key.Clear();
                m_key.Append(ch, false);
                state = STATE_KEY;
            }
            break;
        case STATE_COMMENT:
            if (IsLineEnd(ch))
                state = STATE_LINE;
            break;
        case STATE_SECTION:
            if (ch == L']' || IsLineEnd(ch)) {
                m_profile->SetValue(m_section.Trimmed(), nullptr, nullptr, 0);
                state = STATE_LINE;
            } else {
                m_section.Append(ch, false);  // taken whole, blanks included
            }
            break;
        case STATE_KEY:
            if (commentStart || IsLineEnd(ch)) {
                EndKey();
                state = commentStart ? STATE_COMMENT : STATE_LINE;
            } else if (ch == L'=') {
                m_value.Clear();
                m_valueIndex = 0;
                EndKey();
                state = STATE_VALUE;
            } else {
                m_key.Append(ch, IsBlank(ch));
            }
            break;
        case STATE_VALUE:
            if (ch == L'"') {
                quoting = !quoting;
            } else if (quoting) {
                if (ch != L'\r')
                    m_value.Append(ch, false);
            } else if (commentStart || IsLineEnd(ch)) {
                if (!m_value.IsEmpty())
                    EndValue();
                state = commentStart ? STATE_COMMENT : STATE_LINE;
            } else if (ch == L',') {
                EndValue();
            } else if (!IsBlank(ch) || !m_value.IsEmpty()) {
                m_value.Append(ch, IsBlank(ch));
            }
            break;
        default:
            ASSERT_SWITCH_UNREACHED(state);
        }
    }
    if (state == STATE_KEY)
        EndKey();
    else if (state == STATE_VALUE && !m_value.IsEmpty())
        EndValue();
}

}  // namespace

void ProfileParseInto(CProfile* profile, const wchar_t text[]) {
    CParser(profile).Parse(text);
}

void ProfileParseText(HProfile profile, const wchar_t text[]) {
    CProfile* prof = ProfileFromHandle(profile);
    ASSERT(text);
    ProfileParseInto(prof, text);
}
