// The start menu's item icons: the small picture in each row of the list and
// the shortcuts the player drags out of the list onto the HUD, where each
// stays where it was dropped (kept in its item's window preference) and
// opens its item when clicked.
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmstartmenu.h"

namespace {

// Runs one frame procedure for three uses of an item's picture: in a list row, as a HUD shortcut,
// and under the mouse during a drag. The row style bit sets the shortcut apart: without it the
// icon has a tip, takes drops and starts its own drag. Such a drag runs from the press past a
// threshold, then through feedback on each move, until EndDrag turns the target's answer into a
// notification. Placing and removing are left to the receiver, through GmStartMenuIconPlace and
// GmStartMenuIconRemove, which keep the window preference in step with the frame.
const unsigned ART_ICONS = 0x10234A4;  // 18 groups of four states, 24 x 24 each, on a 256 x 256 page
const unsigned ICON_IMAGES = 72, ICON_STATES = 4;
const FrameVec2 ICON_SIZE = {24, 24};
const float DRAG_GRAB = 12, DRAG_THRESHOLD_SQUARED = 64;
const unsigned STYLE_ROW_ICON = 0x800000;
// The cursors: the plain pointer, the drop cursor over a target that takes
// the drag, the hand over a row's icon.
const unsigned CURSOR_POINTER = 0x10023FC, CURSOR_DROP = 0x1002472, CURSOR_ROW_ICON = 0x102111B;
const unsigned HOT_POINTER[2] = {0, 0}, HOT_ROW_ICON[2] = {7, 14};

unsigned s_dragCursor;  // the cursor a drag shows now, 0 none

HFrameImageList s_icons;
// Counts the living icons of all three uses; the shared image list exists while this is above 0.
unsigned s_instanceCount;

// Hangs on the frame's param from the create message to the destroy message. The press fields
// serve HUD icons only, since a row's icon leaves dragging to its row.
struct Icon {
    FrameVec2 press;
    bool pressed, dragging;
    FrameId frame;
    bool highlight;
    unsigned imageBase;
    unsigned item;
};

Icon& Of(const FrameMsgHdr* hdr) {
    return *(Icon*)*hdr->param;
}

// Gives the offset within the item's group of four images: 0 plain, 1 highlighted, 2 when message
// 73 is answered with nonzero, 3 for both. The highest group, 17, starts at image 68, so the sum
// stays within the 72 images.
unsigned State(const Icon& icon) {
    const bool highlighted = icon.highlight || FrameTestState(icon.frame, FRAME_STATE_MOUSE_OVER | FRAME_STATE_FOCUS);
    return (CtlSendMsg73Out(icon.frame) ? 2 : 0) + (highlighted ? 1 : 0);
}

void Cursor(FrameId frame, unsigned file, const unsigned hotSpot[2]) {
    if (FrameIsInitialized())  // cursors need the device
        FrameSetCursorFile(frame, UiArtPath(file).path, hotSpot);
}

void Fill(const Icon& icon, const FrameMsgFill& fill) {
    if (!s_icons)
        return;
    // The art stands 3 below the frame, a little wider than the frame's height says.
    const float width = (fill.rect.x1 - fill.rect.x0) * 24 / 21;
    const FrameRect rect = {fill.rect.x0, fill.rect.y0 - 3, fill.rect.x0 + width, fill.rect.y1 - 3};
    FrameAddImage(icon.frame, rect, s_icons, icon.imageBase + State(icon), fill.layer);
}

void StartDrag(Icon& icon, const FrameMsgMouse& m) {
    const float dx = m.x - icon.press.x, dy = m.y - icon.press.y;
    // The mouse must travel 8 units before a press becomes a drag: a move of 5 and 6 gives 61 and
    // is still a click, 6 and 6 gives 72 and starts the drag.
    if (dx * dx + dy * dy < DRAG_THRESHOLD_SQUARED)
        return;
    icon.dragging = true;
    FrameDragStart(icon.frame, 0, 0, GM_START_MENU_DRAG_ICON, (void*)(uintptr_t)icon.item, 0);
    GmStartMenuDragPicture(icon.item);
}

void EndDrag(Icon& icon, const FrameMsgDrag& m) {
    // The release that dropped comes after: it clears the flags and clicks nothing.
    const FrameId self = icon.frame;
    // The target's answer picks the outcome: the icon code means moved, the row code means taken
    // off, and anything else, such as 0 for no target, leaves the icon as it is.
    if (m.accepted.value == (int)GM_START_MENU_DRAG_ICON) {
        // The picture is held 12 in from its corner, so taking 12 off the mouse point gives the
        // corner where the icon should stand. The point is a local, so a receiver must copy it to
        // keep it.
        const FrameVec2 at = FrameMapPoint(self, {m.x - DRAG_GRAB, m.y - DRAG_GRAB}, FrameGetParent(self));
        FrameNotify(self, GM_START_MENU_ICON_NOTIFY_MOVED, 0, (void*)&at);
    } else if (m.accepted.value == (int)GM_START_MENU_DRAG_ROW) {
        FrameNotify(self, GM_START_MENU_ICON_NOTIFY_REMOVED, 0, nullptr);
    }
}

// The tip opens toward the middle of the parent, from the quarter the icon stands in.
void PlaceTip(FrameId icon) {
    // Icons with the row style are given no tip.
    if (!FrameHasTip(icon))
        return;
    FrameVec2 at, parentSize;
    FrameGetGeometry(icon, &at, nullptr, &parentSize, nullptr);
    const bool left = at.x <= parentSize.x / 2, lower = at.y <= parentSize.y / 2;
    const unsigned L = FRAME_TIP_LEFT, R = FRAME_TIP_RIGHT, T = FRAME_TIP_TOP, B = FRAME_TIP_BOTTOM;
    if (left)
        FrameUpdateTip(icon, lower ? T | L : B | L, lower ? B | L : T | L, {0, 0});
    else
        FrameUpdateTip(icon, lower ? T | R : B | R, lower ? B | R : T | R, {0, 0});
}

void Destroy(const FrameMsgHdr* hdr) {
    delete &Of(hdr);
    *hdr->param = 0;
    ASSERT_TEXT(s_instanceCount, "s_icons");
    // The last icon to go closes the image list, and clearing the handle lets the next first icon
    // load it again.
    if (--s_instanceCount == 0) {
        HandleCloseSafe(HandleToRec(s_icons));
        s_icons = nullptr;
    }
}

}  // namespace

int GmStartMenuIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO:
        ((FrameMsgClassInfo*)p1)->baseParam = 0;
        return UiCtlAnswerClass(p1, UiCtlBtnProc, 0x20000);
    case FRAME_MSG_CREATE: {
        const unsigned item = (unsigned)*(const uintptr_t*)p1;
        ASSERT_TEXT(item < START_MENU_ITEMS, "m_item < START_MENU_ITEMS");
        // The count goes up before anything else can use the list, and only the step from 0 to 1
        // loads the art.
        if (s_instanceCount++ == 0) {
            ASSERT_TEXT(!s_icons, "!s_icons");
            s_icons = FrameImageListCreate({GR_FORMAT_ARGB8888, 7, 0}, {24, 24}, {256, 256}, UiArtPath(ART_ICONS).path,
                                           ICON_IMAGES);
        }
        Icon* icon = new Icon{};
        icon->frame = hdr->frameId;
        icon->item = item < START_MENU_ITEMS ? item : 0;
        // Group 5, for example, begins at image 20.
        icon->imageBase = GmStartMenuGetIconGroup(icon->item) * ICON_STATES;
        *hdr->param = (uintptr_t)icon;
        // Row icons and drag pictures stop here: the row handles their input, or they take none.
        if (!(hdr->styles & STYLE_ROW_ICON)) {
            FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_DROP, 0);
            const wchar_t* text = GmStartMenuGetItemText(icon->item);
            // The size is in bytes and includes the closing zero.
            FrameSetTip(hdr->frameId, 0, UiTipTextProc, text, (unsigned)((wcslen(text) + 1) * sizeof(wchar_t)));
        }
        break;
    }
    case FRAME_MSG_MOVED: PlaceTip(hdr->frameId); break;
    case FRAME_MSG_DESTROY: {
        // The base handles its part first, while the Icon still exists for any message that comes
        // back here; after Destroy the param is 0.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        Destroy(hdr);
        return result;
    }
    case FRAME_MSG_FILL: {
        const FrameMsgFill& fill = *(const FrameMsgFill*)p1;
        // Without an Icon on the param there is nothing to draw from, and Of would dereference
        // null.
        if (fill.fill == CTL_BTN_FILL_FACE && *hdr->param)
            Fill(Of(hdr), fill);
        return 0;
    }
    case FRAME_MSG_GET_MARGINS: return 0;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = ICON_SIZE; return 0;
    case FRAME_MSG_MOUSE_OVER: {
        const int result = FrameCallBaseProc(hdr, p1, p2);
        if (hdr->styles & STYLE_ROW_ICON)
            Cursor(hdr->frameId, p1 ? CURSOR_ROW_ICON : CURSOR_POINTER, p1 ? HOT_ROW_ICON : HOT_POINTER);
        FrameInvalidateContent(hdr->frameId);
        FrameNotify(hdr->frameId, GM_START_MENU_ICON_NOTIFY_HOVER, p1 ? 1 : 0, nullptr);
        return result;
    }
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        if (m.button == 0 && !(hdr->styles & STYLE_ROW_ICON)) {
            Of(hdr).press = {m.x, m.y};
            Of(hdr).pressed = true;
            Of(hdr).dragging = false;
        }
        break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMsgMouse& m = *(const FrameMsgMouse*)p1;
        Icon& icon = Of(hdr);
        // The pressed flag is set only for HUD icons, so a row's icon never starts a drag here,
        // nor does a press that began on another frame.
        if ((m.buttonState & 1) && icon.pressed && !icon.dragging) {
            StartDrag(icon, m);
            return 0;
        }
        break;
    }
    case FRAME_MSG_MOUSE_UP: {
        // Neither the drop's release nor one that began elsewhere is a click.
        Icon& icon = Of(hdr);
        // Worked out before the flags are cleared, as it depends on both.
        const bool click = icon.pressed && !icon.dragging;
        icon.pressed = icon.dragging = false;
        // Returning here keeps the release from the base button, which would otherwise get to
        // treat it as a click.
        if (!click && !(hdr->styles & STYLE_ROW_ICON))
            return 0;
        break;
    }
    case FRAME_MSG_DRAG_OVER: {
        const FrameMsgDrag& m = *(const FrameMsgDrag*)p1;
        // An icon dropped on another HUD icon, or on itself, is answered as a move, so shortcuts
        // can overlap. A row's drag has another code and gets no answer from here.
        if (m.accepted.word && m.code == GM_START_MENU_DRAG_ICON)
            *m.accepted.word = (int)GM_START_MENU_DRAG_ICON;
        return 0;
    }
    case FRAME_MSG_DROP: return 0;
    case FRAME_MSG_DRAG_MOVE: GmStartMenuDragFeedback(hdr->frameId, ((const FrameMsgDrag*)p1)->accepted.value); return 0;
    case FRAME_MSG_DRAG_END:
        // The cursor goes first because the receiver of EndDrag's notification may destroy or
        // remake this icon; nothing may use the Icon afterwards.
        GmStartMenuDragDone(hdr->frameId);
        EndDrag(Of(hdr), *(const FrameMsgDrag*)p1);
        return 0;
    default:
        if (hdr->msgId == GM_START_MENU_ICON_MSG_HIGHLIGHT) {
            Of(hdr).highlight = p1 != nullptr;
            FrameInvalidateContent(hdr->frameId);
            return 0;
        }
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// The picture that follows the mouse while an item is dragged: the item's
// icon, taking none of the input, so the frames under it are the targets.
void GmStartMenuDragPicture(unsigned item) {
    const FrameId picture =
        FrameDragBegin(STYLE_ROW_ICON, GmStartMenuIconProc, item, ICON_SIZE, {DRAG_GRAB, DRAG_GRAB});
    if (picture) {
        FrameSetMouseFlags(picture, 0, ~0u);
    }
}

void GmStartMenuDragFeedback(FrameId source, int accepted) {
    const unsigned file = accepted ? CURSOR_DROP : CURSOR_POINTER;
    // Drag moves come in a stream, so the cursor is set and logged only when it changes. One
    // variable is enough, as there is one mouse to drag with.
    if (file == s_dragCursor)
        return;
    s_dragCursor = file;
    Cursor(source, file, HOT_POINTER);
    LogPrintf(LOG_INFO, "StartMenu: drag cursor 0x%X", file);
}

void GmStartMenuDragDone(FrameId source) {
    // Forgetting the cursor makes the next drag set its own from the first move, even when it is
    // the same file.
    s_dragCursor = 0;
    if (FrameIsInitialized())
        FrameClearCursor(source);
}

bool GmStartMenuIsIconPlaced(unsigned item) {
    PrefWindow window;
    PrefGetWindow(GmStartMenuGetWindowPref(item), &window);
    // Reads the bit the other way round from its name: set means no icon, and GmStartMenuIconPlace
    // clears it.
    return !(window.flags & PREF_WINDOW_PLACED);
}

FrameId GmStartMenuIconCreate(unsigned item, FrameId parent, unsigned childCode) {
    ASSERT_TEXT(item < START_MENU_ITEMS, "item < START_MENU_ITEMS");
    // A child left under this code is replaced, so calling this twice still leaves one icon.
    if (const FrameId old = FrameGetChild(parent, childCode))
        FrameDestroy(old);
    const FrameId icon = FrameCreate(parent, 0, childCode, GmStartMenuIconProc, item);
    if (!icon)
        return 0;
    PrefWindow window;
    PrefGetWindow(GmStartMenuGetWindowPref(item), &window);
    FramePosition position;
    PrefWindowGetPlacement(window, &position);
    FrameSetPosition(icon, position);
    return icon;
}

FrameId GmStartMenuIconPlace(unsigned item, FrameId parent, unsigned childCode, FrameVec2 point) {
    // The new icon first stands where the old preference put it; the point takes over below, once
    // the icon can be measured.
    const FrameId icon = GmStartMenuIconCreate(item, parent, childCode);
    if (!icon)
        return 0;
    FrameVec2 parentSize;
    FrameGetGeometry(parent, nullptr, &parentSize, nullptr, nullptr);
    const FrameVec2 size = FrameMeasure(icon, {0, 0});
    // Anchors are chosen from the dropped point, so an icon near the right edge keeps its distance
    // to that edge when the parent changes size.
    FrameSetAnchoredRect(icon, point, size, GmStartMenuIconAnchors(point, size, parentSize));
    FramePosition position;
    // The position is read back from the frame and not built from the point, so what is stored is
    // in the form GmStartMenuIconCreate will later apply.
    FrameGetPosition(icon, &position);
    position.anchors &= ~FRAME_ANCHOR_FORM;
    const unsigned pref = GmStartMenuGetWindowPref(item);
    PrefWindow window;
    PrefWindowApplyPlacement(pref, position, &window);
    // Clearing the one bit is what makes GmStartMenuIsIconPlaced true from now on.
    window.flags = (window.flags & ~PREF_WINDOW_PLACED) | PREF_WINDOW_VISIBLE;
    PrefSetWindow(pref, window);
    LogPrintf(LOG_INFO, "StartMenu: icon of item %u placed at %.0f, %.0f", item, point.x, point.y);
    return icon;
}

void GmStartMenuIconRemove(unsigned item, FrameId parent, unsigned childCode) {
    if (const FrameId old = FrameGetChild(parent, childCode))
        FrameDestroy(old);
    // Items 10 and 11 share a preference, as do 13 and 14, so resetting it for one resets it for
    // its partner.
    PrefResetWindow(GmStartMenuGetWindowPref(item));
    LogPrintf(LOG_INFO, "StartMenu: icon of item %u removed", item);
}
