// The invitations that reached the player's character: each kept in a slot
// whose index the windows name it by, added and removed as the server says.
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "qm/guild/cli/guildcliint.h"

namespace {

// Keeps pending invitations in a fixed array, where a slot's index is the handle given to the
// windows and the pair of kind and guild key is the handle the server uses. Storing checks the
// texts, drops an earlier invitation with the same pair, takes the lowest free slot and broadcasts
// it. Removal finds the slot by the pair and broadcasts its index. The getters check the used flag
// first, so a freed slot reads as absent.
bool EndsIn(const wchar_t* text, unsigned chars) {
    return wmemchr(text, 0, chars) != nullptr;
}

int FindInvitation(const GuildCliContext* context, unsigned kind, const uint8_t* key) {
    for (unsigned i = 0; i < GUILD_INVITATIONS; ++i)
        if (context->invitationUsed[i] && context->invitations[i].kind == kind &&
            !memcmp(context->invitations[i].key, key, GUILD_KEY_BYTES))
            return (int)i;
    return -1;
}

}  // namespace

void IGuildCliClearInvitations(GuildCliContext* context) {
    memset(context->invitationUsed, 0, sizeof(context->invitationUsed));
}

bool GuildCliStoreInvitation(const GuildCliInvitation& in) {
    // The texts must end inside their arrays, and the guild name must not be empty; an empty tag
    // or inviter passes.
    if (in.kind >= GUILD_INVITE_KINDS || !EndsIn(in.guildName, GUILD_NAME_CHARS) || !in.guildName[0] ||
        !EndsIn(in.guildTag, GUILD_TAG_CHARS) || !EndsIn(in.inviter, GUILD_INVITER_CHARS)) {
        LogPrintf(LOG_ERROR, "GuildCli: refused an invitation of kind %u", in.kind);
        return false;
    }
    GuildCliContext* context = IGuildCliContext();
    int at = FindInvitation(context, in.kind, in.key);
    // A repeated invitation replaces the earlier one. The windows hear the old index go first,
    // because the new record may land in another slot: with slot 0 free and the old one in slot 2,
    // it moves to 0.
    if (at >= 0) {
        const uint32_t old = (uint32_t)at;
        context->invitationUsed[old] = false;
        FrameBroadcast(UI_MSG_GUILD_INVITE_REMOVE, (void*)(uintptr_t)old, 0);
    }
    at = -1;
    for (unsigned i = 0; i < GUILD_INVITATIONS && at < 0; ++i)
        if (!context->invitationUsed[i])
            at = (int)i;
    // This cannot happen after a replacement, since that has just freed a slot.
    if (at < 0) {
        LogPrintf(LOG_ERROR, "GuildCli: an invitation past the %u pending ones dropped", GUILD_INVITATIONS);
        return false;
    }
    GuildCliInvitation& slot = context->invitations[at];
    slot = in;
    // The index and the receipt time are the client's own, so they are set after the copy, which
    // would overwrite them.
    slot.index = (uint32_t)at;
    slot.receiptMs = TimeGetMs();
    context->invitationUsed[at] = true;
    LogPrintf(LOG_INFO, "GuildCli: invitation %u of kind %u", slot.index, slot.kind);
    FrameBroadcast(UI_MSG_GUILD_INVITE_ADD, &slot, sizeof(slot));
    return true;
}

bool GuildCliRemoveInvitation(unsigned kind, const uint8_t* key) {
    GuildCliContext* context = IGuildCliContext();
    const int at = FindInvitation(context, kind, key);
    if (at < 0) {
        LogPrintf(LOG_ERROR, "GuildCli: no invitation of kind %u to remove", kind);
        return false;
    }
    context->invitationUsed[at] = false;
    LogPrintf(LOG_INFO, "GuildCli: invitation %d gone", at);
    // The index itself travels in the pointer argument, with size 0; it is not an address to read
    // from.
    FrameBroadcast(UI_MSG_GUILD_INVITE_REMOVE, (void*)(uintptr_t)at, 0);
    return true;
}

const GuildCliInvitation* GuildCliGetInvitation(unsigned index) {
    const GuildCliContext* context = IGuildCliContext();
    return index < GUILD_INVITATIONS && context->invitationUsed[index] ? &context->invitations[index] : nullptr;
}

const uint8_t* GuildCliGetInvitationData(unsigned index) {
    const GuildCliInvitation* invitation = GuildCliGetInvitation(index);
    return invitation ? invitation->key : nullptr;
}

const GuildCliInvitation* GuildCliFindInvitationText(unsigned* cursor) {
    const GuildCliContext* context = IGuildCliContext();
    while (*cursor < GUILD_INVITATIONS) {
        // The cursor moves past the slot before the test, so the next call resumes behind the one
        // returned. Start it at 0 and call until null.
        const unsigned i = (*cursor)++;
        if (context->invitationUsed[i])
            return &context->invitations[i];
    }
    return nullptr;
}

unsigned GuildCliGetInvitationCount(unsigned kind) {
    const GuildCliContext* context = IGuildCliContext();
    unsigned count = 0;
    for (unsigned i = 0; i < GUILD_INVITATIONS; ++i)
        count += context->invitationUsed[i] && context->invitations[i].kind == kind;
    return count;
}

uint32_t GuildCliInvitationMinutes(const GuildCliInvitation& invitation, uint32_t nowMs) {
    // The age on arrival plus the whole minutes since: 10 minutes on arrival and 150000 ms later
    // give 10 + 2 = 12. The unsigned subtraction stays right when the millisecond clock wraps
    // once.
    return invitation.minutesElapsed + (nowMs - invitation.receiptMs) / 60000;
}
