// The district selector: the entries of the compact list by the counts, the
// dialog and the confirmation box, the waits that disable the list and what
// ends them, and the dialog's lists by region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/rtl/time.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uictldistrict.h"
#include "qm/ui/uidistrict.h"
#include "tools/standin/servers/sidistrict.h"

namespace {

// Map id for the current map and nearly all requested districts; MISSION + 1 serves once as a map
// whose counts nobody has asked for yet.
const unsigned MISSION = 100;
unsigned g_sent;
std::vector<UiDistrict> g_chosen;     // notifications 6
std::vector<UiDistrict> g_requested;  // UI_MSG_REQUEST_DISTRICT
UiDistrict g_currentMap;

// Stands in the place of the selector's parent. It stores copies of the districts it is told
// about, so the checks do not depend on how long the sender's data lives, and it still passes
// every message on to the default procedure.
int OwnerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->notifyId == UI_DISTRICT_NOTIFY_CHOSEN)
            g_chosen.push_back(*(const UiDistrict*)n->notifyData);
    } else if (hdr->msgId == UI_MSG_REQUEST_DISTRICT) {
        g_requested.push_back(*(const UiDistrict*)p1);
    }
    return FrameDefProc(hdr, p1, p2);
}

// Shorthand for an expected entry. Without an instance the entry gets 0, the value that means any
// district rather than a numbered one.
UiDistrictEntry E(unsigned kind, int territory, int language, unsigned instance = 0) {
    return {kind, territory, language, instance};
}
const unsigned DISTRICT = UI_DISTRICT_ENTRY_DISTRICT;
const unsigned INSTANCE = UI_DISTRICT_ENTRY_INSTANCE;
const unsigned DIALOG = UI_DISTRICT_ENTRY_DIALOG;

// The fixture puts one selector under an owner frame that records what it announces. Count
// requests are tallied in g_sent instead of being sent, so a test plays the server itself: it
// opens the list with OpenByUser and then calls Answer, or leaves the request hanging.
class UiCtlDistrictTest : public UiTest {
protected:
    UiCtlTestDevice* m_device = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        m_device = new UiCtlTestDevice;
        g_sent = 0;
        g_chosen.clear();
        g_requested.clear();
        // The player stands in district 1 of territory 2, language 0. The hooks below read this
        // variable when they are called, so it may also be changed after they are set.
        g_currentMap = {MISSION, 2, 0, 1};
        DistrictCountsSetSender([](unsigned, unsigned, int) { ++g_sent; });
        UiHooks hooks = UiTestHooks();
        hooks.missionGetPlayerMission = [] { return g_currentMap.mission; };
        hooks.missionGetDistrictLanguage = [] { return g_currentMap.language; };
        hooks.missionGetDistrict = [] { return g_currentMap.instance; };
        UiSetHooks(&hooks);
        // The current territory comes from the network client and not from a hook, so it has to be
        // kept equal to the territory in g_currentMap.
        NetCliSetCurrentTerritory(2);
        m_owner = FrameCreate(0, 0, 0, OwnerProc, 0);
        // A travel request is broadcast, not sent to the parent, so the owner has to register for
        // it or g_requested stays empty.
        FrameRegisterBroadcast(m_owner, UI_MSG_REQUEST_DISTRICT);
    }
    void TearDown() override {
        // Teardown runs against SetUp: the owner goes while the counting sender is still in place,
        // and the device is deleted after the root's remaining children are gone.
        FrameDestroy(m_owner);
        DistrictCountsSetSender(nullptr);
        FrameDestroyChildren(FrameGetRootId());
        delete m_device;
        UiTest::TearDown();
    }
    // The district is set by a message after creation, as an owner would do it. A second call in
    // the same test points m_ctl, and with it List, Entries and Selected, at the new selector; the
    // earlier one remains under the owner.
    FrameId Create(unsigned styles, UiDistrict district) {
        m_ctl = FrameCreate(m_owner, styles, 0, UiCtlDistrictProc, 0, L"District");
        FrameSendMsg(m_ctl, UI_DISTRICT_MSG_SET, &district, nullptr);
        return m_ctl;
    }
    FrameId List() const { return FrameGetChild(m_ctl, UI_DISTRICT_CHILD_LIST); }
    // Decodes the data word of every item in list order, so a comparison checks the order of the
    // entries as well as their content.
    std::vector<UiDistrictEntry> Entries() const {
        std::vector<UiDistrictEntry> entries;
        for (unsigned i = 0; i < CtlDropListGetCount(List()); ++i)
            entries.push_back(UiDistrictEntryDecode(CtlDropListGetItemData(List(), i)));
        return entries;
    }
    // Needs a list with a selection, because the index goes straight into the item lookup.
    UiDistrictEntry Selected() const {
        return UiDistrictEntryDecode(CtlDropListGetItemData(List(), CtlDropListGetSelection(List())));
    }
    // As the player does it: the list's own notifications.
    void Pick(FrameId list, unsigned index) {
        // The selection is in place before the notification goes out, so the receiver finds the
        // new choice whether it reads the list or the index passed along.
        CtlDropListSetSelection(list, index);
        FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTION, index, nullptr);
    }
    // Finds the entry by all four fields. The search runs over a snapshot and returns right after
    // Pick, since handling the choice may rebuild the list. A missing entry is recorded as a
    // failure but does not stop the test.
    void PickEntry(const UiDistrictEntry& wanted) {
        const std::vector<UiDistrictEntry> entries = Entries();
        for (unsigned i = 0; i < entries.size(); ++i) {
            const UiDistrictEntry& e = entries[i];
            if (e.kind == wanted.kind && e.territory == wanted.territory && e.language == wanted.language &&
                e.instance == wanted.instance) {
                Pick(List(), i);
                return;
            }
        }
        ADD_FAILURE() << "no entry of kind " << wanted.kind;
    }
    // Reports an opening without opening the list, so a list found open afterwards was opened by
    // the selector.
    static void OpenByUser(FrameId list) { FrameNotify(list, CTL_DROPLIST_NOTIFY_OPENED, 0, nullptr); }
    // The network client's posted result.
    static void Answer(unsigned mission, int territory, unsigned error, std::vector<unsigned> counts) {
        // Header and result lie back to back in one zeroed byte buffer. They are filled in as
        // structs and copied over with memcpy, because a byte array need not have their alignment.
        uint8_t data[sizeof(EventPostedData) + sizeof(NetCliDistrictResult)] = {};
        const EventPostedData posted = {NETCLI_RESULT_DISTRICT_COUNTS, 0, sizeof(NetCliDistrictResult)};
        NetCliDistrictResult result = {};
        result.error = error;
        result.map = mission;
        // The territory travels in the result's language field, as unsigned: -2 becomes
        // 0xFFFFFFFE.
        result.language = (uint32_t)territory;
        // The index is the language. Languages past the end of the vector keep the count 0, and
        // the vector must not be longer than the result's array.
        for (unsigned i = 0; i < counts.size(); ++i)
            result.counts[i] = counts[i];
        memcpy(data, &posted, sizeof(posted));
        memcpy(data + sizeof(posted), &result, sizeof(result));
        EventHdr hdr = {0, EVENT_POSTED, sizeof(data), nullptr, nullptr};
        // The handler is called directly, with no event queue between, so its effects can be
        // checked as soon as Answer returns.
        DistrictCountsOnNetEvent(&hdr, data);
    }

    FrameId m_owner = 0;
    FrameId m_ctl = 0;
};

TEST_F(UiCtlDistrictTest, EntryWordsCarrySignedTerritoryAndLanguage) {
    // Read from the top, the word holds 8 bits of territory, 8 of language, 4 of kind and 12 of
    // instance: 07, 12 (18 in decimal), 2, 000.
    EXPECT_EQ(UiDistrictEntryEncode(E(DIALOG, 7, 18)), 0x7122000u);
    EXPECT_EQ(UiDistrictEntryEncode(E(INSTANCE, -2, 0, 5)), 0xFE003005u);
    // Decoding has to extend the sign of the top byte: 0xFE must come back as -2 and not as 254.
    EXPECT_EQ(UiDistrictEntryDecode(0xFE003005u), E(INSTANCE, -2, 0, 5));
}

TEST_F(UiCtlDistrictTest, WithoutCountsTheListShowsDistrictOneAndTheRequestedOne) {
    // District 3 is asked for while no counts are known, so district 2 is missing from the
    // expected entries: nothing says that it exists.
    Create(0, {MISSION, 2, 0, 3});
    const std::vector<UiDistrictEntry> expected = {
        E(DISTRICT, 2, 0), E(INSTANCE, 2, 0, 1), E(INSTANCE, 2, 0, 3),
        E(DISTRICT, -2, 0),  // the international districts, open to the account
        E(DIALOG, 7, 18),
    };
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(Selected(), E(INSTANCE, 2, 0, 3));
    // Missing counts alone do not disable the list; the wait begins when the player opens it.
    EXPECT_TRUE(FrameIsEnabled(List()));
}

TEST_F(UiCtlDistrictTest, CountsGiveTheNumberedDistricts) {
    // The request has to come first, since an answer is accepted only for a key that was asked
    // for.
    DistrictCountsRequest(MISSION, 2);
    // By language index: four districts in language 0, none in 1, two in 2. The French block
    // therefore ends at instance 2, and entries[3] already begins the next language.
    Answer(MISSION, 2, 0, {4, 0, 2});
    Create(0, {MISSION, 2, 2, 0});
    const std::vector<UiDistrictEntry> entries = Entries();
    // A fatal check, so that a short list ends the test before the indexing below runs past its
    // end.
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries[0], E(DISTRICT, 2, 2));
    EXPECT_EQ(entries[1], E(INSTANCE, 2, 2, 1));
    EXPECT_EQ(entries[2], E(INSTANCE, 2, 2, 2));
    EXPECT_EQ(entries[3], E(DISTRICT, 2, 0));  // English, the other language always offered
    EXPECT_EQ(Selected(), E(DISTRICT, 2, 2));
}

// The population the stand-in authentication server reports, as the network
// client posts it.
TEST_F(UiCtlDistrictTest, CountsOfTheStandInServerNumberTheDistricts) {
    std::vector<unsigned> counts;
    for (unsigned language = 0; language < standin::DISTRICT_LANGUAGES; ++language)
        counts.push_back(standin::DistrictCount(language));
    Create(0, {MISSION, 2, 2, 1});
    // No request has been made so far; this opening makes it, and without it the answer would
    // match no key.
    OpenByUser(List());
    Answer(MISSION, 2, 0, counts);
    EXPECT_TRUE(CtlDropListIsOpen(List()));
    std::vector<UiDistrictEntry> french;
    for (const UiDistrictEntry& e : Entries())
        if (e.language == 2)
            french.push_back(e);
    ASSERT_GE(french.size(), 3u);
    EXPECT_EQ(french[0], E(DISTRICT, 2, 2));
    EXPECT_EQ(french[1], E(INSTANCE, 2, 2, 1));
    EXPECT_EQ(french[2], E(INSTANCE, 2, 2, 2));
    EXPECT_EQ(std::count_if(french.begin(), french.end(), [](const UiDistrictEntry& e) { return e.kind == INSTANCE; }),
              2);
}

// Counts come from the server: the list numbers no more districts than an
// entry can hold (a count of 2^32 - 1 looped for ever), and a current district
// past that number stands as any district.
TEST_F(UiCtlDistrictTest, ServerCountsPastWhatAnEntryNumbersAreCut) {
    // District 5000 does not fit the 12 instance bits of an entry, whose largest value is 4095.
    Create(0, {MISSION, 2, 2, 5000});
    OpenByUser(List());
    Answer(MISSION, 2, 0, {0, 0, 0xFFFFFFFFu});
    unsigned french = 0;
    for (const UiDistrictEntry& e : Entries())
        french += e.language == 2 && e.kind == INSTANCE;
    // Instances 1 to 4095, which is 0xFFF, since 0 is taken by the entry for any district.
    EXPECT_EQ(french, 0xFFFu);
}

TEST_F(UiCtlDistrictTest, AChoiceInALanguageWithoutDistrictsGoesToAnyDistrict) {
    DistrictCountsRequest(MISSION, 2);
    Answer(MISSION, 2, 0, {0, 0, 3});
    Create(0, {MISSION, 2, 2, 1});
    PickEntry(E(DISTRICT, 2, 0));
    // Exactly one notification also shows that creating the selector and setting its district
    // announced nothing.
    ASSERT_EQ(g_chosen.size(), 1u);
    EXPECT_EQ(g_chosen[0], (UiDistrict{MISSION, 2, 0, 0}));
    PickEntry(E(INSTANCE, 2, 2, 2));
    ASSERT_EQ(g_chosen.size(), 2u);
    EXPECT_EQ(g_chosen[1], (UiDistrict{MISSION, 2, 2, 2}));
}

TEST_F(UiCtlDistrictTest, TheDialogEntryOpensTheDialogAndDisablesTheListUntilItAnswers) {
    Create(0, {MISSION, 2, 0, 1});
    PickEntry(E(DIALOG, 7, 18));
    const FrameId dialog = FrameGetChild(m_ctl, UI_DISTRICT_CHILD_DIALOG);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(FrameIsEnabled(List()));
    // The dialog shows the district: region 4 (territory 2), English, any district.
    EXPECT_EQ(CtlDropListGetItemData(FrameGetChild(dialog, UI_DISTRICT_DLG_CHILD_REGIONS),
                                     CtlDropListGetSelection(FrameGetChild(dialog, UI_DISTRICT_DLG_CHILD_REGIONS))),
              4u);
    // OK is clicked with nothing changed in the dialog. The choice is still announced, and with
    // instance 0 although the selector stood on district 1, because the dialog starts from any
    // district.
    FrameSendMsg(FrameGetChild(dialog, UI_DISTRICT_DLG_CHILD_OK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_FALSE(FrameIsValid(dialog));
    EXPECT_TRUE(FrameIsEnabled(List()));
    ASSERT_EQ(g_chosen.size(), 1u);
    EXPECT_EQ(g_chosen[0], (UiDistrict{MISSION, 2, 0, 0}));
}

TEST_F(UiCtlDistrictTest, RegionFiveHidesTheLanguageListWithItsOneEntry) {
    Create(0, {MISSION, 2, 0, 1});
    PickEntry(E(DIALOG, 7, 18));
    const FrameId dialog = FrameGetChild(m_ctl, UI_DISTRICT_CHILD_DIALOG);
    const FrameId regions = FrameGetChild(dialog, UI_DISTRICT_DLG_CHILD_REGIONS);
    const FrameId languages = FrameGetChild(dialog, UI_DISTRICT_DLG_CHILD_LANGUAGES);
    EXPECT_TRUE(FrameIsShown(languages));
    std::vector<uint32_t> offered;
    for (unsigned i = 0; i < CtlDropListGetCount(regions); ++i)
        offered.push_back(CtlDropListGetItemData(regions, i));
    EXPECT_EQ(offered, (std::vector<uint32_t>{0, 4, 3, 5}));  // account territory 0: territories 0-4 and -2
    // Index 3 is region 5 in the order checked above; Pick takes a position in the list, not a
    // region number.
    Pick(regions, 3);
    EXPECT_FALSE(FrameIsShown(languages));
    EXPECT_EQ(CtlDropListGetCount(languages), 1u);
    FrameSendMsg(FrameGetChild(dialog, UI_DISTRICT_DLG_CHILD_CANCEL), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_TRUE(g_chosen.empty());
    EXPECT_TRUE(FrameIsEnabled(List()));
    EXPECT_EQ(Selected(), E(INSTANCE, 2, 0, 1));  // back to the owner's district
}

TEST_F(UiCtlDistrictTest, TravelAsksFirstAndWaitsForTheEndOfTheAttempt) {
    Create(UI_DISTRICT_STYLE_TRAVEL, {MISSION, 2, 0, 1});
    PickEntry(E(INSTANCE, 2, 0, 1));  // the current map's district: nothing
    EXPECT_FALSE(FrameGetChild(m_ctl, UI_DISTRICT_CHILD_CONFIRM));
    PickEntry(E(DISTRICT, -2, 0));
    const FrameId box = FrameGetChild(m_ctl, UI_DISTRICT_CHILD_CONFIRM);
    ASSERT_TRUE(box);
    EXPECT_FALSE(FrameIsEnabled(List()));
    FrameSendMsg(FrameGetChild(box, DLG_MSG_BTN_YES), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    // With the travel style a confirmed choice goes out as a broadcast request, while g_chosen
    // stays empty.
    ASSERT_EQ(g_requested.size(), 1u);
    EXPECT_EQ(g_requested[0], (UiDistrict{MISSION, -2, 0, 0}));
    EXPECT_TRUE(g_chosen.empty());
    EXPECT_FALSE(FrameIsEnabled(List()));
    // A successful result is no reason to enable the list again, as the attempt is still running;
    // the cancel message below ends it, and the selection returns to the current map's district.
    uint32_t succeeded = 1;
    FrameBroadcast(UI_MSG_TRAVEL_RESULT, &succeeded, sizeof(succeeded));
    EXPECT_FALSE(FrameIsEnabled(List()));
    FrameBroadcast(UI_MSG_REQUEST_CANCELED, nullptr, 0);
    EXPECT_TRUE(FrameIsEnabled(List()));
    EXPECT_EQ(Selected(), E(INSTANCE, 2, 0, 1));
}

TEST_F(UiCtlDistrictTest, StaleCountsAreAskedForAndTheListReopensRebuilt) {
    DistrictCountsRequest(MISSION, 2);
    Answer(MISSION, 2, 0, {1});
    Create(0, {MISSION, 2, 0, 1});
    // Counts answered 31000 ms ago are stale, while at 30000 ms they would still be fresh.
    TimeContextAdvance(31000);
    OpenByUser(List());
    // The first request was the explicit one at the top, the second comes from this opening.
    EXPECT_EQ(g_sent, 2u);
    EXPECT_FALSE(FrameIsEnabled(List()));
    EXPECT_FALSE(CtlDropListIsOpen(List()));
    Answer(MISSION, 2, 0, {3});
    EXPECT_TRUE(FrameIsEnabled(List()));
    EXPECT_TRUE(CtlDropListIsOpen(List()));
    // Index 0 is the entry for any district, so index 3 is the third numbered one, which exists
    // only with the new counts.
    EXPECT_EQ(Entries()[3], E(INSTANCE, 2, 0, 3));
    // Fresh counts: no request, the list opens again rebuilt at once.
    CtlDropListClose(List());
    OpenByUser(List());
    EXPECT_EQ(g_sent, 2u);
    EXPECT_TRUE(CtlDropListIsOpen(List()));
}

// A failed answer, or none at all, used to leave the list disabled for good.
TEST_F(UiCtlDistrictTest, AFailedOrMissingAnswerEndsTheWait) {
    Create(0, {MISSION, 2, 0, 1});
    OpenByUser(List());
    EXPECT_FALSE(FrameIsEnabled(List()));
    Answer(MISSION, 2, NETCLI_ERROR_CONNECTION_LOST, {});
    EXPECT_TRUE(FrameIsEnabled(List()));

    // Another map means another key, so the answer above has no bearing on this wait.
    Create(0, {MISSION + 1, 2, 0, 1});
    OpenByUser(List());
    EXPECT_FALSE(FrameIsEnabled(List()));
    // Moves the frame timers and not the clock of the counts: 30.9 s is still short of the limit,
    // and the further 0.2 s passes it at 31.1 s with no answer given.
    FrameTimersAdvance(30.9f);
    EXPECT_FALSE(FrameIsEnabled(List()));
    FrameTimersAdvance(0.2f);
    EXPECT_TRUE(FrameIsEnabled(List()));
}

}  // namespace
