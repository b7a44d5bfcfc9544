// What the quest log's files share: the groups and entries of the list page.
#pragma once

#include "qm/ui/game/quest/quest.h"

// A group of the list: create parameter const QuestGroupCreate*.
struct QuestGroupCreate {
    const wchar_t* header;  // coded
    unsigned sortCode;
};
enum : unsigned {
    QUEST_GROUP_MSG_DESELECT = 70,
    QUEST_GROUP_MSG_SELECTED = 71,
    QUEST_GROUP_MSG_ADD = 72,       // p1: const QuestTag*
    QUEST_GROUP_MSG_IS_EMPTY = 73,  // p2: uint32_t*
    QUEST_GROUP_MSG_GET_NAME = 74,  // p2: TArray<wchar_t>*
    QUEST_GROUP_MSG_GET_TAG = 75,   // p2: QuestTag*
    QUEST_GROUP_MSG_SORT_CODE = 76, // p2: uint32_t*
    QUEST_GROUP_MSG_REMOVE = 77,    // p1: const QuestTag*
    QUEST_GROUP_MSG_SELECT = 78,    // p1: const QuestTag*
};
enum : unsigned {
    QUEST_GROUP_NOTIFY_SELECT_ME = 7,
    QUEST_GROUP_NOTIFY_DESELECTED = 8,  // param: const QuestTag*
    QUEST_GROUP_NOTIFY_SELECTED = 9,    // param: const QuestTag*
    QUEST_GROUP_NOTIFY_RESORT = 10,
};
const unsigned QUEST_GROUP_CHILD_HEADER = 0, QUEST_GROUP_CHILD_ENTRIES = 1;
int QuestEntryGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Whether groups with this header start open (true until one is closed); for the rest of the run.
bool QuestGroupIsOpen(const wchar_t* header);
void QuestGroupRememberOpen(const wchar_t* header, bool open);

// Entries: create parameter const QuestTag*.
enum : unsigned {
    QUEST_ENTRY_MSG_REFRESH = 75,
    QUEST_ENTRY_MSG_IS_GUIDE = 72,  // p2: uint32_t*
    QUEST_ENTRY_MSG_GET_NAME = 73,  // p2: TArray<wchar_t>*
    QUEST_ENTRY_MSG_GET_TAG = 74,   // p2: QuestTag*
    QUEST_ENTRY_MSG_CODED_NAME = 76,  // p2: std::wstring*
    QUEST_ENTRY_MSG_GUIDE = 77,     // p2: uint32_t*
};
const unsigned QUEST_ENTRY_NOTIFY_NAME_READY = 8;
const unsigned QUEST_ENTRY_CHILD_SELECTION = 0, QUEST_ENTRY_CHILD_NAME = 1;
int QuestChallengeEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int QuestMissionEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The child code of a tag's entry inside its group.
unsigned QuestEntryCode(const QuestTag& tag);

// A tag with a type outside the three is a programming error.
void QuestAssertType(const QuestTag& tag);
// The group list's order: by sort code, then by the displayed header.
unsigned QuestCompareGroups(FrameId a, FrameId b);
