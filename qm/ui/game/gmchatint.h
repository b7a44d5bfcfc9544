// The chat window's parts between its files: the tab and channel tables, the
// composing and checking of a typed line, the client commands, and the log's
// rewriting of a line's text so that what players typed stays their text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "qm/ui/game/gmchat.h"

const unsigned GM_CHAT_COMM_NONE = 15;
const unsigned GM_CHAT_LINE_CHARS = 122;  // a composed line, terminator excluded
const unsigned GM_CHAT_INSERT_CHARS = 120;

// Children of the chat frame.
enum : unsigned {
    GM_CHAT_CHILD_STATE = 0,
    GM_CHAT_CHILD_MESSAGE = 1,
    GM_CHAT_CHILD_NAME = 2,
    GM_CHAT_CHILD_FILTERS = 3,
    GM_CHAT_CHILD_LOG = 4,
    GM_CHAT_CHILD_TABS = 5,
};
// Notifications of the log to the chat window.
const unsigned GM_CHAT_LOG_NOTIFY_NAME = 6;  // param: the clicked name (plain text)
// The log's message from the chat window.
const unsigned GM_CHAT_LOG_MSG_EXPANDED = 70;  // p1: flag

// --- the tables
unsigned GmChatTabCommType(unsigned tab);  // GM_CHAT_COMM_NONE for none
unsigned GmChatKeyToTab(unsigned key);     // GM_CHAT_TABS for none
uint32_t GmChatTabColor(unsigned tab);
uint32_t GmChatChannelTextColor(unsigned commType);
uint32_t GmChatChannelNameColor(unsigned commType);
unsigned GmChatLineSpacing(unsigned language);
// The page codes in display order, their texts and flags (1 off while
// observing, 2 off without a guild).
struct GmChatTabRow {
    unsigned tab;
    unsigned flags;
    unsigned text;
    unsigned observingText;
};
extern const GmChatTabRow GM_CHAT_TAB_ROWS[GM_CHAT_TABS];

// --- the typed line
// The line sent for a message on a tab: the message as typed when it begins
// with a designator or "/", else the tab's designator, for the whisper tab
// the name and ",", then the message; at most GM_CHAT_LINE_CHARS.
std::wstring GmChatComposeLine(unsigned tab, const std::wstring& message, const std::wstring& name);
// The message line's limit (characters, terminator excluded).
unsigned GmChatMessageLimit(unsigned tab, unsigned nameChars);
// Whether a composed line says anything past its designator and blanks.
bool GmChatLineHasText(const std::wstring& line);

// What the client does with a typed message itself.
enum GmChatCommand : unsigned {
    GM_CHAT_CMD_NONE,  // sent to the server
    GM_CHAT_CMD_CHAT_DUMP,
    GM_CHAT_CMD_EXAMINE,
    GM_CHAT_CMD_TOGGLE_EXAMINE,
    GM_CHAT_CMD_WIKI,
    GM_CHAT_CMD_REPORT,
    GM_CHAT_CMD_HELP,
    GM_CHAT_CMD_CREDITS,  // the credits browser: no window or menu of the game opens it
};
struct GmChatCommandAsk {
    bool gameMaster;
    bool hasTarget;
    bool whisperTab;
    unsigned nameChars;
};
// rest: the words after the command (for the wiki's search).
GmChatCommand GmChatFindCommand(const std::wstring& message, const GmChatCommandAsk& ask, std::wstring* rest);

// --- the log's text
// A line's coded text: the time stamp of its arrival when stamps are on, the
// match's mark on the match channel, then the line.
std::wstring GmChatLineCoded(const wchar_t coded[], unsigned commType, uint64_t time, bool stamps, unsigned clockFlags);
// Text shown as typed whatever its characters: "<quote=n>" and the text.
std::wstring GmChatQuote(const std::wstring& text);
// Where the players' text of a decoded line begins: after the first
// "<quote>" outside a counted quote; npos when there is none.
size_t GmChatFindPlayerText(const std::wstring& text);
// The line's display text with the players' part quoted in pieces (comm
// type 11 breaks at paragraph marks), template links made anchors from id 2
// on; each piece of player text filtered before it is quoted.
struct GmChatLink {
    unsigned anchor;
    std::wstring code;
    std::wstring name;
    unsigned type;
};
using GmChatLinkCheck = unsigned (*)(const std::wstring& code);  // template type, 2 and up: none
std::wstring GmChatProcessLine(const std::wstring& text, unsigned commType, unsigned filterLevel,
                               GmChatLinkCheck check, const std::wstring disclaimers[2],
                               std::vector<GmChatLink>* links);

// --- the chat window's parts in other files
int GmChatLogProc(const FrameMsgHdr* hdr, void* p1, void* p2);
