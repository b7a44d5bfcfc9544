// The name entry control: the modes of the account's territory, the rule
// lines each mode shows and their pass or fail state after every change, the
// length message and the validity the owner reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "qm/ui/controls/tests/uictldevice.h"
#include "qm/ui/tests/uitest.h"
#include "qm/ui/uinamecreator.h"

namespace {

// These are globals because the territory callback captures nothing and OwnerProc is a plain
// function, so neither can reach the fixture. SetUp resets both, which keeps one test's values out
// of the next.
int g_territory;
unsigned g_changes;

int OwnerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The message id is tested first because p1 points to a FrameMsgNotify just for this message.
    // The message still goes on to FrameDefProc.
    if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && ((const FrameMsgNotify*)p1)->notifyId == UI_NAME_NOTIFY_CHANGED)
        ++g_changes;
    return FrameDefProc(hdr, p1, p2);
}

class UiNameCreatorTest : public UiTest {
protected:
    UiCtlTestDevice* m_device = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        m_device = new UiCtlTestDevice;
        g_territory = 0;
        g_changes = 0;
        UiNameCreatorSetTerritoryFunc([] { return g_territory; });
        m_owner = FrameCreate(0, 0, 0, OwnerProc, 0);
    }
    // The frames go before the device, and the device before the base class is torn down, the
    // reverse of SetUp. The territory function is put back so that no later test reads this one's
    // global.
    void TearDown() override {
        FrameDestroy(m_owner);
        UiNameCreatorSetTerritoryFunc(nullptr);
        FrameDestroyChildren(FrameGetRootId());
        delete m_device;
        UiTest::TearDown();
    }
    void Create(unsigned type, int territory) {
        // The territory is set before the control is created, since the modes it lists depend on
        // it. Any earlier control is destroyed first because both use child code 0 under the same
        // owner.
        g_territory = territory;
        if (m_ctl)
            FrameDestroy(m_ctl);
        m_type = type;
        m_ctl = FrameCreate(m_owner, 0x300, 0, UiNameCreatorProc, type);
    }
    FrameId Child(unsigned code) const { return FrameGetChild(m_ctl, code); }
    unsigned Mode() const {
        const FrameId list = Child(UI_NAME_CHILD_MODES);
        // The list position is not the mode: in territory 1 position 0 holds mode 4 and position 1
        // holds mode 2. The mode is kept as the item's data.
        return CtlDropListGetItemData(list, CtlDropListGetSelection(list));
    }
    // The checks of the shown rule lines, in the control's child order.
    std::vector<unsigned> ShownChecks() const {
        std::vector<unsigned> checks;
        // The walk begins at the control's first child and steps from sibling to sibling. A shown
        // child with a code of UI_NAME_CHILD_RULES or above counts as a rule line, so another kind
        // of child given such a code would appear in the result.
        for (FrameId c = FrameGetRelated(m_ctl, 1, 0); c; c = FrameGetRelated(m_ctl, 5, c)) {
            const unsigned code = FrameGetChildCode(c);
            if (code >= UI_NAME_CHILD_RULES && FrameIsShown(c))
                checks.push_back(code - UI_NAME_CHILD_RULES);
        }
        return checks;
    }
    // Passed or failed, as its line shows it.
    bool Passed(unsigned check) const {
        TArray<wchar_t> coded;
        CtlTextGetCodedText(FrameGetChild(Child(UI_NAME_CHILD_RULES + check), UI_NAME_RULE_CHILD_TEXT), &coded);
        // The line's text is compared with the pass text for this check, type and mode, then with
        // the fail text. A line showing neither records a test failure and counts as not passed.
        const std::wstring shown = coded.Ptr();
        if (shown == UiNameRuleText(check, m_type, Mode(), true))
            return true;
        EXPECT_EQ(shown, UiNameRuleText(check, m_type, Mode(), false)) << check;
        return false;
    }
    // As typed: the edit box's change notification.
    void Type(const wchar_t text[]) {
        CtlEditSetText(Child(UI_NAME_CHILD_EDIT), text);
        // The control recalculates on this notification, so the text has to be in the edit box
        // before it is sent.
        FrameNotify(Child(UI_NAME_CHILD_EDIT), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    }
    void PickMode(unsigned index) {
        CtlDropListSetSelection(Child(UI_NAME_CHILD_MODES), index);
        FrameNotify(Child(UI_NAME_CHILD_MODES), CTL_DROPLIST_NOTIFY_SELECTION, index, nullptr);
    }
    unsigned Valid() const {
        // Starts as 7, neither of the expected answers 0 and 1, so a message that nobody answers
        // cannot look like a result.
        uint32_t valid = 7;
        FrameSendMsg(m_ctl, UI_NAME_MSG_IS_VALID, nullptr, &valid);
        return valid;
    }
    std::wstring LengthMessage() const {
        TArray<wchar_t> coded;
        CtlTextMlGetCodedText(Child(UI_NAME_CHILD_LENGTH), &coded);
        // An array without elements has no terminated string to read, so the count is checked
        // before the pointer is used.
        return coded.Count() ? coded.Ptr() : L"";
    }

    FrameId m_owner = 0;
    FrameId m_ctl = 0;
    unsigned m_type = 0;
};

TEST_F(UiNameCreatorTest, OneModeHidesTheModeListAndTheLabel) {
    Create(NAME_CREATOR_CHARACTER, 0);
    EXPECT_FALSE(FrameIsShown(Child(UI_NAME_CHILD_MODES)));
    EXPECT_FALSE(FrameIsShown(Child(UI_NAME_CHILD_LABEL)));
    EXPECT_EQ(Mode(), 2u);
    // The lines come in display order, not by number: check 2 is last and the mode's own checks
    // stand before it.
    EXPECT_EQ(ShownChecks(), (std::vector<unsigned>{0, 1, 4, 2}));
    EXPECT_TRUE(FrameIsShown(Child(UI_NAME_CHILD_HINT)));  // English: text 1176
    Create(NAME_CREATOR_CHARACTER, 1);
    EXPECT_TRUE(FrameIsShown(Child(UI_NAME_CHILD_MODES)));
    EXPECT_TRUE(FrameIsShown(Child(UI_NAME_CHILD_LABEL)));
}

TEST_F(UiNameCreatorTest, EachModeShowsItsRuleLinesAndHint) {
    Create(NAME_CREATOR_CHARACTER, 1);  // Korean, then English
    EXPECT_EQ(Mode(), 4u);
    EXPECT_EQ(ShownChecks(), (std::vector<unsigned>{0, 1, 3, 2}));
    PickMode(1);
    EXPECT_EQ(Mode(), 2u);
    EXPECT_EQ(ShownChecks(), (std::vector<unsigned>{0, 1, 4, 2}));  // the native line is hidden
    EXPECT_EQ(g_changes, 1u);

    Create(NAME_CREATOR_CHARACTER, 5);  // Simplified Chinese: no hint
    EXPECT_EQ(Mode(), 0u);
    EXPECT_EQ(ShownChecks(), (std::vector<unsigned>{0, 1, 3, 5, 2}));
    EXPECT_FALSE(FrameIsShown(Child(UI_NAME_CHILD_HINT)));

    Create(NAME_CREATOR_GUILD_TAG, 0);
    EXPECT_EQ(ShownChecks(), (std::vector<unsigned>{0, 1, 5, 2}));
    EXPECT_FALSE(FrameIsShown(Child(UI_NAME_CHILD_HINT)));
    // The mask and the expected value differ by 0xC000, so those two style bits must be off while
    // the other bits of the mask are on.
    EXPECT_EQ(FrameTestStyles(Child(UI_NAME_CHILD_EDIT), 0x92E300), 0x922300u);  // no case folding
}

TEST_F(UiNameCreatorTest, TheRuleLinesFollowEveryChange) {
    Create(NAME_CREATOR_CHARACTER, 0);
    // Empty: too short and no space.
    EXPECT_EQ(Valid(), 0u);
    // Check 0 is the upper length limit, which an empty name meets. Check 1 is the lower limit,
    // which it does not.
    EXPECT_TRUE(Passed(0));
    EXPECT_FALSE(Passed(1));
    EXPECT_FALSE(Passed(4));
    EXPECT_TRUE(Passed(2));

    Type(L"John Smith");
    EXPECT_EQ(Valid(), 1u);
    for (unsigned check : {0u, 1u, 4u, 2u})
        EXPECT_TRUE(Passed(check)) << check;
    const TextParam vacant[] = {{TEXT_PARAM_NUM1, 9, nullptr}, {}};  // 19 - 10
    EXPECT_EQ(LengthMessage(), TextEncodeParams(1171, vacant));
    EXPECT_EQ(g_changes, 1u);

    Type(L"Jo Bob1");  // a digit and ...
    EXPECT_FALSE(Passed(2));
    Type(L"Jo B\u00f6b");  // ... a foreign character fail the same line
    EXPECT_FALSE(Passed(2));
    EXPECT_EQ(Valid(), 0u);

    Type(L"Abcdefghijklmnop Qrstuv");  // 23 characters: too long
    EXPECT_FALSE(Passed(0));
    EXPECT_EQ(LengthMessage(), TextEncodeId(1173));
    wchar_t name[8];
    // The buffer's size in characters travels in the first pointer. Eight places hold seven
    // letters and the terminator, so the name is cut to fit, while the length message below still
    // reports all 23.
    FrameSendMsg(m_ctl, UI_NAME_MSG_GET_NAME, (void*)8, name);
    EXPECT_STREQ(name, L"Abcdefg");
    uint32_t length = 0;
    FrameSendMsg(m_ctl, UI_NAME_MSG_GET_LENGTH, nullptr, &length);
    EXPECT_EQ(length, 23u);
}

TEST_F(UiNameCreatorTest, AnEmptyTagFailsOnlyItsLength) {
    Create(NAME_CREATOR_GUILD_TAG, 0);
    EXPECT_FALSE(Passed(1));
    EXPECT_TRUE(Passed(0));
    // Unlike check 4 for a character name, check 5 passes on empty text, so the length alone makes
    // the tag invalid and two letters are enough to mend it.
    EXPECT_TRUE(Passed(5));
    EXPECT_TRUE(Passed(2));
    EXPECT_EQ(Valid(), 0u);
    Type(L"AB");
    EXPECT_EQ(Valid(), 1u);
}

}  // namespace
