// A category of the observer's list: its collapsible header over its games,
// the newest first. Whether it starts collapsed is the category's kept state.
#include <algorithm>
#include <vector>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlgroupheader.h"
#include "qm/ui/game/observe/obint.h"
#include "qm/ui/game/observe/obrules.h"

namespace {

// Child codes, given to FrameCreate and used again by Child() and as childId in OnChildNotify.
enum : unsigned { C_HEADER = 0, C_GAMES = 1 };

// Both frames are items of the games list, whose child code is the game's key, so the key leads
// back to the table entry. The result is 1 only when a has more minutes than b: 12 against 5 gives
// 1, while 5 against 12 and equal minutes give 0.
unsigned CompareGames(FrameId a, FrameId b) {
    const MissionCliObserveGame* lhs = MissionCliFindObserveEntry(FrameGetChildCode(a));
    const MissionCliObserveGame* rhs = MissionCliFindObserveEntry(FrameGetChildCode(b));
    // A game the table no longer holds is on its way out of the list.
    if (!lhs || !rhs)
        return 0;
    return lhs->minutes > rhs->minutes;
}

// The shown state of the games list doubles as the expanded state: OnLayout, OnMeasure and the key
// query all read it with FrameIsShown. Orders from the list above arrive through Handle, and news
// goes back up through FrameNotify.
class CObGameCategory : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // createParam points at the create value, which is itself a pointer to the
        // ObCategoryCreate, hence the two levels that are checked here and followed on the next
        // line.
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "msg.createParam");
        const ObCategoryCreate& create = **(const ObCategoryCreate* const*)createParam;
        m_category = create.category;
        FrameCreate(m_frameId, 0x300, C_HEADER, UiCtlGroupHeaderProc, (uintptr_t)create.name, L"Header");
        const FrameId games = FrameCreate(m_frameId, 0x300, C_GAMES, CtlFrameListSelectProc, 0, L"Games");
        CtlFrameListSetSortHandler(games, CompareGames);
        // The state is kept as collapsed but used as expanded, so it is inverted here and again
        // when the header is toggled.
        const bool expanded = !ObCategoryCollapsed(m_category);
        // The header's open mark and the visibility of the games are separate states, so both are
        // set from the same value.
        FrameSendMsg(Child(C_HEADER), UI_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)expanded, nullptr);
        FrameShow(games, expanded);
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId == C_HEADER && n->notifyId == UI_GROUP_HEADER_NOTIFY_TOGGLED) {
            const bool expanded = n->notifyParam != 0;
            // The state is stored and the games shown or hidden before FOLDED goes out, because
            // the window answers that notice by asking for the collapsed keys, and the answer
            // depends on whether the games are shown.
            ObCategorySetCollapsed(m_category, !expanded);
            FrameShow(Child(C_GAMES), expanded);
            FrameInvalidateLayout(m_frameId);
            FrameContentSizeChanged(m_frameId);
            FrameNotify(m_frameId, OB_CATEGORY_NOTIFY_FOLDED, expanded, nullptr);
            return;
        }
        if (n->childId != C_GAMES)
            return;
        // An entry's own notice comes through the frame list wrapped in FRAME_NOTIFY_EX, with
        // notifyParam pointing at the inner notice. The selection notice below comes from the list
        // itself and is not wrapped.
        if (n->notifyId == FRAME_NOTIFY_EX && n->notifyParam &&
            ((const FrameMsgNotify*)n->notifyParam)->notifyId == OB_ENTRY_NOTIFY_ACTIVATED) {
            // No key goes along: the window acts on the game it already holds as selected.
            FrameNotify(m_frameId, OB_CATEGORY_NOTIFY_ACTIVATED, 0, nullptr);
        } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
            // The list lets the other categories' selections go, which may take this one with it.
            FrameNotify(m_frameId, OB_CATEGORY_NOTIFY_PICKED, 0, nullptr);
            // SELECTED carries the game's key and follows PICKED, so the other categories have
            // been told to clear before the new key is reported.
            if (FrameIsValid(m_frameId) && !FrameIsDestroying(m_frameId))
                FrameNotify(m_frameId, OB_CATEGORY_NOTIFY_SELECTED, n->notifyParam, nullptr);
        }
    }
    // y grows upwards, so the header hangs from y1 and the games follow below it. With y1 at 200,
    // a header of 20 and games of 150, the header starts at y 180 and the games at y 30.
    void OnLayout(void* p1) override {
        const FrameRect& c = ((const FrameMsgLayout*)p1)->client;
        const float width = c.x1 - c.x0, header = UiCtlGroupHeaderHeight(Child(C_HEADER), width);
        FrameSetRect(Child(C_HEADER), {c.x0, c.y1 - header}, {width, header});
        if (FrameIsShown(Child(C_GAMES))) {
            const FrameVec2 s = FrameMeasure(Child(C_GAMES), {width, 0});
            FrameSetRect(Child(C_GAMES), {c.x0, c.y1 - header - s.y}, {width, s.y});
        }
    }
    // Adds up the same heights that OnLayout places, at the same width. A header of 20 over games
    // of 150 asks for 170 when expanded and 20 when collapsed.
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        float height = UiCtlGroupHeaderHeight(Child(C_HEADER), m.innerWidth);
        if (FrameIsShown(Child(C_GAMES)))
            height += FrameMeasure(Child(C_GAMES), {m.innerWidth, 0}).y;
        *m.result = {m.innerWidth, height};
    }

    // p1 carries the input and p2 the place for an answer; the key, the filter and the game
    // pointer all travel in p1.
    void Handle(unsigned msg, void* p1, void* p2) {
        const FrameId games = Child(C_GAMES);
        switch (msg) {
        case OB_CATEGORY_MSG_CLEAR_SELECTION: CtlFrameListClearSelection(games); break;
        case OB_CATEGORY_MSG_ADD: {
            ASSERT_TEXT(p1, "msg.data");
            const MissionCliObserveGame* game = (const MissionCliObserveGame*)p1;
            // The key becomes the item's code, which the sort handler, the removal and the
            // selection all rely on. The window sends only games whose key it did not find in the
            // list.
            CtlFrameListAddItem(games, {0, game->key, GmObGameEntryProc, (uintptr_t)game});
            FrameContentSizeChanged(m_frameId);
            break;
        }
        case OB_CATEGORY_MSG_KEYS: {
            ASSERT_TEXT(p2, "gameKeys");
            const unsigned type = (unsigned)(uintptr_t)p1;
            const bool expanded = FrameIsShown(games);
            // A category that does not match the filter adds nothing. Any other type, such as
            // OB_KEYS_ALL, passes both tests and takes the games whether shown or not.
            if ((type == OB_KEYS_COLLAPSED && expanded) || (type == OB_KEYS_EXPANDED && !expanded))
                break;
            unsigned code = 0;
            // Each step finds the next item from the code of the last one and overwrites that
            // code. The keys are appended without clearing the vector, so one vector can collect
            // from several categories in turn.
            for (FrameId item = CtlFrameListGetItem(games, CTL_FRAMELIST_RELATION_FIRST, 0, &code); item;
                 item = CtlFrameListGetItem(games, CTL_FRAMELIST_RELATION_NEXT, code, &code))
                ((std::vector<uint32_t>*)p2)->push_back(code);
            break;
        }
        case OB_CATEGORY_MSG_IS_EMPTY:
            ASSERT_TEXT(p2, "isEmpty");
            *(uint32_t*)p2 = CtlFrameListIsEmpty(games);
            break;
        case OB_CATEGORY_MSG_NAME:
            ASSERT_TEXT(p2, "name");
            FrameSendMsg(Child(C_HEADER), UI_GROUP_HEADER_MSG_GET_NAME, nullptr, p2);
            break;
        case OB_CATEGORY_MSG_SELECTED: {
            ASSERT_TEXT(p2, "selectedGameKey");
            // An answer of 0 means that nothing is selected, which is why 0 stands for no game
            // throughout the list.
            unsigned code = 0;
            *(uint32_t*)p2 = CtlFrameListGetSelection(games, &code) ? code : 0;
            break;
        }
        case OB_CATEGORY_MSG_REMOVE: {
            const unsigned key = (unsigned)(uintptr_t)p1;
            // The list sends a removal to each category without knowing which one holds the game,
            // so a key not found here is normal and leaves the size alone.
            if (CtlFrameListGetItemFrameId(games, key)) {
                FrameSendMsg(games, CTL_FRAMELIST_MSG_REMOVE, (void*)(uintptr_t)key, nullptr);
                FrameContentSizeChanged(m_frameId);
            }
            break;
        }
        case OB_CATEGORY_MSG_SELECT_FIRST: {
            // Starts at 0 so that a category without games answers 0, and the list then goes on to
            // the next category.
            unsigned code = 0;
            if (CtlFrameListGetItem(games, CTL_FRAMELIST_RELATION_FIRST, 0, &code))
                CtlFrameListSelectItem(games, code);
            // The answer is optional here, unlike in the queries above, since selecting is an
            // effect in itself.
            if (p2)
                *(uint32_t*)p2 = code;
            break;
        }
        case OB_CATEGORY_MSG_SELECT: {
            const unsigned key = (unsigned)(uintptr_t)p1;
            unsigned selected = 0;
            // Key 0 clears the selection, and a key that is already selected is left as it is.
            if (!key)
                CtlFrameListClearSelection(games);
            else if (!CtlFrameListGetSelection(games, &selected) || selected != key)
                CtlFrameListSelectItem(games, key);
            break;
        }
        default: break;
        }
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // The number under which the collapsed state is read and stored; it is set in OnCreate.
    unsigned m_category = OB_CATEGORY_NONE;
};

}  // namespace

int GmObGameCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // The instance pointer sits behind hdr->param and is tested first, as Handle needs a live
    // object. The range test relies on the category messages being numbered without foreign ones
    // between CLEAR_SELECTION and SELECT, so a new message has to fall inside that range to reach
    // Handle.
    if (hdr->param && *hdr->param && hdr->msgId >= OB_CATEGORY_MSG_CLEAR_SELECTION &&
        hdr->msgId <= OB_CATEGORY_MSG_SELECT) {
        UiCtlInstance::Ptr<CObGameCategory>(*hdr)->Handle(hdr->msgId, p1, p2);
        return 0;
    }
    return UiCtlInstanceProc<CObGameCategory>(hdr, p1, p2);
}
