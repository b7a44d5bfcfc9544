// The character action menu's button, its drop-down and the drop-down's
// items. The button is the game's push button, checked while open; the
// drop-down hangs below it, left aligned, one item per allowed action in
// action order.
#include "qm/ui/game/gmcharaction.h"

#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictl.h"

namespace {

// Routes mouse input on the button to one outcome, a picked action reported to the owner. A press
// opens the list and builds one item per allowed bit; the pick then comes either from an item's
// own click notification or from a drag that the button tracks itself by hit testing. Both ways
// end in Pick, which closes the list before it notifies the owner. The action number ties the
// parts together: it is the bit in the allowed mask, the index into this table and the item's code
// in the list, so all three must keep the same order.
const unsigned ACTION_TEXTS[GM_CHAR_ACTIONS] = {443, 439, 440, 441, 442, 445};
const unsigned CHILD_MENU = 100;
// Six actions give (1 << 6) - 1 = 0x3f. Masking with it drops higher bits, so a nonzero m_allowed
// means that at least one real action is offered.
const uint32_t ALL_ACTIONS = (1u << GM_CHAR_ACTIONS) - 1;
const uint32_t COLOUR_ITEM = 0xfff0f0f0, COLOUR_HOT = 0xffffeab8, COLOUR_PANEL = 0xff182038, COLOUR_FACE = 0xff3a4a78,
               COLOUR_FACE_OPEN = 0xff6a7ab8, COLOUR_FACE_OFF = 0xff404040;
const unsigned CHILD_FACE = 0;
const unsigned ITEM_MSG_HOT = 70;  // p1: hot
const unsigned ITEM_NOTIFY_CLICKED = 6;
const float DRAG_START = 4, MENU_WIDTH_MAX = 300;
const unsigned TEXT_LITERAL = 8;

// Lives on Open's stack while an item is added. The item reads it in OnCreate and keeps no pointer
// to it.
struct ItemCreate {
    unsigned action;
    const wchar_t* name;
};

// An action of the drop-down: its text with the character's name as it is.
class CCharActionItem : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        // The create parameter arrives as a pointer to a slot that holds the real pointer, hence
        // the two dereferences here and in the button.
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "createParam");
        const ItemCreate& c = *(const ItemCreate*)*(const uintptr_t*)createParam;
        ASSERT_TEXT(c.action < GM_CHAR_ACTIONS, "createParam.action < CHAR_ACTIONS");
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, c.name}, {}};
        FrameCreate(m_frameId, 0x20280, 0, CtlTextProc, (uintptr_t)TextEncodeParams(ACTION_TEXTS[c.action], params), L"Text");
        Colour();
    }
    void OnMouseOver(void*) override { SetHot(true); }
    // Tells only the list that holds the item. The button receives it wrapped in a FRAME_NOTIFY_EX
    // and takes the action from the inner childId.
    void OnMouseUp(void* p1) override {
        if (((const FrameMsgMouse*)p1)->button == 0)
            FrameNotify(m_frameId, ITEM_NOTIFY_CLICKED, 0, nullptr);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        // The sizes are clamped to 1, so a client area of 2 units or less never gives the text a
        // zero or negative size.
        FrameSetRect(FrameGetChild(m_frameId, 0), {1, 2}, {std::max(1.f, l.clientWidth - 2), std::max(1.f, l.clientHeight - 2)});
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // The 2 units taken off the width here are added back to the result, matching the inset
        // that OnLayout applies.
        const FrameVec2 s = FrameMeasure(FrameGetChild(m_frameId, 0), {std::max(1.f, m.innerWidth - 2), 0});
        *m.result = {s.x + 2, s.y + 2};
    }
    // Reached from the pointer moving over the item and from the button's ITEM_MSG_HOT during a
    // drag. An unchanged value returns early, so the text is not sent its colour again.
    void SetHot(bool hot) {
        if (hot == m_hot)
            return;
        m_hot = hot;
        Colour();
    }

private:
    void Colour() {
        const uint32_t c = m_hot ? COLOUR_HOT : COLOUR_ITEM;
        FrameSendMsg(FrameGetChild(m_frameId, 0), CTLTEXT_MSG_SET_COLOR, (void*)&c, nullptr);
    }
    bool m_hot = false;
};

int ItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // Handled ahead of the class dispatch because p1 is a plain flag here, null for off. With no
    // instance stored in the header's slot the message is dropped.
    if (hdr->msgId == ITEM_MSG_HOT) {
        if (hdr->param && *hdr->param)
            UiCtlInstance::Ptr<CCharActionItem>(*hdr)->SetHot(p1 != nullptr);
        return 0;
    }
    return UiCtlInstanceProc<CCharActionItem>(hdr, p1, p2);
}

// A frame's background in one colour.
void Patch(FrameId frame, const void* buildContent, uint32_t colour) {
    const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)buildContent;
    // Content is built per layer; adding the texture when the background is not being rebuilt
    // would be needless work on a layer still in place.
    if (!(build.invalidLayers & 1u << FRAME_LAYER_BACKGROUND))
        return;
    HGrTexture patch = GrTextureCreateSolid(colour);
    FrameAddTexture(frame, build.frame, patch, {0, 0}, {1, 1}, FRAME_LAYER_BACKGROUND);
    // The handle created above belongs to this function, so each call that creates one also closes
    // it.
    HandleCloseSafe(HandleToRec(patch));
}

// The drop-down: the frame list of the items on a panel of its own.
class CCharActionMenu : public CUiCtl {
public:
    void OnBuildContent(void* p1) override { Patch(m_frameId, p1, COLOUR_PANEL); }
};

int MenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The frame list stays the base procedure, which gives the menu its items and their stacking;
    // the class on top only paints the panel.
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlFrameListProc;
        return 0;
    }
    return UiCtlInstanceProc<CCharActionMenu>(hdr, p1, p2);
}

// Encoded on the first call and shared by all buttons. The array is not changed afterwards, so the
// returned pointer stays good for later calls.
const wchar_t* Face() {
    static TArray<wchar_t> s_face;
    if (!s_face.Count()) {
        const TextParam params[] = {{TEXT_PARAM_STR1, 0, L"..."}, {}};
        TextBufferEncodeParams(&s_face, TEXT_LITERAL, params);
    }
    return s_face.Ptr();
}

// Owns the open or closed state only indirectly: the menu is open exactly when the child
// CHILD_MENU exists, so no separate flag can disagree with it.
class CCharAction : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        ASSERT_TEXT(createParam && *(const uintptr_t*)createParam, "createParam");
        const GmCharActionCreate& c = *(const GmCharActionCreate*)*(const uintptr_t*)createParam;
        m_allowed = c.allowed & ALL_ACTIONS;
        // The name is copied because the items that show it are built later, at each opening, when
        // the creator's string may be gone. A null name becomes an empty one.
        StrCopy(m_name, c.name ? c.name : L"", GM_CHAR_ACTION_NAME_CHARS);
        FrameCreate(m_frameId, 0x80300, CHILD_FACE, CtlTextProc, (uintptr_t)Face(), L"Face");
        FrameEnable(m_frameId, m_allowed != 0);
    }
    // The button's face: lit while its menu is open, grey while it offers nothing.
    void OnBuildContent(void* p1) override {
        Patch(m_frameId, p1, !m_allowed ? COLOUR_FACE_OFF : Menu() ? COLOUR_FACE_OPEN : COLOUR_FACE);
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        const FrameVec2 s = FrameMeasure(FrameGetChild(m_frameId, CHILD_FACE), {m.innerWidth, 0});
        *m.result = {s.x + 8, s.y + 4};
    }
    // Acts on the press, not the release, so that one held press can open the menu and go on as a
    // drag. A press while it is open closes it.
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        if (mouse.button != 0)
            return;
        if (Menu()) {
            Close();
        } else if (m_allowed) {
            Open();
            // The press point is the origin for the drag distance. Clearing m_dragging makes each
            // opening start below the threshold again.
            m_press = {mouse.x, mouse.y};
            m_dragging = false;
        }
    }
    void OnMouse(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        if (!(mouse.buttonState & 1) || !Menu())
            return;
        // The threshold counts only until the drag has begun. A move of (2, 3) gives 13, under 16,
        // and is ignored; (0, 4) gives 16 and starts it. After that, moving back near the press
        // still tracks.
        if (!m_dragging && !GmCharActionDragStarts(mouse.x - m_press.x, mouse.y - m_press.y))
            return;
        const unsigned hot = ItemAt(mouse.x, mouse.y);
        // Messages go out only when the item changes. Outside the items hot is
        // GM_CHAR_ACTION_NONE, for which Item gives 0, so the old item is cooled and none is lit.
        if (hot != m_hot) {
            if (const FrameId old = Item(m_hot))
                FrameSendMsg(old, ITEM_MSG_HOT, nullptr, nullptr);
            if (const FrameId now = Item(hot))
                FrameSendMsg(now, ITEM_MSG_HOT, (void*)(uintptr_t)1, nullptr);
            m_hot = hot;
        }
        m_dragging = true;
    }
    // A release without a drag leaves the menu open, waiting for a click on an item. A drag
    // released outside the items also leaves it open, but ends the tracking.
    void OnMouseUp(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        if (mouse.button != 0 || !m_dragging || !Menu())
            return;
        m_dragging = false;
        const unsigned action = ItemAt(mouse.x, mouse.y);
        if (action < GM_CHAR_ACTIONS)
            Pick(action);
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != CHILD_MENU)
            return;
        // Resetting here rather than in Close covers the menu's destruction by whatever route, and
        // the repaint lets the face drop its open colour.
        if (n->notifyId == FRAME_NOTIFY_DESTROYING) {
            m_hot = GM_CHAR_ACTION_NONE;
            FrameInvalidateContent(m_frameId);
        } else if (n->notifyId == FRAME_NOTIFY_EX && n->notifyParam &&
                   ((const FrameMsgNotify*)n->notifyParam)->notifyId == ITEM_NOTIFY_CLICKED) {
            // The outer notification comes from the menu; the inner one carries the item's code,
            // which Open set to the action number.
            Pick(((const FrameMsgNotify*)n->notifyParam)->childId);
        }
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const FrameId face = FrameGetChild(m_frameId, CHILD_FACE);
        const FrameVec2 f = FrameMeasure(face, {l.clientWidth, 0});
        // Centres the face and keeps it inside the client: a face 30 wide in a client of 100
        // starts at 35, while one wider than the client starts at 0 and is cut to it.
        FrameSetRect(face, {std::max(0.f, (l.clientWidth - f.x) / 2), std::max(0.f, (l.clientHeight - f.y) / 2)},
                     {std::min(f.x, l.clientWidth), std::min(f.y, l.clientHeight)});
        if (const FrameId menu = Menu()) {
            const FrameVec2 s = FrameMeasure(menu, {MENU_WIDTH_MAX, 0});
            // The y axis points up, so a menu 120 high placed at -120 has its top edge at the
            // button's bottom edge.
            FrameSetRect(menu, {0, -s.y}, s);
        }
    }

private:
    FrameId Menu() const { return FrameGetChild(m_frameId, CHILD_MENU); }
    // Gives 0 when the menu is closed or the action is out of range, so m_hot can be passed
    // without a check.
    FrameId Item(unsigned action) const {
        const FrameId menu = Menu();
        return menu && action < GM_CHAR_ACTIONS ? CtlFrameListGetItemFrameId(menu, action) : 0;
    }
    // The first item whose rectangle holds the point (the button's units), none when none does.
    unsigned ItemAt(float x, float y) const {
        for (unsigned action = 0; action < GM_CHAR_ACTIONS; ++action) {
            const FrameId item = Item(action);
            if (!item)
                continue;
            FrameVec2 position, size, parentSize;
            FrameGetGeometry(item, &position, &size, &parentSize, nullptr);
            // The point is mapped into the item's own units, so only the item's size is needed.
            // The far edges are excluded, which keeps a shared edge from belonging to two items.
            const FrameVec2 at = FrameMapPoint(m_frameId, {x, y}, item);
            if (at.x >= 0 && at.y >= 0 && at.x < size.x && at.y < size.y)
                return action;
        }
        return GM_CHAR_ACTION_NONE;
    }
    void Open() {
        const FrameId menu = FrameCreate(m_frameId, 0x4028, CHILD_MENU, MenuProc, 0, L"Actions");
        if (!menu)
            return;
        unsigned count = 0;
        for (unsigned action = 0; action < GM_CHAR_ACTIONS; ++action) {
            if (!(m_allowed & 1u << action))
                continue;
            const ItemCreate item = {action, m_name};
            CtlFrameListAddItem(menu, {0, action, ItemProc, (uintptr_t)&item});
            ++count;
        }
        m_hot = GM_CHAR_ACTION_NONE;
        // OnLayout is what sizes and places the menu, so the new child needs a layout pass; the
        // content pass repaints the face as open.
        FrameInvalidateLayout(m_frameId);
        FrameInvalidateContent(m_frameId);
        LogPrintf(LOG_INFO, "CharAction: the menu of %u actions opened", count);
    }
    void Close() {
        if (const FrameId menu = Menu())
            FrameDestroy(menu);
    }
    // Closing runs destruction notifications and the owner may react by destroying the button. The
    // frame id is therefore copied first, no member is touched after Close, and the owner is
    // notified last, only if the button still exists.
    void Pick(unsigned action) {
        ASSERT_TEXT(action < GM_CHAR_ACTIONS, "action < CHAR_ACTIONS");
        const FrameId self = m_frameId;
        Close();
        LogPrintf(LOG_INFO, "CharAction: action %u picked", action);
        if (FrameIsValid(self))
            FrameNotify(self, GM_CHAR_ACTION_NOTIFY_PICKED, action, nullptr);
    }

    uint32_t m_allowed = 0;
    wchar_t m_name[GM_CHAR_ACTION_NAME_CHARS] = {};
    // The item lit by drag tracking; the highlight an item gives itself under the pointer is not
    // recorded here.
    unsigned m_hot = GM_CHAR_ACTION_NONE;
    FrameVec2 m_press = {};
    bool m_dragging = false;
};


}  // namespace

bool GmCharActionDragStarts(float dx, float dy) {
    return dx * dx + dy * dy >= DRAG_START * DRAG_START;
}

int GmCharActionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    return UiCtlInstanceProc<CCharAction>(hdr, p1, p2);
}
