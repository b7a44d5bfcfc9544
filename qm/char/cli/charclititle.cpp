// The titles, their tiers and the tiers the players show, and their messages
// in a table of their own on the game connection.
#include "qm/char/cli/charclititle.h"

#include <iterator>
#include <map>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charcliint.h"
#include "qm/net/cli/netcli.h"

namespace {

CharCliTitle s_titles[CHAR_TITLES];
// Arrival stamps, where 0 means never arrived; the counter is therefore incremented before use and
// the first title gets 1.
uint32_t s_arrival[CHAR_TITLES];
uint32_t s_arrivals = 0;
CharCliTitleTier s_tiers[CHAR_TITLE_TIERS];
// Player to shown tier. A stored 0 reads the same as a player without an entry.
std::map<uint32_t, uint32_t> s_shown;

using msgfield::V;

int OnTier(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    // The names are set only once the tier index has passed the check in CharCliTitleTierSet; name
    // 0 is the plain one and 1 the female one.
    if (CharCliTitleTierSet(w[0], {w[1], w[2], w[3]})) {
        CharCliTitleTierSetName(w[0], 0, w[4]);
        CharCliTitleTierSetName(w[0], 1, w[5]);
    }
    return 1;
}

int OnTitle(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    // The words fill the record in field order, so reordering CharCliTitle would silently misplace
    // them. The cast turns 0xFFFFFFFF into -1, which is CHAR_TITLE_NO_NEXT.
    CharCliTitleSet(w[0], {w[1], w[2], w[3], w[4], w[5], (int32_t)w[6], w[7], w[8], w[9], w[10]});
    return 1;
}

int OnDisplayed(const void* msg, uintptr_t) {
    const uint32_t* w = (const uint32_t*)msg + 1;
    CharCliPlayerSetTitleTier(w[0], w[1]);
    return 1;
}

const uint32_t sTier[] = {CHAR_S_TITLE_TIER, V, V, V, V, V, V};
// Each table's V count must cover what its handler reads: OnTitle uses w[0] to w[10], hence eleven
// here.
const uint32_t sTitle[] = {CHAR_S_TITLE, V, V, V, V, V, V, V, V, V, V, V};
const uint32_t sDisplayed[] = {CHAR_S_TITLE_DISPLAYED, V, V};
const MsgRecvDef s_titleRecvs[] = {{sTier, (unsigned)std::size(sTier), OnTier},
                              {sTitle, (unsigned)std::size(sTitle), OnTitle},
                              {sDisplayed, (unsigned)std::size(sDisplayed), OnDisplayed}};
const uint32_t cDisplay[] = {CHAR_C_TITLE_DISPLAY, V};
const uint32_t cHide[] = {CHAR_C_TITLE_HIDE};
const MsgSendDef s_titleSends[] = {{cDisplay, (unsigned)std::size(cDisplay)}, {cHide, (unsigned)std::size(cHide)}};

}  // namespace

int CharCliTitleEnum(unsigned* cursor) {
    ASSERT(cursor);
    while (*cursor < CHAR_TITLES) {
        // The cursor moves on before the test, so the next call resumes after the returned title.
        // With titles 3 and 7 held, the calls return 3 (cursor 4), 7 (cursor 8), then -1 (cursor
        // 48), and -1 again from there.
        const unsigned title = (*cursor)++;
        if (s_titles[title].points)
            return (int)title;
    }
    return -1;
}

CharCliTitle CharCliTitleGet(unsigned title) {
    ASSERT(title < CHAR_TITLES);
    return s_titles[title];
}

uint32_t CharCliTitleGetArrival(unsigned title) {
    ASSERT(title < CHAR_TITLES);
    return s_arrival[title];
}

CharCliTitleTier CharCliTitleTierGet(unsigned tier) {
    return tier < CHAR_TITLE_TIERS ? s_tiers[tier] : CharCliTitleTier{};
}

bool CharCliTitleSet(unsigned title, const CharCliTitle& r) {
    // The next tier is checked only when there is one; with nextTierPoints at -1, nextTier may
    // hold any value.
    const bool nextOk = r.nextTierPoints == CHAR_TITLE_NO_NEXT || r.nextTier < CHAR_TITLE_TIERS;
    if (title >= CHAR_TITLES || r.currentTier >= CHAR_TITLE_TIERS || r.firstDisplayTier >= CHAR_TITLE_TIERS ||
        !nextOk) {
        LogPrintf(LOG_WARNING, "CharCli: title %u (tiers %u, %u) refused, the message dropped", title, r.currentTier,
                  r.nextTier);
        return false;
    }
    // Only the first arrival is stamped, so an update keeps the title's place: two titles get 1
    // and 2, and resending the first leaves it at 1.
    if (!s_arrival[title])
        s_arrival[title] = ++s_arrivals;
    s_titles[title] = r;
    FrameBroadcast(UI_MSG_TITLE_CHANGED, (void*)(uintptr_t)title, 0);
    return true;
}

// Raises no notification, unlike a title. Tiers and titles may come in either order, since
// CharCliTitleSet checks only that tier indices are in range, not that the tiers are filled.
bool CharCliTitleTierSet(unsigned tier, const CharCliTitleTier& record) {
    if (tier >= CHAR_TITLE_TIERS) {
        LogPrintf(LOG_WARNING, "CharCli: title tier %u refused, the message dropped", tier);
        return false;
    }
    s_tiers[tier] = record;
    return true;
}

uint32_t CharCliPlayerGetTitleTier(uint32_t player) {
    // A lookup with find, so asking about an unknown player adds no entry.
    auto found = s_shown.find(player);
    return found == s_shown.end() ? 0 : found->second;
}

void CharCliPlayerSetTitleTier(uint32_t player, uint32_t tier) {
    s_shown[player] = tier;
    uint32_t note[] = {player, tier};
    FrameBroadcast(UI_MSG_TITLE_DISPLAYED, note, sizeof note);
}

void CharCliRequestDisplayTitle(unsigned title) {
    ASSERT(title < CHAR_TITLES);
    const uint32_t words[] = {CHAR_C_TITLE_DISPLAY, title};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliRequestHideTitle() {
    const uint32_t words[] = {CHAR_C_TITLE_HIDE};
    ICharCliSend(words, (unsigned)std::size(words));
}

const MsgRecvDef* CharCliTitleChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_titleRecvs);
    return s_titleRecvs;
}

void CharCliTitleChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_titleSends, (unsigned)std::size(s_titleSends), s_titleRecvs,
                       (unsigned)std::size(s_titleRecvs));
}

// Clears the stamps and their counter together, so numbering restarts at 1. Nothing is broadcast.
void CharCliTitleReset() {
    for (unsigned t = 0; t < CHAR_TITLES; ++t)
        s_titles[t] = {}, s_arrival[t] = 0;
    for (CharCliTitleTier& tier : s_tiers)
        tier = {};
    s_arrivals = 0;
    s_shown.clear();
}
