// The chat's lines as text: the typed line composed for its tab, the client's
// own commands, and the log's rewriting of a received line, where the players'
// characters are quoted by count so that none of them reads as markup.
#include <cwctype>

#include "base/os/win32/core/ederror.h"
#include "engine/text/text.h"
#include "qm/chat/chat.h"
#include "qm/const/consttime.h"
#include "qm/ui/game/gmchatint.h"

namespace {

// A message that starts with one of these goes out as typed, whatever the tab. The slash is the
// one that TabDesignator gives to no tab: it starts a command.
const wchar_t DESIGNATORS[] = L"!\"#$%/@";

// Goes by the tab's comm type, not by its number. A type without a designator gives 0, which
// GmChatComposeLine asserts against.
wchar_t TabDesignator(unsigned tab) {
    switch (GmChatTabCommType(tab)) {
    case 3: return L'!';
    case 0: return L'%';
    case 9: return L'@';
    case 11: return L'#';
    case 12: return L'$';
    case 14: return L'"';
    default: return 0;
    }
}

bool IsBlank(wchar_t c) {
    return c == L' ' || (c >= 9 && c <= 13);
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = (wchar_t)std::towlower(c);
    return text;
}

// A piece of player text, filtered and then quoted.
std::wstring Quoted(std::wstring text, unsigned filterLevel) {
    // An empty piece gets no "<quote=0>", so a line with nothing to show stays an empty string,
    // which the log's LineFilter tests for.
    if (text.empty())
        return text;
    // The filter writes over the characters in place, before the tag is put in front, so the tag
    // itself is never filtered.
    ChatFilterText(text.data(), filterLevel);
    return GmChatQuote(text);
}

const unsigned TEXT_EMPTY = 1, TEXT_LITERAL = 8, TEXT_MATCH = 57736, TEXT_TIME_STAMP = 100270;
const uint32_t TIME_STAMP_COLOR = 0xc8ffffff;
const unsigned COMM_MATCH = 13;

const wchar_t QUOTE[] = L"<quote>";
const size_t QUOTE_CHARS = 7;

}  // namespace

// On the whisper tab the name Ann and the message hi give the designator followed by "Ann,hi". A
// message with a designator of its own ignores both the tab and the name.
std::wstring GmChatComposeLine(unsigned tab, const std::wstring& message, const std::wstring& name) {
    ASSERT_TEXT(tab < GM_CHAT_TABS, "tab < CHAT_TABS");
    ASSERT_TEXT(GmChatTabCommType(tab) != GM_CHAT_COMM_NONE, "COMM_TYPES != commType");
    std::wstring line;
    if (!message.empty() && std::wstring(DESIGNATORS).find(message[0]) != std::wstring::npos) {
        line = message;
    } else {
        const wchar_t designator = TabDesignator(tab);
        ASSERT_TEXT(designator, "commDesignator");
        line = designator;
        if (tab == GM_CHAT_TAB_WHISPER)
            line += name + L",";
        line += message;
    }
    if (line.size() > GM_CHAT_LINE_CHARS)
        line.resize(GM_CHAT_LINE_CHARS);
    return line;
}

unsigned GmChatMessageLimit(unsigned tab, unsigned nameChars) {
    if (tab != GM_CHAT_TAB_WHISPER)
        return GM_CHAT_LINE_CHARS - 1;
    // The designator and the comma take two of the 122 characters: a name of 20 leaves 100. From
    // 120 on the answer is 0, as the unsigned subtraction would wrap.
    return nameChars < GM_CHAT_LINE_CHARS - 2 ? GM_CHAT_LINE_CHARS - 2 - nameChars : 0;
}

bool GmChatLineHasText(const std::wstring& line) {
    // Starts at 1 to pass over the designator, so an empty line and a lone designator both give
    // false.
    for (size_t i = 1; i < line.size(); ++i)
        if (!IsBlank(line[i]))
            return true;
    return false;
}

// "/Wiki  Fire" gives the word "wiki" and the rest "Fire". The rest is written for any message
// that starts with a slash, even when no command is found, and left untouched for other messages.
GmChatCommand GmChatFindCommand(const std::wstring& message, const GmChatCommandAsk& ask, std::wstring* rest) {
    if (message.empty() || message[0] != L'/')
        return GM_CHAT_CMD_NONE;
    size_t end = 1;
    while (end < message.size() && message[end] != L' ')
        ++end;
    const std::wstring word = Lower(message.substr(1, end - 1));
    size_t after = end;
    while (after < message.size() && message[after] == L' ')
        ++after;
    // Blanks after the word don't count as words, so "/report  " still stands alone.
    const bool alone = after == message.size();
    if (rest)
        *rest = message.substr(after);
    // For anyone else the dotted words match nothing below and end as GM_CHAT_CMD_NONE, like any
    // unknown command.
    if (ask.gameMaster) {
        if (word == L".chatdump")
            return GM_CHAT_CMD_CHAT_DUMP;
        if (word == L".examine")
            return ask.hasTarget && alone ? GM_CHAT_CMD_EXAMINE : GM_CHAT_CMD_NONE;
        if (word == L".toggleexamine")
            return GM_CHAT_CMD_TOGGLE_EXAMINE;
    }
    if (word == L"wiki")
        return GM_CHAT_CMD_WIKI;
    if (word == L"credits")
        return GM_CHAT_CMD_CREDITS;
    if (word == L"report")
        return alone && ask.whisperTab && ask.nameChars ? GM_CHAT_CMD_REPORT : GM_CHAT_CMD_NONE;
    static const wchar_t* const HELP[] = {L"help",  L"\xb3c4\xc6c0", L"\xb3c4\xc6c0\xc918", L"aide", L"hilfe",
                                          L"aiuto", L"ayuda", L"\x5e6b\x52a9", L"\x5e2e\x52a9",
                                          L"\x30d8\x30eb\x30d7", L"pomoc"};
    for (const wchar_t* help : HELP)
        if (word == help)
            return GM_CHAT_CMD_HELP;
    return GM_CHAT_CMD_NONE;
}

std::wstring GmChatQuote(const std::wstring& text) {
    // The count is in wchar_t units, the same that GmChatFindPlayerText skips by; the two must
    // agree.
    return L"<quote=" + std::to_wstring(text.size()) + L">" + text;
}

size_t GmChatFindPlayerText(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, QUOTE_CHARS, QUOTE) == 0)
            return i;
        // A counted quote's characters are text, whatever they look like.
        if (text.compare(i, 7, L"<quote=") == 0) {
            size_t j = i + 7, count = 0;
            // The bound stops the count at six digits, so it can't overflow. A longer number then
            // fails the test for ">" and is not taken as a counted quote.
            while (j < text.size() && text[j] >= L'0' && text[j] <= L'9' && count < 100000)
                count = count * 10 + (text[j++] - L'0');
            // In "<quote=3>Ann: <quote>hi" the ">" is at 8, so i becomes 11, the last n, and the
            // search goes on at the colon. A count past the end of the text just ends the loop.
            if (j < text.size() && text[j] == L'>')
                i = j + count;  // the loop's step moves past the last quoted one
        }
    }
    return std::wstring::npos;
}

std::wstring GmChatProcessLine(const std::wstring& text, unsigned commType, unsigned filterLevel,
                               GmChatLinkCheck check, const std::wstring disclaimers[2],
                               std::vector<GmChatLink>* links) {
    links->clear();
    const size_t at = GmChatFindPlayerText(text);
    // Without the mark there is no player text: the line keeps its markup, unfiltered, and has no
    // links.
    if (at == std::wstring::npos)
        return text;
    std::wstring out = text.substr(0, at);
    std::wstring rest = text.substr(at + QUOTE_CHARS);
    if (commType == 11) {
        // Hero and NPC lines break at paragraph marks, up to the first other tag.
        for (size_t lt; (lt = rest.find(L'<')) != std::wstring::npos && rest.compare(lt, 3, L"<p>") == 0;) {
            out += Quoted(rest.substr(0, lt), filterLevel);
            rest.erase(0, lt + 3);
        }
    }
    // Anchor 1 is the sender's name, so links count from 2.
    unsigned anchor = 2;
    if (commType != 3 && commType != 12 && check) {
        // Takes links of the form [name;code] from the left. In "see [Build;ABC] ok" the marks are
        // at 4, 10 and 14. The first bracket that makes no link ends the search, and all from
        // there on is quoted as plain text.
        for (;;) {
            const size_t open = rest.find(L'[');
            if (open == std::wstring::npos)
                break;
            const size_t semi = rest.find(L';', open + 1);
            if (semi == std::wstring::npos || semi == open + 1)
                break;
            const size_t close = rest.find(L']', semi + 1);
            if (close == std::wstring::npos || close == semi + 1)
                break;
            const std::wstring name = rest.substr(open + 1, semi - open - 1);
            const std::wstring code = rest.substr(semi + 1, close - semi - 1);
            const unsigned type = check(code);
            // Must come before disclaimers[type], which has two entries.
            if (type >= 2)
                break;
            std::wstring shownName = name;
            ChatFilterText(shownName.data(), filterLevel);
            out += Quoted(rest.substr(0, open), filterLevel);
            const std::wstring a = std::to_wstring(anchor);
            // The three anchors share one id, so a click on the disclaimer, the name or the
            // closing bracket opens the same link.
            out += L"<a=" + a + L" color=@Quest>" + GmChatQuote(L"[" + disclaimers[type]) + L"</a>";
            out += L"<a=" + a + L" color=" + std::to_wstring(GmChatChannelTextColor(commType)) + L">" +
                   GmChatQuote(shownName) + L"</a>";
            out += L"<a=" + a + L" color=@Quest>" + GmChatQuote(L"]") + L"</a>";
            // The name is kept as filtered, the code as typed.
            links->push_back({anchor, code, shownName, type});
            ++anchor;
            rest.erase(0, close + 1);
        }
    }
    out += Quoted(rest, filterLevel);
    return out;
}

std::wstring GmChatLineCoded(const wchar_t coded[], unsigned commType, uint64_t time, bool stamps, unsigned clockFlags) {
    TArray<wchar_t> buffer;
    if (stamps) {
        const std::wstring color = std::to_wstring(TIME_STAMP_COLOR);
        const TextParam stamp[] = {{TEXT_PARAM_STR1, 0, color.c_str()},
                                   {TEXT_PARAM_SEGMENT1 + 1, 0, ConstTimeFormatClock(time, clockFlags)},
                                   {}};
        TextBufferEncodeParams(&buffer, TEXT_TIME_STAMP, stamp);
        const TextParam blank[] = {{TEXT_PARAM_STR1, 0, L" "}, {}};
        TextBufferAppendParams(&buffer, TEXT_LITERAL, blank);
    } else {
        // Stands in for the stamp, so that the appends below follow an encoded text in both cases.
        TextBufferEncodeId(&buffer, TEXT_EMPTY);
    }
    if (commType == COMM_MATCH)
        TextBufferAppendId(&buffer, TEXT_MATCH);
    TextBufferAppendCoded(&buffer, coded);
    // The result is a copy, since the buffer ends with this call.
    return buffer.Ptr();
}
