// The quest log's list and lines on the character client's quests (the stand-in game
// server's table, tools/standin/servers/siquest.h): the objective text split
// into lines, the groups a quest belongs to, and the list page's groups and
// entries in their order, opened and closed, removed and selected.
#include "qm/ui/tests/uitest.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/hash.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlframelist.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliquest.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/quest/questint.h"
#include "qm/ui/game/tests/questtest.h"
#include "tools/standin/servers/siquest.h"
#include "tools/standin/servers/sitexts.h"

namespace {

using standin::CodedLiteral;

// Each case pairs a text with the lines it must give, where the done flag comes from the token
// that opens the line: {s} opens an undone line, {sc} a done one. In the first case the text
// therefore gives two lines, and only the second is done. Text before a first token is a line of
// its own and not done.
TEST(QuestObjectives, TheTextIsSplitAtItsTokensAndTheBracesAfterThem) {
    const struct {
        const wchar_t* text;
        std::vector<QuestObjectiveLine> lines;
    } cases[] = {
        {L"{s}Find the keeper.{sc}Pay the toll.", {{L"Find the keeper.", false}, {L"Pay the toll.", true}}},
        {L"{s}", {}},                                 // a token at the end adds no line
        {L"{s}Find the keeper.{sc}", {{L"Find the keeper.", false}}},
        {L"{s}{sc}Pay the guild.", {{L"{sc}Pay the guild.", false}}},  // searched from one past the cursor
        {L"No tokens{at all", {{L"No tokens", false}, {L"{at all", false}}},
        {L"{sc}Done already.", {{L"Done already.", true}}},
        {L"", {}},
        {L"{s", {{L"{s", false}}},                    // a token cut short is text
    };
    for (const auto& c : cases) {
        const std::vector<QuestObjectiveLine> lines = QuestSplitObjectives(c.text);
        // The sizes must match before the loop runs, because it indexes the expected lines with
        // the result's index.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.text;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.lines[i].text) << c.text;
            EXPECT_EQ(lines[i].done, c.lines[i].done) << c.text;
        }
    }
}

class QuestList : public QuestTest {
protected:
    void SetUp() override {
        QuestTest::SetUp();
        StoreAll();
        m_page = FrameCreate(m_owner, 0, 0, QuestListProc, 0);
        FrameSetRect(m_page, {0, 0}, {300, 400});
    }
    // The mission goes in last although its group is expected first, so the order that Read()
    // returns comes from the page's sorting and not from the order of adding.
    void AddAll() {
        for (const standin::QuestRow& row : standin::QuestRows())
            Add({QUEST_TYPE_CHALLENGE, (int32_t)row.id});
        Add({QUEST_TYPE_MISSION, -1});
    }
    void Add(const QuestTag& tag) { FrameSendMsg(m_page, QUEST_LIST_MSG_ADD, (void*)&tag, nullptr); }
    void Remove(const QuestTag& tag) { FrameSendMsg(m_page, QUEST_LIST_MSG_REMOVE, (void*)&tag, nullptr); }
    FrameId Groups() const { return FrameGetChild(m_page, 0); }
    // Each group as "header: entry entry"; a closed group in brackets, a
    // name without literal text as "_".
    std::vector<std::string> Read() {
        std::vector<std::string> out;
        // The first call asks for the first item, and later calls ask for the one after the code
        // that the previous call wrote to next. The counter i tells the first call apart, since
        // code cannot: 0 is also a real item's code, as the mission entry shows. The inner loop
        // walks the entries in the same way.
        for (unsigned code = 0, next = 0, i = 0;; code = next, ++i) {
            const FrameId group = CtlFrameListGetItem(Groups(), i ? CTL_FRAMELIST_RELATION_NEXT : CTL_FRAMELIST_RELATION_FIRST, code, &next);
            if (!group)
                break;
            TArray<wchar_t> name;
            FrameSendMsg(group, QUEST_GROUP_MSG_GET_NAME, nullptr, &name);
            std::string line = Shown(name) + ":";
            const FrameId entries = FrameGetChild(group, QUEST_GROUP_CHILD_ENTRIES);
            // Closing a group hides its entries frame but keeps the entries, so a closed group's
            // names are still read and only the brackets mark it.
            const bool open = FrameIsShown(entries);
            for (unsigned e = 0, ecode = 0, enext = 0;; ecode = enext, ++e) {
                const FrameId entry =
                    CtlFrameListGetItem(entries, e ? CTL_FRAMELIST_RELATION_NEXT : CTL_FRAMELIST_RELATION_FIRST, ecode, &enext);
                if (!entry)
                    break;
                TArray<wchar_t> entryName;
                FrameSendMsg(entry, QUEST_ENTRY_MSG_GET_NAME, nullptr, &entryName);
                line += " " + Shown(entryName);
            }
            out.push_back(open ? line : "[" + line + "]");
        }
        return out;
    }
    static std::string Shown(const TArray<wchar_t>& name) {
        const std::string text = QuestNarrow(name.Ptr());
        return text.empty() ? "_" : text;
    }
    // Returns the first group in list order whose literal text equals the header, or 0. Two groups
    // may share a text: "Harbour Ward" heads both a chapter group and an ordinary one, and this
    // finds the second only once the first is gone. The comparison uses the raw text and not the
    // "_" of Read(), so an empty header finds the mission's group, which sorts first.
    FrameId GroupOf(const char* header) {
        for (unsigned code = 0, next = 0, i = 0;; code = next, ++i) {
            const FrameId group = CtlFrameListGetItem(Groups(), i ? CTL_FRAMELIST_RELATION_NEXT : CTL_FRAMELIST_RELATION_FIRST, code, &next);
            if (!group)
                return 0;
            TArray<wchar_t> name;
            FrameSendMsg(group, QUEST_GROUP_MSG_GET_NAME, nullptr, &name);
            if (QuestNarrow(name.Ptr()) == header)
                return group;
        }
    }
    FrameId m_page = 0;
};

}  // namespace

// The flags are tested in a fixed order and the first that is set decides: 0x30 still gives sort
// code 0 because 0x10 comes before 0x20, 0x60 gives 1 because 0x20 comes before 0x40, and 0x0c has
// none of the three and gives 3. The quest's own group text becomes the header only for codes 2
// and 3.
TEST_F(QuestList, AQuestsGroupFollowsItsFlagsInTheirOrder) {
    const struct {
        QuestTag tag;
        uint32_t flags;
        unsigned sortCode;
        const char* header;
    } cases[] = {
        {{QUEST_TYPE_MISSION, -1}, 0, 0, "mission"},
        {{QUEST_TYPE_CHALLENGE, 40}, 0x10, 0, "mission"},
        {{QUEST_TYPE_CHALLENGE, 40}, 0x30, 0, "mission"},
        {{QUEST_TYPE_CHALLENGE, 40}, 0x20, 1, ""},
        {{QUEST_TYPE_CHALLENGE, 40}, 0x60, 1, ""},
        {{QUEST_TYPE_CHALLENGE, 40}, 0x40, 2, "Harbour Ward"},
        {{QUEST_TYPE_CHALLENGE, 40}, 0x0c, 3, "Harbour Ward"},
    };
    for (const auto& c : cases) {
        // Storing quest 40 again replaces its flags, so each case starts from the same quest with
        // one value changed.
        ASSERT_TRUE(CharCliChallengeStore(40, c.flags, 877, INFINITY, INFINITY, CodedLiteral(L"Harbour Ward").c_str(),
                                          CodedLiteral(L"Q").c_str()));
        QuestGroupKey key;
        ASSERT_TRUE(QuestGroupOf(c.tag, &key)) << c.flags;
        EXPECT_EQ(key.sortCode, c.sortCode) << c.flags;
        // "mission" in the table is a marker and not an expected text; for those cases only the
        // sort code is checked.
        if (std::string(c.header) != "mission") {
            EXPECT_EQ(QuestNarrow(key.header.c_str()), c.header) << c.flags;
        }
    }
    QuestGroupKey key;
    EXPECT_FALSE(QuestGroupOf({QUEST_TYPE_CHALLENGE, 99}, &key)) << "a quest the character does not have";
}

// The sort code is part of what makes a group, so the text "Harbour Ward" appears twice, once with
// code 2 and once with code 3. In the latter, "Wardens' Bell" stands before "The Ferry Toll"
// against the alphabet because it is the guide quest.
TEST_F(QuestList, GroupsAndEntriesSortByKindThenGuidesThenName) {
    AddAll();
    // The mission's group (its quest and the entry, whose names have no
    // literal text here), the primary quests, the chapter group, then the
    // others by name; the guide quest first in its group.
    EXPECT_EQ(Read(), (std::vector<std::string>{"_: _ Hold the Pier", "_: Old Debts", "Harbour Ward: The Sealed Letter",
                                                "Harbour Ward: Wardens' Bell The Ferry Toll",
                                                "Salt Marsh: Reeds for the Thatcher"}));
    EXPECT_EQ(CtlFrameListGetItemFrameId(FrameGetChild(GroupOf(""), QUEST_GROUP_CHILD_ENTRIES), 0) != 0, true)
        << "the mission entry has child code 0";
    Add({QUEST_TYPE_MISSION, -1});
    Add({QUEST_TYPE_CHALLENGE, 21});
    EXPECT_EQ(Read().size(), 5u) << "adding what is there changes nothing";
}

TEST_F(QuestList, TwoGroupTextsWithOneHashGetTwoGroups) {
    const std::wstring a = CodedLiteral(L"Ward adu"), b = CodedLiteral(L"Ward ate");
    // The test means something only while these two texts collide. If the hash function changes,
    // this stops the test, and a new colliding pair is needed.
    ASSERT_EQ(StrHash(a.c_str()), StrHash(b.c_str())) << "the texts' hashes are one";
    ASSERT_TRUE(CharCliChallengeStore(41, 0, 877, INFINITY, INFINITY, a.c_str(), CodedLiteral(L"First").c_str()));
    ASSERT_TRUE(CharCliChallengeStore(42, 0, 877, INFINITY, INFINITY, b.c_str(), CodedLiteral(L"Second").c_str()));
    Add({QUEST_TYPE_CHALLENGE, 41});
    Add({QUEST_TYPE_CHALLENGE, 42});
    EXPECT_EQ(Read(), (std::vector<std::string>{"Ward adu: First", "Ward ate: Second"}));
}

// The three removed quests make up both groups named "Harbour Ward", so the five groups of the
// full list become three.
TEST_F(QuestList, RemovingTheLastQuestOfAGroupRemovesTheGroup) {
    AddAll();
    Remove({QUEST_TYPE_CHALLENGE, 22});
    EXPECT_TRUE(GroupOf("Harbour Ward")) << "one quest of two is gone";
    Remove({QUEST_TYPE_CHALLENGE, 21});
    Remove({QUEST_TYPE_CHALLENGE, 26});
    EXPECT_FALSE(GroupOf("Harbour Ward"));
    Remove({QUEST_TYPE_CHALLENGE, 77});  // no group holds it
    EXPECT_EQ(Read().size(), 3u);
}

TEST_F(QuestList, AClosedGroupStaysClosedWhenTheLogOpensAgain) {
    AddAll();
    const FrameId header = FrameGetChild(GroupOf("Salt Marsh"), QUEST_GROUP_CHILD_HEADER);
    FrameSendMsg(FrameGetChild(header, UI_GROUP_HEADER_CHILD_CHECK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(Read().back(), "[Salt Marsh: Reeds for the Thatcher]");
    // The page is destroyed and built anew, so the closed state has to be kept outside its frames
    // to survive.
    FrameDestroy(m_page);
    m_page = FrameCreate(m_owner, 0, 0, QuestListProc, 0);
    AddAll();
    ASSERT_TRUE(CharCliChallengeStore(43, 0, 877, INFINITY, INFINITY, CodedLiteral(L"Salt Flats").c_str(),
                                      CodedLiteral(L"Brine").c_str()));
    Add({QUEST_TYPE_CHALLENGE, 43});
    const std::vector<std::string> groups = Read();
    // "Salt Flats" sorts just before "Salt Marsh", which puts the new group second from the end.
    EXPECT_EQ(groups[groups.size() - 2], "Salt Flats: Brine") << "a new header starts open";
    EXPECT_EQ(groups.back(), "[Salt Marsh: Reeds for the Thatcher]");
}

// Each group keeps its entries in a frame list of its own, so a selection in one group has to be
// taken back in another. Notes() empties the record on each call, and every expectation therefore
// holds only what the last step raised. The first number is the quest type, 0 for a challenge and
// 1 for the mission.
TEST_F(QuestList, SelectingInAnotherGroupFirstReportsTheLossThenTheSelection) {
    AddAll();
    Click(EntryOf(m_page, 21));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"selected 0 21"}));
    Click(EntryOf(m_page, 23));
    EXPECT_EQ(Notes(), (std::vector<std::string>{"deselected 0 21", "selected 0 23"}));
    QuestTag tag;
    FrameSendMsg(m_page, QUEST_LIST_MSG_SELECTED, nullptr, &tag);
    EXPECT_EQ(tag.id, 23);
    // Selecting by tag, and clearing.
    const QuestTag mission = {QUEST_TYPE_MISSION, -1};
    FrameSendMsg(m_page, QUEST_LIST_MSG_SELECT, (void*)&mission, nullptr);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"deselected 0 23", "selected 1 -1"}));
    FrameSendMsg(m_page, QUEST_LIST_MSG_SELECT, (void*)&QUEST_TAG_NONE, nullptr);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"deselected 1 -1"}));
    // The tag still holds quest 23 from the earlier query, so the page must write the "none" type
    // even when nothing is selected.
    FrameSendMsg(m_page, QUEST_LIST_MSG_SELECTED, nullptr, &tag);
    EXPECT_EQ(tag.questType, QUEST_TYPES);
}
