// The button.
#include "engine/controls/ctlbtn.h"

#include "base/os/win32/core/ederror.h"
#include "base/services/charclass.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlinti.h"

namespace {

// State bits.
const unsigned STATE_CHECKED = 0x1;
// While this bit is set the caption request is still sent, but with a nonzero user word, and the
// button's own handler then draws nothing.
const unsigned STATE_BLINK_HIDDEN = 0x2;
const unsigned STATE_PUSHED = 0x4;

// Engine keys.
const unsigned KEY_ESCAPE = 9;
const unsigned KEY_RETURN = 20;
const unsigned KEY_SPACE = 21;
const unsigned KEY_NUMPAD_ENTER = 105;

const unsigned ART_LAYER = 4;
const unsigned BLINK_TIMER = 0;
const unsigned MESSAGE_15 = 15;

struct Button {
    // The record closes its image list handle when it is destroyed, so a handle given to the
    // button must not be closed a second time through the same reference.
    ~Button() { HandleCloseSafe(HandleToRec(imageList)); }

    unsigned state = 0;
    CCtlCaption caption;
    HFrameImageList imageList = nullptr;
    unsigned imageIndex = 0;
    float blinkPeriod = 0;
    // Kept as registered, not recomputed from the caption, so that it can still be unregistered
    // after the caption has changed.
    unsigned accelerator = 0;  // the key registered for the caption; 0 none
};

bool HasBox(unsigned styles) {
    return (styles & (CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_RADIO)) && !(styles & CTL_BTN_STYLE_NO_BOX);
}

// The two style bits, shifted down by 20, index the table: 0x200000 gives 2 and so 4.5. The mask
// keeps the index within 0 to 3. The factor multiplies the content's height in Measure.
float MinWidthFactor(unsigned styles) {
    static const float factors[] = {1, 3, 4.5f, 6};
    return factors[(styles & CTL_BTN_STYLE_MIN_WIDTH) >> 20];
}

// Sent to the frame itself, so that a layered class can answer. Without an answer the sizes stay 0
// and the box takes up no room.
CtlBtnBoxArt BoxArt(FrameId frameId) {
    return FrameAsk<CtlBtnBoxArt>(frameId, CTL_BTN_MSG_GET_BOX_ART);
}

void Invalidate(FrameId frameId) {
    FrameInvalidateContent(frameId);
    FrameInvalidateLayout(frameId);
}

// --- the caption's accelerator: Alt plus the character after the first '_'
unsigned AcceleratorOf(const wchar_t* text) {
    if (!text)
        return 0;
    // Only the first '_' counts: "Save _As" gives 'A', while "A_-_B" gives 0 because '-' follows
    // the first one. A '_' at the very end reads the terminator, which is still inside the string.
    for (; *text; ++text) {
        if (*text != L'_')
            continue;
        wchar_t c = text[1];
        // Letter keys are registered by their capital's code. A small 'i' left as it is would be
        // 105, the same number as KEY_NUMPAD_ENTER.
        if (c >= L'a' && c <= L'z')
            c = (wchar_t)(c - L'a' + L'A');
        return ((c >= L'0' && c <= L'9') || CharIsLetter(c)) ? c : 0;
    }
    return 0;
}

// Undoes both registrations with the same flags as RegisterAccelerator used. Calling it with
// nothing registered does nothing, so callers need not check first.
void UnregisterAccelerator(FrameId frameId, Button* button) {
    if (!button->accelerator)
        return;
    FrameUnregisterKey(frameId, button->accelerator, 0);
    FrameUnregisterKey(frameId, button->accelerator, FRAME_KEY_PRECEDENCE | FRAME_KEY_ALT);
    button->accelerator = 0;
}

// Drops the previous key before taking the new one, so a button holds at most one accelerator. A
// caption without a usable character leaves it at 0.
void RegisterAccelerator(FrameId frameId, Button* button) {
    UnregisterAccelerator(frameId, button);
    button->accelerator = AcceleratorOf(button->caption.Display());
    if (!button->accelerator)
        return;
    FrameRegisterKey(frameId, button->accelerator, 0);
    FrameRegisterKey(frameId, button->accelerator, FRAME_KEY_PRECEDENCE | FRAME_KEY_ALT);
}

// Called from Create only, so it goes by the styles the button was created with. With
// FRAME_KEY_PRECEDENCE a key comes before other registrations; Space is registered without it even
// for the default button.
void RegisterStyleKeys(FrameId frameId, unsigned styles) {
    if (styles & CTL_BTN_STYLE_CANCEL)
        FrameRegisterKey(frameId, KEY_ESCAPE, FRAME_KEY_PRECEDENCE);
    if (styles & CTL_BTN_STYLE_DEFAULT) {
        FrameRegisterKey(frameId, KEY_RETURN, FRAME_KEY_PRECEDENCE);
        FrameRegisterKey(frameId, KEY_NUMPAD_ENTER, FRAME_KEY_PRECEDENCE);
        FrameRegisterKey(frameId, KEY_SPACE, 0);
    }
    if (styles & CTL_BTN_STYLE_KEYS) {
        for (unsigned key : {KEY_RETURN, KEY_NUMPAD_ENTER, KEY_SPACE})
            FrameRegisterKey(frameId, key, 0);
    }
}

// The keys that click: those a button registers, and Enter and Space while
// it has the focus. Other keys reach a focused button too (Tab, arrows): they
// are no clicks, so that Tab walks on from a check box without toggling it.
bool IsClickKey(const Button* button, unsigned styles, unsigned key) {
    if (key == KEY_RETURN || key == KEY_NUMPAD_ENTER || key == KEY_SPACE)
        return true;
    if (key == KEY_ESCAPE)
        return (styles & CTL_BTN_STYLE_CANCEL) != 0;
    // The test for 0 keeps a key code of 0 from matching a button that has no accelerator.
    return key && key == button->accelerator;
}

// Message 71 (0) to every radio button of the group around the button.
void ClearGroup(FrameId frameId) {
    // The group is the run of sibling buttons from one with CTL_BTN_STYLE_GROUP up to the next
    // such one. With A (group), B, C, D (group) and a click on C, the backward pass clears B and
    // A, and the forward pass stops at D. The clicked button itself is not touched.
    const FrameId parent = FrameGetParent(frameId);
    for (const unsigned relation : {6u, 5u}) {  // previous, then next child
        const bool backward = relation == 6;
        FrameId current = frameId;
        for (;;) {
            // Tested before stepping back: the group's first button has been cleared by then, and
            // what lies before it belongs to another group.
            if (backward && FrameTestStyles(current, CTL_BTN_STYLE_GROUP))
                break;
            current = FrameGetRelated(parent, relation, current);
            if (!current || !FrameHasClass(current, CtlBtnProc))
                break;
            // Tested after stepping forward: a button that starts the next group must not be
            // cleared.
            if (!backward && FrameTestStyles(current, CTL_BTN_STYLE_GROUP))
                break;
            if (FrameTestStyles(current, CTL_BTN_STYLE_RADIO))
                CtlBtnSetChecked(current, false);
            // The message sent above may have destroyed either frame, and the next step needs
            // both.
            if (!FrameIsValid(frameId) || !FrameIsValid(current))
                return;
        }
    }
}

// The state changes before the notification, so a listener that asks finds the new value. A
// listener may destroy the button, so after a notification neither the frame nor the record may be
// used until FrameIsValid has said yes. With both styles set, check wins over radio.
void Click(FrameId frameId, unsigned styles, Button* button) {
    if (!FrameIsEnabled(frameId))
        return;
    if (styles & CTL_BTN_STYLE_CHECK) {
        const bool wasChecked = button->state & STATE_CHECKED;
        button->state ^= STATE_CHECKED;
        Invalidate(frameId);
        FrameNotify(frameId, wasChecked ? CTL_BTN_NOTIFY_UNCHECKED : CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
    } else if (styles & CTL_BTN_STYLE_RADIO) {
        // A radio button already checked sends no second checked notification, but its group is
        // still cleared and the click still reported. During the checked notification the former
        // choice is still checked; by the clicked one the group has been cleared.
        if (!(button->state & STATE_CHECKED)) {
            button->state |= STATE_CHECKED;
            Invalidate(frameId);
            FrameNotify(frameId, CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
        }
        if (FrameIsValid(frameId))
            ClearGroup(frameId);
    }
    if (FrameIsValid(frameId))
        FrameNotify(frameId, CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
}

// Does nothing when the state is already right, so repeated mouse moves do not cause a redraw each
// time.
void SetPushed(FrameId frameId, Button* button, bool pushed) {
    if (pushed == ((button->state & STATE_PUSHED) != 0))
        return;
    button->state ^= STATE_PUSHED;
    Invalidate(frameId);
}

void Face(FrameId frameId, const FrameMsgFill& fill) {
    uint32_t colour = CTL_BTN_FACE_NORMAL;
    // Messages 72 and 73 are the checked and pushed queries of the button. They go through the
    // frame's procedure instead of reading the record. Either one outranks the mouse being over
    // the button.
    if (CtlSendMsg72Out(frameId) || CtlSendMsg73Out(frameId))
        colour = CTL_BTN_FACE_DOWN;
    else if (FrameIsMouseOver(frameId))
        colour = CTL_BTN_FACE_HOVER;
    // The face stays one unit inside the fill's rectangle on each side.
    const FrameRect& r = fill.rect;
    CtlAddSolidQuad(frameId, {r.x0 + 1, r.y0 + 1, r.x1 - 1, r.y1 - 1}, colour, fill.layer);
}

void Build(const FrameMsgHdr* hdr, const Button* button, const FrameMsgBuildContent& msg) {
    const FrameId id = hdr->frameId;
    const CtlBtnBoxArt box = BoxArt(id);
    const bool hasBox = HasBox(hdr->styles);
    // The box, image and caption layers are placed by the client camera: they
    // centre on the client's height; the caption may span the frame's width,
    // from left to right in client units, so no margin cuts it.
    const float height = msg.clientHeight;
    // Client x is 0 at the client's left edge, so a client starting 4 units inside the frame gives
    // a left of -4.
    const float left = msg.frame.x0 - msg.client.x0, right = msg.frame.x1 - msg.client.x0;
    FrameRect art = {0, 0, 0, 0};
    FrameVec2 dims = {0, 0};
    // An image replaces the box: it sets the art's size here and is drawn in the box's place
    // below.
    if (button->imageList)
        dims = FrameImageListGetDims(button->imageList);
    else if (hasBox)
        dims = {box.width, box.height};
    // Centred on the height: a box 12 high in a client of 20 runs from 4 to 16. Without art the
    // rectangle stays empty, which the caption below uses as its test.
    if (button->imageList || hasBox)
        art = {0, (height - dims.y) / 2, dims.x, (height + dims.y) / 2};
    if (msg.invalidLayers & 1u << ART_LAYER) {
        if (button->imageList)
            FrameAddImage(id, art, button->imageList, button->imageIndex, ART_LAYER);
        else if (hasBox)
            FrameAddFill(id, CTL_BTN_FILL_BOX, 0, art, ART_LAYER);
    }
    const wchar_t* display = button->caption.Display();
    if ((msg.invalidLayers & 1u << FRAME_LAYER_TEXT) && display && FrameIsValid(id)) {
        // Beside art the caption starts at the art's right edge, plus the gap if the button has a
        // box. With no art it starts at the frame's left edge.
        const FrameRect caption = {art.x1 > art.x0 ? art.x1 + (hasBox ? box.gap : 0) : left, 0, right, height};
        const unsigned flags = hasBox ? FRAME_TEXT_VCENTRE : FRAME_TEXT_VCENTRE | FRAME_TEXT_CENTRE;
        // Sent as a message instead of drawn here, so that a layered class can draw the caption
        // its own way. The button's own answer is in HandleMsg.
        FrameSendTextMsg(id, CTL_BTN_MSG_DRAW_CAPTION, display, flags, caption, FRAME_TEXT_STYLE_DEFAULT, 2, 0,
                         (button->state & STATE_BLINK_HIDDEN) != 0, nullptr);
    }
}

FrameVec2 Measure(const FrameMsgHdr* hdr, const Button* button, FrameVec2 limit) {
    const FrameId id = hdr->frameId;
    const CtlBtnBoxArt box = BoxArt(id);
    const bool hasBox = HasBox(hdr->styles);
    // The text is measured from where it will start, so the box and its gap reduce the width it
    // may use.
    const float x0 = hasBox ? box.width + box.gap : 0;
    FrameVec2 size;
    // The caption decides the size if there is one, else the image; an empty button is a square of
    // the font's height.
    if (const wchar_t* display = button->caption.Display()) {
        size = FrameMeasureText(id, display, hasBox ? 0 : FRAME_TEXT_ONE_LINE, {x0, 0, limit.x, limit.y},
                                FRAME_TEXT_STYLE_DEFAULT);
    } else if (button->imageList) {
        size = FrameImageListGetDims(button->imageList);
    } else {
        const float font = FrameGetFontHeight(id);
        size = {font, font};
    }
    // Applied before the box is added: text 40 by 16 with factor 3 is widened to 48, and a box of
    // 12 with a gap of 4 then makes it 64.
    const float minWidth = size.y * MinWidthFactor(hdr->styles);
    if (size.x < minWidth)
        size.x = minWidth;
    if (hasBox) {
        size.x += box.width + box.gap;
        if (size.y < box.height)
            size.y = box.height;
    }
    return size;
}

void Blink(FrameId frameId, Button* button, const float* seconds) {
    // Starting flips the phase at once. When the button already blinks the running timer is left
    // alone, and the new period counts from its next tick.
    if (seconds && !button->blinkPeriod) {
        button->state ^= STATE_BLINK_HIDDEN;
        FrameSetTimer(frameId, BLINK_TIMER, *seconds);
    } else if (!seconds && button->blinkPeriod) {
        // Stopped, the caption shows whichever phase it was in.
        button->state &= ~STATE_BLINK_HIDDEN;
        FrameKillTimer(frameId, BLINK_TIMER);
    }
    button->blinkPeriod = seconds ? *seconds : 0;
    FrameInvalidateLayers(frameId, 1u << FRAME_LAYER_TEXT);
}

// Returns false when the message is not passed on.
bool HandleMsg(const FrameMsgHdr* hdr, Button* button, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    const unsigned textLayer = 1u << FRAME_LAYER_TEXT;
    switch (hdr->msgId) {
    case FRAME_MSG_FILL:
        if (((const FrameMsgFill*)p1)->fill != CTL_BTN_FILL_FACE)
            return true;
        Face(id, *(const FrameMsgFill*)p1);
        return false;
    case FRAME_MSG_BUILD_CONTENT: Build(hdr, button, *(const FrameMsgBuildContent*)p1); break;
    case FRAME_MSG_ENABLE:
    case FRAME_MSG_FOCUS:
    case FRAME_MSG_MOUSE_OVER:
    case FRAME_MSG_SHOW: FrameInvalidateContent(id); break;
    // Only a second word of 1 counts as a click. The 1 written to p2 reports that it was handled,
    // even if the button is disabled.
    case MESSAGE_15:
        if (p1 && ((const unsigned*)p1)[1] == 1) {
            Click(id, hdr->styles, button);
            if (p2)
                *(unsigned*)p2 = 1;
        }
        break;
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {4, 4, 4, 4}; return false;
    case FRAME_MSG_KEY_DOWN:
        if (IsClickKey(button, hdr->styles, ((const FrameMsgKey*)p1)->key))
            Click(id, hdr->styles, button);
        // A key that clicks is passed on like the others.
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (((const FrameMsgMouse*)p1)->button == 0 && FrameIsEnabled(id)) {
            SetPushed(id, button, true);
            if (hdr->styles & CTL_BTN_STYLE_CLICK_ON_PRESS)
                Click(id, hdr->styles, button);
        }
        break;
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        // Dragging out releases the button even if it was disabled meanwhile; dragging back in
        // pushes it only while it is enabled.
        if ((mouse->buttonState & 1) && (!mouse->inside || FrameIsEnabled(id)))
            SetPushed(id, button, mouse->inside != 0);
        break;
    }
    case FRAME_MSG_MOUSE_UP: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        // A release counts only if the button is still pushed, so letting go outside cancels the
        // click.
        if (mouse->button == 0 && (button->state & STATE_PUSHED)) {
            // Cleared before Click, because a listener may destroy the button and the record with
            // it.
            SetPushed(id, button, false);
            if (mouse->inside && !(hdr->styles & CTL_BTN_STYLE_CLICK_ON_PRESS))
                Click(id, hdr->styles, button);
        }
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        *measure->result = Measure(hdr, button, {measure->innerWidth, measure->innerHeight});
        break;
    }
    case FRAME_MSG_TEXT_STYLE:
        FrameInvalidateLayers(id, 1u << ART_LAYER | textLayer);
        FrameContentSizeChanged(id);
        break;
    // The decoded text arrives here, and only now can the size and the accelerator be worked out
    // from it.
    case FRAME_MSG_TEXT_READY:
        button->caption.Decoded(((const FrameMsgTextReady*)p1)->text);
        FrameInvalidateLayers(id, textLayer);
        FrameContentSizeChanged(id);
        RegisterAccelerator(id, button);
        break;
    case FRAME_MSG_TIMER:
        // Each tick sets the next one. A tick that comes after blinking has stopped finds a period
        // of 0 and ends there.
        if (((const FrameMsgTimer*)p1)->code == BLINK_TIMER && button->blinkPeriod) {
            button->state ^= STATE_BLINK_HIDDEN;
            FrameSetTimer(id, BLINK_TIMER, button->blinkPeriod);
            FrameInvalidateLayers(id, textLayer);
        }
        break;
    case FRAME_MSG_UI_SCALE:
        // Only coded text is decoded again. Its accelerator stays off until FRAME_MSG_TEXT_READY
        // registers the new one.
        if (button->caption.IsCoded()) {
            UnregisterAccelerator(id, button);
            button->caption.Redecode(id, 0);
        }
        break;
    case CTL_BTN_MSG_CLICK:
        if (!(button->state & STATE_PUSHED))
            Click(id, hdr->styles, button);
        break;
    case CTL_BTN_MSG_SET_CHECKED:
        // Both sides are reduced to true or false, so any nonnull p1 means checked, and setting
        // the present state again redraws nothing.
        if ((p1 != nullptr) != ((button->state & STATE_CHECKED) != 0)) {
            button->state ^= STATE_CHECKED;
            Invalidate(id);
        }
        break;
    case CTL_BTN_MSG_GET_CHECKED:
        ASSERT_TEXT(p2, "checked");
        if (p2)
            *(unsigned*)p2 = button->state & STATE_CHECKED ? 1 : 0;
        break;
    case CTL_BTN_MSG_GET_PUSHED:
        ASSERT_TEXT(p2, "pushed");
        if (p2)
            *(unsigned*)p2 = button->state & STATE_PUSHED ? 1 : 0;
        break;
    case CTL_BTN_MSG_SET_IMAGE_INDEX:
        button->imageIndex = (unsigned)(uintptr_t)p1;
        FrameInvalidateLayers(id, 1u << ART_LAYER);
        break;
    case CTL_BTN_MSG_SET_IMAGE_LIST:
        CtlReplace(&button->imageList, (HFrameImageList)p1);
        FrameInvalidateLayers(id, 1u << ART_LAYER);
        FrameContentSizeChanged(id);
        break;
    case CTL_BTN_MSG_SET_CODED:
        ASSERT_TEXT(p1, "codedText");
        if (p1) {
            // The accelerator is not registered here; that waits for the decoded text.
            UnregisterAccelerator(id, button);
            button->caption.SetCoded(id, (const wchar_t*)p1, 0);
        }
        break;
    case CTL_BTN_MSG_BLINK: Blink(id, button, (const float*)p1); break;
    case CTL_BTN_MSG_SET_TEXT:
        ASSERT_TEXT(p1, "text");
        if (p1) {
            UnregisterAccelerator(id, button);
            button->caption.SetPlain((const wchar_t*)p1);
            FrameInvalidateLayers(id, textLayer);
            FrameContentSizeChanged(id);
            RegisterAccelerator(id, button);
        }
        break;
    case CTL_BTN_MSG_DRAW_CAPTION: {
        // A copy, so that the sender's request keeps its own colour.
        FrameMsgText request = *(const FrameMsgText*)p1;
        if (request.userData)
            break;
        if (!FrameIsEnabled(id))
            request.colour = CTL_BTN_TEXT_DISABLED;
        else
            request.colour = FrameIsMouseOver(id) ? CTL_BTN_TEXT_HOVER : CTL_BTN_TEXT_NORMAL;
        FrameAddTextEx(id, request);
        break;
    }
    default: break;
    }
    return true;
}

void Create(const FrameMsgHdr* hdr, Button* button, void* p1) {
    // p1 points to the create parameter, not to the text itself, hence the extra dereference.
    if (const wchar_t* coded = *(const wchar_t* const*)p1)
        button->caption.SetCoded(hdr->frameId, coded, 0);
    FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_UI_SCALE);
    RegisterStyleKeys(hdr->frameId, hdr->styles);
}

}  // namespace

int CtlBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<Button> procs = {Create, HandleMsg};
    return CtlRecordProc(hdr, p1, p2, procs);
}

void CtlBtnSetChecked(FrameId frameId, bool checked) {
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)checked, nullptr);
}

void CtlBtnSetCodedText(FrameId frameId, const wchar_t codedText[]) {
    ASSERT(frameId);
    ASSERT(codedText);
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_CODED, (void*)codedText, nullptr);
}

void CtlBtnSetText(FrameId frameId, const wchar_t text[]) {
    ASSERT(frameId);
    ASSERT(text);
    FrameSendMsg(frameId, CTL_BTN_MSG_SET_TEXT, (void*)text, nullptr);
}
