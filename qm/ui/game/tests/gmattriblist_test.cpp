// The attribute list: the point buttons' look by rank, points and place, the
// level's colour, the attribute tip's sections; and the list in a frame tree
// against the character client: a row a attribute in the client's order, a
// click that changes the row at once, a row gone with its attribute.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliattrib.h"
#include "qm/const/constattrib.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/attributes/attributes.h"
#include "qm/ui/game/gmtipcharattrib.h"

namespace {

const AgentId AGENT = 7;
const GmAttribPlace OUTPOST = {true, false, 0}, MAP = {false, false, 0}, MAP_REFUNDS = {false, true, 0},
                    MAP_NO_POINTS = {false, false, 0x40000};

CharCliAttrib Attrib(uint32_t base, int32_t level, int32_t nextCost) {
    return {1, base, level, CharCliAttribStepCost(base), nextCost};
}

}  // namespace

TEST(GmAttribList, PointButtonsShowEnableAndNameTheirPoints) {
    const struct {
        unsigned kind;
        CharCliAttrib a;
        uint32_t avail;
        GmAttribPlace place;
        bool shown, enabled;
        uint32_t caption;
    } cases[] = {
        {GM_ATTRIB_BTN_DEC, Attrib(0, 0, 1), 9, OUTPOST, false, true, 0},     // nothing to lower
        {GM_ATTRIB_BTN_DEC, Attrib(8, 8, 11), 9, OUTPOST, true, true, 9},     // rank 8 returns 9
        {GM_ATTRIB_BTN_DEC, Attrib(8, 8, 11), 9, MAP, true, false, 9},        // no refunds on a map
        {GM_ATTRIB_BTN_DEC, Attrib(8, 8, 11), 9, MAP_REFUNDS, true, true, 9},
        {GM_ATTRIB_BTN_INC, Attrib(12, 12, -1), 99, OUTPOST, false, false, 0},  // the top rank
        {GM_ATTRIB_BTN_INC, Attrib(4, 4, 5), 3, OUTPOST, true, false, 5},     // too few points
        {GM_ATTRIB_BTN_INC, Attrib(4, 4, 5), 5, OUTPOST, true, true, 5},
        {GM_ATTRIB_BTN_INC, Attrib(4, 4, 5), 5, MAP, true, true, 5},
        {GM_ATTRIB_BTN_INC, Attrib(4, 4, 5), 5, MAP_NO_POINTS, true, false, 5},  // the mission forbids
    };
    for (const auto& c : cases) {
        const GmAttribBtnState s = GmAttribBtnGetState(c.kind, c.a, c.avail, c.place);
        EXPECT_EQ(s.shown, c.shown) << c.kind << " rank " << c.a.baseRank;
        EXPECT_EQ(s.enabled, c.enabled) << c.kind << " rank " << c.a.baseRank << " points " << c.avail;
        EXPECT_EQ(s.caption, c.caption) << c.kind << " rank " << c.a.baseRank;
    }
}

TEST(GmAttribList, TheLevelShowsWhetherEffectsRaiseOrLowerIt) {
    EXPECT_EQ(GmAttribLevelColor(Attrib(5, 7, 6)), GM_ATTRIB_LEVEL_ABOVE);
    EXPECT_EQ(GmAttribLevelColor(Attrib(5, 3, 6)), GM_ATTRIB_LEVEL_BELOW);
    EXPECT_EQ(GmAttribLevelColor(Attrib(1, -2, 2)), GM_ATTRIB_LEVEL_BELOW);
    EXPECT_EQ(GmAttribLevelColor(Attrib(5, 5, 6)), GM_ATTRIB_LEVEL_EQUAL);
}

namespace {

class GmAttribFrames : public testing::Test {
protected:
    void SetUp() override {
        FrameCoreStart(800, 600);
        MissionCliSetMap(MISSION_MAP_OUTPOST);
        const CharCliAttribState states[] = {{3, 4, 4, 1}, {0, 5, 7, 1}, {2, 12, 12, 1}, {4, 3, 2, 1}};
        ASSERT_TRUE(CharCliAttribSetList(AGENT, 3, 60, 4, states));
    }
    void TearDown() override {
        FrameCoreStop();
        CharCliAttribReset();
        MissionCliSetMap(MISSION_MAP_NONE);
    }
    std::wstring Tip(unsigned attribute, unsigned sections, const GmAttribPlace& place) {
        TArray<wchar_t> buffer(128);
        return GmTipCharAttribText(AGENT, attribute, sections, place, &buffer);
    }
    static bool Has(const std::wstring& tip, const wchar_t coded[]) { return tip.find(coded) != std::wstring::npos; }
    static const wchar_t* Name(unsigned attribute) { return TextEncodeId(ConstAttribGetNameText(attribute)); }
    static std::vector<unsigned> Rows(FrameId list) {
        std::vector<unsigned> codes;
        const FrameId rows = CtlViewGetPage(FrameGetChild(list, 0));
        unsigned code = 0;
        for (FrameId r = CtlFrameListGetItem(rows, CTL_FRAMELIST_RELATION_FIRST, 0, &code); r;
             r = CtlFrameListGetItem(rows, CTL_FRAMELIST_RELATION_NEXT, code, &code))
            codes.push_back(code);
        return codes;
    }
    static FrameId Child(FrameId list, unsigned attribute, unsigned child) {
        return FrameGetChild(CtlFrameListGetItemFrameId(CtlViewGetPage(FrameGetChild(list, 0)), attribute), child);
    }
};

}  // namespace

TEST_F(GmAttribFrames, TheTipsSectionsFollowTheRecordThePointsAndThePlace) {
    // Attribute 3 at its rank 4, attribute 0 raised by effects from 5 to 7.
    const TextParam at[] = {{TEXT_PARAM_NUM1, 4}, {TEXT_PARAM_NUM1 + 1, 4}, {TEXT_PARAM_SEGMENT1, 0, Name(3)}, {}};
    EXPECT_EQ(Tip(3, GM_TIP_ATTRIB_LEVEL, OUTPOST), TextEncodeParams(707, at));
    const TextParam raised[] = {{TEXT_PARAM_NUM1, 5}, {TEXT_PARAM_NUM1 + 1, 7}, {TEXT_PARAM_SEGMENT1, 0, Name(0)}, {}};
    EXPECT_EQ(Tip(0, GM_TIP_ATTRIB_LEVEL, OUTPOST), TextEncodeParams(708, raised));

    // The next rank of attribute 3 costs 5 of the 3 points: 2 missing.
    const std::wstring inc = Tip(3, GM_TIP_ATTRIB_INCREASE, OUTPOST);
    const TextParam cost[] = {{TEXT_PARAM_NUM1, 5}, {TEXT_PARAM_NUM1 + 1, 4}, {TEXT_PARAM_NUM1 + 2, 5},
                              {TEXT_PARAM_SEGMENT1, 0, Name(3)}, {}};
    const TextParam missing[] = {{TEXT_PARAM_SEGMENT1, 0, Name(3)}, {TEXT_PARAM_NUM1, 2}, {}};
    EXPECT_EQ(inc, std::wstring(TextConcatParams(TextEncodeParams(711, cost), 712, missing)));
    // With 5 points no missing line.
    const CharCliAttribState same[] = {{3, 4, 4, 1}, {0, 5, 7, 1}, {2, 12, 12, 1}, {4, 3, 2, 1}};
    ASSERT_TRUE(CharCliAttribSetList(AGENT, 5, 60, 4, same));
    EXPECT_EQ(Tip(3, GM_TIP_ATTRIB_INCREASE, OUTPOST), TextEncodeParams(711, cost));

    // A refund on a map without refunds says so; in an outpost not.
    const std::wstring no = TextEncodeId(710);
    EXPECT_TRUE(Has(Tip(3, GM_TIP_ATTRIB_DECREASE, MAP), no.c_str()));
    EXPECT_FALSE(Has(Tip(3, GM_TIP_ATTRIB_DECREASE, OUTPOST), no.c_str()));
    EXPECT_FALSE(Has(Tip(3, GM_TIP_ATTRIB_DECREASE, MAP_REFUNDS), no.c_str()));

    // Two sections with two breaks between them, the level first.
    const std::wstring both = Tip(3, GM_TIP_ATTRIB_LEVEL | GM_TIP_ATTRIB_DECREASE, OUTPOST);
    const std::wstring level = Tip(3, GM_TIP_ATTRIB_LEVEL, OUTPOST), dec = Tip(3, GM_TIP_ATTRIB_DECREASE, OUTPOST);
    EXPECT_EQ(both, std::wstring(TextConcatCoded(TextConcatId(TextConcatId(level.c_str(), 2), 2), dec.c_str())));
    // Without a section: the name, a break and the description.
    EXPECT_EQ(Tip(3, 0, OUTPOST), std::wstring(TextConcatId(TextConcatId(Name(3), 2), ConstAttribGetDescText(3))));
}

TEST_F(GmAttribFrames, RowsInTheClientsOrderWithTheirButtons) {
    const FrameId list = FrameCreate(0, 0, 80, GmAttribListProc, 0);
    EXPECT_TRUE(Rows(list).empty()) << "no agent";
    FrameSendMsg(list, GM_ATTRIB_LIST_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    EXPECT_EQ(Rows(list), (std::vector<unsigned>{3, 0, 2, 4}));
    // At the top rank no increase button; every row has its decrease button.
    EXPECT_FALSE(FrameIsShown(Child(list, 2, GM_ATTRIB_ROW_CHILD_INC)));
    EXPECT_TRUE(FrameIsShown(Child(list, 2, GM_ATTRIB_ROW_CHILD_DEC)));
    EXPECT_TRUE(FrameIsShown(Child(list, 3, GM_ATTRIB_ROW_CHILD_INC)));
    EXPECT_TRUE(FrameFindByName(FrameGetParent(Child(list, 3, 0)), L"Name"));
    // Rank 4 of attribute 3 costs 5 of the 3 points: shown, disabled.
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(Child(list, 3, GM_ATTRIB_ROW_CHILD_INC), 0)));

    // A new list without attribute 4 takes its row; a new attribute adds one.
    const CharCliAttribState states[] = {{3, 4, 4, 1}, {0, 5, 7, 1}, {2, 12, 12, 1}, {9, 0, 0, 1}};
    ASSERT_TRUE(CharCliAttribSetList(AGENT, 3, 60, 4, states));
    EXPECT_EQ(Rows(list), (std::vector<unsigned>{3, 0, 2, 9}));
    EXPECT_FALSE(FrameIsShown(Child(list, 9, GM_ATTRIB_ROW_CHILD_DEC))) << "rank 0: nothing to lower";
    FrameDestroy(list);
}

TEST_F(GmAttribFrames, AClickChangesTheRowAtOnce) {
    const FrameId list = FrameCreate(0, 0, 80, GmAttribListProc, 0);
    FrameSendMsg(list, GM_ATTRIB_LIST_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    // Attribute 4 (rank 3, level 2) next costs 4; lowering it returns 3 first.
    FrameSendMsg(FrameGetChild(Child(list, 4, GM_ATTRIB_ROW_CHILD_DEC), 0), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(CharCliAttribGet(AGENT, 4).baseRank, 2u);
    EXPECT_EQ(CharCliAttribGetPointsAvail(AGENT), 6u);
    uint32_t color = 0;
    FrameSendMsg(FrameGetChild(Child(list, 4, GM_ATTRIB_ROW_CHILD_LEVEL), 0), CTLTEXT_MSG_GET_COLOR, nullptr, &color);
    EXPECT_EQ(color, GM_ATTRIB_LEVEL_BELOW) << "level 1 under rank 2";
    // Now rank 4 of attribute 3 (5 points) is paid for: enabled, and a click buys it.
    const FrameId inc = FrameGetChild(Child(list, 3, GM_ATTRIB_ROW_CHILD_INC), 0);
    ASSERT_TRUE(FrameIsEnabled(inc));
    FrameSendMsg(inc, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(CharCliAttribGet(AGENT, 3).baseRank, 5u);
    EXPECT_EQ(CharCliAttribGetPointsAvail(AGENT), 1u);
    EXPECT_FALSE(FrameIsEnabled(inc)) << "rank 6 costs 6 of 1";
    FrameDestroy(list);
}
