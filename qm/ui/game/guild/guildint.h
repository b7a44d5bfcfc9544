// What the guild window's files share: the pages and the roster's pieces.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/ui/game/guild/guild.h"

// The window's pages and the unguilded content.
int GuildNavProc(const FrameMsgHdr* hdr, void* p1, void* p2);
int GuildRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The status page: the message of the day over the history.
int GuildStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The invitations page (and the unguilded content): guest invitations, and
// the invitations to join for a player without a guild.
int GuildInviteIncomingProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The alliance page.
int GuildAllianceProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The invitations of one kind: create parameter a pointer to GUILD_INVITE_* (null: alliance).
int GuildInvitationListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// An invitation entry: create parameter a pointer to the record; its code is the invitation's index.
int GuildInvitationProc(const FrameMsgHdr* hdr, void* p1, void* p2);
const unsigned GUILD_INVITATION_NOTIFY_ACTIVATED = 8;  // a double click
// What is left of a guest invitation: whole hours (rounded up) from an hour on, else minutes.
void GuildGuestTimeLeft(uint32_t minutesElapsed, unsigned* hours, unsigned* minutes);

// The invite editor: create parameter a pointer to its invite type (row).
struct GuildInviteRow {
    uint32_t cost;  // gold
    unsigned goldShortText;
    unsigned maxChars;
    uint32_t transaction;
    unsigned confirmText;  // 0 none
};
enum : unsigned { GUILD_INVITE_TYPE_GUILD, GUILD_INVITE_TYPE_GUEST, GUILD_INVITE_TYPE_MEMBER };
const GuildInviteRow& GuildInviteRowOf(unsigned type);
int GuildInviteEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Whether the player may travel to a guild hall, or is in one to leave.
bool GuildCanTravelToHall();
bool GuildCanLeaveHall();
// A packed date as the window writes it.
const unsigned GUILD_DATE_CHARS = 16;
void GuildDateText(uint32_t packed, wchar_t text[GUILD_DATE_CHARS]);

// The alliance page's list: one category per entry kind, leader first.
enum : unsigned {
    GUILD_ALLIANCE_LIST_MSG_ADD = 70,           // p1: const GuildCliAllianceEntry*
    GUILD_ALLIANCE_LIST_MSG_REMOVE = 71,        // p1: guild id
    GUILD_ALLIANCE_LIST_MSG_CHANGE = 72,        // p1: const GuildCliAllianceEntry*
    GUILD_ALLIANCE_LIST_MSG_CLEAR = 73,
    GUILD_ALLIANCE_LIST_MSG_INVITABLE = 74,     // p1: flag
    GUILD_ALLIANCE_LIST_MSG_SELECT_FIRST = 75,  // p2: uint32_t* the selected guild id
};
// What the list tells the page: an entry activated, or the selection (param: guild id, 0 none).
enum : unsigned { GUILD_ALLIANCE_LIST_NOTIFY_ACTIVATED = 6, GUILD_ALLIANCE_LIST_NOTIFY_SELECTED = 7 };
int GuildAllianceListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// An alliance category: create parameter a pointer to the kind.
enum : unsigned {
    GUILD_ALLIANCE_CATEGORY_MSG_CLEAR_SELECTION = 70,
    GUILD_ALLIANCE_CATEGORY_MSG_ADD = 72,           // p1: entry
    GUILD_ALLIANCE_CATEGORY_MSG_IS_EMPTY = 73,      // p2: uint32_t*
    GUILD_ALLIANCE_CATEGORY_MSG_REMOVE = 74,        // p1: guild id, p2: uint32_t* whether it was there
    GUILD_ALLIANCE_CATEGORY_MSG_SELECT_FIRST = 75,  // p2: uint32_t* code
    GUILD_ALLIANCE_CATEGORY_MSG_UPDATE = 76,        // p1: entry, p2: uint32_t* success
};
int GuildAllianceCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
unsigned GuildAllianceHeaderText(unsigned kind);
// A guild's entry: create parameter a pointer to its alliance entry; its code is the guild id.
const unsigned GUILD_ALLIANCE_MEMBER_MSG_SET = 72;  // p1: const GuildCliAllianceEntry*
int GuildAllianceMemberProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The alliance page's buttons for the selected guild (none: not free).
struct GuildAllianceState {
    bool own;         // the selection is the own guild
    bool leads;       // the player leads the alliance
    bool rankLeader;  // the player leads the own guild
    bool free;        // a guild selected and no transaction pending
    bool hallButton;  // the leave-hall button exists
    unsigned kind;    // the selection's alliance kind
    unsigned status;  // the selection's guild status
};
struct GuildAllianceButton {
    bool shown, enabled;
};
enum : unsigned {
    GUILD_ALLIANCE_BUTTON_REMOVE,
    GUILD_ALLIANCE_BUTTON_LEAVE,
    GUILD_ALLIANCE_BUTTON_LEAVE_HALL,
    GUILD_ALLIANCE_BUTTON_WITHDRAW,
    GUILD_ALLIANCE_BUTTON_TRAVEL,
    GUILD_ALLIANCE_BUTTONS,
};
void GuildAllianceButtons(const GuildAllianceState& s, GuildAllianceButton out[GUILD_ALLIANCE_BUTTONS]);
// Non-zero: guild a sorts after guild b (by name; a guild without one never goes after).
bool GuildAllianceGoesAfter(const wchar_t* a, const wchar_t* b);

// The member list (the roster's child 0): messages carry a member record unless said otherwise.
enum : unsigned {
    GUILD_LIST_MSG_ADD = 70,
    GUILD_LIST_MSG_ADD_BATCH = 71,
    GUILD_LIST_MSG_END_BATCH = 72,
    GUILD_LIST_MSG_REMOVE = 73,  // p1: member id
    GUILD_LIST_MSG_CHANGE = 74,
    GUILD_LIST_MSG_CLEAR = 75,
    GUILD_LIST_MSG_INVITABLE = 76,  // p1: flag
    GUILD_LIST_MSG_SELECT_FIRST = 77,  // p2: uint32_t* the selected code
    GUILD_LIST_MSG_TICK = 78,
};
int GuildMemberListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A member category (one per rank): create parameter a pointer to the rank.
enum : unsigned {
    GUILD_CATEGORY_MSG_CLEAR_SELECTION = 70,
    GUILD_CATEGORY_MSG_IS_EMPTY = 72,  // p2: uint32_t*
    GUILD_CATEGORY_MSG_ADD = 73,
    GUILD_CATEGORY_MSG_ADD_QUIET = 74,
    GUILD_CATEGORY_MSG_TITLE = 75,
    GUILD_CATEGORY_MSG_REMOVE = 76,  // p1: member id, p2: uint32_t* whether it was there
    GUILD_CATEGORY_MSG_UPDATE = 77,  // p2: uint32_t* success
    GUILD_CATEGORY_MSG_SELECT_FIRST = 78,  // p2: uint32_t* code
    GUILD_CATEGORY_MSG_TICK = 79,    // p1: time in ms
};
enum : unsigned {
    GUILD_CATEGORY_NOTIFY_CLEARED = 7,
    GUILD_CATEGORY_NOTIFY_ACTIVATED = 8,
    GUILD_CATEGORY_NOTIFY_SELECTED = 9,  // param: member id
};
enum : unsigned {
    GUILD_CATEGORY_CHILD_HEADER = 0,
    GUILD_CATEGORY_CHILD_INVITE = 1,
    GUILD_CATEGORY_CHILD_MEMBERS = 2,
    GUILD_CATEGORY_CHILD_HINT = 3,
};
int GuildMemberCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A category's header over its body (hint, invite editor, entries), the body indented: the
// roster's and the alliance's alike.
void GuildCategoryLayout(FrameId category, const FrameRect& client);
FrameVec2 GuildCategoryMeasure(FrameId category, float width);
void GuildCategoryShowBody(FrameId category, bool open);
// Closed at creation when its bit of the context's mask is set.
void GuildCategoryFold(FrameId category, uint32_t collapsed, unsigned bit);
// The header folding the body (kept in the mask) and the entries' selection; false for other notifications.
bool GuildCategoryNotify(FrameId category, const FrameMsgNotify* n, uint32_t* collapsed, unsigned bit);
// The categories' order by rank: leader, officers, members, invitees, guests; others last.
unsigned GuildCategoryOrder(unsigned rank);
unsigned GuildCategoryHeaderText(unsigned rank);
// Non-zero: member a goes after member b (online first, then by offline time, then by name).
bool GuildMemberGoesAfter(const GuildCliMember& a, const GuildCliMember& b, uint32_t nowMs);

// A member entry: create parameter a pointer to the record; its child code is the member id.
enum : unsigned {
    GUILD_MEMBER_MSG_STATUS = 72,  // p2: uint32_t* the shown status
    GUILD_MEMBER_MSG_SET = 73,     // p1: const GuildCliMember*
    GUILD_MEMBER_MSG_TICK = 74,    // p1: time in ms
};
enum : unsigned {
    GUILD_MEMBER_CHILD_MENU = 0,
    GUILD_MEMBER_CHILD_NAME = 1,
    GUILD_MEMBER_CHILD_STATE = 2,
    GUILD_MEMBER_CHILD_CONFIRM = 3,
};
int GuildMemberProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The entry's tooltip with the member's details.
void GuildMemberSetTip(FrameId entry, uint32_t memberId);
// The status texts by member status (0 offline, 1..3 online).
unsigned GuildMemberStatusText(uint32_t status);

const uint32_t GUILD_TEXT_NAME = 0xFFFFEAB8, GUILD_TEXT_OFFLINE = 0xFFA0A0A0;
