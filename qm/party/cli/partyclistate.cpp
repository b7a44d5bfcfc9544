// The own party's state bits, the UI's membership holds, the players' ready
// flags, the invitations and the server's notices.
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/party/cli/partycliint.h"

namespace {

// Holds the party's state word, a counted membership lock, the ready flags and one invitation list
// per direction, all in the shared party context. The PartyCliOn functions take in reports, store
// what is accepted and then broadcast it, so handlers can query the getters for the new state.
// State bits, ready flags and the lock are raised only when they really change. Notices, failed
// requests and redirects are passed on without being stored.
void Tell(unsigned msg, const void* record, unsigned bytes) {
    FrameBroadcast(msg, (void*)record, bytes);
}

TArray<PartyCliInvite>& Invites(unsigned direction) {
    return IPartyCliContext()->invites[direction];
}

// The direction indexes the context's array of lists, so callers must have checked it against
// PARTY_INVITE_OUT first.
int FindInvite(unsigned direction, uint32_t partyId) {
    const TArray<PartyCliInvite>& list = Invites(direction);
    for (unsigned i = 0; i < list.Count(); ++i)
        if (list[i].partyId == partyId)
            return (int)i;
    return -1;
}

}  // namespace

// Raises a message for each watched bit that differs from the stored word. Going from LEADER |
// MODE to MODE | LOCKED changes LOCKED and LEADER, so the lock state and then the leader message
// go out, and the mode stays quiet. A change of PARTY_STATE_BUILDING is stored but raises nothing.
void PartyCliOnState(uint32_t state) {
    PartyCliContext* c = IPartyCliContext();
    const uint32_t changed = c->state ^ state;
    c->state = state;
    if (changed & PARTY_STATE_MODE) {
        const uint32_t mode = (state & PARTY_STATE_MODE) != 0;
        Tell(PARTY_MSG_MODE, &mode, sizeof(mode));
    }
    if (changed & PARTY_STATE_LOCKED) {
        const uint32_t locked = (state & PARTY_STATE_LOCKED) != 0;
        Tell(PARTY_MSG_LOCK_STATE, &locked, sizeof(locked));
    }
    // This message carries no record; a listener asks PartyCliIsLeader, which already answers from
    // the new word.
    if (changed & PARTY_STATE_LEADER)
        Tell(PARTY_MSG_LEADER, nullptr, 0);
}

bool PartyCliIsLeader() {
    return (IPartyCliContext()->state & PARTY_STATE_LEADER) != 0;
}
bool PartyCliIsBuilding() {
    return (IPartyCliContext()->state & PARTY_STATE_BUILDING) != 0;
}
void PartyCliOnRequestFailed(uint32_t code, const wchar_t coded[]) {
    const PartyCliRequestFailed failed = {code, coded};
    Tell(PARTY_MSG_REQUEST_FAILED, &failed, sizeof(failed));
}
void PartyCliOnRedirect() {
    Tell(PARTY_MSG_REDIRECT, nullptr, 0);
}
bool PartyCliIsFlag4() {
    return (IPartyCliContext()->state & PARTY_STATE_MODE) != 0;
}
bool PartyCliIsFlag6() {
    return (IPartyCliContext()->state & PARTY_STATE_LOCKED) != 0;
}

// Counts the holders, so several parts of the UI can hold the lock at once. Only the step from 0
// to 1 is raised.
void PartyCliLockMembership() {
    if (IPartyCliContext()->lockCount++ == 0) {
        const uint32_t locked = 1;
        Tell(PARTY_MSG_MEMBERSHIP_LOCK, &locked, sizeof(locked));
    }
}

// Each call must pair with an earlier PartyCliLockMembership. Two locks and one unlock leave the
// membership locked; the second unlock raises the message with 0.
void PartyCliUnlockMembership() {
    PartyCliContext* c = IPartyCliContext();
    ASSERT_TEXT(c->lockCount, "m_membershipLockRefCount");
    if (--c->lockCount == 0) {
        const uint32_t locked = 0;
        Tell(PARTY_MSG_MEMBERSHIP_LOCK, &locked, sizeof(locked));
    }
}

bool PartyCliIsMembershipLocked() {
    return IPartyCliContext()->lockCount > 0;
}

bool PartyCliOnPlayerReady(uint32_t playerId, bool ready) {
    unsigned index = 0;
    if (!PartyCliFindPlayer(PARTY_OWN, playerId, &index)) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped the ready flag of player %u, who is not in the party", playerId);
        return false;
    }
    PartyCliPlayer& p = IPartyCliContext()->players[index];
    // Only the ready bit is touched, the player's other flags are kept. If the word comes out the
    // same, the report counts as accepted but nothing is raised.
    const uint32_t flags = ready ? p.flags | PARTY_PLAYER_READY : p.flags & ~PARTY_PLAYER_READY;
    if (flags == p.flags)
        return true;
    p.flags = flags;
    const PartyCliAddNote note = {PARTY_OWN, &p};
    Tell(PARTY_MSG_PLAYER_READY, &note, sizeof(note));
    return true;
}

// A player of another party counts as ready, since only the own party's flags are held. A player
// not found in the own party counts as not ready.
bool PartyCliGetPlayerReady(unsigned partyId, uint32_t playerId) {
    if (partyId != PARTY_OWN)
        return true;
    unsigned index = 0;
    if (!PartyCliFindPlayer(PARTY_OWN, playerId, &index))
        return false;
    return (IPartyCliContext()->players[index].flags & PARTY_PLAYER_READY) != 0;
}

bool PartyCliOnInvite(uint32_t partyId, uint32_t direction, uint32_t size, const wchar_t leader[]) {
    // The order matters: leader is tested for null before its first character and its length are
    // read. The length check also means that the copy below never cuts a name.
    if (!partyId || direction > PARTY_INVITE_OUT || size > PARTY_MEMBERS_MAX || !leader || !leader[0] ||
        StrLen(leader) > PARTY_NAME_CHARS) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped an invitation of party %u (direction %u, %u members)%s", partyId,
                  direction, size, leader && leader[0] ? "" : " without a name");
        return false;
    }
    PartyCliInvite invite = {partyId, direction, size, {}};
    StrCopy(invite.leader, leader, PARTY_NAME_CHARS + 1);
    // A known invitation is replaced in place and not raised again. This comes before the limit
    // check, so that a full list still takes updates.
    const int at = FindInvite(direction, partyId);
    if (at >= 0) {
        Invites(direction)[(unsigned)at] = invite;
        return true;
    }
    if (Invites(direction).Count() >= PARTY_INVITES_MAX) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped an invitation of party %u: %u held in direction %u already",
                  partyId, PARTY_INVITES_MAX, direction);
        return false;
    }
    Invites(direction).Add(invite);
    // Only the party id is sent. The invitation is in its list by now, so a listener can fetch the
    // rest with PartyCliFindInvite.
    Tell(direction == PARTY_INVITE_IN ? PARTY_MSG_INVITE_IN_ADD : PARTY_MSG_INVITE_OUT_ADD, &partyId,
          sizeof(partyId));
    return true;
}

bool PartyCliOnInviteEnd(uint32_t partyId, uint32_t kind) {
    // The kind's parity tells the direction: 0 and 2 end an incoming invitation, 1 and 3 an
    // outgoing one. The same party may stand in both lists, and only the entry of that direction
    // is removed.
    const unsigned direction = kind % 2 ? PARTY_INVITE_OUT : PARTY_INVITE_IN;
    const int at = kind < PARTY_INVITE_END_KINDS ? FindInvite(direction, partyId) : -1;
    if (at < 0) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped the end (kind %u) of an invitation of party %u not held", kind,
                  partyId);
        return false;
    }
    Invites(direction).RemoveAt((unsigned)at);
    const uint32_t note[] = {partyId, kind};
    Tell(PARTY_MSG_INVITE_REMOVE, note, sizeof(note));
    return true;
}

unsigned PartyCliGetInviteCount(unsigned direction) {
    return direction <= PARTY_INVITE_OUT ? Invites(direction).Count() : 0;
}

// Returns a pointer into the list, good until the list changes. Null marks a bad direction or an
// index past the end.
const PartyCliInvite* PartyCliGetInviteAt(unsigned direction, unsigned index) {
    if (direction > PARTY_INVITE_OUT || index >= Invites(direction).Count())
        return nullptr;
    return &Invites(direction)[index];
}

const PartyCliInvite* PartyCliFindInvite(unsigned direction, uint32_t partyId) {
    const int at = direction <= PARTY_INVITE_OUT ? FindInvite(direction, partyId) : -1;
    return at < 0 ? nullptr : &Invites(direction)[(unsigned)at];
}

bool PartyCliOnNotice(uint32_t word, uint32_t kind, const wchar_t coded[]) {
    if (!coded || !coded[0] || !TextValidateCoded(coded)) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped a notice (kind %u) %s", kind,
                  coded && coded[0] ? "whose text is not coded text" : "without text");
        return false;
    }
    // The record borrows the caller's text, so a listener that needs it later must copy it.
    const PartyCliNotice notice = {word, kind, coded};
    Tell(PARTY_MSG_NOTICE, &notice, sizeof(notice));
    return true;
}
