// The edit field with a candidate list: filtering, completion in place, the
// walk with Up and Down, candidate updates, the pop-up's focus rules and
// placement, and a candidate series that is not well formed.
#include <string>
#include <vector>

#include "engine/controls/ctleditautocomplete.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextselectable.h"
#include "engine/controls/ctlview.h"
#include "engine/controls/tests/decodeasis.h"
#include "engine/controls/tests/edittest.h"
#include "engine/controls/tests/shownitems.h"

namespace {

class AutoComplete : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        FrameTextSetDecoder(&TEST_DECODE_AS_IS);  // the candidates read as they are
    }

    FrameId Field(unsigned style = 0, FrameVec2 at = {10, 400}) {
        const FrameId id = Make(CtlEditAutoCompleteProc, at, {200, 28}, style);
        Render();
        return id;
    }
    // Strings one after the other, each terminated.
    static void SetCandidates(FrameId id, const std::vector<std::wstring>& strings) {
        std::wstring series;
        for (const std::wstring& s : strings)
            series += s + L'\0';
        CtlEditAutoCompleteSetCandidates(id, series.c_str(), (unsigned)series.size());
    }
    static std::pair<unsigned, unsigned> Selection(FrameId id) { return {Obj(id)->m_caret, Obj(id)->m_anchor}; }
    static FrameId Popup(FrameId id) { return FrameGetChild(id, CHILD_CANDIDATE_LIST); }
    static FrameId List(FrameId id) { return Popup(id) ? CtlViewGetPage(Popup(id)) : 0; }
    static std::vector<std::wstring> Shown(FrameId id) { return ShownItemTexts(List(id)); }
    static std::wstring SelectedText(FrameId id) {
        unsigned code = 0;
        if (!CtlFrameListGetSelection(List(id), &code))
            return L"(none)";
        TArray<wchar_t> text;
        CtlTextSelectableGetText(CtlFrameListGetItemFrameId(List(id), code), &text);
        return text.Ptr();
    }
};

}  // namespace

// Alpha, alpine and Beta with "a" typed: both a-words show, the first one
// completes the field and the completed part is selected; typing on replaces
// it, and Backspace takes the completion away without completing again.
TEST_F(AutoComplete, TypingFiltersAndCompletesInPlace) {
    const FrameId id = Field();
    SetCandidates(id, {L"Beta", L"alpine", L"Alpha"});
    FrameSetFocus(id);
    Type(L"a");
    ASSERT_TRUE(Popup(id));
    EXPECT_EQ(Shown(id), (std::vector<std::wstring>{L"Alpha", L"alpine"}));
    EXPECT_EQ(Text(id), L"Alpha");
    EXPECT_EQ(Selection(id), std::make_pair(5u, 1u));
    Type(L"lpi");
    EXPECT_EQ(Shown(id), (std::vector<std::wstring>{L"alpine"}));
    EXPECT_EQ(Text(id), L"alpine");
    EXPECT_EQ(Selection(id), std::make_pair(6u, 4u));
    Key(EDIT_KEY_BACKSPACE);
    EXPECT_EQ(Text(id), L"alpi");
    EXPECT_EQ(SelectedText(id), L"(none)");
    // Nothing matches: the pop-up stays, empty; an emptied field closes it.
    Type(L"x");
    EXPECT_EQ(Text(id), L"alpix");
    EXPECT_TRUE(Shown(id).empty());
    for (int i = 0; i < 5; ++i)
        Key(EDIT_KEY_BACKSPACE);
    EXPECT_EQ(Text(id), L"");
    EXPECT_FALSE(Popup(id));
    // The edit's own change notifications still reach the parent.
    EXPECT_GE(Count(id, CTL_EDIT_NOTIFY_CHANGED), 6u);
}

// Down and Up walk the shown items and put each in the field; past the last
// one the selection goes and what was typed comes back.
TEST_F(AutoComplete, UpAndDownWalkTheShownItems) {
    const FrameId id = Field();
    SetCandidates(id, {L"Beta", L"alpine", L"Alpha", L"alp"});
    FrameSetFocus(id);
    Type(L"al");
    Key(EDIT_KEY_BACKSPACE);  // the completion goes: "Al" as typed
    EXPECT_EQ(Text(id), L"Al");
    EXPECT_EQ(Shown(id), (std::vector<std::wstring>{L"Alpha", L"alp", L"alpine"}));
    Key(EDIT_KEY_DOWN);
    EXPECT_EQ(SelectedText(id), L"Alpha");
    EXPECT_EQ(Text(id), L"Alpha");
    Key(EDIT_KEY_DOWN);
    Key(EDIT_KEY_DOWN);
    EXPECT_EQ(SelectedText(id), L"alpine");
    Key(EDIT_KEY_DOWN);
    EXPECT_EQ(SelectedText(id), L"(none)");
    EXPECT_EQ(Text(id), L"Al");
    Key(EDIT_KEY_UP);
    EXPECT_EQ(SelectedText(id), L"alpine");
    Key(EDIT_KEY_UP);
    EXPECT_EQ(SelectedText(id), L"alp");
    EXPECT_EQ(Text(id), L"alp");
    // The keys are the list's: the edit's parent hears nothing of them.
    EXPECT_EQ(Count(id, CTL_EDIT_NOTIFY_CHANGED), 3u);
}

// A new series keeps the items of strings given again (same frame, same
// code), adds the new ones and removes the rest from the open pop-up.
TEST_F(AutoComplete, SettingTheCandidatesAgain) {
    const FrameId id = Field(CTL_EDITAC_STYLE_SHOW_ALL);
    SetCandidates(id, {L"one", L"", L"two", L"three"});
    FrameSetFocus(id);
    ASSERT_TRUE(Popup(id)) << "the focus opens the pop-up of a field that shows all";
    EXPECT_EQ(Shown(id), (std::vector<std::wstring>{L"one", L"three", L"two"}));
    // Codes in the order given, empty strings skipped: one 0, two 1, three 2.
    const FrameId two = CtlFrameListGetItemFrameId(List(id), 1);
    ASSERT_TRUE(two);
    SetCandidates(id, {L"TWO", L"four", L"", L""});
    EXPECT_EQ(Shown(id), (std::vector<std::wstring>{L"four", L"two"}));
    EXPECT_EQ(CtlFrameListGetItemFrameId(List(id), 1), two) << "case aside, the same string";
    EXPECT_FALSE(CtlFrameListGetItemFrameId(List(id), 0));
    EXPECT_FALSE(CtlFrameListGetItemFrameId(List(id), 2));
    EXPECT_TRUE(CtlFrameListGetItemFrameId(List(id), 3)) << "codes are never reused";
    // Losing the focus closes the pop-up.
    FrameSetFocus(0);
    EXPECT_FALSE(Popup(id));
}

// A click on an item (on its release) takes its text, all of it selected, and closes the pop-up.
TEST_F(AutoComplete, AClickOnAnItemTakesIt) {
    const FrameId id = Field();
    SetCandidates(id, {L"Gandalf", L"Galadriel"});
    FrameSetFocus(id);
    Type(L"g");
    Render();
    const FrameId item = CtlFrameListGetShownItem(List(id), CTL_FRAMELIST_RELATION_LAST, 0);
    ASSERT_TRUE(item);
    Click(CentreOf(item));
    EXPECT_EQ(Text(id), L"Gandalf");
    EXPECT_EQ(Selection(id), std::make_pair(7u, 0u));
    EXPECT_FALSE(Popup(id));
}

// The pop-up hangs under the field, as wide as it, and goes above it where
// the screen ends.
TEST_F(AutoComplete, ThePopupSitsBelowOrAbove) {
    for (const float y : {400.0f, 5.0f}) {
        const FrameId id = Field(CTL_EDITAC_STYLE_SHOW_ALL, {10, y});
        SetCandidates(id, {L"north", L"south"});
        FrameSetFocus(id);
        Render();
        ASSERT_TRUE(Popup(id));
        const FrameRect field = RectOf(id), popup = RectOf(Popup(id));
        EXPECT_EQ(popup.x0, field.x0);
        EXPECT_EQ(popup.x1, field.x1);
        EXPECT_GT(popup.y1 - popup.y0, 0);
        EXPECT_LE(popup.y1 - popup.y0, 100);
        if (y > 100)
            EXPECT_EQ(popup.y1, field.y0);
        else
            EXPECT_EQ(popup.y0, field.y1);
        FrameDestroy(id);
    }
}

// A series cut short (the last string without its terminator) and a
// candidate longer than the field takes: both are taken as far as they go.
TEST_F(AutoComplete, AnUntidySeries) {
    const FrameId id = Field();
    CtlEditSetMaxChars(id, 5);
    const wchar_t series[] = L"zebra-crossing\0zed";
    CtlEditAutoCompleteSetCandidates(id, series, 17);  // "ze" of "zed"
    CtlEditAutoCompleteSetCandidates(id, nullptr, 0);
    CtlEditAutoCompleteSetCandidates(id, series, 17);
    FrameSetFocus(id);
    Type(L"z");
    EXPECT_EQ(Shown(id), (std::vector<std::wstring>{L"ze", L"zebra-crossing"}));
    EXPECT_EQ(Text(id), L"ze");
    Type(L"eb");
    // Four characters and the terminator: the completion is cut there.
    EXPECT_EQ(Text(id), L"zebr");
    EXPECT_EQ(Selection(id), std::make_pair(4u, 3u));
}
