// The drop-down list: its selection, the pop-up opened and closed by clicks
// and keys, choosing a row, type-ahead and where the pop-up opens.
#include <string>

#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctllist.h"
#include "base/rtl/str.h"
#include "engine/controls/tests/ctltest.h"

namespace {

class DropList : public ControlTest {
protected:
    // Items "alpha", "Bravo", "brick", "charlie" as coded text decoded to "[...]"
    // by the test decoder: the texts start with "[".
    FrameId Drop(FrameVec2 at = {100, 300}, unsigned style = CTL_STYLE_TABSTOP) {
        const FrameId id = Make(CtlDropListProc, at, {160, 20}, style);
        for (const wchar_t* text : {L"alpha", L"Bravo", L"brick", L"charlie"})
            CtlDropListAddItem(id, text, (uint32_t)text[1]);
        DeliverDecodes();
        Render();
        return id;
    }
    static FrameId Popup(FrameId id) { return FrameGetChild(id, CTL_DROPLIST_POPUP); }
    static std::wstring ItemText(FrameId id, unsigned index) {
        wchar_t text[32];
        CtlDropListGetItemText(id, index, 32, text);
        return text;
    }
    // The middle of the pop-up's row, in root units.
    FrameVec2 RowCentre(FrameId id, unsigned row) {
        const FrameRect r = RectOf(Popup(id));
        const float line = FrameGetFontHeight(Popup(id));
        return {(r.x0 + r.x1) / 2, r.y1 - line * ((float)row + 0.5f)};
    }
};

}  // namespace

TEST_F(DropList, CreatedWithStringsSelectsTheFirstAndShowsTextsOnceDecoded) {
    const wchar_t strings[] = L"one\0two\0three\0";
    const FrameId id = Make(CtlDropListProc, {100, 300}, {160, 20}, 0, (uintptr_t)strings);
    EXPECT_EQ(CtlDropListGetCount(id), 3u);
    EXPECT_EQ(CtlDropListGetSelection(id), 0u);
    EXPECT_EQ(ItemText(id, 2), L"");
    DeliverDecodes();
    EXPECT_EQ(ItemText(id, 2), L"[three]");
    CtlDropListSetSelection(id, (unsigned)-1);
    EXPECT_EQ(CtlDropListGetSelection(id), 2u);
    EXPECT_TRUE(Codes(id).empty()) << "setting the selection does not notify";
    EXPECT_DEATH(ItemText(id, 3), "msg->index < prop->items.Count\\(\\)");
    const FrameId empty = Make(CtlDropListProc, {100, 300}, {160, 20});
    EXPECT_EQ(CtlDropListGetSelection(empty), CTL_DROPLIST_INDEX_NULL);
    CtlDropListSetSelection(empty, (unsigned)-1);
    EXPECT_EQ(CtlDropListGetSelection(empty), CTL_DROPLIST_INDEX_NULL);
}

// A click opens (8), a second click closes (7); a release over a row chooses
// it (6) and closes; the row already chosen closes without 6.
TEST_F(DropList, ClicksOpenCloseAndChoose) {
    const FrameId id = Drop();
    Click(CentreOf(id));
    EXPECT_TRUE(CtlDropListIsOpen(id));
    EXPECT_EQ(CtlListGetCount(Popup(id)), 4u);
    Render();
    const FrameRect field = RectOf(id), popup = RectOf(Popup(id));
    EXPECT_EQ(popup.y1, field.y0) << "below the field";
    Click(CentreOf(id));
    EXPECT_FALSE(CtlDropListIsOpen(id));
    EXPECT_EQ(Codes(id), (std::vector<unsigned>{CTL_DROPLIST_NOTIFY_OPENED, CTL_DROPLIST_NOTIFY_CLOSED}));
    g_notified.clear();
    Click(CentreOf(id));
    DeliverDecodes();  // the pop-up's rows decode their texts
    Render();
    Render();
    Click(RowCentre(id, 2));
    EXPECT_EQ(CtlDropListGetSelection(id), 2u);
    EXPECT_FALSE(CtlDropListIsOpen(id));
    Click(CentreOf(id));
    DeliverDecodes();  // the pop-up's rows decode their texts
    Render();
    Render();
    Click(RowCentre(id, 2));
    EXPECT_FALSE(CtlDropListIsOpen(id));
    EXPECT_EQ(Params(id, CTL_DROPLIST_NOTIFY_SELECTION), (std::vector<uintptr_t>{2}));
}

// Down opens a closed list; Down again moves the selection and notifies;
// typing picks the first item that starts with the letters typed within a
// second, in any case.
TEST_F(DropList, KeysOpenMoveAndTypeAhead) {
    const FrameId id = Drop();
    FrameSetFocus(id);
    Key(28);
    EXPECT_TRUE(CtlDropListIsOpen(id));
    EXPECT_EQ(CtlDropListGetSelection(id), CTL_DROPLIST_INDEX_NULL);
    Key(28);
    EXPECT_EQ(CtlDropListGetSelection(id), 0u);
    Key(31);
    EXPECT_EQ(CtlDropListGetSelection(id), 0u) << "the first stays";
    for (unsigned key : {(unsigned)'[', (unsigned)'B', (unsigned)'R', (unsigned)'I'})
        Key(key);
    EXPECT_EQ(CtlDropListGetSelection(id), 2u);
    EXPECT_EQ(Params(id, CTL_DROPLIST_NOTIFY_SELECTION), (std::vector<uintptr_t>{0, 1, 2}));
    FrameTimersAdvance(1.01f);
    Key('[');
    Key('C');
    EXPECT_EQ(CtlDropListGetSelection(id), 3u) << "a new search";
    Key(9);
    EXPECT_FALSE(CtlDropListIsOpen(id));
}

TEST_F(DropList, NearTheLowerEdgeThePopupOpensAbove) {
    const FrameId id = Drop({100, 10});
    CtlDropListOpen(id);
    Render();
    EXPECT_EQ(RectOf(Popup(id)).y0, RectOf(id).y1);
}

TEST_F(DropList, ASortFunctionOrdersTheItems) {
    const FrameId id = Drop();
    CtlDropListSetSortFunc(id, [](const wchar_t a[], uint32_t, const wchar_t b[], uint32_t) -> unsigned {
        return StrCmpI(a, b) > 0;  // descending
    });
    EXPECT_EQ(ItemText(id, 0), L"[charlie]");
    EXPECT_EQ(ItemText(id, 3), L"[alpha]");
    EXPECT_EQ(CtlDropListGetItemData(id, 0), (uint32_t)L'h');
}
