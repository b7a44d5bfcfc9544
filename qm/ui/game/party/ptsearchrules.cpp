// The rules of the party search window and its parties page: which buttons
// a selection shows, the size texts, the language filter and the order of
// the listings.
#include "qm/net/cli/netcliapi.h"
#include "qm/char/cli/charcli.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/party/ptsearchint.h"

namespace {

// Compared with the type word alone, so a mission of type 4 takes no listings whatever its two
// limits are.
const unsigned MISSION_TYPE_NO_LISTINGS = 4;
const int TERRITORY_LANGUAGES = 2;
// The mask bit of each child code 0..9 (the close button, 4, has none).
const uint32_t BUTTON_BITS[] = {1u << 2, 1u << 0, 1u << 1, 1u << 3, 0, 1u << 4, 1u << 5, 1u << 6, 1u << 7, 1u << 8};
// Three groups of three, indexed by PtSearchSizeText as group start 0, 3 or 6 plus a form offset.
const unsigned SIZE_TEXTS[] = {52271, 57787, 57788, 52272, 57789, 57790, 52273, 57791, 57792};
const uint32_t BIT_ACCEPT = 1u << 2, BIT_DECLINE = 1u << 3, BIT_REQUEST = 1u << 4, BIT_WITHDRAW = 1u << 6,
               BIT_WHISPER = 1u << 7, BIT_REPORT = 1u << 8, BIT_HERO_ADD = 1u << 0, BIT_HENCHMAN_ADD = 1u << 1,
               BIT_REMOVE = 1u << 5;

}  // namespace

// A limit of exactly 1 rules listings out, while a limit of 0 passes this test.
bool PtSearchAllowsListings(const ConstMissionClientData& mission) {
    return mission.words[CONST_MISSION_WORD_TYPE] != MISSION_TYPE_NO_LISTINGS &&
           mission.words[CONST_MISSION_WORD_PARTY_LIMIT] != 1 && mission.words[CONST_MISSION_WORD_PLAYER_LIMIT] != 1;
}

unsigned PtSearchMissionPartyLimit(const ConstMissionClientData& mission) {
    return mission.words[CONST_MISSION_WORD_PARTY_LIMIT];
}

// Codes past 9 give 0 just as code 4 does, so a result of 0 means that no mask can hold the child.
uint32_t PtSearchButtonBit(unsigned childCode) {
    return childCode < sizeof(BUTTON_BITS) / sizeof(BUTTON_BITS[0]) ? BUTTON_BITS[childCode] : 0;
}

// Both masks are cleared before the early return, so the caller gets defined values even with
// nothing selected.
void PtSearchMemberButtons(bool hero, bool selected, bool leads, bool inParty, uint32_t* shown, uint32_t* enabled) {
    *shown = *enabled = 0;
    // Anyone adds the own heroes; only the leader hires henchmen.
    if (!selected || (!hero && !leads))
        return;
    // Add and remove are shown as a pair, but just one of them is enabled. A selected hero already
    // in the party gives shown 0x21 and enabled 0x20.
    const uint32_t add = hero ? BIT_HERO_ADD : BIT_HENCHMAN_ADD;
    *shown = add | BIT_REMOVE;
    *enabled = inParty ? BIT_REMOVE : add;
}

// Disabled bits are collected apart and masked out at the end, which keeps enabled a subset of
// shown. A player who does not lead gets at most report and whisper.
void PtSearchPartyButtons(const PtSearchPartyCase& c, uint32_t* shown, uint32_t* enabled) {
    uint32_t show = 0, disabled = 0;
    if (c.hasSelection) {
        if (!c.isOwn) {
            show |= BIT_REPORT;
            if (!c.sameDistrict)
                disabled |= BIT_REPORT;
        }
        show |= BIT_WHISPER;
        // The three request branches exclude each other. With requestIn and requestOut both set
        // none matches, so no request button appears.
        if (c.leads) {
            if (c.isOwn) {
                disabled |= BIT_WHISPER;
            } else if (c.requestOut && !c.requestIn) {
                show |= BIT_WITHDRAW;
            } else if (c.requestIn && !c.requestOut) {
                show |= BIT_ACCEPT | BIT_DECLINE;
                // A party that would grow too large blocks accept only; decline stays enabled.
                if (c.tooLarge)
                    disabled |= BIT_ACCEPT;
            } else if (!c.requestIn && !c.requestOut) {
                show |= BIT_REQUEST;
                if (c.tooLarge)
                    disabled |= BIT_REQUEST;
            }
        }
    }
    *shown = show;
    *enabled = show & ~disabled;
}

unsigned PtSearchSizeText(unsigned ownSize, const PartyCliSearchListing& listing, unsigned limit, bool isOwn) {
    const unsigned total = ownSize + listing.partySize;
    // The own listing takes the first group whatever its size. For others, 3 + 5 members at a
    // limit of 8 give fit 3, and a nonzero secondCount makes the index 5, text 57790.
    const unsigned fit = isOwn || total < limit ? 0 : total == limit ? 3 : 6;
    const unsigned form = listing.secondCount ? 2 : 0;  // the row's form
    return SIZE_TEXTS[fit + form];
}

// A request in either direction keeps a listing visible whatever its language.
bool PtSearchIsFiltered(bool districtLanguages, uint32_t requestBits, bool allLanguages, bool otherLanguage) {
    return districtLanguages && !requestBits && !allLanguages && otherLanguage;
}

// True when A belongs below B. Equal ranks and equal keys give false both ways, as a strict
// ordering needs.
bool PtSearchGoesAfter(uint32_t requestA, uint32_t keyA, uint32_t requestB, uint32_t keyB) {
    // Both marks first, then outgoing only, incoming only, none.
    static const unsigned RANK[] = {3, 2, 1, 0};
    // The mask keeps the index inside the table. Bits 0 against 3 rank 3 against 0, so A goes
    // after B.
    const unsigned a = RANK[requestA & 3], b = RANK[requestB & 3];
    if (a != b)
        return a > b;
    return keyA > keyB;
}

bool PtSearchHasDistrictLanguages() {
    return NetCliGetCurrentTerritory() == TERRITORY_LANGUAGES;
}

// Null while the mission id is out of range, so callers must test the pointer before passing the
// record on.
const ConstMissionClientData* PtSearchMission() {
    const unsigned mission = MissionCliGetMission();
    return mission < MISSIONS ? &ConstMissionGetClientData(mission) : nullptr;
}

// Never null: a missing leader and a missing name both end as the empty string.
const wchar_t* PtSearchLeaderName() {
    // The party's first player leads it.
    const PartyCliPlayer* leader = PartyCliGetPlayer(PARTY_OWN, 0);
    const wchar_t* name = leader ? CharCliPlayerGetName(leader->player) : nullptr;
    return name ? name : L"";
}
