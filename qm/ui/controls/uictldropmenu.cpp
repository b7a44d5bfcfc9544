// Drop menus, their button and their default entry.
#include "qm/ui/controls/uictldropmenu.h"

#include <algorithm>
#include <cstddef>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "qm/ui/controls/uiart.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlskin.h"
#include "qm/ui/controls/uictltip.h"

namespace {

// A menu is a button child plus a list child that exists only while the menu is open. A click
// toggles the button, which notifies 7 or 6; the menu then creates or destroys the list. After
// creating it the menu notifies its parent, which is the time to add items, since adding needs the
// list. A click on an entry travels through the list back to the menu, which closes the list and
// reports the entry's id. The button's user data marks a list closed since the last pre-render, so
// that one click does not close and reopen it.
const unsigned BIT_HOT = 1, BIT_OPEN = 2;
const float BUTTON_MAX = 24;

// Zero while the menu is closed; the other functions use this as the test for open.
FrameId List(FrameId menu) {
    return FrameGetChild(menu, UI_DROPMENU_CHILD_LIST);
}

FrameId Button(FrameId menu) {
    return FrameGetChild(menu, UI_DROPMENU_CHILD_BUTTON);
}

void Open(FrameId menu) {
    const FrameId button = Button(menu);
    // The list may already have gone by the time the click arrives. The button then turned itself
    // open and sent 7, so its open flag is taken back and no list is made.
    if (FrameGetUserData(button)) {  // the click that just closed it
        FrameSendMsg(button, UI_DROPMENU_BTN_MSG_OPEN, (void*)0, nullptr);
        return;
    }
    ASSERT_TEXT(!List(menu), "!FrameGetChild(thisFrame, CTL_LIST_ENTRIES)");
    const FrameId list = FrameCreate(menu, 0x4028, UI_DROPMENU_CHILD_LIST, CtlFrameListProc, 0);
    FramePushClass(list, UiCtlTipProc, 0);
    FrameSetAnchoredRect(list, {0, 0}, {0, 0}, 0x12);
    // Sent last, when the list exists and the receiver can add items to it.
    FrameNotify(menu, UI_DROPMENU_NOTIFY_OPENED, 0, nullptr);
}

void AddItem(FrameId menu, const UiDropMenuItem* item, bool enabled) {
    ASSERT(item);
    const FrameId list = List(menu);
    ASSERT_TEXT(list, "listFrame");
    // The create parameter points at the record's entryProc field, not at its start.
    // UiCtlDropMenuEntryProc counts on this when it steps back to the record, and so must any
    // other entry procedure.
    const FrameId entry = CtlFrameListAddItem(
        list, {0, 0, item->entryProc ? item->entryProc : UiCtlDropMenuEntryProc, (uintptr_t)&item->entryProc});
    // The id is kept on the entry, where OnChildNotify reads it once the entry is chosen.
    FrameSetUserData(entry, item->id);
    if (!enabled)
        FrameEnable(entry, false);
}

void OnChildNotify(FrameId menu, const FrameMsgNotify& notify) {
    const FrameId button = Button(menu), list = List(menu);
    if (notify.frameId == button) {
        if (notify.notifyId == 7)
            Open(menu);
        else if (notify.notifyId == 6 && list)
            FrameDestroy(list);
        return;
    }
    // The test for a null list also keeps a notification from being matched while the menu is
    // closed.
    if (!list || notify.frameId != list)
        return;
    if (notify.notifyId == FRAME_NOTIFY_EX) {
        // The list wraps the entry's notification in its own, so both layers must be
        // FRAME_NOTIFY_EX before it counts as a choice.
        const FrameMsgNotify* entry = (const FrameMsgNotify*)notify.notifyParam;
        if (entry && entry->notifyId == FRAME_NOTIFY_EX) {
            // Read before the list is destroyed, because the entry goes with it. The parent is
            // told last, after the menu has closed.
            const uint32_t id = (uint32_t)FrameGetUserData(entry->frameId);
            FrameDestroy(list);
            FrameNotify(menu, UI_DROPMENU_NOTIFY_CHOSEN, id, nullptr);
        }
    } else if (notify.notifyId == FRAME_NOTIFY_DESTROYING) {
        // Reached however the list came to be destroyed. The mark holds until the next pre-render,
        // which is why that broadcast is registered here, and the button is put back to its closed
        // look.
        FrameSetUserData(button, 1);
        FrameRegisterBroadcast(menu, FRAME_MSG_PRE_RENDER);
        FrameSendMsg(button, UI_DROPMENU_BTN_MSG_OPEN, (void*)0, nullptr);
    }
}

// Entry: the icon at the left, the text filling the rest.
void EntryUpdate(FrameId entry) {
    const bool enabled = FrameIsEnabled(entry), over = FrameIsMouseOver(entry);
    // Disabled goes before the mouse, so a disabled entry does not light up.
    const uint32_t colour = !enabled ? UI_TEXT_DISABLED : over ? UI_TEXT_SELECTED : UI_TEXT_NORMAL;
    if (const FrameId text = FrameGetChild(entry, 1))
        CtlSendMsg74Arg(text, (uintptr_t)&colour);
    if (const FrameId icon = FrameGetChild(entry, 0))
        FrameSendMsg(icon, 70, (void*)(uintptr_t)(over && enabled), nullptr);
    FrameInvalidateContent(entry);
}

// Entry: as wide as its icon and text with the gaps the layout leaves, as
// high as the taller; the menu's list is as wide as its widest entry.
FrameVec2 EntryMeasure(FrameId entry) {
    // The gaps are 2 at each side and 4 between icon and text, and must match EntryLayout. A 16 by
    // 16 icon with a 60 by 14 text gives 84 by 16. A missing child adds no size, but the gaps
    // stay.
    FrameVec2 size = {2 + 4 + 2, 0};
    for (unsigned code : {0u, 1u})
        if (const FrameId child = FrameGetChild(entry, code)) {
            const FrameVec2 s = FrameMeasureUnbounded(child);
            size.x += s.x;
            size.y = std::max(size.y, s.y);
        }
    return size;
}

// At width 84 the sides leave 2 to 82, a 16 wide icon moves the left edge to 18, the gap to 22,
// and the text gets the remaining 60. Without an icon the text starts at 6.
void EntryLayout(FrameId entry, float width, float height) {
    FrameRect margins = {0, 0, width, height};
    FrameMarginsShrink(2, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT, &margins);
    FrameMarginsParams params = {};
    if (const FrameId icon = FrameGetChild(entry, 0))
        FrameMarginsPlace(icon, FRAME_PLACE_CENTRE | FRAME_PLACE_LEFT | FRAME_PLACE_CONSUME_WIDTH, &margins, &params);
    FrameMarginsShrink(4, FRAME_PLACE_LEFT, &margins);
    // Reset so that nothing from placing the icon carries over to the text.
    params = {};
    if (const FrameId text = FrameGetChild(entry, 1))
        FrameMarginsPlace(text, FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT, &margins, &params);
}

}  // namespace

int UiCtlDropMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId menu = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const UiDropMenuCreate* param = (const UiDropMenuCreate*)*(const uintptr_t*)p1;
        ASSERT_TEXT(param, "msg.createParam");
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FrameCreate(menu, FRAME_STYLE_FILL, UI_DROPMENU_CHILD_BUTTON, param->buttonProc, param->buttonParam);
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY: OnChildNotify(menu, *(const FrameMsgNotify*)p1); break;
    // Ends the mark set when the list closed, and the broadcast with it; from here on a click
    // opens the menu again.
    case FRAME_MSG_PRE_RENDER:
        if (const FrameId button = Button(menu))
            FrameSetUserData(button, 0);
        FrameUnregisterBroadcast(menu, FRAME_MSG_PRE_RENDER);
        break;
    case FRAME_MSG_ENABLE:
        // A disabled menu does not stay open: its list is destroyed before the button is disabled.
        if (!p1 && List(menu))
            FrameDestroy(List(menu));
        FrameEnable(Button(menu), p1 != nullptr);
        break;
    // The list does not count; the menu is as large as its button.
    case FRAME_MSG_MEASURE:
        *((const FrameMsgMeasure*)p1)->result = FrameMeasure(Button(menu), {((const FrameMsgMeasure*)p1)->innerWidth,
                                                                            ((const FrameMsgMeasure*)p1)->innerHeight});
        break;
    case UI_DROPMENU_MSG_ADD: AddItem(menu, (const UiDropMenuItem*)p1, true); break;
    case UI_DROPMENU_MSG_ADD_DISABLED: AddItem(menu, (const UiDropMenuItem*)p1, false); break;
    case UI_DROPMENU_MSG_ADD_FRAME: {
        const FrameId list = List(menu);
        ASSERT_TEXT(list, "listFrame");
        // No id is stored for this frame, unlike in AddItem. Without a procedure in p2 it is a
        // separator.
        CtlFrameListAddItem(list, {0, 1, p2 ? (FrameProc)p2 : UiCtlSeparatorProc, 0});
        break;
    }
    case UI_DROPMENU_MSG_GET_BUTTON: {
        const FrameId button = Button(menu);
        ASSERT_TEXT(button, "buttonFrameId");
        *(FrameId*)p2 = button;
        break;
    }
    // Empties an open list and repeats the opened notification, so the parent fills it by the same
    // code as at opening. A closed menu ignores this.
    case UI_DROPMENU_MSG_REFILL:
        if (const FrameId list = List(menu)) {
            FrameSendMsg(list, CTL_FRAMELIST_MSG_CLEAR, nullptr, nullptr);
            FrameNotify(menu, UI_DROPMENU_NOTIFY_OPENED, 0, nullptr);
        }
        break;
    case UI_DROPMENU_MSG_SET_VALUE:
        FrameSendMsg(Button(menu), UI_DROPMENU_BTN_MSG_VALUE, p1, nullptr);
        break;
    // The menu has no base; only the frame system's own bookkeeping goes on.
    case FRAME_MSG_CLASS_INFO:
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_EXIT:
    case FRAME_MSG_DESTROY: return FrameCallBaseProc(hdr, p1, p2);
    default: break;
    }
    return 0;
}

// Redraws only on a real change and notifies nobody. The menu can therefore clear the open flag
// from inside a notification without starting another.
void CUiCtlDropMenuButton::SetFlag(unsigned bit, bool on) {
    const unsigned flags = on ? m_flags | bit : m_flags & ~bit;
    if (flags == m_flags)
        return;
    m_flags = flags;
    FrameInvalidateContent(m_frameId);
}

void CUiCtlDropMenuButton::SetValue(uint32_t value) {
    if (value == m_value)
        return;
    m_value = value;
    FrameInvalidateContent(m_frameId);
}

void CUiCtlDropMenuButton::OnCreate(void* createParam) {
    if (FrameTestStyles(m_frameId, UI_DROPMENU_BTN_STYLE_INERT))
        FrameSetMouseFlags(m_frameId, 0, 0xFFFFFFFF);
    // createParam points to a word holding the first value, which is later passed to the icon
    // fill.
    m_value = (uint32_t)*(const uintptr_t*)createParam;
}

void CUiCtlDropMenuButton::OnMouseButton(void* p1) {
    const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
    // Only button 0 counts, and only while the mouse is inside.
    if (mouse->button != 0 || !mouse->inside)
        return;
    // The flag is turned before the notification, so the menu's answer, which may clear it again,
    // has the last word.
    m_flags ^= BIT_OPEN;
    FrameInvalidateContent(m_frameId);
    FrameNotify(m_frameId, m_flags & BIT_OPEN ? 7 : 6, 0, nullptr);
}

void CUiCtlDropMenuButton::OnMouseOver(void* p1) {
    SetFlag(BIT_HOT, p1 != nullptr);
}

void CUiCtlDropMenuButton::OnBuildContent(void* p1) {
    const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
    const bool open = m_flags & BIT_OPEN;
    // The masks 1, 2 and 4 stand for layers 0, 1 and 2: face, icon and hover. An inert button has
    // no face.
    if ((build->invalidLayers & 1) && !FrameTestStyles(m_frameId, UI_DROPMENU_BTN_STYLE_INERT))
        FrameAddFill(m_frameId, open ? UI_DROPMENU_FILL_OPEN : UI_DROPMENU_FILL_CLOSED, 0, build->client, 0);
    if (build->invalidLayers & 2)
        FrameAddFill(m_frameId, open ? UI_DROPMENU_FILL_ICON_OPEN : UI_DROPMENU_FILL_ICON_CLOSED, m_value,
                     build->client, 1);
    // No hover while open. The mouse is asked as well as the flag, since UI_DROPMENU_BTN_MSG_HOT
    // can set or clear the flag on its own.
    if ((build->invalidLayers & 4) && !open && ((m_flags & BIT_HOT) || FrameIsMouseOver(m_frameId)))
        FrameAddFill(m_frameId, UI_DROPMENU_FILL_HOVER, 0, build->client, 2);
}

void CUiCtlDropMenuButton::OnMeasure(void* p1) {
    const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
    // A square of the smallest of width, height and 24: 40 by 18 gives 18, 100 by 50 gives 24.
    const float side = std::min({measure->innerWidth, measure->innerHeight, BUTTON_MAX});
    *measure->result = {side, side};
}

int UiCtlDropMenuButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The word is empty until the object exists, so these messages need the test; until then they
    // go to the instance procedure below like the rest.
    if (hdr->param && *hdr->param) {
        CUiCtlDropMenuButton* button = (CUiCtlDropMenuButton*)*hdr->param;
        switch (hdr->msgId) {
        case UI_DROPMENU_BTN_MSG_HOT: button->SetFlag(BIT_HOT, p1 != nullptr); return 0;
        case UI_DROPMENU_BTN_MSG_VALUE: button->SetValue((uint32_t)(uintptr_t)p1); return 0;
        case UI_DROPMENU_BTN_MSG_OPEN: button->SetFlag(BIT_OPEN, p1 != nullptr); return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CUiCtlDropMenuButton>(hdr, p1, p2);
}

int UiCtlDropMenuEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId entry = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(*(const uintptr_t*)p1, "msg.createParam");
        // The record from its second word on: the entry's fields.
        const UiDropMenuItem* item = (const UiDropMenuItem*)(*(const uintptr_t*)p1 - offsetof(UiDropMenuItem, entryProc));
        if (item->iconProc)
            FrameCreate(entry, 0x1300, 0, item->iconProc, item->iconParam);
        if (item->coded) {
            const FrameId text = FrameCreate(entry, 0xA0200, 1, CtlTextProc, 0);
            CtlTextSetCodedText(text, item->coded);
            FrameSendMsg(text, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)0x40, nullptr);
        }
        // Comes after the children are made, since it sets the text's colour and the icon's state.
        EntryUpdate(entry);
        return FrameCallBaseProc(hdr, p1, p2);
    }
    case FRAME_MSG_ENABLE:
    case FRAME_MSG_MOUSE_OVER: EntryUpdate(entry); return 0;
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent* build = (const FrameMsgBuildContent*)p1;
        if (build->invalidLayers & 1)
            UiArtAddHighlighted(entry, build->frame, 0, false, FrameIsMouseOver(entry), nullptr);
        return 0;
    }
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {0, 2, 0, 2}; return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        EntryLayout(entry, layout->clientWidth, layout->clientHeight);
        return 0;
    }
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = EntryMeasure(entry); return 0;
    // The release chooses, not the press. The notification carries no id; the menu finds it
    // through the entry's frame.
    case FRAME_MSG_MOUSE_UP: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        if (mouse->button == 0 && mouse->inside)
            FrameNotify(entry, FRAME_NOTIFY_EX, 0, nullptr);
        return 0;
    }
    // The frame system's own bookkeeping; the entry has no base.
    case FRAME_MSG_CLASS_INFO:
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_EXIT:
    case FRAME_MSG_DESTROY: return FrameCallBaseProc(hdr, p1, p2);
    default: return 0;
    }
}

int UiCtlDropMenuLineEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const float ENTRY_MIN_HEIGHT = 16;
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = UiCtlDropMenuEntryProc;
        return 0;
    }
    // The base runs first, because the measured size has to be there before it can be raised: a
    // height of 12 becomes 16, and 20 stays.
    const int result = FrameCallBaseProc(hdr, p1, p2);
    if (hdr->msgId == FRAME_MSG_MEASURE && p1) {
        FrameVec2& size = *((const FrameMsgMeasure*)p1)->result;
        size.y = std::max(size.y, ENTRY_MIN_HEIGHT);
    }
    return result;
}
