// District counts: one request per key while fresh or pending, answers by
// key, expiry, and a failed or unanswered request that may be asked again.
#include <gtest/gtest.h>

#include <cstring>

#include "base/rtl/time.h"
#include "engine/event/event.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uidistrict.h"

namespace {

// Counts requests handed to the sender; nothing is really sent.
unsigned g_sent;
std::vector<unsigned> g_broadcast;

// Keeps the mission of each counts broadcast, so a test sees how many there were and for which
// map.
int ListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_DISTRICT_COUNTS)
        g_broadcast.push_back(((const DistrictCountsMsg*)p1)->mission);
    return FrameDefProc(hdr, p1, p2);
}

// Drives the store of district counts without a selector. Requests end in the counting sender,
// answers are passed straight to the event handler, and time moves through Pass.
class UiDistrictTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The event context's clock: it moves only when the test moves it.
        g_sent = 0;
        g_broadcast.clear();
        DistrictCountsSetSender([](unsigned, unsigned, int) { ++g_sent; });
        const FrameId listener = FrameCreate(0, FRAME_STYLE_HIDDEN, 0, ListenerProc, 0);
        FrameRegisterBroadcast(listener, UI_MSG_DISTRICT_COUNTS);
    }
    void TearDown() override {
        // Takes the counting sender out again, as the sender is global and would outlast the test.
        DistrictCountsSetSender(nullptr);
        UiTest::TearDown();
    }
    void Pass(unsigned ms) { TimeContextAdvance(ms); }
    // The network client's posted result of kind 27.
    void Answer(unsigned mission, int territory, unsigned error, unsigned first = 0) {
        // Posted header and result, one behind the other in a zeroed buffer.
        uint8_t data[sizeof(EventPostedData) + sizeof(NetCliDistrictResult)] = {};
        const EventPostedData posted = {NETCLI_RESULT_DISTRICT_COUNTS, 0, sizeof(NetCliDistrictResult)};
        NetCliDistrictResult result = {};
        result.error = error;
        result.map = mission;
        // The result carries the territory in its language field, and mission and territory
        // together are the key.
        result.language = (uint32_t)territory;
        // Gives every language a different count, so reading the wrong one shows: with first 100,
        // language 3 has 103.
        for (unsigned i = 0; i < NETCLI_DISTRICTS; ++i)
            result.counts[i] = first + i;
        memcpy(data, &posted, sizeof(posted));
        memcpy(data + sizeof(posted), &result, sizeof(result));
        EventHdr hdr = {0, EVENT_POSTED, sizeof(data), nullptr, nullptr};
        DistrictCountsOnNetEvent(&hdr, data);
    }
};

TEST_F(UiDistrictTest, OneRequestWhileFreshOrPending) {
    DistrictCountsRequest(10, 2);
    DistrictCountsRequest(10, 2);  // pending
    EXPECT_EQ(g_sent, 1u);
    // A pending request already counts as fresh, although its counts still read 0; this state is
    // what holds back the second request.
    EXPECT_EQ(DistrictCountsGetState(10, 2), (unsigned)DISTRICT_COUNTS_FRESH);
    EXPECT_EQ(DistrictCountsQuery(10, 2, 3), 0u);  // not answered yet
    Answer(10, 2, 0, 100);
    EXPECT_EQ(g_broadcast, std::vector<unsigned>{10});
    EXPECT_EQ(DistrictCountsQuery(10, 2, 3), 103u);
    Pass(30000);
    DistrictCountsRequest(10, 2);
    // At 30000 ms the counts are still good and the request sends nothing.
    EXPECT_EQ(g_sent, 1u);
    EXPECT_EQ(DistrictCountsGetState(10, 2), (unsigned)DISTRICT_COUNTS_FRESH);
    // Brings the age to 31000 ms, where the state turns stale. The old record remains, so the
    // state is not NONE, but a new request may go out.
    Pass(1000);
    EXPECT_EQ(DistrictCountsGetState(10, 2), (unsigned)DISTRICT_COUNTS_STALE);
    DistrictCountsRequest(10, 2);
    EXPECT_EQ(g_sent, 2u);
    // Map 11 was never asked for, and asking for its state does not take over that of map 10.
    EXPECT_EQ(DistrictCountsGetState(11, 2), (unsigned)DISTRICT_COUNTS_NONE);
}

TEST_F(UiDistrictTest, AnswersForOtherKeysAreIgnored) {
    DistrictCountsRequest(10, 2);
    // Same mission but territory 3: half a match is no match, so there is neither a broadcast nor
    // a stored count.
    Answer(10, 3, 0, 5);
    EXPECT_TRUE(g_broadcast.empty());
    EXPECT_EQ(DistrictCountsQuery(10, 2, 0), 0u);
}

TEST_F(UiDistrictTest, FailedRequestIsAskedAgain) {
    DistrictCountsRequest(10, 2);
    Answer(10, 2, NETCLI_ERROR_CONNECTION_LOST);
    EXPECT_EQ(g_broadcast, std::vector<unsigned>{10});  // the waiting selectors stop waiting
    EXPECT_EQ(DistrictCountsQuery(10, 2, 0), 0u);
    // No time has passed since the failure; the failed answer itself frees the key for a new
    // request.
    DistrictCountsRequest(10, 2);
    EXPECT_EQ(g_sent, 2u);
}

TEST_F(UiDistrictTest, UnansweredRequestIsAskedAgainAfterItsTime) {
    DistrictCountsRequest(10, 2);
    // One millisecond short of the limit the request still counts as pending. At 30999 + 1 = 31000
    // ms it is given up and asked again.
    Pass(30999);
    DistrictCountsRequest(10, 2);
    EXPECT_EQ(g_sent, 1u);
    Pass(1);
    DistrictCountsRequest(10, 2);
    EXPECT_EQ(g_sent, 2u);
}

TEST_F(UiDistrictTest, ExpiryDropsRecordsOldAnswersAndResetDropsAll) {
    DistrictCountsRequest(10, 2);
    Answer(10, 2, 0);
    DistrictCountsRequest(20, 2);
    Answer(20, 2, 0);
    // Expiry has a longer limit than staleness: at 300999 ms the record is stale but kept, and at
    // 301000 ms it is dropped.
    Pass(300999);
    DistrictCountsExpire();
    EXPECT_NE(DistrictCountsGetState(10, 2), (unsigned)DISTRICT_COUNTS_NONE);
    Pass(1);
    DistrictCountsExpire();
    EXPECT_EQ(DistrictCountsGetState(10, 2), (unsigned)DISTRICT_COUNTS_NONE);
    // A request without an answer, to show that a reset drops pending records too and does not
    // look at their age.
    DistrictCountsRequest(30, 1);
    DistrictCountsReset();
    EXPECT_EQ(DistrictCountsGetState(30, 1), (unsigned)DISTRICT_COUNTS_NONE);
}

// --- account features

unsigned g_available[64];

TEST_F(UiDistrictTest, AccountFeaturesByUnlockType) {
    UiHooks hooks = UiTestHooks();
    // The feature number is used as an index without a check, so the features asked for must stay
    // below the 64 entries of g_available.
    hooks.accountFeatureAvailable = [](unsigned feature) { return g_available[feature]; };
    hooks.accountFeatureText = [](unsigned feature) { return 1000 + feature; };
    UiSetHooks(&hooks);
    memset(g_available, 0, sizeof(g_available));
    // Features 44 and 2 both belong to unlock type 3, which adds them up: 2 + 1 = 3. Type 0 gets
    // its 7 from feature 5.
    g_available[44] = 2;
    g_available[2] = 1;
    g_available[5] = 7;
    EXPECT_EQ(UiAccountFeatureGetCount(3), 3u);
    EXPECT_EQ(UiAccountFeatureGetCount(0), 7u);
    // The name comes from one feature of the type through the text hook: 1000 + 2 for type 3, and
    // 1000 + 3 for type 4.
    EXPECT_EQ(UiUnlockTypeGetNameId(3), 1002u);
    EXPECT_EQ(UiUnlockTypeGetNameId(4), 1003u);
    // The two arrays are read in step, feature i belonging to type i, so an entry has to be added
    // to both.
    const unsigned features[] = {5, 36, 4, 2, 44, 3, 45, 6};
    const unsigned types[] = {0, 1, 2, 3, 3, 4, 4, 5};
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(UiUnlockTypeFromAccountFeature(features[i]), types[i]) << features[i];
}

}  // namespace
