// The player's own guild: the player's rank and name in it, the roster, the
// message of the day and the history, each change broadcast to the windows.
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/rtl/time.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/guild/cli/guildcliint.h"

namespace {

// Holds what the client knows of the player's own guild and tells the windows about each stored
// change. Incoming data is checked first, then written to the shared context, then broadcast, so a
// window that reads back during a message finds the new state. GuildCliSetPlayer makes the data
// ready, and GuildCliLeave empties it but leaves it ready, since having no guild is a complete
// answer too. Members are found by id, and the history keeps a bounded run of entries, oldest
// first.
const unsigned HISTORY_ENTRIES = 100;  // the oldest go first

// Null counts as not terminated, so one test covers a missing text and one that runs past its
// array.
bool Terminated(const wchar_t* text, unsigned chars) {
    return text && wmemchr(text, 0, chars);
}

int FindMember(const GuildCliContext* context, uint32_t memberId) {
    for (unsigned i = 0; i < context->members.Count(); ++i)
        if (context->members[i].memberId == memberId)
            return (int)i;
    return -1;
}

}  // namespace

// Clears neither playerGuild nor the invitations; a caller that wants those gone has to do it
// itself, as GuildCliLeave does for the guild id.
void IGuildCliClearOwn(GuildCliContext* context) {
    context->rank = 0;
    context->ready = false;
    context->ownName[0] = 0;
    memset(context->key, 0, sizeof(context->key));
    context->members.Clear();
    context->motd[0] = context->motdAuthor[0] = 0;
    context->history.Clear();
}

uint32_t GuildCliMemberSecondsOffline(const GuildCliMember& member, uint32_t nowMs) {
    // Zero minutes means no offline time, however long ago the record arrived.
    if (!member.minutesOffline)
        return 0;
    // The time since receipt is added to the time the server gave: 5 minutes, read 90000 ms after
    // receipt, give 90 + 300 = 390 seconds. Unsigned subtraction carries this over one wrap of the
    // clock.
    return (nowMs - member.receiptMs) / 1000 + member.minutesOffline * 60;
}

bool GuildCliSetPlayer(const GuildCliPlayer& player) {
    // A player in a guild must have a rank above 0. Without a guild another valid rank is let
    // through here, but 0 is what gets stored. The name may be missing, but if given it must end
    // within its room.
    if (player.rank >= GUILD_RANKS || (player.guildId && !player.rank) ||
        (player.ownName && !Terminated(player.ownName, GUILD_MEMBER_NAME_CHARS))) {
        LogPrintf(LOG_ERROR, "GuildCli: refused the player's guild %u (rank %u)", player.guildId, player.rank);
        return false;
    }
    // The guild id is set first because it can be refused; the rank, name and key below are then
    // left as they were.
    if (!GuildCliSetPlayerGuildId(player.guildId))
        return false;
    GuildCliContext* context = IGuildCliContext();
    const bool joined = player.guildId && !context->ready;
    const unsigned oldRank = context->rank;
    context->rank = player.guildId ? player.rank : 0;
    StrCopy(context->ownName, player.ownName ? player.ownName : L"", GUILD_MEMBER_NAME_CHARS);
    // A missing key leaves the stored one in place. OnPlayer sends none.
    if (player.key)
        memcpy(context->key, player.key, GUILD_KEY_BYTES);
    // Remembered before the flag is set, as it tells the first complete data from a later update.
    const bool wasReady = context->ready;
    context->ready = true;
    LogPrintf(LOG_INFO, "GuildCli: player in guild %u, rank %u", player.guildId, context->rank);
    if (!wasReady)
        FrameBroadcast(UI_MSG_GUILD_READY, nullptr, 0);
    else if (joined)
        FrameBroadcast(UI_MSG_GUILD_JOINED, nullptr, 0);
    // A rank change is announced only once the data was ready before; on first arrival the ready
    // message covers it. The rank travels in the pointer argument itself.
    if (wasReady && oldRank != context->rank)
        FrameBroadcast(UI_MSG_GUILD_RANK, (void*)(uintptr_t)context->rank, 0);
    return true;
}

void GuildCliLeave() {
    GuildCliContext* context = IGuildCliContext();
    // Set here because IGuildCliClearOwn leaves the guild id alone.
    context->playerGuild = 0;
    IGuildCliClearOwn(context);
    // This must follow the clearing, which sets the flag to false.
    context->ready = true;  // an unguilded player's data is complete
    FrameBroadcast(UI_MSG_GUILD_LEFT, nullptr, 0);
}

bool GuildCliIsReady() {
    return IGuildCliContext()->ready;
}

unsigned GuildCliGetPlayerRank() {
    return IGuildCliContext()->rank;
}

const uint8_t* GuildCliGetPlayerGuildKey() {
    return IGuildCliContext()->key;
}

const wchar_t* GuildCliGetOwnName() {
    const GuildCliContext* context = IGuildCliContext();
    // An unknown name is returned as null, not as an empty text, so callers must test before use.
    return context->ownName[0] ? context->ownName : nullptr;
}

unsigned GuildCliGetRankCount() {
    unsigned count = 0;
    // Counts roster entries with at least the member rank, not the ranks themselves; each
    // comparison adds 0 or 1.
    for (const GuildCliMember& member : IGuildCliContext()->members)
        count += member.rank >= GUILD_RANK_MEMBER;
    return count;
}

bool GuildCliIsAllianceLeader() {
    // Both must hold: the player leads the guild, and the guild, as entry 0, leads the alliance.
    return GuildCliGetPlayerRank() == GUILD_RANK_LEADER &&
           GuildCliGetAllianceEntryKind(0) == GUILD_ALLIANCE_LEADER;
}

bool GuildCliStoreMember(const GuildCliMember& in) {
    // Rank 0 is refused and status runs from 0 to 3. The name must not be empty, while the other
    // two names may be. An empty note passes as it is; any other must be valid coded text, and
    // that test runs after the one for the terminator.
    if (!in.rank || in.rank >= GUILD_RANKS || in.status > 3 || !Terminated(in.name, GUILD_MEMBER_NAME_CHARS) ||
        !in.name[0] || !Terminated(in.displayName, GUILD_MEMBER_NAME_CHARS) ||
        !Terminated(in.thirdName, GUILD_MEMBER_NAME_CHARS) || !Terminated(in.note, GUILD_NOTE_WORDS) ||
        (in.note[0] && !TextValidateCoded(in.note))) {
        LogPrintf(LOG_ERROR, "GuildCli: refused member %u (rank %u, status %u)", in.memberId, in.rank, in.status);
        return false;
    }
    GuildCliContext* context = IGuildCliContext();
    GuildCliMember member = in;
    // Stamped on a copy, since the input is const. GuildCliMemberSecondsOffline counts on from
    // this time, so each update of a member starts the count anew.
    member.receiptMs = TimeGetMs();
    const int at = FindMember(context, member.memberId);
    // The member id decides: an unknown one is appended and announced as added, a known one is
    // overwritten in its place and announced as updated.
    if (at < 0) {
        GuildCliMember* added = context->members.Add();
        *added = member;
        FrameBroadcast(UI_MSG_GUILD_MEMBER_ADD, (void*)added, sizeof(*added));
        return true;
    }
    GuildCliMember& slot = context->members[(unsigned)at];
    slot = member;
    GuildCliMemberUpdate update = {&slot, 0, slot.status};
    FrameBroadcast(UI_MSG_GUILD_MEMBER_UPDATE, &update, sizeof(update));
    return true;
}

void GuildCliRemoveMember(uint32_t memberId) {
    GuildCliContext* context = IGuildCliContext();
    const int at = FindMember(context, memberId);
    if (at < 0) {
        LogPrintf(LOG_ERROR, "GuildCli: no member %u to remove", memberId);
        return;
    }
    context->members.RemoveAt((unsigned)at);
    // The message carries the member id, not the roster index, as the record is already gone when
    // the windows hear of it.
    FrameBroadcast(UI_MSG_GUILD_MEMBER_REMOVE, (void*)(uintptr_t)memberId, 0);
}

const GuildCliMember* GuildCliEnumMember(unsigned* cursor) {
    const GuildCliContext* context = IGuildCliContext();
    if (*cursor >= context->members.Count())
        return nullptr;
    // Returns the entry at the cursor and then advances it. Begin with 0; null marks the end.
    return &context->members[(*cursor)++];
}

const GuildCliMember* GuildCliFindMember(uint32_t memberId) {
    GuildCliContext* context = IGuildCliContext();
    const int at = FindMember(context, memberId);
    return at < 0 ? nullptr : &context->members[(unsigned)at];
}

void GuildCliStoreMotd(const wchar_t* text, const wchar_t* author) {
    GuildCliContext* context = IGuildCliContext();
    StrCopy(context->motd, text ? text : L"", GUILD_MOTD_CHARS);
    // An author is kept only with a text: clearing the message clears the author too, even if one
    // was passed.
    StrCopy(context->motdAuthor, context->motd[0] && author ? author : L"", GUILD_MEMBER_NAME_CHARS);
    GuildCliMotd motd = {context->motd, context->motdAuthor};
    FrameBroadcast(UI_MSG_GUILD_MOTD, &motd, sizeof(motd));
}

const wchar_t* GuildCliGetMotdText() {
    return IGuildCliContext()->motd;
}

const wchar_t* GuildCliGetMotdAuthor() {
    return IGuildCliContext()->motdAuthor;
}

bool GuildCliStoreHistory(uint32_t date, const wchar_t* coded) {
    // The order matters: the coded text is examined only after it is known to be present and to
    // end within its room.
    if (!Terminated(coded, GUILD_HISTORY_CHARS) || !TextValidateCoded(coded)) {
        LogPrintf(LOG_ERROR, "GuildCli: a history entry that is no coded text dropped");
        return false;
    }
    GuildCliContext* context = IGuildCliContext();
    // Making room before adding holds the limit: at 100 entries the one at index 0 goes, the count
    // drops to 99 and the new entry makes it 100 again.
    if (context->history.Count() >= HISTORY_ENTRIES)
        context->history.RemoveAt(0);
    GuildCliHistoryEntry* entry = context->history.Add();
    entry->date = date;
    StrCopy(entry->text, coded, GUILD_HISTORY_CHARS);
    FrameBroadcast(UI_MSG_GUILD_HISTORY, entry, sizeof(*entry));
    return true;
}

const GuildCliHistoryEntry* GuildCliGetHistoryAt(unsigned index) {
    const GuildCliContext* context = IGuildCliContext();
    // Index 0 is the oldest entry kept. Once the list is full, each new entry shifts the others
    // down by one, so an index does not keep naming the same entry.
    return index < context->history.Count() ? &context->history[index] : nullptr;
}
