// The static text control.
#include "engine/controls/ctltext.h"

#include "base/os/win32/core/ederror.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlinti.h"
#include "engine/gr/grmodel.h"

namespace {

// Shows one caption, plain or coded, and redraws or remeasures it when its text or look changes. A
// plain text is stored and invalidated at once, while a coded one is shown when
// FRAME_MSG_TEXT_READY brings the decoded text. Build and Measure both work from the caption's
// display text, which is null while there is nothing to show. With CTLTEXT_STYLE_MODEL the control
// also owns the text models, so a model colour can reach them without a rebuild.
struct TextControl {
    ~TextControl() { CloseKept(); }

    CCtlCaption caption;
    uint32_t colour = 0;  // no alpha: the text style's
    unsigned effect = 0;
    // Taken from the styles once, in Create; Build goes by this and not by the current style bit.
    bool keepsModels = false;
    TArray<HGrModel> kept{64};  // the text models of the last build
    // Remembered apart from the models, because a rebuild replaces them and must colour the new
    // ones.
    uint32_t modelColour = 0xFFFFFFFF;

    // The handles are owned here: each must be closed before the array forgets it. Runs before a
    // rebuild and on destruction.
    void CloseKept() {
        for (HGrModel model : kept)
            GrModelClose(model);
        kept.Clear();
    }
};

// Maps each layout style on its own and joins the results: CTLTEXT_STYLE_CENTRE with
// CTLTEXT_STYLE_ONE_LINE gives both frame flags. Styles not in the map add nothing. Build and
// Measure share it, so that the text is measured as it is drawn.
unsigned LayoutFlags(unsigned styles) {
    static const struct {
        unsigned style, layout;
    } map[] = {
        {CTLTEXT_STYLE_CENTRE, FRAME_TEXT_CENTRE},   {CTLTEXT_STYLE_RIGHT, FRAME_TEXT_RIGHT},
        {CTLTEXT_STYLE_VCENTRE, FRAME_TEXT_VCENTRE}, {CTLTEXT_STYLE_BOTTOM, FRAME_TEXT_BOTTOM},
        {CTLTEXT_STYLE_ONE_LINE, FRAME_TEXT_ONE_LINE},
    };
    unsigned flags = 0;
    for (const auto& m : map) {
        if (styles & m.style)
            flags |= m.layout;
    }
    return flags;
}

// Pass size as false when the change cannot alter the measured text, as with a colour; this spares
// a new layout.
void Changed(FrameId frameId, unsigned layers, bool size) {
    FrameInvalidateLayers(frameId, layers);
    if (size)
        FrameContentSizeChanged(frameId);
}

const unsigned TEXT_LAYER_BIT = 1u << FRAME_LAYER_TEXT;

void Build(const FrameMsgHdr* hdr, TextControl* text, const FrameMsgBuildContent& msg) {
    const wchar_t* display = text->caption.Display();
    if (!(msg.invalidLayers & TEXT_LAYER_BIT) || !display)
        return;
    const FrameRect rect = {0, 0, msg.frame.x1, msg.frame.y1};
    if (!text->keepsModels) {
        FrameAddText(hdr->frameId, display, LayoutFlags(hdr->styles), rect, text->effect, text->colour, nullptr,
                     FRAME_LAYER_TEXT);
        return;
    }
    // The models of the last build go first; otherwise the array would mix their handles with the
    // new ones.
    text->CloseKept();
    FrameAddText(hdr->frameId, display, LayoutFlags(hdr->styles), rect, text->effect, text->colour, &text->kept,
                 FRAME_LAYER_TEXT);
    // New models know nothing of a colour set earlier, so it is applied again.
    for (HGrModel model : text->kept)
        GrModelSetColor(model, text->modelColour);
}

void Measure(const FrameMsgHdr* hdr, const TextControl* text, const FrameMsgMeasure& msg) {
    const wchar_t* display = text->caption.Display();
    // Nothing to measure yet. A one-line control still asks for a line's height, so its place does
    // not collapse while a coded text is pending.
    if (!display) {
        *msg.result = {0, (hdr->styles & CTLTEXT_STYLE_ONE_LINE) ? FrameGetFontHeight(hdr->frameId) : 0};
        return;
    }
    *msg.result = FrameMeasureText(hdr->frameId, display, LayoutFlags(hdr->styles),
                                   {0, 0, msg.innerWidth, msg.innerHeight}, FRAME_TEXT_STYLE_DEFAULT, nullptr,
                                   text->effect);
}

void CopyOut(TArray<wchar_t>* out, const wchar_t text[]) {
    // The terminator is counted, so an empty text gives an array of one element, not none.
    out->Assign(text, StrLen(text) + 1);
}

void HandleControlMsg(const FrameMsgHdr* hdr, TextControl* text, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case CTLTEXT_MSG_GET_CODED:
        ASSERT_TEXT(p2, "codedText");
        if (p2)
            CopyOut((TArray<wchar_t>*)p2, text->caption.Coded());
        break;
    case CTLTEXT_MSG_GET_COLOR:
        ASSERT_TEXT(p2, "color");
        if (p2)
            *(uint32_t*)p2 = text->colour;
        break;
    case CTLTEXT_MSG_GET_TEXT: {
        const wchar_t* display = text->caption.Display();
        if (p2)
            CopyOut((TArray<wchar_t>*)p2, display ? display : L"");
        break;
    }
    case CTLTEXT_MSG_MODEL_COLOR: {
        ASSERT_TEXT(FrameTestStyles(id, CTLTEXT_STYLE_MODEL), "FrameTestStyles(hdr.frameId, CTLTEXT_STYLE_MODEL)");
        const uint32_t colour = *(const uint32_t*)p1;
        // The kept models are coloured in place and no layer is invalidated. The stored colour
        // also serves the next build.
        if (colour != text->modelColour) {
            text->modelColour = colour;
            for (HGrModel model : text->kept)
                GrModelSetColor(model, colour);
        }
        break;
    }
    case CTLTEXT_MSG_SET_COLOR: {
        const uint32_t colour = *(const uint32_t*)p1;
        if (colour != text->colour) {
            text->colour = colour;
            // Colour is given to the text when it is built, so the layer must be rebuilt, but the
            // size stays.
            Changed(id, TEXT_LAYER_BIT, false);
        }
        break;
    }
    case CTLTEXT_MSG_SET_EFFECT:
        // The effect word is passed in the pointer itself, unlike the colours, which are passed by
        // address. It is also used in measuring, hence the size change.
        if ((unsigned)(uintptr_t)p1 != text->effect) {
            text->effect = (unsigned)(uintptr_t)p1;
            Changed(id, TEXT_LAYER_BIT, true);
        }
        break;
    case CTLTEXT_MSG_SET_CODED:
        ASSERT_TEXT(p1, "codedText");
        // Nothing is invalidated here: that happens when FRAME_MSG_TEXT_READY arrives with the
        // decoded text.
        if (p1)
            text->caption.SetCoded(id, (const wchar_t*)p1, 0);
        break;
    case CTLTEXT_MSG_SET_TEXT:
        ASSERT_TEXT(p1, "text");
        if (p1) {
            text->caption.SetPlain((const wchar_t*)p1);
            Changed(id, TEXT_LAYER_BIT, true);
        }
        break;
    default:
        break;
    }
}

void Create(const FrameMsgHdr* hdr, TextControl* text, void* p1) {
    text->keepsModels = (hdr->styles & CTLTEXT_STYLE_MODEL) != 0;
    // p1 points to the create parameter, itself a pointer to the coded text or null.
    if (const wchar_t* coded = *(const wchar_t* const*)p1)
        text->caption.SetCoded(hdr->frameId, coded, 0);
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
    // Needed for the FRAME_MSG_UI_SCALE case in HandleMsg, which has the caption decoded again.
    FrameRegisterBroadcast(hdr->frameId, FRAME_MSG_UI_SCALE);
}

bool HandleMsg(const FrameMsgHdr* hdr, TextControl* text, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: Build(hdr, text, *(const FrameMsgBuildContent*)p1); break;
    case FRAME_MSG_MEASURE: Measure(hdr, text, *(const FrameMsgMeasure*)p1); break;
    case FRAME_MSG_TEXT_STYLE: Changed(id, FRAME_LAYERS_ALL, true); break;
    case FRAME_MSG_TEXT_READY: {
        const FrameMsgTextReady* ready = (const FrameMsgTextReady*)p1;
        // The caption takes the text before the parent is told, so a parent that asks for it in
        // its handler gets the new one.
        text->caption.Decoded(ready->text);
        Changed(id, TEXT_LAYER_BIT, true);
        FrameNotify(id, CTLTEXT_NOTIFY_READY, ready->param, nullptr);
        break;
    }
    case FRAME_MSG_UI_SCALE: text->caption.Redecode(id, ((const unsigned*)p1)[1]); break;
    default:
        // Messages from FRAME_MSG_EX up are the control's own; lower ones belong to the frame.
        if (hdr->msgId >= FRAME_MSG_EX)
            HandleControlMsg(hdr, text, p1, p2);
        break;
    }
    return true;
}

}  // namespace

int CtlTextProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    static const CtlRecordProcs<TextControl> procs = {Create, HandleMsg};
    return CtlRecordProc(hdr, p1, p2, procs);
}

void CtlTextGetCodedText(FrameId frameId, TArray<wchar_t>* codedText) {
    FrameSendMsg(frameId, CTLTEXT_MSG_GET_CODED, nullptr, codedText);
}

void CtlTextGetText(FrameId frameId, TArray<wchar_t>* decodedText) {
    ASSERT_TEXT(decodedText, "decodedText");
    // Cleared first, so the caller gets an empty array and not its old contents if nobody answers.
    decodedText->Clear();
    FrameSendMsg(frameId, CTLTEXT_MSG_GET_TEXT, nullptr, decodedText);
}

void CtlTextSetCodedText(FrameId frameId, const wchar_t codedText[]) {
    ASSERT_TEXT(codedText, "codedText");
    FrameSendMsg(frameId, CTLTEXT_MSG_SET_CODED, (void*)codedText, nullptr);
}

void CtlTextSetText(FrameId frameId, const wchar_t text[]) {
    ASSERT_TEXT(text, "text");
    FrameSendMsg(frameId, CTLTEXT_MSG_SET_TEXT, (void*)text, nullptr);
}
