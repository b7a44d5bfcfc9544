// The friends list's parts: the list, its status header, groups and entries.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/friend/friend.h"

const unsigned FRIENDS_GROUPS = 5;
const unsigned FRIENDS_CODE_STATUS = 1, FRIENDS_CODE_GROUP0 = 2;  // the groups have codes 2..6
const unsigned FRIENDS_GROUP_WHISPER = 0x01, FRIENDS_GROUP_ADD_FRIEND = 0x40, FRIENDS_GROUP_ADD_IGNORED = 0x80;

struct FriendsGroupRow {
    unsigned title;
    uint32_t flags;
    uint32_t nameColor;
};
const FriendsGroupRow& FriendsGroupOf(unsigned group);
// The group an entry shows in; FRIENDS_GROUPS for none.
unsigned FriendsGroupFor(unsigned category, unsigned status);
// The group's actions: bit i allows action i (0 whisper, 1 to friends,
// 2 remove, 3 to ignored, 4 remove, 5 rename).
uint32_t FriendsGroupActions(unsigned group);
// Entries sort by alias, letter case aside.
bool FriendsGoesAfter(const FriendEntry& a, const FriendEntry& b);
// A typed name made a name: runs of white space one blank, none at the
// ends, each word capitalised; at most FRIEND_NAME_CHARS - 1 characters.
void FriendsNormalizeName(const wchar_t in[], wchar_t out[FRIEND_NAME_CHARS]);

// The group's messages (the list sends them).
enum : unsigned {
    FRIENDS_GROUP_MSG_ADD = 70,     // p1: const FriendEntry*
    FRIENDS_GROUP_MSG_ENABLE = 71,  // p1: enabled flag
    FRIENDS_GROUP_MSG_REMOVE = 72,  // p1: entry id
    FRIENDS_GROUP_MSG_RESET = 73,   // p1: clear flag
};
// Notifications to the parent: a name typed (param: the name), an entry's action.
const unsigned FRIENDS_NOTIFY_NAME = 6;
struct FriendsNameNote {
    unsigned group;
    const wchar_t* name;
};
const unsigned FRIENDS_NOTIFY_ACTION = 6;  // from an entry: param the action

int GmFriendsListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmFriendsStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GmFriendsGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);   // create parameter: the group
int GmFriendsEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);   // create parameter: the entry
// The rename dialog of an entry (create parameter: the entry); it asks the
// friend module and closes on its answer.
int GmFriendsRenameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
