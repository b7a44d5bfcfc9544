// The party channel's table on the game protocol: the requests as they go
// out, and this client's own reports of invitations, state, ready flags and
// notices handed to the party client.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/agent/agent.h"
#include "net/msg/msgconn.h"
#include "qm/party/cli/partycliint.h"

namespace {

// Translates between the party client's calls and the messages of the game protocol. An outgoing
// request is built as a structure of 32-bit words and fixed text rooms with the message id first,
// and leaves through Send, which hands it to the hook if one is set and otherwise to the game
// connection. Incoming messages arrive in the same unpacked form; their handlers pick fields by
// word index and pass them to the PartyCliOn functions. The field tables, the handlers' indexes
// and the senders' buffers describe the same layouts, so a change to one must be made in the
// others.
const unsigned PROTOCOL_GAME = 0;
using msgfield::V;
// A narrow integer still takes a full 32-bit word in the unpacked structure: PARTY_C_MODE is
// declared with this field, yet SendWord builds it from two words.
constexpr uint32_t B = MsgField(MSG_FIELD_INT, 0, 1);
constexpr uint32_t Str(unsigned room) {
    return MsgField(MSG_FIELD_WSTRING, 1, room);
}

// While null, requests go to the game connection.
FPartyCliSend s_hook = nullptr;

// Index 0 is the message id, so a message's own fields start at index 1. Copying the bytes avoids
// any demand on the buffer's alignment.
uint32_t WordAt(const void* msg, unsigned index) {
    uint32_t word;
    memcpy(&word, (const uint8_t*)msg + 4 * index, sizeof(word));
    return word;
}
// The count of words before the text includes the id: 4 words put it at byte 16. The result points
// into the message and is not a copy.
const wchar_t* TextAt(const void* msg, unsigned words) {
    return (const wchar_t*)((const uint8_t*)msg + 4 * words);
}

// The unpacked string's room ends with a terminator the layer wrote.
int OnInvite(const void* msg, uintptr_t) {
    PartyCliOnInvite(WordAt(msg, 1), WordAt(msg, 2), WordAt(msg, 3), TextAt(msg, 4));
    return 1;
}
int OnInviteEnd(const void* msg, uintptr_t) {
    PartyCliOnInviteEnd(WordAt(msg, 1), WordAt(msg, 2));
    return 1;
}
int OnState(const void* msg, uintptr_t) {
    PartyCliOnState(WordAt(msg, 1));
    return 1;
}
int OnPlayerReady(const void* msg, uintptr_t) {
    PartyCliOnPlayerReady(WordAt(msg, 1), WordAt(msg, 2) != 0);
    return 1;
}
int OnNotice(const void* msg, uintptr_t) {
    PartyCliOnNotice(WordAt(msg, 1), WordAt(msg, 2), TextAt(msg, 3));
    return 1;
}
int OnRequestFailed(const void* msg, uintptr_t) {
    PartyCliOnRequestFailed(WordAt(msg, 1), TextAt(msg, 2));
    return 1;
}
int OnMissionChoice(const void* msg, uintptr_t) {
    // Both arrays are read in full whatever the counts say, because the message has a slot for
    // each possible entry and the option count therefore sits at a fixed word. The counts
    // themselves are checked later, in PartyCliOnMissionChoice.
    PartyCliMissionChoice c = {};
    unsigned word = 1;
    c.missionCount = WordAt(msg, word++);
    for (uint32_t& mission : c.missions)
        mission = WordAt(msg, word++);
    c.foeCount = WordAt(msg, word++);
    for (PartyCliFoeOption& foe : c.foes) {
        foe.value = WordAt(msg, word++);
        foe.nameText = WordAt(msg, word++);
        foe.descriptionText = WordAt(msg, word++);
    }
    PartyCliOnMissionChoice(c);
    return 1;
}
int OnCalledTarget(const void* msg, uintptr_t) {
    PartyCliOnCalledTarget(WordAt(msg, 1), WordAt(msg, 2));
    return 1;
}
int OnRedirect(const void*, uintptr_t) {
    PartyCliOnRedirect();
    return 1;
}
const unsigned LISTING_WORDS = 13;  // the id and the numbers
int OnSearchListing(const void* msg, uintptr_t) {
    PartyCliSearchListing l = {};
    // The order is that of the message's words from 1 on. The null entry holds the place of word
    // 2, which has no field in the listing and is passed on as a separate flag below.
    uint32_t* numbers[] = {&l.searchId, nullptr, &l.category, &l.flags, &l.district, &l.language, &l.partySize,
                           &l.secondCount, &l.orderKey, &l.primary, &l.secondary, &l.level};
    for (unsigned i = 0; i < std::size(numbers); ++i)
        if (numbers[i])
            *numbers[i] = WordAt(msg, 1 + i);
    // Each room ends with the layer's terminator; texts past the kept length are refused whole.
    const wchar_t* description = TextAt(msg, LISTING_WORDS);
    // The leader's name follows the description's full room, not its terminator, so its place does
    // not depend on the description's length.
    const wchar_t* leader = description + PARTY_SEARCH_TEXT_ROOM;
    // Checked before copying, so the copies below never cut a text; one text that is too long
    // drops the whole listing.
    if (StrLen(description) > PARTY_SEARCH_TEXT_CHARS || StrLen(leader) > PARTY_NAME_CHARS) {
        LogPrintf(LOG_WARNING, "PartyCli: dropped the party listing %u: its texts are too long", l.searchId);
        return 1;
    }
    StrCopy(l.description, description, PARTY_SEARCH_TEXT_CHARS + 1);
    StrCopy(l.leader, leader, PARTY_NAME_CHARS + 1);
    PartyCliOnSearchListing(l, WordAt(msg, 2) != 0);
    return 1;
}
int OnSearchRemove(const void* msg, uintptr_t) {
    PartyCliOnSearchRemove(WordAt(msg, 1));
    return 1;
}
int OnSearchRequest(const void* msg, uintptr_t) {
    PartyCliOnSearchRequest(WordAt(msg, 1), WordAt(msg, 2));
    return 1;
}
int OnSearchReset(const void*, uintptr_t) {
    PartyCliOnSearchReset();
    return 1;
}

// Each table is a message id followed by its fields in structure order. The element counts passed
// at registration include the id.
const uint32_t cA2[] = {PARTY_C_MODE, B};
const uint32_t cA3[] = {PARTY_C_ACCEPT, V};
const uint32_t cA4[] = {PARTY_C_CANCEL_INVITE, V};
const uint32_t cA5[] = {PARTY_C_DECLINE, V};
const uint32_t cA6[] = {PARTY_C_INVITE_AGENT, V};
const uint32_t cA7[] = {PARTY_C_INVITE_PLAYER, V};
const uint32_t cA8[] = {PARTY_C_INVITE_NAME, Str(PARTY_NAME_ROOM)};
const uint32_t cA9[] = {PARTY_C_LEAVE};
const uint32_t cAF[] = {PARTY_C_KICK_HENCHMAN, V};
const uint32_t cB0[] = {PARTY_C_KICK_PLAYER, V};
const uint32_t cB6[] = {PARTY_C_READY, B};
const uint32_t c9F[] = {PARTY_C_START_LOCKED};
const uint32_t cA0[] = {PARTY_C_START_UNLOCK};
const uint32_t cA1[] = {PARTY_C_START_SELECT};
const uint32_t cAA[] = {PARTY_C_START_BUILT};
const uint32_t cAC[] = {PARTY_C_START, B};
const uint32_t cB5[] = {PARTY_C_START_VALUE, V};
const uint32_t cAE[] = {PARTY_C_REDIRECT};
constexpr uint32_t H = MsgField(MSG_FIELD_INT, 0, 2);
// The 16 raw bytes are one field with no word of their own for a length, so the flag after them is
// at byte 20, where PartyCliSendB7 writes it.
const uint32_t cB7[] = {PARTY_C_TRAVEL_HALL, MsgField(MSG_FIELD_BYTES, 0, 16), B};
// The two H fields are the mission and the district, which is why PartyCliSendB8 asserts that both
// are below 0x10000.
const uint32_t cB8[] = {PARTY_C_TRAVEL, H, B, H, B, B};
const uint32_t cB9[] = {PARTY_C_LEAVE_HALL, B};
const uint32_t cB1[] = {PARTY_C_SEARCH_POST, V, Str(PARTY_SEARCH_TEXT_ROOM), V};
const uint32_t cB2[] = {PARTY_C_SEARCH_REMOVE};
const uint32_t cB3[] = {PARTY_C_SEARCH_JOIN, V};
const uint32_t cB4[] = {PARTY_C_SEARCH_CANCEL, V};
// Twelve numbers and the id make the 13 words of LISTING_WORDS; a number added here moves both
// texts.
const uint32_t s2b0[] = {PARTY_S_SEARCH_LISTING, V, V, V, V, V, V, V, V, V, V, V, V,
                         Str(PARTY_SEARCH_TEXT_ROOM), Str(PARTY_NAME_ROOM)};
const uint32_t s2b1[] = {PARTY_S_SEARCH_REMOVE, V};
const uint32_t s2b2[] = {PARTY_S_SEARCH_REQUEST, V, V};
const uint32_t s2b3[] = {PARTY_S_SEARCH_RESET};
const uint32_t s252[] = {PARTY_S_INVITE, V, V, V, Str(PARTY_NAME_ROOM)};
const uint32_t s253[] = {PARTY_S_INVITE_END, V, V};
const uint32_t s254[] = {PARTY_S_STATE, V};
const uint32_t s255[] = {PARTY_S_PLAYER_READY, V, V};
const uint32_t s256[] = {PARTY_S_NOTICE, V, V, Str(PARTY_NOTICE_ROOM)};
const uint32_t s257[] = {PARTY_S_REQUEST_FAILED, V, Str(PARTY_NOTICE_ROOM)};
const uint32_t s370[] = {PARTY_S_REDIRECT};
const uint32_t cAD[] = {PARTY_C_MISSION_TRAVEL, V, V, B};
const uint32_t s3e1[] = {PARTY_S_CALLED_TARGET, V, V};
const uint32_t s3e0[] = {PARTY_S_MISSION_CHOICE, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V, V,
                         V, V, V, V, V, V, V, V, V, V, V, V, V};
// The 2 counts the id and the mission count, the 1 the option count, and each option takes three
// words. If a maximum changes without the table, OnMissionChoice would read its words from the
// wrong places.
static_assert(std::size(s3e0) == 2 + PARTY_CHOICE_MISSIONS_MAX + 1 + 3 * PARTY_CHOICE_FOES_MAX, "the choice's words");

#define PARTY_SEND(def) {def, (unsigned)std::size(def)}
const MsgSendDef s_sends[] = {
    PARTY_SEND(cA2), PARTY_SEND(cA3), PARTY_SEND(cA4), PARTY_SEND(cA5), PARTY_SEND(cA6), PARTY_SEND(cA7),
    PARTY_SEND(cA8), PARTY_SEND(cA9), PARTY_SEND(cAF), PARTY_SEND(cB0), PARTY_SEND(cB6), PARTY_SEND(c9F),
    PARTY_SEND(cA0), PARTY_SEND(cA1), PARTY_SEND(cAA), PARTY_SEND(cAC), PARTY_SEND(cB5),
    PARTY_SEND(cB1), PARTY_SEND(cB2), PARTY_SEND(cB3), PARTY_SEND(cB4),
    PARTY_SEND(cAE), PARTY_SEND(cAD), PARTY_SEND(cB7), PARTY_SEND(cB8), PARTY_SEND(cB9),
};
#undef PARTY_SEND
#define PARTY_RECV(def, handler) {def, (unsigned)std::size(def), handler}
// Each definition is paired with the handler that knows its layout; a handler set against another
// definition would read the wrong words.
const MsgRecvDef s_recvs[] = {
    PARTY_RECV(s252, OnInvite),      PARTY_RECV(s253, OnInviteEnd), PARTY_RECV(s254, OnState),
    PARTY_RECV(s255, OnPlayerReady), PARTY_RECV(s256, OnNotice),   PARTY_RECV(s257, OnRequestFailed),
    PARTY_RECV(s2b0, OnSearchListing), PARTY_RECV(s2b1, OnSearchRemove), PARTY_RECV(s2b2, OnSearchRequest),
    PARTY_RECV(s2b3, OnSearchReset),
    PARTY_RECV(s370, OnRedirect),    PARTY_RECV(s3e0, OnMissionChoice),
    PARTY_RECV(s3e1, OnCalledTarget),
};
#undef PARTY_RECV

// The buffer must start with the message id, which the log line reads back as word 0. With a hook
// set, the connection is not looked up at all. Without a connection the request is dropped and not
// queued, and the caller gets no sign of it.
void Send(const void* msg, unsigned bytes) {
    if (s_hook) {
        s_hook(msg, bytes);
        return;
    }
    MsgConn* conn = AgentGetConnection();
    if (!conn) {
        LogPrintf(LOG_INFO, "PartyCli: request 0x%x not sent: no game connection", WordAt(msg, 0));
        return;
    }
    MsgConnSend(conn, bytes, msg);
}

void SendWord(uint32_t id, uint32_t value) {
    const uint32_t words[] = {id, value};
    Send(words, sizeof(words));
}

}  // namespace

void IPartyCliSend(const void* msg, unsigned bytes) {
    Send(msg, bytes);
}

void PartyCliChannelRegister() {
    MsgChannelRegister(PROTOCOL_GAME, 0, s_sends, (unsigned)std::size(s_sends), s_recvs,
                       (unsigned)std::size(s_recvs));
}

// Hands out the same table that registration uses, so a caller can reach the handlers without the
// channel. The count pointer must not be null.
const MsgRecvDef* PartyCliChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_recvs);
    return s_recvs;
}

// Passing null sends later requests to the game connection again.
void PartyCliSetSendHook(FPartyCliSend hook) {
    s_hook = hook;
}

void PartyCliRequestA2(unsigned mode) {
    ASSERT_TEXT(mode <= 1, "mode <= 1");
    SendWord(PARTY_C_MODE, mode);
}
void PartyCliRequestA3(uint32_t partyId) {
    SendWord(PARTY_C_ACCEPT, partyId);
}
void PartyCliRequestA4(uint32_t partyId) {
    SendWord(PARTY_C_CANCEL_INVITE, partyId);
}
void PartyCliRequestA5(uint32_t partyId) {
    SendWord(PARTY_C_DECLINE, partyId);
}
void PartyCliRequestA6(uint32_t agent) {
    SendWord(PARTY_C_INVITE_AGENT, agent);
}
void PartyCliRequestA7(uint32_t playerId) {
    SendWord(PARTY_C_INVITE_PLAYER, playerId);
}

// A null name counts as zero characters and is refused like an empty one. True means only that the
// request was handed to Send, which may still drop it when there is no connection.
bool PartyCliInviteByName(const wchar_t name[]) {
    const unsigned chars = name ? StrLen(name) : 0;
    if (!chars || chars > PARTY_NAME_CHARS) {
        LogPrintf(LOG_INFO, "PartyCli: no invitation sent for a name of %u characters", chars);
        return false;
    }
    // The structure: the id, then the name's room.
    uint8_t msg[4 + PARTY_NAME_ROOM * 2] = {};
    const uint32_t id = PARTY_C_INVITE_NAME;
    memcpy(msg, &id, 4);
    // Copies the characters without their terminator, at two bytes each: a name of 5 takes 10
    // bytes, and the zeros already in the buffer follow it.
    memcpy(msg + 4, name, chars * 2);
    Send(msg, sizeof(msg));
    return true;
}

bool PartyCliLeave() {
    // Heroes and henchmen count as members, so one player with a single hero makes 2 and can
    // leave, while a player alone sends nothing.
    const unsigned members = PartyCliGetPlayerCount(PARTY_OWN) + PartyCliGetHeroEntryCount(PARTY_OWN) +
                             PartyCliGetHenchmanEntryCount(PARTY_OWN);
    if (members < 2)
        return false;
    const uint32_t id = PARTY_C_LEAVE;
    Send(&id, sizeof(id));
    return true;
}

void PartyCliRequestKickHenchman(uint32_t agent) {
    SendWord(PARTY_C_KICK_HENCHMAN, agent);
}
void PartyCliRequestKickPlayer(uint32_t playerId) {
    SendWord(PARTY_C_KICK_PLAYER, playerId);
}
void PartyCliRequestB6(bool ready) {
    SendWord(PARTY_C_READY, ready ? 1 : 0);
}

namespace {

void SendId(uint32_t id) {
    Send(&id, sizeof(id));
}

// The lock request the leader may send in the party's state, else refused.
void SendLockRequest(uint32_t id, bool wantLocked) {
    // The party's lock must already be in the state the request starts from: PartyCliRequest9F
    // needs it off, PartyCliRequestA0 needs it on.
    if (!PartyCliIsLeader() || PartyCliIsFlag6() != wantLocked) {
        LogPrintf(LOG_INFO, "PartyCli: request 0x%x not sent: %s", id,
                  PartyCliIsLeader() ? "the party's lock does not allow it" : "the player does not lead");
        // Reports the refusal through the same function as the server's failure message, with code
        // 0 and no text, so a local refusal takes the same path as a remote one.
        PartyCliOnRequestFailed(0, nullptr);
        return;
    }
    SendId(id);
}

}  // namespace

void PartyCliRequest9F() {
    SendLockRequest(PARTY_C_START_LOCKED, false);
}
void PartyCliRequestA0() {
    SendLockRequest(PARTY_C_START_UNLOCK, true);
}
// Unlike the two lock requests above, this one is sent without a test of leadership or lock.
void PartyCliRequestAA() {
    SendId(PARTY_C_START_BUILT);
}
void PartyCliRequestAC(bool confirmed) {
    SendWord(PARTY_C_START, confirmed ? 1 : 0);
}
void PartyCliRequestB5(uint32_t value) {
    SendWord(PARTY_C_START_VALUE, value);
}
void PartyCliRequestAE() {
    SendId(PARTY_C_REDIRECT);
}

void PartyCliSendB8(uint32_t mission, int32_t territory, uint32_t district, uint32_t language, uint32_t party) {
    ASSERT_TEXT(mission < 0x10000 && district < 0x10000, "mission < 0x10000 && district < 0x10000");
    // The one-byte fields are cut to their low byte, so a territory of -1 goes out as 255. The log
    // line below shows the values before the cut.
    const uint32_t msg[] = {PARTY_C_TRAVEL, mission, (uint32_t)territory & 0xff, district, language & 0xff, party & 0xff};
    LogPrintf(LOG_INFO, "PartyCli: travel to mission %u, territory %d, district %u, language %u", mission, territory,
              district, language);
    Send(msg, sizeof(msg));
}

void PartyCliSendB7(const uint8_t key[16], uint32_t party) {
    // The id is at byte 0, the key at 4 and the flag at 20, 24 bytes in all. The key parameter is
    // a plain pointer, so the caller must supply 16 readable bytes.
    uint8_t msg[4 + 16 + 4] = {};
    const uint32_t id = PARTY_C_TRAVEL_HALL, flag = party & 0xff;
    memcpy(msg, &id, 4);
    memcpy(msg + 4, key, 16);
    memcpy(msg + 20, &flag, 4);
    Send(msg, sizeof(msg));
}

void PartyCliSendB9(uint32_t party) {
    SendWord(PARTY_C_LEAVE_HALL, party & 0xff);
}

void PartyCliSearchPost(uint32_t category, const wchar_t description[], uint32_t target) {
    if (!PartyCliIsLeader()) {
        LogPrintf(LOG_INFO, "PartyCli: no party listing posted: the player does not lead");
        return;
    }
    ASSERT_TEXT(category < PARTY_SEARCH_CATEGORIES, "category < PARTY_SEARCH_CATEGORIES");
    // A target whose listing is no longer known is sent as 0, and the post still goes out.
    if (target && !PartyCliSearchGet(target))
        target = 0;
    // The structure: the id, the category, the description's room, the target.
    uint8_t msg[4 + 4 + PARTY_SEARCH_TEXT_ROOM * 2 + 4] = {};
    const uint32_t id = PARTY_C_SEARCH_POST;
    memcpy(msg, &id, 4);
    memcpy(msg + 4, &category, 4);
    // A long description is cut to the limit here, whereas OnSearchListing drops a listing whose
    // text is too long. Null counts as empty and leaves the room zeroed.
    const unsigned chars = description ? std::min(StrLen(description), PARTY_SEARCH_TEXT_CHARS) : 0;
    if (chars)
        memcpy(msg + 8, description, chars * 2);
    // The target comes after the description's full room, however short the text is.
    memcpy(msg + 8 + PARTY_SEARCH_TEXT_ROOM * 2, &target, 4);
    Send(msg, sizeof(msg));
}

void PartyCliSearchSetMode(uint32_t category) {
    if (!PartyCliSearchGetOwnId()) {
        LogPrintf(LOG_INFO, "PartyCli: no listing category sent: the party has no listing");
        return;
    }
    ASSERT_TEXT(category < PARTY_SEARCH_CATEGORIES, "category < PARTY_SEARCH_CATEGORIES");
    SendWord(PARTY_C_SEARCH_MODE, category);
}

// Tests leadership only; whether the party has a listing to remove is not checked here.
void PartyCliRequestB2() {
    if (!PartyCliIsLeader()) {
        LogPrintf(LOG_INFO, "PartyCli: no listing removal sent: the player does not lead");
        return;
    }
    SendId(PARTY_C_SEARCH_REMOVE);
}

// The id is sent as given, with no lookup among the listings held.
void PartyCliSearchRequestJoin(uint32_t searchId) {
    SendWord(PARTY_C_SEARCH_JOIN, searchId);
}

void PartyCliSearchRequestCancel(uint32_t searchId) {
    SendWord(PARTY_C_SEARCH_CANCEL, searchId);
}
