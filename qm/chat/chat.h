// The chat's client state, kept across chat windows: the log of lines shown
// (a ring of CHAT_LOG_SIZE), the sent-line history with its cursor, the
// unsent message and whisper name with whether their edit had the focus,
// the recent whisper names, the word filter, and which flag preference hides
// each channel. Game thread only; ChatShutdown empties it all.
#pragma once

#include <cstdint>

const unsigned CHAT_COMM_TYPES = 15;    // the comm module's channels 0..14; 15 = none
const unsigned CHAT_LOG_SIZE = 512;     // lines the log holds
const unsigned CHAT_HISTORY_LINES = 50;  // sent lines remembered
const unsigned CHAT_LINE_CHARS = 122;   // a typed line, terminator excluded
const unsigned CHAT_NAME_CHARS = 20;    // a whisper name, terminator excluded
const unsigned CHAT_RECENT_NAMES = 10;
const unsigned CHAT_PREF_NONE = 93;     // a channel no flag preference hides

// The flag preference that hides a channel (CHAT_PREF_NONE for those always
// shown); commType below CHAT_COMM_TYPES.
unsigned ChatGetChannelPref(unsigned commType);

// Copies text into dest (count characters with the terminator): runs of white
// space become one blank, and the copy ends before the first "(" or "[".
void ChatCopyPlainText(wchar_t dest[], const wchar_t text[], unsigned count);

// --- the log: coded lines in arrival order, the oldest dropped past CHAT_LOG_SIZE
struct ChatLogEntry {
    unsigned commType;  // CHAT_COMM_TYPES at the end
    const wchar_t* text;
    uint64_t time;  // file time of arrival
};
void ChatLogAdd(unsigned commType, const wchar_t codedText[], uint64_t time);
// The entry at *position (0 the oldest) and the position after it; commType
// CHAT_COMM_TYPES past the last.
ChatLogEntry ChatLogEnum(unsigned* position);

// --- the sent-line history (the newest first when walking back)
void ChatEditAddHistory(const wchar_t line[]);
// The line one older (Prev) or newer (Next) than the cursor, or null at the end.
const wchar_t* ChatEditHistoryPrev();
const wchar_t* ChatEditHistoryNext();
void ChatEditHistoryReset();

// --- the unsent text of the message line and of the whisper name
void ChatEditSetMessageFragment(const wchar_t text[], bool hadFocus);
const wchar_t* ChatEditGetMessageFragment(bool* hadFocus);
void ChatEditSetWhisperFragment(const wchar_t text[], bool hadFocus);
const wchar_t* ChatEditGetWhisperFragment(bool* hadFocus);

// --- recent whisper partners, the newest first
void ChatAddRecentName(const wchar_t name[]);
const wchar_t* ChatGetRecentName();  // null when none

// --- the word filter: each listed word (matched without regard to case, as
// a whole word) is starred out in place; the text never grows.
void ChatFilterSetWords(const wchar_t* const words[], unsigned count);
// level 0 leaves the text as it is.
void ChatFilterText(wchar_t text[], unsigned level);

// Chat editing is on while the game view stands (the view turns it on and off).
void ChatEditEnable();
void ChatEditDisable();
bool ChatEditIsEnabled();

void ChatShutdown();
