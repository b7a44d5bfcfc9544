/*
 * Keeps the chat's state in one static object behind S(), which the functions read and change
 * directly with no lock. Text handed out points into the stored strings, so a caller must copy it
 * before a call that changes the same list or fragment. Recent names are reduced to plain form
 * before they are compared, and filter words are folded once when set so that matching only has to
 * fold the text.
 */
#include "qm/chat/chat.h"

#include <string>
#include <vector>

#include "base/os/win32/core/ederror.h"

namespace {

struct LoggedLine {
    unsigned commType;
    std::wstring text;
    uint64_t time;
};

struct Fragment {
    std::wstring text;
    bool hadFocus = false;
};

// Until the log is full logFirst stays 0 and slots are in arrival order. historyCursor runs from 0
// to history.size(), so it must be set again whenever history shrinks. The filter words are held
// already folded.
struct ChatState {
    std::vector<LoggedLine> log;  // a ring once full
    unsigned logFirst = 0;        // the oldest entry's slot
    std::vector<std::wstring> history;  // the oldest first
    unsigned historyCursor = 0;  // history.size(): past the newest
    Fragment message, whisper;
    std::vector<std::wstring> recent;  // the newest first
    std::vector<std::wstring> words;
    bool editing = false;
};

// Built on the first call, so it does not depend on the order in which other statics are
// initialised.
ChatState& S() {
    static ChatState s_state;
    return s_state;
}

// Besides the space, this takes tab through carriage return, the ideographic space (0x3000) and
// the no-break space (0xA0).
bool IsBlank(wchar_t c) {
    return c == L' ' || (c >= 9 && c <= 13) || c == 0x3000 || c == 0xA0;
}

// Folds ASCII letters only; accented and other letters match only in the same case.
wchar_t Fold(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? (wchar_t)(c - L'A' + L'a') : c;
}

// Every non-blank character from 0x80 up counts as part of a word, while ASCII punctuation ends
// one: in "darn's" the filter sees "darn" as a whole word.
bool IsWordChar(wchar_t c) {
    return c && !IsBlank(c) && !(c < 0x80 && !((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') ||
                                             (c >= L'A' && c <= L'Z')));
}

}  // namespace

unsigned ChatGetChannelPref(unsigned commType) {
    ASSERT(commType < CHAT_COMM_TYPES);
    switch (commType) {
    case 0: return 4;
    case 1:
    case 11: return 9;
    case 3: return 8;
    case 6: return 6;
    case 9: return 7;
    case 12: return 10;
    default: return CHAT_PREF_NONE;
    }
}

void ChatCopyPlainText(wchar_t dest[], const wchar_t text[], unsigned count) {
    ASSERT(dest && count);
    unsigned n = 0;
    bool blank = false;
    for (const wchar_t* c = text ? text : L""; *c && *c != L'(' && *c != L'['; ++c) {
        if (IsBlank(*c)) {
            blank = true;
            continue;
        }
        // A blank is written only once a visible character follows it, which drops leading and
        // trailing runs. The n + 1 < count test keeps the last place for the terminator: with
        // count 5, "Abcdefghij" becomes "Abcd".
        if (blank && n && n + 1 < count)
            dest[n++] = L' ';
        blank = false;
        if (n + 1 >= count)
            break;
        dest[n++] = *c;
    }
    dest[n] = 0;
}

void ChatLogAdd(unsigned commType, const wchar_t codedText[], uint64_t time) {
    ASSERT(commType < CHAT_COMM_TYPES && codedText);
    ChatState& s = S();
    if (s.log.size() < CHAT_LOG_SIZE) {
        s.log.push_back({commType, codedText, time});
        return;
    }
    // The oldest slot takes the new line and the next slot becomes the oldest. After 515 lines,
    // slots 0 to 2 hold the newest three and logFirst is 3.
    s.log[s.logFirst] = {commType, codedText, time};
    s.logFirst = (s.logFirst + 1) % CHAT_LOG_SIZE;
}

ChatLogEntry ChatLogEnum(unsigned* position) {
    ASSERT(position);
    const ChatState& s = S();
    if (*position >= s.log.size())
        return {CHAT_COMM_TYPES, nullptr, 0};
    // The modulus is the current size, which also serves a log not yet full, as logFirst is then
    // 0. The size is above 0 here because an empty log returned earlier.
    const LoggedLine& line = s.log[(s.logFirst + *position) % s.log.size()];
    ++*position;
    return {line.commType, line.text.c_str(), line.time};
}

void ChatEditAddHistory(const wchar_t line[]) {
    ASSERT(line);
    ChatState& s = S();
    if (s.history.size() == CHAT_HISTORY_LINES)
        s.history.erase(s.history.begin());
    s.history.emplace_back(line);
    // Adding a line also ends any walk in progress, so the next Prev gives this line.
    s.historyCursor = (unsigned)s.history.size();
}

const wchar_t* ChatEditHistoryPrev() {
    ChatState& s = S();
    // At the oldest line the cursor stays at 0, so repeated calls keep returning null and Next
    // then gives the second oldest.
    if (!s.historyCursor)
        return nullptr;
    return s.history[--s.historyCursor].c_str();
}

const wchar_t* ChatEditHistoryNext() {
    ChatState& s = S();
    // Written as an addition because size() - 1 would wrap round on an empty history. Stepping off
    // the newest line parks the cursor past it, so Prev returns that line again.
    if (s.historyCursor + 1 >= s.history.size()) {
        s.historyCursor = (unsigned)s.history.size();
        return nullptr;
    }
    return s.history[++s.historyCursor].c_str();
}

void ChatEditHistoryReset() {
    S().historyCursor = (unsigned)S().history.size();
}

void ChatEditSetMessageFragment(const wchar_t text[], bool hadFocus) {
    S().message = {text ? text : L"", hadFocus};
}

const wchar_t* ChatEditGetMessageFragment(bool* hadFocus) {
    if (hadFocus)
        *hadFocus = S().message.hadFocus;
    return S().message.text.c_str();
}

void ChatEditSetWhisperFragment(const wchar_t text[], bool hadFocus) {
    S().whisper = {text ? text : L"", hadFocus};
}

const wchar_t* ChatEditGetWhisperFragment(bool* hadFocus) {
    if (hadFocus)
        *hadFocus = S().whisper.hadFocus;
    return S().whisper.text.c_str();
}

void ChatAddRecentName(const wchar_t name[]) {
    ASSERT(name);
    wchar_t plain[CHAT_NAME_CHARS + 1];
    // The local copy lets name point into the recent list itself, whose strings move below. Names
    // longer than CHAT_NAME_CHARS are cut.
    ChatCopyPlainText(plain, name, CHAT_NAME_CHARS + 1);
    if (!*plain)
        return;
    std::vector<std::wstring>& recent = S().recent;
    // Removing the earlier entry first keeps each name in the list once; the comparison is
    // case-sensitive.
    for (auto it = recent.begin(); it != recent.end(); ++it)
        if (*it == plain) {
            recent.erase(it);
            break;
        }
    recent.insert(recent.begin(), plain);
    if (recent.size() > CHAT_RECENT_NAMES)
        recent.pop_back();
}

const wchar_t* ChatGetRecentName() {
    return S().recent.empty() ? nullptr : S().recent.front().c_str();
}

void ChatFilterSetWords(const wchar_t* const words[], unsigned count) {
    std::vector<std::wstring>& list = S().words;
    list.clear();
    for (unsigned i = 0; i < count; ++i) {
        std::wstring word;
        for (const wchar_t* c = words[i]; *c; ++c)
            word += Fold(*c);
        if (!word.empty())
            list.push_back(word);
    }
}

void ChatFilterText(wchar_t text[], unsigned level) {
    ASSERT(text);
    if (!level)
        return;
    for (wchar_t* start = text; *start; ++start) {
        // A match may begin only where a word begins. The start != text test comes first so that
        // nothing before the buffer is read.
        if ((start != text && IsWordChar(start[-1])) || !IsWordChar(*start))
            continue;
        for (const std::wstring& word : S().words) {
            unsigned n = 0;
            while (n < word.size() && start[n] && Fold(start[n]) == word[n])
                ++n;
            // The whole entry must have matched and the text's word must end there, so "darn"
            // leaves "darning" alone.
            if (n != word.size() || IsWordChar(start[n]))
                continue;
            // Stars are not word characters, so the outer loop passes over them without matching
            // again.
            for (unsigned i = 0; i < n; ++i)
                start[i] = L'*';
            break;
        }
    }
}

void ChatEditEnable() {
    S().editing = true;
}

void ChatEditDisable() {
    S().editing = false;
}

bool ChatEditIsEnabled() {
    return S().editing;
}

void ChatShutdown() {
    ChatState& s = S();
    s.history.clear();
    s.historyCursor = 0;
    s.message = {};
    s.whisper = {};
    s.recent.clear();
}
