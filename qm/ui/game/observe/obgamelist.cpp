// The observer's game list: the observable games by category in a scrolled
// view over the card of the selected game, which takes its height at the
// bottom while that is at most half the list's.
#include <algorithm>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/game/observe/obint.h"
#include "qm/ui/game/observe/obrules.h"

namespace {

enum : unsigned { L_VIEW = 0, L_CARD = 1 };

// Categories are ordered by their code first: 3 against 1 gives 1, and 1 against 3 gives 0. Only
// equal codes fetch the names from the headers, and an empty buffer is compared as an empty
// string.
unsigned CompareCategories(FrameId a, FrameId b) {
    const unsigned ca = FrameGetChildCode(a), cb = FrameGetChildCode(b);
    if (ca != cb)
        return ca > cb;
    TArray<wchar_t> na, nb;
    FrameSendMsg(a, OB_CATEGORY_MSG_NAME, nullptr, &na);
    FrameSendMsg(b, OB_CATEGORY_MSG_NAME, nullptr, &nb);
    return StrCmp(na.Count() ? na.Ptr() : L"", nb.Count() ? nb.Ptr() : L"") > 0;
}

// Two levels of frame lists: the view's page holds the categories by number, and each category
// holds its games by key. m_selected is the one selected game across them all, and the card below
// shows it.
class CObGameList : public CUiCtl {
public:
    void OnCreate(void*) override {
        const FrameId view = FrameCreate(m_frameId, 0x20000, L_VIEW, UiCtlViewProc, 0, L"Categories");
        // The page is itself the frame list of categories and is what Categories() returns, so it
        // has to be created before the sort handler is set.
        CtlViewCreatePage(view, {0, CtlFrameListSelectProc, 0});
        FramePushClass(view, UiCtlBorderProc, 0);
        CtlFrameListSetSortHandler(Categories(), CompareCategories);
        FrameCreate(m_frameId, 0x300, L_CARD, GmObGameCardProc, 0, L"Card");
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        // Notices of the categories come through the view wrapped in FRAME_NOTIFY_EX. In the inner
        // notice childId is the number of the category that sent it.
        if (n->childId != L_VIEW || n->notifyId != FRAME_NOTIFY_EX || !n->notifyParam)
            return;
        const FrameMsgNotify& c = *(const FrameMsgNotify*)n->notifyParam;
        switch (c.notifyId) {
        case OB_CATEGORY_NOTIFY_ACTIVATED: FrameNotify(m_frameId, OB_LIST_NOTIFY_ACTIVATED, 0, nullptr); break;
        case OB_CATEGORY_NOTIFY_FOLDED: FrameNotify(m_frameId, OB_LIST_NOTIFY_FOLDED, 0, nullptr); break;
        case OB_CATEGORY_NOTIFY_PICKED:
            // One selection in the list: the other categories let theirs go.
            for (FrameId cat = CtlFrameListGetItem(Categories(), CTL_FRAMELIST_RELATION_FIRST, 0); cat;
                 cat = CtlFrameListGetItem(Categories(), CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(cat)))
                if (FrameGetChildCode(cat) != c.childId)
                    FrameSendMsg(cat, OB_CATEGORY_MSG_CLEAR_SELECTION, nullptr, nullptr);
            break;
        // While m_quiet is set the selection is taken over but not reported further up, because
        // the one who asked for it gets the key as an answer.
        case OB_CATEGORY_NOTIFY_SELECTED: Select(c.childId, (uint32_t)c.notifyParam, !m_quiet); break;
        default: break;
        }
    }
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float width = c.x1 - c.x0, height = c.y1 - c.y0;
        const FrameId card = Child(L_CARD);
        // Without a selected game the card is not measured and takes no room.
        float cardHeight = m_selected ? FrameMeasure(card, {width, 0}).y : 0;
        // Exactly half is still allowed. In a list 400 high a card of 150 lies at the bottom with
        // 250 left for the view, while a card of 220 is hidden and the view gets all 400.
        if (cardHeight > height / 2)
            cardHeight = 0;
        FrameShow(card, cardHeight > 0);
        if (cardHeight > 0)
            FrameSetRect(card, {c.x0, c.y0}, {width, cardHeight});
        // y grows upwards, so the view starts where the card ends. Its height is kept at 1 or more
        // even when the list has no height to give.
        FrameSetRect(Child(L_VIEW), {c.x0, c.y0 + cardHeight}, {width, std::max(1.f, height - cardHeight)});
    }
    // Takes all the room it is offered; the categories scroll inside it, so their height does not
    // matter here.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = {m.innerWidth, m.innerHeight};
    }

    void Handle(unsigned msg, void* p1, void* p2) {
        switch (msg) {
        case OB_LIST_MSG_ADD: Add(*(const MissionCliObserveGame*)p1); break;
        case OB_LIST_MSG_CLEAR:
            FrameSendMsg(Categories(), CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
            // The selection is reset directly rather than through Select, so clearing sends no
            // selection notice to the parent.
            m_selected = 0;
            FrameSendMsg(Child(L_CARD), OB_CARD_MSG_SHOW, nullptr, nullptr);
            break;
        case OB_LIST_MSG_KEYS:
            ASSERT_TEXT(p2, "gameKeys");
            // The filter and the vector are passed on untouched. Each category appends its keys,
            // so they come out category by category in the order shown.
            for (FrameId cat = CtlFrameListGetItem(Categories(), CTL_FRAMELIST_RELATION_FIRST, 0); cat;
                 cat = CtlFrameListGetItem(Categories(), CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(cat)))
                FrameSendMsg(cat, OB_CATEGORY_MSG_KEYS, p1, p2);
            break;
        case OB_LIST_MSG_REMOVE: Remove((uint32_t)(uintptr_t)p1); break;
        case OB_LIST_MSG_SELECT_FIRST: {
            uint32_t key = 0;
            // Tries the categories in order until one answers with a key. Hidden categories are
            // skipped, and those without games answer 0.
            for (FrameId cat = CtlFrameListGetItem(Categories(), CTL_FRAMELIST_RELATION_FIRST, 0); cat && !key;
                 cat = CtlFrameListGetItem(Categories(), CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(cat))) {
                if (!FrameIsShown(cat))
                    continue;
                // Selecting makes the category send its notices, which run back through
                // OnChildNotify into Select during this call. The flag is therefore set only
                // around the send.
                m_quiet = true;
                FrameSendMsg(cat, OB_CATEGORY_MSG_SELECT_FIRST, nullptr, &key);
                m_quiet = false;
            }
            // The answer is m_selected, which Select updated on the way, and not the local key,
            // which only ends the loop.
            if (p2)
                *(uint32_t*)p2 = m_selected;
            break;
        }
        default: break;
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    FrameId Categories() const { return CtlViewGetPage(Child(L_VIEW)); }
    void Add(const MissionCliObserveGame& game) {
        const unsigned category = ObCategoryOf(game.kind, game.event);
        FrameId item = CtlFrameListGetItemFrameId(Categories(), category);
        // A category comes into being with its first game; Remove drops it again when it is empty.
        if (!item) {
            TArray<wchar_t> name;
            ObCategoryName(&name, category, game.kind, game.event);
            // Both the name and create are locals that the category reads through pointers in its
            // OnCreate, so they have to live until the item has been added.
            const ObCategoryCreate create = {category, name.Ptr()};
            item = CtlFrameListAddItem(Categories(), {0, category, GmObGameCategoryProc, (uintptr_t)&create});
        }
        FrameSendMsg(item, OB_CATEGORY_MSG_ADD, (void*)&game, nullptr);
    }
    void Remove(uint32_t key) {
        // Emptied categories are noted first and removed after the walk, since each step finds its
        // successor from the code of the current category, which must still be in the list.
        std::vector<unsigned> emptied;
        for (FrameId cat = CtlFrameListGetItem(Categories(), CTL_FRAMELIST_RELATION_FIRST, 0); cat;
             cat = CtlFrameListGetItem(Categories(), CTL_FRAMELIST_RELATION_NEXT, FrameGetChildCode(cat))) {
            FrameSendMsg(cat, OB_CATEGORY_MSG_REMOVE, (void*)(uintptr_t)key, nullptr);
            uint32_t empty = 0;
            FrameSendMsg(cat, OB_CATEGORY_MSG_IS_EMPTY, nullptr, &empty);
            if (empty)
                emptied.push_back(FrameGetChildCode(cat));
        }
        for (unsigned category : emptied)
            FrameSendMsg(Categories(), CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)category, nullptr);
        // When the selected game goes, the selection falls back to none, the card is told so and
        // the parent is notified with key 0.
        if (key == m_selected)
            Select(OB_CATEGORY_NONE, 0, true);
    }
    // The single path for a changed selection. The new key is stored first, as OnLayout decides by
    // it whether the card gets room, and the notice goes last, so the parent finds the list
    // already up to date. Key 0 clears the category selection and sends the card an empty value,
    // as the clear message does.
    void Select(unsigned category, uint32_t key, bool notify) {
        m_selected = key;
        if (key && category != OB_CATEGORY_NONE)
            CtlFrameListSelectItem(Categories(), category);
        else
            CtlFrameListClearSelection(Categories());
        FrameSendMsg(Child(L_CARD), OB_CARD_MSG_SHOW, (void*)(uintptr_t)key, nullptr);
        // Another game can make the card taller or shorter, and no game removes it, so the split
        // between card and view is worked out again.
        FrameInvalidateLayout(m_frameId);
        if (notify)
            FrameNotify(m_frameId, OB_LIST_NOTIFY_SELECTED, key, nullptr);
    }
    // Key of the selected game, 0 for none.
    uint32_t m_selected = 0;
    bool m_quiet = false;
};

}  // namespace

int GmObGameListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // As with the categories, the range test relies on the list's messages being numbered in one
    // run from ADD to SELECT_FIRST.
    if (hdr->param && *hdr->param && hdr->msgId >= OB_LIST_MSG_ADD && hdr->msgId <= OB_LIST_MSG_SELECT_FIRST) {
        UiCtlInstance::Ptr<CObGameList>(*hdr)->Handle(hdr->msgId, p1, p2);
        return 0;
    }
    return UiCtlInstanceProc<CObGameList>(hdr, p1, p2);
}
