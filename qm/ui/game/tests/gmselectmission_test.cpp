// The mission selection dialog: a random row over one row a mission, the
// random row and the random option confirming one of those offered, a
// double click confirming at once, the chosen row's name on the forces'
// panel, and Cancel ending the dialog without a choice.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frame.h"
#include "engine/frame/frmint.h"
#include "engine/text/text.h"
#include "qm/const/tests/consttest.h"
#include "qm/party/cli/partycli.h"
#include "qm/ui/game/gmselectmission.h"

namespace {

using namespace constrows;

struct Heard {
    std::vector<GmSelectMissionChoice> chosen;
    unsigned destroyed = 0;
};
Heard& Told() {
    static Heard s_heard;
    return s_heard;
}

int Parent(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId == GM_SELECT_MISSION_NOTIFY_CHOSEN)
            Told().chosen.push_back(*(const GmSelectMissionChoice*)n.notifyParam);
        else if (n.notifyId == FRAME_NOTIFY_DESTROYING)
            ++Told().destroyed;
    }
    return FrameDefProc(hdr, p1, p2);
}

const unsigned NAME_5 = 31437, NAME_6 = 31436;

class GmSelectMission : public testing::Test {
protected:
    void SetUp() override {
        Told() = {};
        ConstTablesReset();
        const MissionRow five = {5, {{CONST_MISSION_WORD_NAME, NAME_5}}};
        const MissionRow six = {6, {{CONST_MISSION_WORD_NAME, NAME_6}}};
        ASSERT_TRUE(LoadGuarded(Container({{CONST_CHUNK_MISSIONS, MissionsChunk({five, six})}})));
        FrameCoreStart(800, 600);
        m_parent = FrameCreate(0, 0, 1, Parent, 0);
    }
    void TearDown() override {
        FrameCoreStop();
        ConstTablesReset();
    }
    void Open(const PartyCliMissionChoice& choice) {
        m_choice = choice;
        m_dialog = FrameCreate(m_parent, 0, 60, GmSelectMissionProc, (uintptr_t)&m_choice);
        ASSERT_TRUE(m_dialog);
    }
    FrameId Child(unsigned code) const { return FrameGetChild(m_dialog, code); }
    FrameId List() const { return CtlViewGetPage(Child(GM_SELECT_MISSION_CHILD_LIST)); }
    FrameId Foes() const { return Child(GM_SELECT_MISSION_CHILD_FOES); }
    std::vector<unsigned> Rows() const {
        std::vector<unsigned> codes;
        unsigned code = 0;
        for (FrameId row = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_FIRST, 0, &code); row;
             row = CtlFrameListGetItem(List(), CTL_FRAMELIST_RELATION_NEXT, code, &code))
            codes.push_back(code);
        return codes;
    }
    void Press(unsigned mission, bool twice) const {
        FrameMsgMouse m = {0, twice ? 1u : 0u, 1, 1, 1, FRAME_MOUSE_BUTTON0, 0};
        CMsgSend(FrameFromId(CtlFrameListGetItemFrameId(List(), mission)), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    }
    void Ok() const { FrameNotify(Child(GM_SELECT_MISSION_CHILD_OK), CTL_BTN_NOTIFY_CLICKED, 0, nullptr); }
    FrameId m_parent = 0, m_dialog = 0;
    PartyCliMissionChoice m_choice = {};
};

}  // namespace

// One mission still shows the random row and its own; both confirm it.
TEST_F(GmSelectMission, OneMissionShowsTwoRowsThatConfirmIt) {
    for (const unsigned row : {GM_SELECT_MISSION_RANDOM, 5u}) {
        Told() = {};
        ASSERT_NO_FATAL_FAILURE(Open({1, {5}, 1, {{7, 1, 2}}}));
        EXPECT_EQ(Rows(), (std::vector<unsigned>{0, 5}));
        Press(row, false);
        Ok();
        ASSERT_EQ(Told().chosen.size(), 1u) << row;
        EXPECT_EQ(Told().chosen[0].mission, 5u) << row;
        EXPECT_EQ(Told().chosen[0].foeValue, 7u) << row;
        EXPECT_FALSE(FrameIsValid(m_dialog));
        EXPECT_EQ(Told().destroyed, 1u);
    }
}

// The random row and the random option confirm one of those offered, never
// mission 0; a chosen option confirms its own value.
TEST_F(GmSelectMission, RandomPicksComeFromTheOffer) {
    std::set<uint32_t> missions, values;
    for (unsigned i = 0; i < 40; ++i) {
        Told() = {};
        // The random row starts selected.
        ASSERT_NO_FATAL_FAILURE(Open({2, {5, 6}, 2, {{7, 1, 2}, {9, 3, 4}}}));
        Ok();
        ASSERT_EQ(Told().chosen.size(), 1u);
        missions.insert(Told().chosen[0].mission);
        values.insert(Told().chosen[0].foeValue);
    }
    EXPECT_EQ(missions, (std::set<uint32_t>{5, 6}));
    EXPECT_EQ(values, (std::set<uint32_t>{7, 9}));

    Told() = {};
    ASSERT_NO_FATAL_FAILURE(Open({2, {5, 6}, 2, {{7, 1, 2}, {9, 3, 4}}}));
    const FrameId drop = FrameGetChild(Foes(), GM_SELECT_MISSION_FOE_CHILD_LIST);
    EXPECT_EQ(CtlDropListGetCount(drop), 3u);
    EXPECT_EQ(CtlDropListGetSelection(drop), 0u);
    CtlDropListSetSelection(drop, 2);
    Press(6, false);
    Ok();
    ASSERT_EQ(Told().chosen.size(), 1u);
    EXPECT_EQ(Told().chosen[0].mission, 6u);
    EXPECT_EQ(Told().chosen[0].foeValue, 9u);
}

// A double click confirms at once; a single press only selects, and the
// forces' panel names the selected mission.
TEST_F(GmSelectMission, ADoubleClickConfirmsAndAPressNamesTheMission) {
    ASSERT_NO_FATAL_FAILURE(Open({2, {5, 6}, 1, {{7, 1, 2}}}));
    Press(6, false);
    EXPECT_TRUE(Told().chosen.empty());
    TArray<wchar_t> name;
    CtlTextGetCodedText(FrameGetChild(Foes(), GM_SELECT_MISSION_FOE_CHILD_NAME), &name);
    EXPECT_STREQ(name.Ptr(), TextEncodeId(NAME_6));
    Press(5, true);
    ASSERT_EQ(Told().chosen.size(), 1u);
    EXPECT_EQ(Told().chosen[0].mission, 5u);
    EXPECT_FALSE(FrameIsValid(m_dialog));
}

// Cancel ends the dialog without a choice.
TEST_F(GmSelectMission, CancelEndsWithoutAChoice) {
    ASSERT_NO_FATAL_FAILURE(Open({2, {5, 6}, 1, {{7, 1, 2}}}));
    FrameNotify(Child(GM_SELECT_MISSION_CHILD_CANCEL), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
    EXPECT_TRUE(Told().chosen.empty());
    EXPECT_FALSE(FrameIsValid(m_dialog));
    EXPECT_EQ(Told().destroyed, 1u);
}
