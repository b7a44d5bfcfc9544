// The party search window's rules: which party buttons a selection shows and
// enables, the size texts by fit, the language filter and the listings' order.
#include <gtest/gtest.h>

#include "qm/ui/game/gmvote.h"
#include "qm/ui/game/party/ptsearchint.h"

namespace {

// The masks' bits by child code.
uint32_t Bits(std::initializer_list<unsigned> codes) {
    // ORs one bit per code, so a repeated code changes nothing and one without a bit, such as 4,
    // adds nothing.
    uint32_t bits = 0;
    for (unsigned code : codes)
        bits |= PtSearchButtonBit(code);
    return bits;
}
enum : unsigned { ACCEPT = 0, DECLINE = 3, REQUEST = 5, WITHDRAW = 7, WHISPER = 8, REPORT = 9 };

}  // namespace

TEST(PtSearchRules, PartyButtonsFollowTheSelectionAndTheRequests) {
    struct Case {
        const char* name;
        // The row names tie the fourth flag to a request of ours, the fifth to one of theirs and
        // the seventh to a party that is too large.
        PtSearchPartyCase c;
        uint32_t shown, enabled;
    };
    // Shown and enabled are checked apart because a button may be visible but greyed. A party too
    // large leaves REQUEST or ACCEPT shown and disabled, while DECLINE stays enabled. With
    // requests both ways, none of the four request buttons appears.
    const Case cases[] = {
        {"no selection", {false, false, true, false, false, true, false}, 0, 0},
        {"own listing, leading", {true, true, true, false, false, true, false}, Bits({WHISPER}), 0},
        {"another, not leading, other district", {true, false, false, false, false, false, false},
         Bits({REPORT, WHISPER}), Bits({WHISPER})},
        {"no request", {true, false, true, false, false, true, false}, Bits({REPORT, WHISPER, REQUEST}),
         Bits({REPORT, WHISPER, REQUEST})},
        {"no request, too large", {true, false, true, false, false, true, true}, Bits({REPORT, WHISPER, REQUEST}),
         Bits({REPORT, WHISPER})},
        {"asked by us", {true, false, true, true, false, true, false}, Bits({REPORT, WHISPER, WITHDRAW}),
         Bits({REPORT, WHISPER, WITHDRAW})},
        {"asked by them, too large", {true, false, true, false, true, true, true},
         Bits({REPORT, WHISPER, ACCEPT, DECLINE}), Bits({REPORT, WHISPER, DECLINE})},
        {"both asked", {true, false, true, true, true, true, false}, Bits({REPORT, WHISPER}), Bits({REPORT, WHISPER})},
    };
    for (const Case& k : cases) {
        uint32_t shown = 0, enabled = 0;
        PtSearchPartyButtons(k.c, &shown, &enabled);
        EXPECT_EQ(shown, k.shown) << k.name;
        EXPECT_EQ(enabled, k.enabled) << k.name;
    }
    EXPECT_EQ(PtSearchButtonBit(4), 0u) << "close has no bit";
}

TEST(PtSearchRules, SizeTextsByFitAndForm) {
    PartyCliSearchListing l = {};
    // The sum of both sizes is held against 8: 4 + 3 = 7 fits, 5 + 3 = 8 is at the limit and 6 + 3
    // = 9 is past it. The last argument marks the own listing, which gets the fitting text even at
    // 9.
    l.partySize = 3;
    EXPECT_EQ(PtSearchSizeText(4, l, 8, false), 52271u) << "fits";
    EXPECT_EQ(PtSearchSizeText(5, l, 8, false), 52272u) << "at the limit";
    EXPECT_EQ(PtSearchSizeText(6, l, 8, false), 52273u) << "past it";
    EXPECT_EQ(PtSearchSizeText(6, l, 8, true), 52271u) << "the own always fits";
    // The same 5 and 3 against 8 gave 52272 while this count was zero, so the count alone switches
    // to the other text.
    l.secondCount = 2;
    EXPECT_EQ(PtSearchSizeText(5, l, 8, false), 57790u) << "the row's form with a second count";
}

TEST(PtSearchRules, FilterAndOrder) {
    // The one filtered case; each of the four checks after it changes a single argument and
    // thereby shows the listing.
    EXPECT_TRUE(PtSearchIsFiltered(true, 0, false, true));
    EXPECT_FALSE(PtSearchIsFiltered(true, PT_SEARCH_REQUEST_IN, false, true)) << "a request shows it";
    EXPECT_FALSE(PtSearchIsFiltered(true, 0, true, true)) << "all languages";
    EXPECT_FALSE(PtSearchIsFiltered(false, 0, false, true)) << "no district languages";
    EXPECT_FALSE(PtSearchIsFiltered(true, 0, false, false)) << "the same language";
    // The classes run from both requests, through the outgoing and the incoming one, to none. The
    // keys 1 and 9 would order these pairs the other way round, which proves that the class
    // outranks the key.
    const uint32_t both = PT_SEARCH_REQUEST_IN | PT_SEARCH_REQUEST_OUT;
    EXPECT_TRUE(PtSearchGoesAfter(PT_SEARCH_REQUEST_OUT, 1, both, 9));
    EXPECT_TRUE(PtSearchGoesAfter(PT_SEARCH_REQUEST_IN, 1, PT_SEARCH_REQUEST_OUT, 9));
    EXPECT_TRUE(PtSearchGoesAfter(0, 1, PT_SEARCH_REQUEST_IN, 9));
    EXPECT_TRUE(PtSearchGoesAfter(0, 9, 0, 1)) << "the order key within a class";
    EXPECT_FALSE(PtSearchGoesAfter(0, 1, 0, 9));
}

TEST(GmVoteRules, TheStoredReasonIsHeldInRange) {
    // Reasons 0 to 5 pass unchanged and larger ones become 2. Reason 3 also becomes 2 unless the
    // second argument allows it.
    EXPECT_EQ(GmVoteReason(0, false), 0u);
    EXPECT_EQ(GmVoteReason(5, false), 5u);
    EXPECT_EQ(GmVoteReason(6, true), 2u) << "past the reasons";
    EXPECT_EQ(GmVoteReason(33, true), 2u);
    EXPECT_EQ(GmVoteReason(3, false), 2u) << "leech while it may not be chosen";
    EXPECT_EQ(GmVoteReason(3, true), 3u);
}

TEST(PtSearchRules, HeroAndHenchmanButtonsFollowTheSelectionAndTheLead) {
    enum : unsigned { HERO_ADD = 1, HENCHMAN_ADD = 2, REMOVE = 6 };
    struct Case {
        const char* name;
        bool hero, selected, leads, inParty;
        uint32_t shown, enabled;
    };
    // Add and remove are shown as a pair and inParty decides which one is enabled. Heroes get the
    // pair without the lead, henchmen only with it.
    const Case cases[] = {
        {"no hero selected", true, false, true, false, 0, 0},
        {"a hero out of the party", true, true, false, false, Bits({HERO_ADD, REMOVE}), Bits({HERO_ADD})},
        {"a hero in it", true, true, false, true, Bits({HERO_ADD, REMOVE}), Bits({REMOVE})},
        {"a henchman, not leading", false, true, false, false, 0, 0},
        {"a henchman out of the party", false, true, true, false, Bits({HENCHMAN_ADD, REMOVE}), Bits({HENCHMAN_ADD})},
        {"a henchman in it", false, true, true, true, Bits({HENCHMAN_ADD, REMOVE}), Bits({REMOVE})},
        {"no henchman selected", false, false, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from all ones makes the rows that expect 0 fail unless the call writes both
        // masks.
        uint32_t shown = ~0u, enabled = ~0u;
        PtSearchMemberButtons(c.hero, c.selected, c.leads, c.inParty, &shown, &enabled);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(enabled, c.enabled) << c.name;
    }
}
