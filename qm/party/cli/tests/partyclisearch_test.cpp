// The party search table as the UI hears it: listings added, changed with
// the bits of what changed, held in range, removed after their marks; the
// merge requests' marks; and the search requests as they go out, refused
// where the player may not send them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/frame/frame.h"
#include "qm/party/cli/partycli.h"

namespace {

using Words = std::vector<uint32_t>;
// One broadcast as the listener took it: the message id and the words copied from its payload. The
// defaulted equality lets a test compare the whole list, order included, in one expectation.
struct SearchHeard {
    unsigned msg;
    Words payload;
    bool operator==(const SearchHeard&) const = default;
};
std::vector<SearchHeard>& SearchHeardList() {
    static std::vector<SearchHeard> s_heard;
    return s_heard;
}
std::vector<Words>& SearchSentList() {
    static std::vector<Words> s_sent;
    return s_sent;
}
// Copies the message at once, so nothing depends on the sender's buffer after the call. The byte
// count is rounded up to whole words: 5 bytes give 2 words, and the unused tail stays zero because
// the vector zeroes its elements.
void SearchCapture(const void* msg, unsigned bytes) {
    Words words((bytes + 3) / 4);
    memcpy(words.data(), msg, bytes);
    SearchSentList().push_back(words);
}

// Reads p1 according to the message id. Any id from FRAME_MSG_EX up that has no branch of its own
// is taken to point at a single search id, so a broadcast with another payload needs its own
// branch before it is registered here.
int SearchListener(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == PARTY_MSG_SEARCH_ADD) {
        const PartyCliSearchListing* l = (const PartyCliSearchListing*)p1;
        SearchHeardList().push_back({hdr->msgId, {l->searchId, l->category}});
    } else if (hdr->msgId == PARTY_MSG_SEARCH_CHANGE) {
        const PartyCliSearchChange* c = (const PartyCliSearchChange*)p1;
        SearchHeardList().push_back({hdr->msgId, {c->listing->searchId, c->bits}});
    } else if (hdr->msgId >= FRAME_MSG_EX) {
        SearchHeardList().push_back({hdr->msgId, {*(const uint32_t*)p1}});
    }
    return FrameDefProc(hdr, p1, p2);
}

// The description is copied without a bound, so the text passed in must fit the field with its
// terminator. Fields not set here are zero.
PartyCliSearchListing Listing(uint32_t id, uint32_t category, const wchar_t text[] = L"") {
    PartyCliSearchListing l = {};
    l.searchId = id;
    l.category = category;
    l.partySize = 2;
    wcscpy(l.description, text);
    wcscpy(l.leader, L"Odo <Fenn>");
    return l;
}

class PartyCliSearch : public testing::Test {
protected:
    void SetUp() override {
        SearchHeardList().clear();
        SearchSentList().clear();
        FrameCoreStart(800, 600);
        const FrameId f = FrameCreate(0, 0, 1, SearchListener, 0);
        ASSERT_TRUE(f);
        // Relies on the search broadcasts having consecutive ids between these two; one numbered
        // outside them would not reach the listener.
        for (unsigned m = PARTY_MSG_SEARCH_ADD; m <= PARTY_MSG_SEARCH_REQUEST_OUT; ++m)
            FrameRegisterBroadcast(f, m);
        PartyCliSetSendHook(SearchCapture);
    }
    // The party client's state outlives the fixture: the first test leaves listing 203 in the
    // table, the second leaves two listings and the leader state. Both are reset here, while the
    // frame system still runs.
    void TearDown() override {
        PartyCliOnSearchReset();
        PartyCliOnState(0);
        FrameCoreStop();
        PartyCliSetSendHook(nullptr);
    }
};

}  // namespace

TEST_F(PartyCliSearch, ListingsComeChangeAndGoAfterTheirMarks) {
    ASSERT_TRUE(PartyCliOnSearchListing(Listing(201, 1), false));
    ASSERT_TRUE(PartyCliOnSearchListing(Listing(300, 2, L"own"), true));
    EXPECT_EQ(PartyCliSearchGetOwnId(), 300u);
    // A category no group holds is held in range; a size past the party's most is refused.
    ASSERT_TRUE(PartyCliOnSearchListing(Listing(203, 7), false));
    EXPECT_EQ(PartyCliSearchGet(203)->category, 0u);
    PartyCliSearchListing big = Listing(205, 1);
    big.partySize = PARTY_MEMBERS_MAX + 1;
    EXPECT_FALSE(PartyCliOnSearchListing(big, false));
    EXPECT_FALSE(PartyCliOnSearchListing(Listing(0, 1), false)) << "no search id";
    EXPECT_EQ(PartyCliSearchGet(205), nullptr);
    // Changes carry their bits: category, then text and size.
    PartyCliSearchListing moved = Listing(300, 4, L"own");
    // Only the category differs from the held listing (2 to 4), so the category bit is expected
    // alone.
    ASSERT_TRUE(PartyCliOnSearchListing(moved, true));
    moved.partySize = 3;
    wcscpy(moved.description, L"other");
    // The category is still 4, so its bit stays clear; the size goes from 2 to 3, and the new text
    // is reported under the flags bit.
    ASSERT_TRUE(PartyCliOnSearchListing(moved, true));
    // Marks: a request of a listing not held, or of the own, is dropped.
    EXPECT_TRUE(PartyCliOnSearchRequest(201, PARTY_SEARCH_REQUEST_IN));
    EXPECT_TRUE(PartyCliOnSearchRequest(201, PARTY_SEARCH_REQUEST_OUT));
    EXPECT_TRUE(PartyCliSearchHasRequestIn(201) && PartyCliSearchHasRequestOut(201));
    EXPECT_FALSE(PartyCliOnSearchRequest(999, PARTY_SEARCH_REQUEST_IN));
    EXPECT_FALSE(PartyCliOnSearchRequest(300, PARTY_SEARCH_REQUEST_IN));
    EXPECT_FALSE(PartyCliOnSearchRequest(201, 3));
    // Both marks are set on 201, yet a single REQUEST_END is expected, ahead of the REMOVE.
    ASSERT_TRUE(PartyCliOnSearchRemove(201));
    EXPECT_FALSE(PartyCliSearchHasRequestIn(201));
    EXPECT_FALSE(PartyCliOnSearchRemove(201)) << "not held";
    ASSERT_TRUE(PartyCliOnSearchRemove(300));
    EXPECT_EQ(PartyCliSearchGetOwnId(), 0u);
    // The refused calls above must leave no entry here, as the lists have to match exactly.
    EXPECT_EQ(SearchHeardList(), (std::vector<SearchHeard>{
                                     {PARTY_MSG_SEARCH_ADD, {201, 1}},
                                     {PARTY_MSG_SEARCH_ADD, {300, 2}},
                                     {PARTY_MSG_SEARCH_ADD, {203, 0}},
                                     {PARTY_MSG_SEARCH_CHANGE, {300, PARTY_SEARCH_CHANGE_CATEGORY}},
                                     {PARTY_MSG_SEARCH_CHANGE, {300, PARTY_SEARCH_CHANGE_SIZE | PARTY_SEARCH_CHANGE_FLAGS}},
                                     {PARTY_MSG_SEARCH_REQUEST_IN, {201}},
                                     {PARTY_MSG_SEARCH_REQUEST_OUT, {201}},
                                     {PARTY_MSG_SEARCH_REQUEST_END, {201}},
                                     {PARTY_MSG_SEARCH_REMOVE, {201}},
                                     {PARTY_MSG_SEARCH_REMOVE, {300}},
                                 }));
    // Three listings went in and 201 and 300 came out, so the walk from cursor 0 finds just 203.
    unsigned cursor = 0, count = 0;
    while (PartyCliSearchFind(&cursor))
        ++count;
    EXPECT_EQ(count, 1u);
}

TEST_F(PartyCliSearch, RequestsGoOutOnlyWhereThePlayerMaySendThem) {
    // Not leading, without a listing: the post, the removal and the category change stay home.
    PartyCliSearchPost(1, L"x", 0);
    PartyCliRequestB2();
    PartyCliSearchSetMode(2);
    EXPECT_TRUE(SearchSentList().empty());
    PartyCliOnState(PARTY_STATE_LEADER);
    ASSERT_TRUE(PartyCliOnSearchListing(Listing(201, 1), false));
    // The description is cut to its room; a target the table does not hold goes as 0.
    PartyCliSearchPost(2, L"a description longer than thirty-two characters", 999);
    PartyCliSearchPost(2, L"", 201);
    PartyCliRequestB2();
    PartyCliSearchRequestJoin(201);
    PartyCliSearchRequestCancel(201);
    ASSERT_TRUE(PartyCliOnSearchListing(Listing(300, 2), true));
    PartyCliSearchSetMode(3);
    // An assertion rather than an expectation, because the lines below index up to entry 5.
    ASSERT_EQ(SearchSentList().size(), 6u);
    const Words& post = SearchSentList()[0];
    EXPECT_EQ(post[0], PARTY_C_SEARCH_POST);
    EXPECT_EQ(post[1], 2u);
    // Word 0 is the message and word 1 the category. The text starts at word 2 with two characters
    // to a word, which puts the target at word 2 + PARTY_SEARCH_TEXT_ROOM / 2.
    const wchar_t* text = (const wchar_t*)&post[2];
    // The 32 characters kept end just after "thirty". This string takes a fixed count of
    // characters, so the terminator needs its own check below.
    EXPECT_EQ(std::wstring(text, PARTY_SEARCH_TEXT_CHARS), std::wstring(L"a description longer than thirty-two", 32));
    EXPECT_EQ(text[PARTY_SEARCH_TEXT_CHARS], L'\0');
    EXPECT_EQ(post[2 + PARTY_SEARCH_TEXT_ROOM / 2], 0u) << "the target not held";
    EXPECT_EQ(SearchSentList()[1][2 + PARTY_SEARCH_TEXT_ROOM / 2], 201u);
    EXPECT_EQ(SearchSentList()[2], (Words{PARTY_C_SEARCH_REMOVE}));
    EXPECT_EQ(SearchSentList()[3], (Words{PARTY_C_SEARCH_JOIN, 201}));
    EXPECT_EQ(SearchSentList()[4], (Words{PARTY_C_SEARCH_CANCEL, 201}));
    EXPECT_EQ(SearchSentList()[5], (Words{PARTY_C_SEARCH_MODE, 3}));
}
