// The skill list control's frames: copies of a skill in one group, the
// first entry selected, a selection moving between groups, regrouping on
// the shared sort method, the groups' remembered states, the order of
// entries by name and the detail rows' aligned columns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frame.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "qm/pref/tests/preftest.h"
#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/controls/gmctlsklistint.h"
#include "qm/ui/game/controls/tests/sklistdevice.h"
// Last: it brings the system's headers, whose FrameRect would hide the frames'.
#include "qm/const/tests/consttest.h"

namespace {

const uint32_t PLAYER = 7;
const AgentId CHARACTER = 100;
// The values for no attribute and no title. Skills without an attribute are grouped under 51,
// after the attributes.
const uint8_t NO_ATTR = 51, NO_TITLE = 48;
const unsigned FIRE = 10, WATER = 11;

// skill: name, attribute, profession, energy, activation, recharge
struct Row {
    SkillId skill;
    const wchar_t* name;
    uint8_t attribute;
    uint32_t profession, energy;
    float activation;
    uint32_t recharge;
};
// The names sort as the ids do within an attribute, so a test of the order has to add entries out
// of turn. Flare has no activation time, which leaves one column of its row empty, and Rest has
// neither attribute nor profession.
const Row ROWS[] = {
    {1, L"Fireball", FIRE, 2, 10, 2, 8},   {2, L"Flare", FIRE, 2, 5, 0, 4},
    {3, L"Arc", WATER, 3, 5, 1, 10},       {4, L"Bolt", WATER, 3, 0, 0, 5},
    {5, L"Rest", NO_ATTR, 0, 0, 0, 0},
};

std::map<std::wstring, std::wstring> s_names;
// Answers at once from the map, so there is never a decode under way and Cancel has nothing to do.
// Text outside the map becomes a question mark, which makes the group headers equal and leaves
// their order to the group codes.
void Decode(const wchar_t coded[], FrameTextResultFunc result, void* param) {
    auto found = s_names.find(coded);
    result(found == s_names.end() ? L"?" : found->second.c_str(), param);
}
void Cancel(FrameTextResultFunc, void*) {}
const FrameTextDecoder DECODER = {Decode, Cancel};

struct Box {
    FrameVec2 pos, size;
};
Box Geometry(FrameId frame) {
    Box box = {};
    FrameGetGeometry(frame, &box.pos, &box.size, nullptr, nullptr);
    return box;
}

std::vector<GmSkillListEntry> s_selections;
// Keeps a copy of each selection the list reports, since the pointer is only known to be good
// during the message. Other notices from children are taken without being recorded.
int ParentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION)
            s_selections.push_back(*(const GmSkillListEntry*)n.notifyParam);
        return 0;
    }
    return FrameDefProc(hdr, p1, p2);
}

class SkillListControl : public PrefTest {
protected:
    void SetUp() override {
        std::vector<SkillRecordRow> rows;
        s_names.clear();
        for (const Row& r : ROWS) {
            SkillRecordRow row(r.skill);
            // Profession, attribute and title share one word, lowest byte first. Skill 1 gives 2,
            // 10 and 48, or 0x300A02.
            row.Word(40) = r.profession | (uint32_t)r.attribute << 8 | (uint32_t)NO_TITLE << 16;
            row.Word(52) = r.energy << 8;
            // Copies the bits of the float into the word; a plain assignment would convert 2.0 to
            // the integer 2.
            memcpy(&row.Word(60), &r.activation, 4);
            row.Word(76) = r.recharge;
            row.Word(88) = 5000 + r.skill;
            rows.push_back(row);
            TArray<wchar_t> coded;
            // The record's name id and the map's key come from the same number, 5001 for Fireball,
            // so the decoder finds the name when the control asks for the record's text.
            s_names[TextBufferEncodeId(&coded, 5000 + r.skill)] = r.name;
        }
        ASSERT_TRUE(LoadSkillRows(rows));
        PrefTest::SetUp();
        m_context->property->notInteractive = 0;  // the device is made on the game's context
        SkillListTestCursorsStart();
        // Both preferences are set before the list is created, so it starts grouped by attribute
        // and in the detail view whatever an earlier test left.
        PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, SKILL_LIST_SORT_ATTRIBUTE);
        PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, 2);
        // Set before any entry is added, because the entries are ordered by their decoded names.
        FrameTextSetDecoder(&DECODER);
        MissionCliSetPlayerId(PLAYER);
        CharCliPlayerSetAgent(PLAYER, CHARACTER);
        ASSERT_TRUE(CharCliBuildSetProfessions(CHARACTER, 3, 2));
        m_parent = FrameCreate(0, 0, 1, ParentProc, 0);
        FrameSetRect(m_parent, {0, 0}, {400, 480});
        m_list = FrameCreate(m_parent, 0, 1, GmCtlSkillListProc, 0);
        FrameSetRect(m_list, {0, 0}, {400, 480});
        // Whatever was reported while the frames were made is dropped, so tests count only their
        // own selections.
        s_selections.clear();
    }
    void TearDown() override {
        // Takes the list, a child of this frame, while the decoder and the stores it uses are
        // still in place.
        FrameDestroy(m_parent);
        FrameTextSetDecoder(nullptr);
        SkillListTestCursorsStop();
        SkillListContextReset();
        CharCliBuildReset();
        CharCliPlayerClearAll();
        MissionCliSetPlayerId(0);
        PrefTest::TearDown();
        ConstTablesReset();
    }
    void Add(SkillId skill, uint32_t flags = 0) {
        GmSkillListEntry e = {skill, flags};
        FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, &e, nullptr);
    }
    void Remove(SkillId skill) { FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_REMOVE_ENTRY, (void*)(uintptr_t)skill, nullptr); }
    uint32_t Copies(SkillId skill) {
        // The 99 shows up as a wrong count if the message is not answered, where a 0 could pass
        // for a real result.
        uint32_t n = 99;
        FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)skill, &n);
        return n;
    }
    // The groups' child is a view; the frame list with the groups is the page inside it.
    FrameId Groups() { return CtlViewGetPage(FrameGetChild(m_list, GM_CTL_SKILL_LIST_CHILD_GROUPS)); }
    std::vector<unsigned> GroupCodes() {
        std::vector<unsigned> codes;
        // The code is both the place in the walk and the result: it is passed by value to ask for
        // the next item and then overwritten with that item's code. The walk ends when no frame is
        // returned, which also covers an empty list.
        unsigned code = 0;
        for (FrameId g = CtlFrameListGetItem(Groups(), CTL_FRAMELIST_RELATION_FIRST, 0, &code); g;
             g = CtlFrameListGetItem(Groups(), CTL_FRAMELIST_RELATION_NEXT, code, &code))
            codes.push_back(code);
        return codes;
    }
    FrameId Entries(unsigned group) {
        return FrameGetChild(CtlFrameListGetItemFrameId(Groups(), group), GM_SKLIST_GROUP_CHILD_ENTRIES);
    }
    std::vector<unsigned> EntryCodes(unsigned group) {
        std::vector<unsigned> codes;
        unsigned code = 0;
        for (FrameId e = CtlFrameListGetItem(Entries(group), CTL_FRAMELIST_RELATION_FIRST, 0, &code); e;
             e = CtlFrameListGetItem(Entries(group), CTL_FRAMELIST_RELATION_NEXT, code, &code))
            codes.push_back(code);
        return codes;
    }
    FrameId m_parent = 0, m_list = 0;
};

}  // namespace

TEST_F(SkillListControl, CopiesOfASkillAreEntriesOfOneGroup) {
    Add(1);
    Add(1);
    Add(1);
    EXPECT_EQ(Copies(1), 3u);
    EXPECT_EQ(GroupCodes(), std::vector<unsigned>{FIRE});
    // An entry's code holds the skill in the low 16 bits and the copy number above, so the third
    // copy of skill 1 is 0x20001. Removing a skill takes the highest copy first, which keeps the
    // remaining codes without a gap.
    EXPECT_EQ(EntryCodes(FIRE), (std::vector<unsigned>{1, 0x10001, 0x20001}));
    Remove(1);
    EXPECT_EQ(Copies(1), 2u);
    EXPECT_EQ(EntryCodes(FIRE), (std::vector<unsigned>{1, 0x10001}));
    Remove(1);
    Remove(1);
    EXPECT_EQ(Copies(1), 0u);
    uint32_t empty = 0;
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_IS_EMPTY, nullptr, &empty);
    EXPECT_EQ(empty, 1u) << "the last copy takes its group";
}

TEST_F(SkillListControl, TheFirstEntryOfAnEmptyListIsSelected) {
    Add(3);
    ASSERT_EQ(s_selections.size(), 1u);
    EXPECT_EQ(s_selections[0].skillId, 3u);
    // Skill 4 sorts after skill 3 in the same group; the selection must stay where it is and no
    // second notice may come.
    Add(4);
    EXPECT_EQ(s_selections.size(), 1u) << "later entries leave the selection";
    GmSkillListEntry selected = {};
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &selected);
    EXPECT_EQ(selected.skillId, 3u);
}

TEST_F(SkillListControl, SelectingInAnotherGroupFirstReportsAnEmptySelection) {
    Add(1);
    Add(3);
    // Adding skill 1 to the empty list already selected it, so that notice is dropped before the
    // move is watched.
    s_selections.clear();
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_SELECT_SKILL, (void*)(uintptr_t)3, nullptr);
    // The old group gives up its selection before the new one takes it, so a parent sees skill 0
    // first and has to treat it as a passing state. Only the first and last notices are fixed, not
    // how many lie between.
    ASSERT_GE(s_selections.size(), 2u);
    EXPECT_EQ(s_selections[0].skillId, 0u);
    EXPECT_EQ(s_selections.back().skillId, 3u);
    GmSkillListEntry selected = {};
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &selected);
    EXPECT_EQ(selected.skillId, 3u);
}

TEST_F(SkillListControl, EntriesGoByNameAndGroupsBySortCode) {
    // Skill 4 is added before skill 3, so the order found cannot simply be the order of adding.
    for (SkillId s : {1, 2, 4, 3, 5})
        Add(s);
    EXPECT_EQ(EntryCodes(FIRE), (std::vector<unsigned>{1, 2})) << "Fireball before Flare";
    EXPECT_EQ(EntryCodes(WATER), (std::vector<unsigned>{3, 4})) << "Arc before Bolt";
    // Attributes before the rest; the test's headers decode alike, so the codes decide.
    EXPECT_EQ(GroupCodes(), (std::vector<unsigned>{FIRE, WATER, 51}));
}

TEST_F(SkillListControl, TheSharedSortMethodRegroupsAndKeepsTheSelection) {
    // Grouping by profession needs the agent, whose primary and secondary professions decide the
    // order of the groups.
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, (void*)(uintptr_t)CHARACTER, nullptr);
    for (SkillId s : {1, 3, 5})
        Add(s);
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_SELECT_SKILL, (void*)(uintptr_t)1, nullptr);
    // No message is sent to the list; changing the shared preference is enough to regroup it. The
    // groups are then 0 for Rest, 3 for Arc and 2 for Fireball, and 3 before 2 shows that the
    // order is not numeric.
    PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, SKILL_LIST_SORT_PROFESSION);
    // None first, then the character's primary (3) and secondary (2) profession.
    EXPECT_EQ(GroupCodes(), (std::vector<unsigned>{0, 3, 2}));
    GmSkillListEntry selected = {};
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &selected);
    EXPECT_EQ(selected.skillId, 1u);
}

TEST_F(SkillListControl, GroupsFollowTheirRememberedStates) {
    // The points must be there before the load, which turns them into open groups; the list then
    // reads those states.
    ASSERT_TRUE(CharCliAttribSet(CHARACTER, FIRE, 4));
    SkillListContextLoad();
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, (void*)(uintptr_t)CHARACTER, nullptr);
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)GM_CTL_SKILL_LIST_PREF_DECK, nullptr);
    for (SkillId s : {1, 3, 5})
        Add(s);
    EXPECT_TRUE(FrameIsShown(Entries(FIRE))) << "the character has points in it";
    EXPECT_FALSE(FrameIsShown(Entries(WATER)));
    EXPECT_TRUE(FrameIsShown(Entries(51))) << "not an attribute's group";
    // The toggle goes to the shared memory and not to the list, yet the open list must follow it
    // at once.
    SkillListContextToggleState(CHARACTER, GM_CTL_SKILL_LIST_PREF_DECK, SKILL_LIST_SORT_ATTRIBUTE, WATER);
    EXPECT_TRUE(FrameIsShown(Entries(WATER)));
    // A list of another kind keeps its own.
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)3, nullptr);
    EXPECT_TRUE(FrameIsShown(Entries(FIRE)));
    EXPECT_TRUE(FrameIsShown(Entries(WATER)));
    // Without a user every group is open.
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)GM_CTL_SKILL_LIST_PREF_DECK, nullptr);
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, (void*)0, nullptr);
    EXPECT_TRUE(FrameIsShown(Entries(WATER)));
}

TEST_F(SkillListControl, DetailRowsKeepTheirColumnsAligned) {
    Add(1);  // activation, recharge and energy
    Add(2);  // no activation time
    FrameLayoutPass();
    FrameId a = CtlFrameListGetItemFrameId(Entries(FIRE), 1);
    FrameId b = CtlFrameListGetItemFrameId(Entries(FIRE), 2);
    // These two checks secure the premise: the rows really differ, one with an activation frame
    // and one without. Otherwise equal columns would prove nothing.
    ASSERT_TRUE(FrameGetChild(a, GM_SKLIST_ENTRY_CHILD_ACTIVATION));
    ASSERT_FALSE(FrameGetChild(b, GM_SKLIST_ENTRY_CHILD_ACTIVATION));
    for (unsigned code : {GM_SKLIST_ENTRY_CHILD_RECHARGE, GM_SKLIST_ENTRY_CHILD_COST}) {
        const Box sa = Geometry(FrameGetChild(a, code)), sb = Geometry(FrameGetChild(b, code));
        // The missing activation time must not shift the other columns, so the positions agree and
        // each column stays 35 wide.
        EXPECT_FLOAT_EQ(sa.pos.x, sb.pos.x) << code;
        EXPECT_FLOAT_EQ(sa.size.x, 35) << code;
    }
    EXPECT_FLOAT_EQ(Geometry(a).size.y, 26);
    // Positions count from the bottom: with two rows of 26, the second lies at 0 and the first at
    // 26.
    EXPECT_FLOAT_EQ(Geometry(a).pos.y, 26) << "the first row on top";
    // The icon views lay the entries in a centred grid: 8 columns of 44 in 378.
    PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, 1);
    FrameLayoutPass();
    a = CtlFrameListGetItemFrameId(Entries(FIRE), 1);
    b = CtlFrameListGetItemFrameId(Entries(FIRE), 2);
    EXPECT_FLOAT_EQ(Geometry(a).size.x, 44);
    // Eight columns take 352 of the 378, and a ninth would need 396. The 26 left over are split,
    // so the first icon starts at 13 and the second at 57.
    EXPECT_FLOAT_EQ(Geometry(a).pos.x, (378 - 8 * 44) / 2.0f);
    EXPECT_FLOAT_EQ(Geometry(b).pos.y, Geometry(a).pos.y) << "one row";
    EXPECT_FLOAT_EQ(Geometry(b).pos.x - Geometry(a).pos.x, 44);
}

TEST_F(SkillListControl, AnAgentThatIsNoUserListsItsSkills) {
    const AgentId OTHER = 12;
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)GM_CTL_SKILL_LIST_PREF_DECK, nullptr);
    // Agent 12 is neither the character nor a hero, so no group states are kept for it. Its groups
    // must still be made in the deck kind, where a user's attribute groups may start closed.
    FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_SET_AGENT, (void*)(uintptr_t)OTHER, nullptr);
    // Goes through the three view modes in one list, clearing and refilling it each time, so that
    // entries are built anew under the mode just set.
    for (unsigned view : {0u, 1u, 2u}) {
        PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, view);
        FrameSendMsg(m_list, GM_CTL_SKILL_LIST_MSG_CLEAR, nullptr, nullptr);
        for (const Row& r : ROWS)
            Add(r.skill);
        FrameLayoutPass();
        EXPECT_FALSE(GroupCodes().empty()) << view;
    }
}
