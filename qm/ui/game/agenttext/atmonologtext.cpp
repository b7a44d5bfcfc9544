// What a speech bubble shows of a line: link markup reduced to its text,
// paragraph marks dropped, the player's chat filter, and long lines cut
// where the bubble asks for it. No step makes the line longer.
#include "base/os/win32/core/ederror.h"
#include "qm/ui/game/agenttext/agenttext.h"

namespace {

const size_t SHORT_LIMIT = 31, SHORT_KEEP = 28;
const float SECONDS_BASE = 1, SECONDS_PER_CHARACTER = 0.075f;

FAtChatFilter s_filter;

// "[text;data]" becomes "[text]", from the left, until a "[" that does not
// start such a group.
void Links(std::wstring& text) {
    std::wstring out;
    size_t i = 0;
    for (;;) {
        const size_t open = text.find(L'[', i);
        if (open == std::wstring::npos)
            break;
        const size_t semi = text.find(L';', open + 1), close = semi == std::wstring::npos ? semi : text.find(L']', semi + 1);
        const bool group = close != std::wstring::npos && semi > open + 1 && close > semi + 1 &&
                           text.find(L']', open + 1) > semi;
        if (!group)
            break;
        out.append(text, i, semi - i);
        out += L']';
        i = close + 1;
    }
    out.append(text, i, std::wstring::npos);
    text.swap(out);
}

// Every "<p>" goes, from the left, until a "<" that does not begin one.
void Paragraphs(std::wstring& text) {
    std::wstring out;
    size_t i = 0;
    for (;;) {
        const size_t open = text.find(L'<', i);
        if (open == std::wstring::npos || text.compare(open, 3, L"<p>") != 0)
            break;
        out.append(text, i, open - i);
        i = open + 3;
    }
    out.append(text, i, std::wstring::npos);
    text.swap(out);
}

void Filter(std::wstring& text, unsigned level) {
    if (!s_filter || text.empty())
        return;
    const size_t count = s_filter(&text[0], text.size(), level);
    ASSERT_TEXT(count <= text.size(), "text->Count() >= newText.Count()");
    text.resize(count);
}

}  // namespace

void AtSetChatFilter(FAtChatFilter filter) {
    s_filter = filter;
}

std::wstring AtMonologText(const wchar_t decoded[], unsigned filterLevel, bool shorten) {
    std::wstring text = decoded ? decoded : L"";
    Links(text);
    Paragraphs(text);
    Filter(text, filterLevel);
    if (shorten && text.size() > SHORT_LIMIT)
        text = text.substr(0, SHORT_KEEP) + L"...";
    return text;
}

float AtMonologSeconds(size_t characters) {
    return SECONDS_BASE + SECONDS_PER_CHARACTER * (float)characters;
}

float AtMonologTail(float anchorX, float positionX, float rectWidth, float contentWidth) {
    float a = anchorX - positionX < rectWidth ? anchorX - positionX : rectWidth;
    if (a < 0)
        a = 0;
    float t = a - 4 < contentWidth - 12 ? a - 4 : contentWidth - 12;
    return t > 4 ? t : 4;
}
