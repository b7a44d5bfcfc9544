// The quest log: the character's quests in collapsible groups with one entry
// for the current mission's objectives, the selected entry's details in a
// page below, the active quest chosen by selecting, and the abandon button
// with its confirmation (outposts only). The window follows the character
// client's quest notifications while it is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/frame/frame.h"

// The key all of the log passes around: a quest, the mission entry or none.
enum : uint32_t {
    QUEST_TYPE_CHALLENGE = 0,
    QUEST_TYPE_MISSION = 1,
    QUEST_TYPES = 2,  // no quest
};
struct QuestTag {
    uint32_t questType;
    int32_t id;  // the quest's id; -1 for the mission entry and none
};
const QuestTag QUEST_TAG_NONE = {QUEST_TYPES, -1};
inline bool operator==(const QuestTag& a, const QuestTag& b) {
    return a.questType == b.questType && a.id == b.id;
}

// The window (the game view's floating dialog "Quest").
int GmQuestProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The list page inside the log's scrolling view.
enum : unsigned {
    QUEST_LIST_MSG_ADD = 70,       // p1: const QuestTag*
    QUEST_LIST_MSG_SELECTED = 71,  // p2: QuestTag* out
    QUEST_LIST_MSG_REMOVE = 72,    // p1: const QuestTag*
    QUEST_LIST_MSG_SELECT = 73,    // p1: const QuestTag*
};
// Notifications: the entry that lost its selection, the one selected (param: const QuestTag*).
const unsigned QUEST_LIST_NOTIFY_DESELECTED = 6, QUEST_LIST_NOTIFY_SELECTED = 7;
int QuestListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The group a tag belongs to: its sort code (0 the mission's, 1 the primary
// quests', 2 the chapters', 3 the others') and its coded header. Tags whose
// groups have one header share it; the header is the key, so two group
// texts always give two groups.
struct QuestGroupKey {
    unsigned sortCode;
    std::wstring header;  // coded
};
// False for a quest the character client does not list.
bool QuestGroupOf(const QuestTag& tag, QuestGroupKey* out);

// The detail pages: 70 p2 QuestTag* out, the page's tag.
const unsigned QUEST_PAGE_MSG_GET_TAG = 70;
int QuestChallengePageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int QuestMissionPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// An objective text split into lines: each begins at a token "{s}" (open)
// or "{sc}" (done), or after a stretch that ends where the next "{" is,
// searched from the character after the line's start.
struct QuestObjectiveLine {
    std::wstring text;
    bool done;
};
std::vector<QuestObjectiveLine> QuestSplitObjectives(const wchar_t* text);

// An objective line: create parameter const QuestTaskCreate*; 70 p1 done
// flag; 71 p1 the new coded text. Style QUEST_TASK_STYLE_NO_BULLET leaves the bullet out.
struct QuestTaskCreate {
    const wchar_t* text;  // coded, not empty
    uint32_t done;
};
const unsigned QUEST_TASK_STYLE_NO_BULLET = 0x1000;
const unsigned QUEST_TASK_MSG_SET_DONE = 70, QUEST_TASK_MSG_SET_TEXT = 71;
const unsigned QUEST_TASK_CHILD_BULLET = 0, QUEST_TASK_CHILD_TEXT = 1;
int QuestTaskProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const uint32_t QUEST_TEXT_OPEN = 0xfff0f0f0, QUEST_TEXT_DONE = 0xffa0a0a0, QUEST_TEXT_SELECTED = 0xffffeab8;
