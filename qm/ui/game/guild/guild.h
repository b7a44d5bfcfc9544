// The guild window (the game view's floating dialog "Guild"): for a player
// in a guild its title, status line and four pages (roster, status with the
// message of the day and history, invitations, alliance); for one without,
// the invitations. Every change the pages ask of the guild service is a
// numbered transaction whose result is posted to chat or shown in a box.
// The guild UI context (page and collapsed categories) outlives the window.
#pragma once

#include <cstdint>

#include "engine/frame/frame.h"

int GmGuildProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The guild UI context, created and destroyed with the game view.
struct GuildContext {
    uint32_t currentPage;
    uint32_t collapsedAlliance;  // bit k: the alliance category of kind k
    uint32_t collapsedMembers;   // bit r: the roster category of rank r
};
void GuildContextCreate();
void GuildContextDestroy();
void GuildContextReset();
GuildContext* GuildContextGet();

// The transactions of one guild window.
enum : uint32_t {
    TRANSACTION_NONE = 0,
    TRANSACTION_PROMOTE_LEADER = 1,
    TRANSACTION_DEMOTE = 2,
    TRANSACTION_DISBAND = 3,
    TRANSACTION_ACCEPT_ALLIANCE = 4,
    TRANSACTION_ACCEPT_MEMBER = 5,
    TRANSACTION_INVITE_GUILD = 6,
    TRANSACTION_DECLINE_ALLIANCE = 7,
    TRANSACTION_DECLINE_MEMBER = 8,
    TRANSACTION_INVITE_GUEST = 9,
    TRANSACTION_INVITE_MEMBER = 10,
    TRANSACTION_KICK_GUEST = 11,
    TRANSACTION_KICK_ALLY = 12,
    TRANSACTION_KICK_MEMBER = 13,
    TRANSACTION_LEAVE_ALLIANCE = 14,
    TRANSACTION_LEAVE = 15,
    TRANSACTION_PROMOTE_OFFICER = 16,
    TRANSACTION_CANCEL_ALLIANCE_INVITE = 17,
    TRANSACTION_CANCEL_INVITE = 18,
    TRANSACTIONS = 19,
};
// The operand: a name (member, player or guild), an invitation index or a guild id, by type.
struct GuildTransactionOperand {
    const wchar_t* name;
    uint32_t value;
};
void GuildTransactionMgrCreate();
void GuildTransactionMgrDestroy();
// The transaction's id, or 0 when it ended during the call.
uint32_t GuildTransactionCreate(uint32_t type, const GuildTransactionOperand* operand, const wchar_t* name);
void GuildTransactionOnResult(const void* payload);
// The texts a result shows: the success text (posted to chat) or the failure's.
unsigned GuildTransactionSuccessText(uint32_t type);
// A failure's text; fallback is set for the generic text with the type's name.
unsigned GuildTransactionFailureText(uint32_t type, uint32_t code, bool* fallback);
unsigned GuildTransactionNameText(uint32_t type);
