// The select screen's pieces that stand without frames: the card's
// background by the region of the character's last map, the name typed to
// confirm a deletion or a rename, and the rename credits left.
#include <gtest/gtest.h>

#include <vector>

// Before the constants' test helpers, which bring the Windows headers in
// without the frames' rectangle.
#include "qm/ui/char/uichdlg.h"
#include "qm/ui/char/uichselector.h"

#include "engine/frame/frame.h"
#include "qm/ui/char/tests/uimodeltest.h"
#include "qm/char/charsummary.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/char/uichselect.h"
#include "qm/ui/uicardselect.h"
#include "qm/const/tests/consttest.h"

namespace {

Bytes SummaryOn(uint32_t mapId) {
    CharSummaryFields f = {};
    f.chapter = 1;
    f.mapId = mapId;
    TArray<uint8_t> out;
    CharSummaryPack(f, &out);
    return Bytes(out.begin(), out.end());
}

class UiCharSelectorBackgrounds : public testing::Test {
protected:
    void TearDown() override { ConstTablesReset(); }
};

TEST_F(UiCharSelectorBackgrounds, ARegionNamesItsArtAndAnythingOutOfRangeIsRegion7) {
    // Mission 100 + r lies in region r; mission 99 names region 27, past the table.
    std::vector<MissionRow> rows;
    for (uint32_t r = 0; r <= 27; ++r)
        rows.push_back({100 + r, {{CONST_MISSION_WORD_LOADING_REGION, r}}});
    rows.push_back({99, {{CONST_MISSION_WORD_LOADING_REGION, 27}}});
    ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk(rows)}})));
    // The table as the maker's art lists it, region by region.
    const unsigned art[27] = {164400, 164406, 164414, 164418, 164410, 164402, 164422, 164404, 164420,
                              164408, 164416, 164412, 256676, 256674, 256670, 256672, 256678, 283980,
                              283986, 283982, 283984, 293931, 256674, 283984, 164412, 164400, 164400};
    for (unsigned r = 0; r < 27; ++r) {
        const Bytes summary = SummaryOn(100 + r);
        EXPECT_EQ(UiCharSelectorBackground((unsigned)summary.size(), summary.data()), art[r]) << "region " << r;
    }
    const unsigned REGION_7 = 164404;
    struct Case {
        const char* what;
        Bytes summary;
    } cases[] = {
        {"a region past the table", SummaryOn(99)},
        {"a map past the missions", SummaryOn(877)},
        {"a summary that cannot be read", {6, 0, 1}},
        {"a summary of another version", [] {
             Bytes b = SummaryOn(100);
             b[0] = 5;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UiCharSelectorBackground((unsigned)c.summary.size(), c.summary.data()), REGION_7) << c.what;
    }
    // Region 22 shares region 13's art; no map reads the record of mission 0, region 0.
    EXPECT_EQ(art[22], art[13]);
    const Bytes none = SummaryOn(0);
    EXPECT_EQ(UiCharSelectorBackground((unsigned)none.size(), none.data()), 164400u);
    // The oldest record, the appearance alone, has no map either.
    const uint8_t oldest[8] = {1, 0, 0, 0};
    EXPECT_EQ(UiCharSelectorBackground(8, oldest), 164400u);
    // A size past the record's room is read no further than the room.
    const Bytes whole = SummaryOn(100 + 12);
    std::vector<uint8_t> room(64, 0);
    memcpy(room.data(), whole.data(), whole.size());
    EXPECT_EQ(UiCharSelectorBackground(1000, room.data()), art[12]);
}

TEST(UiCharNames, TheTypedNameConfirmsOnceNormalisedAsANameIs) {
    struct Case {
        const wchar_t* typed;
        bool confirms;
    } cases[] = {
        {L"Brannoc Vale", true},
        {L"brannoc vale", true},      // each word takes its capital
        {L"BRANNOC VALE", true},
        {L"brannoc  vale", true},     // runs of white space are one space
        {L"  Brannoc Vale ", true},   // and none at the ends
        {L"Brannoc Val", false},
        {L"Brannoc Valet", false},
        {L"BrannocVale", false},
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiCharNameConfirms(c.typed, L"Brannoc Vale"), c.confirms) << c.typed;
}

TEST(UiCharNames, RenameCreditsNeverGoBelowNone) {
    EXPECT_EQ(UiCharRenameCredits(2, 1), 1u);
    EXPECT_EQ(UiCharRenameCredits(2, 2), 0u);
    EXPECT_EQ(UiCharRenameCredits(1, 3), 0u);  // more used than bought
    EXPECT_EQ(UiCharRenameCredits(0, 0), 0u);
}

}  // namespace

// Without render targets (this device has none) no portrait is drawn: each
// card shows its background picture, the one of its region, and an empty
// slot shows the default picture.
namespace {

std::vector<std::pair<unsigned, HGrMaterial>> g_pictures;

int CarouselSpyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_CARD_MSG_SET_MATERIAL) {
        const UiCardSetMaterial& set = *(const UiCardSetMaterial*)p1;
        g_pictures.push_back({set.index, set.material});
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

using UiCharSelectorCards = uimodeltest::ModelFixture;

TEST_F(UiCharSelectorCards, WithoutRenderTargetsACardShowsItsBackground) {
    FrameCoreStart(800, 600);
    g_pictures.clear();
    const FrameId selector = FrameCreate(0, 0, 0, UiCharSelectorProc, 0, L"Selector");
    FramePushClass(FrameGetChild(selector, 0), CarouselSpyProc, 0);
    NetCliCharacter record = {};
    wcscpy(record.name, L"Brannoc Vale");
    const Bytes summary = SummaryOn(0);
    record.summaryBytes = (uint32_t)summary.size();
    memcpy(record.summary, summary.data(), summary.size());
    const UiCharSlotAdd card = {&record, nullptr}, empty = {nullptr, nullptr};
    FrameSendMsg(selector, UI_CHAR_SELECTOR_MSG_ADD, (void*)&empty, nullptr);
    FrameSendMsg(selector, UI_CHAR_SELECTOR_MSG_ADD, (void*)&card, nullptr);
    ASSERT_EQ(g_pictures.size(), 1u);
    EXPECT_EQ(g_pictures[0].first, 1u);
    EXPECT_TRUE(g_pictures[0].second);
    FrameDestroy(selector);
    FrameCoreStop();
}

}  // namespace
