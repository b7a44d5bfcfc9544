// The text button.
#include "engine/controls/ctltextbtn.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlinti.h"
#include "engine/gr/grmodel.h"

namespace {

// Draws a caption as a button and turns mouse, keyboard and message input into click
// notifications. A press sets one state bit, and the matching release clears it and clicks, unless
// CTL_TEXTBTN_STYLE_CLICK_ON_PRESS moves the click to the press. The caption is plain or coded; a
// coded one is redrawn when FRAME_MSG_TEXT_READY delivers it. Build picks the normal or hover
// colour at that moment, so the handlers for hover and colour changes invalidate the content. With
// CTL_TEXTBTN_STYLE_KEEP_MODELS the text models are owned here and can be recoloured in place.
const unsigned STATE_PRESSED = 0x1;
const unsigned KEY_RETURN = 20, KEY_SPACE = 21, KEY_NUMPAD_ENTER = 105;
const unsigned SYSTEM_CURSOR_HAND = 1;

struct TextButton {
    ~TextButton() { CloseKept(); }

    unsigned state = 0;
    CCtlCaption caption;
    uint32_t normalColour = CTL_TEXTBTN_NORMAL_COLOR;
    uint32_t hoverColour = CTL_TEXTBTN_HOVER_COLOR;
    unsigned effect = CTL_TEXTBTN_EFFECT;
    TArray<HGrModel> kept{64};
    uint32_t modelColour = 0;
    // Until a model colour is given the kept caption keeps its own colours.
    bool hasModelColour = false;

    // Closes the owned models before dropping their handles; used by the destructor and before
    // each kept rebuild.
    void CloseKept() {
        for (HGrModel model : kept)
            GrModelClose(model);
        kept.Clear();
    }
    // Called both when a colour is set and after a rebuild, since new models do not carry the
    // earlier colour.
    void ApplyModelColour() {
        if (!hasModelColour)
            return;
        for (HGrModel model : kept)
            GrModelSetColor(model, modelColour);
    }
};

bool IsClickKey(unsigned key) {
    return key == KEY_RETURN || key == KEY_SPACE || key == KEY_NUMPAD_ENTER;
}

// The param is 1 for a double click of the mouse and 0 for a single one, a key or a click message.
void Clicked(FrameId frameId, uintptr_t param) {
    FrameNotify(frameId, CTL_TEXTBTN_NOTIFY_CLICKED, param, nullptr);
}

void SetPressed(TextButton* button, bool pressed) {
    button->state = pressed ? button->state | STATE_PRESSED : button->state & ~STATE_PRESSED;
}

// Size is true for changes that can alter the measured caption: text, effect or text style. The
// colours invalidate the content without it.
void Changed(FrameId frameId, bool size) {
    FrameInvalidateContent(frameId);
    if (size)
        FrameContentSizeChanged(frameId);
}

void Build(const FrameMsgHdr* hdr, TextButton* button, const FrameMsgBuildContent& msg) {
    const wchar_t* display = button->caption.Display();
    // A caption still being decoded has no display text, and nothing is drawn until it has.
    if (!display || !(msg.invalidLayers & 1u << FRAME_LAYER_TEXT))
        return;
    // The colour is fixed into the text when built; a pointer that enters or leaves shows through
    // the rebuild that FRAME_MSG_MOUSE_OVER asks for.
    const uint32_t colour = FrameIsMouseOver(hdr->frameId) ? button->hoverColour : button->normalColour;
    if (!(hdr->styles & CTL_TEXTBTN_STYLE_KEEP_MODELS)) {
        FrameAddText(hdr->frameId, display, FRAME_TEXT_VCENTRE, msg.frame, button->effect, colour, nullptr,
                     FRAME_LAYER_TEXT);
        return;
    }
    // Emptied first, so that kept holds just the models of this build.
    button->CloseKept();
    FrameAddText(hdr->frameId, display, FRAME_TEXT_VCENTRE, msg.frame, button->effect, colour, &button->kept,
                 FRAME_LAYER_TEXT);
    button->ApplyModelColour();
}

// Returns false when the message is not passed on.
bool HandleMsg(const FrameMsgHdr* hdr, TextButton* button, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    const bool onPress = (hdr->styles & CTL_TEXTBTN_STYLE_CLICK_ON_PRESS) != 0;
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: Build(hdr, button, *(const FrameMsgBuildContent*)p1); break;
    case FRAME_MSG_KEY_DOWN: {
        const FrameMsgKey* key = (const FrameMsgKey*)p1;
        // Other keys leave the switch and are passed on; the click keys end here with false.
        if (!IsClickKey(key->key))
            break;
        SetPressed(button, true);
        if (onPress)
            Clicked(id, 0);
        return false;
    }
    case FRAME_MSG_KEY_UP:
        // A key released without a press seen here, such as one held down since before the button
        // had the focus, does not click.
        if (IsClickKey(((const FrameMsgKey*)p1)->key) && (button->state & STATE_PRESSED)) {
            SetPressed(button, false);
            if (!onPress)
                Clicked(id, 0);
        }
        break;
    case FRAME_MSG_FOCUS: FrameInvalidateContent(id); break;
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        if (mouse->button != 0)
            break;
        SetPressed(button, true);
        // In this mode the release clears the state without a second click.
        if (onPress)
            Clicked(id, mouse->doubleClick & 1);
        break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        // With the button held, leaving lifts the press and coming back restores it, so a user can
        // cancel by letting go outside.
        if (mouse->buttonState & 1)
            SetPressed(button, mouse->inside != 0);
        break;
    }
    case FRAME_MSG_MOUSE_UP: {
        const FrameMsgMouse* mouse = (const FrameMsgMouse*)p1;
        // Also ends here when the pointer was dragged out, because the move has already cleared
        // the state.
        if (mouse->button != 0 || !(button->state & STATE_PRESSED))
            break;
        SetPressed(button, false);
        // Tested again because the pointer may be released outside with no move reported in
        // between.
        if (mouse->inside && !onPress)
            Clicked(id, mouse->doubleClick & 1);
        break;
    }
    case FRAME_MSG_MOUSE_OVER:
        // Redraws for the hover colour, then hands p1 to the parent unread as the param.
        FrameInvalidateContent(id);
        FrameNotify(id, CTL_TEXTBTN_NOTIFY_MOUSE_OVER, (uintptr_t)p1, nullptr);
        break;
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        const wchar_t* display = button->caption.Display();
        *measure->result = display ? FrameMeasureText(id, display, 0, {0, 0, measure->innerWidth, measure->innerHeight},
                                                      FRAME_TEXT_STYLE_DEFAULT, nullptr, button->effect)
                                   : FrameVec2{0, 0};
        break;
    }
    case FRAME_MSG_TEXT_STYLE: Changed(id, true); break;
    case FRAME_MSG_TEXT_READY: {
        const FrameMsgTextReady* ready = (const FrameMsgTextReady*)p1;
        // Stored before the parent hears of it, so that a query from its handler returns the new
        // text.
        button->caption.Decoded(ready->text);
        Changed(id, true);
        FrameNotify(id, CTL_TEXTBTN_NOTIFY_READY, ready->param, nullptr);
        break;
    }
    case FRAME_MSG_UI_SCALE: button->caption.Redecode(id, ((const unsigned*)p1)[1]); break;
    case CTL_TEXTBTN_MSG_CLICK:
        // Ignored while the user holds the button, so that a message does not add a click in the
        // middle of a press.
        if (!(button->state & STATE_PRESSED))
            Clicked(id, 0);
        break;
    // Answers are written through p1, not p2, here and in the queries below.
    case CTL_TEXTBTN_MSG_GET_NORMAL_COLOR: *(uint32_t*)p1 = button->normalColour; break;
    case CTL_TEXTBTN_MSG_GET_HOVER_COLOR: *(uint32_t*)p1 = button->hoverColour; break;
    case CTL_TEXTBTN_MSG_GET_TEXT: {
        const CtlTextBtnBuffer* out = (const CtlTextBtnBuffer*)p1;
        const wchar_t* display = button->caption.Display();
        // The copy is bounded by the caller's buffer size; a pending caption reads as an empty
        // text.
        StrCopy(out->buffer, display ? display : L"", out->chars);
        break;
    }
    case CTL_TEXTBTN_MSG_GET_LENGTH:
        ASSERT_TEXT(p1, "textLen");
        if (p1)
            *(unsigned*)p1 = button->caption.DisplayLength();
        break;
    case CTL_TEXTBTN_MSG_SET_NORMAL_COLOR:
        button->normalColour = *(const uint32_t*)p1;
        FrameInvalidateContent(id);
        break;
    case CTL_TEXTBTN_MSG_SET_EFFECT:
        button->effect = *(const unsigned*)p1;
        // The effect takes part in FrameMeasureText as well as in drawing, so the size is asked
        // for again.
        Changed(id, true);
        break;
    case CTL_TEXTBTN_MSG_SET_HOVER_COLOR:
        button->hoverColour = *(const uint32_t*)p1;
        FrameInvalidateContent(id);
        break;
    case CTL_TEXTBTN_MSG_SET_MODEL_COLOR:
        button->modelColour = *(const uint32_t*)p1;
        // Stays set, so from now on each rebuild applies the model colour over the caption's own.
        button->hasModelColour = true;
        button->ApplyModelColour();
        break;
    case CTL_TEXTBTN_MSG_SET_CODED:
        // p1 is the address of the text pointer, not the text itself. The redraw waits for
        // FRAME_MSG_TEXT_READY.
        button->caption.SetCoded(id, *(const wchar_t* const*)p1, 0);
        break;
    case CTL_TEXTBTN_MSG_SET_TEXT: {
        const CtlTextBtnText* text = (const CtlTextBtnText*)p1;
        button->caption.SetPlain(text->text, text->maxChars);
        // A plain text needs no decoding, so it is shown and measured right away.
        Changed(id, true);
        break;
    }
    default: break;
    }
    (void)p2;
    return true;
}

void Create(const FrameMsgHdr* hdr, TextButton* button, void* p1) {
    if (const wchar_t* coded = *(const wchar_t* const*)p1)
        button->caption.SetCoded(hdr->frameId, coded, 0);
    // Without this registration the FRAME_MSG_UI_SCALE broadcast, on which the caption is decoded
    // again, would not be asked for.
    FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_UI_SCALE);
    FrameSetCursor(hdr->frameId, SYSTEM_CURSOR_HAND);
}

}  // namespace

int CtlTextBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<TextButton> procs = {Create, HandleMsg};
    return CtlRecordProc(hdr, p1, p2, procs);
}

void CtlTextBtnGetText(FrameId frameId, wchar_t buffer[], unsigned chars) {
    ASSERT(buffer);
    // Carries pointer and size together in one message parameter; the buffer stays the caller's
    // and is filled during the call.
    CtlTextBtnBuffer out = {buffer, chars};
    FrameSendMsg(frameId, CTL_TEXTBTN_MSG_GET_TEXT, &out, nullptr);
}

void CtlTextBtnSetTextEffect(FrameId frameId, unsigned effect) {
    FrameSendMsg(frameId, CTL_TEXTBTN_MSG_SET_EFFECT, &effect, nullptr);
}

void CtlTextBtnSetCodedText(FrameId frameId, const wchar_t codedText[]) {
    ASSERT(codedText);
    // Sends the address of the parameter, to match the pointer to a pointer that HandleMsg reads,
    // as Create does.
    FrameSendMsg(frameId, CTL_TEXTBTN_MSG_SET_CODED, &codedText, nullptr);
}

void CtlTextBtnSetText(FrameId frameId, const wchar_t text[], unsigned maxChars) {
    ASSERT(text);
    const CtlTextBtnText record = {text, maxChars};
    FrameSendMsg(frameId, CTL_TEXTBTN_MSG_SET_TEXT, (void*)&record, nullptr);
}
