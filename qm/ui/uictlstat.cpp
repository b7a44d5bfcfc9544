// Stat rows and the small frame procedures beside the placement frame.
#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/uictlplace.h"

namespace {

// Lays out a row with a name on the left and a value on the right, and adapts text, button and
// plain frames in small ways. The row procedure creates both children, forwards texts to them and
// uses one function for measuring and for layout, so both passes treat the children in the same
// order. The value child is a text control with a margin procedure pushed on top and a minimum
// width. The other three procedures keep no state of their own: they answer a few messages and
// leave the rest to their base.
const uint32_t NAME_COLOR = 0xFFFFEAB8;
const uint32_t VALUE_COLOR = 0xFFF0F0F0;
const unsigned VALUE_EFFECT = 64;
const float VALUE_MIN_WIDTH = 23;
const float NAME_GAP = 5;
const unsigned VALUE_PLACE = FRAME_PLACE_CONSUME_WIDTH | FRAME_PLACE_RIGHT | FRAME_PLACE_CENTRE;
const unsigned NAME_PLACE = FRAME_PLACE_CONSUME_WIDTH | FRAME_PLACE_LEFT | FRAME_PLACE_CENTRE;
const unsigned STR_POSITIVE = 4;
const unsigned STR_NEGATIVE = 5;
const unsigned TITLE_BAR_ART = 134732;
const uint32_t TITLE_COLOR = 0xFFDCDCDC;

// The value's frame: the border's margins (6, 2, 6, 4) around the value.
int ValueBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Pushed onto the value frame at its creation. Only the margins are answered here; other
    // messages pass on to the procedures beneath.
    if (hdr->msgId == FRAME_MSG_GET_MARGINS) {
        *(FrameRect*)p2 = {6, 4, 6, 2};
        return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// With place set it positions the children; otherwise it only adds up the space they need and
// returns it. The value goes first in both passes: it takes its width from the right, and the name
// gets what remains in margins. When placing, the returned size stays {0, 0}.
FrameVec2 Arrange(FrameId id, float width, float height, bool place) {
    FrameRect margins = {0, 0, width, height};
    FrameVec2 occupied = {0, 0};
    FrameMarginsParams params = {};
    const FrameId value = FrameGetChild(id, UI_STAT_CHILD_VALUE), name = FrameGetChild(id, UI_STAT_CHILD_NAME);
    if (place) {
        FrameMarginsPlace(value, VALUE_PLACE, &margins, &params);
        // Cleared so that nothing left from the value's placement carries over to the name;
        // margins, by contrast, must carry over.
        params = {};
        FrameMarginsPlace(name, NAME_PLACE, &margins, &params);
    } else {
        FrameMarginsAdd(value, VALUE_PLACE, &margins, &occupied, &params);
        // The gap is counted only when measuring. In layout it shows up as spare width between the
        // left-placed name and the right-placed value.
        FrameMarginsApply(NAME_GAP, FRAME_PLACE_RIGHT, &margins, &occupied);
        params = {};
        FrameMarginsAdd(name, NAME_PLACE, &margins, &occupied, &params);
    }
    return occupied;
}

}  // namespace

int UiCtlStatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The slot must be empty, as it takes ownership of a heap copy of the id that
        // FRAME_MSG_DESTROY deletes.
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        *hdr->param = (uintptr_t) new FrameId(id);
        const FrameId name = FrameCreate(id, 0x80300, UI_STAT_CHILD_NAME, CtlTextProc, 0);
        FrameSendMsg(name, CTLTEXT_MSG_SET_COLOR, (void*)&NAME_COLOR, nullptr);
        FrameSetMouseFlags(name, 0, 0xFFFFFFFF);
        const FrameId value = FrameCreate(id, 0x300, UI_STAT_CHILD_VALUE, UiCtlStatValueProc, 0);
        FrameSetMouseFlags(value, 0, 0xFFFFFFFF);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete (FrameId*)*hdr->param;
        *hdr->param = 0;
        return 0;
    case FRAME_MSG_GET_MARGINS:
        // p2 receives the margins, so it must not be null. The row keeps 2 units free at each y
        // edge and none at the sides.
        ASSERT_TEXT(p2, "clientBorder");
        *(FrameRect*)p2 = {0, 2, 0, 2};
        return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        Arrange(id, layout->clientWidth, layout->clientHeight, true);
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure* m = (const FrameMsgMeasure*)p1;
        *m->result = Arrange(id, m->innerWidth, m->innerHeight, false);
        return 0;
    }
    case UI_STAT_MSG_SET_NAME:
        ASSERT_TEXT(p1, "codedName");
        CtlTextSetCodedText(FrameGetChild(id, UI_STAT_CHILD_NAME), (const wchar_t*)p1);
        return 0;
    case UI_STAT_MSG_SET_VALUE:
        ASSERT_TEXT(p1, "codedText");
        // The value child accepts text control calls because its class names CtlTextProc as its
        // base.
        CtlTextSetCodedText(FrameGetChild(id, UI_STAT_CHILD_VALUE), (const wchar_t*)p1);
        return 0;
    case UI_STAT_MSG_SET_NUMBER: {
        // The number travels in the pointer itself, so a null p1 is a valid 0.
        const int32_t n = (int32_t)(intptr_t)p1;
        // The sign goes into the choice of string and the magnitude into the parameter: -7 becomes
        // 7 with STR_NEGATIVE, while 0 uses STR_POSITIVE. Subtracting as unsigned also handles the
        // lowest value, -2147483648, whose magnitude does not fit in int32_t. The empty entry ends
        // the list.
        const TextParam params[] = {{TEXT_PARAM_NUM1, n < 0 ? 0u - (uint32_t)n : (uint32_t)n, nullptr}, {}};
        CtlTextSetCodedText(FrameGetChild(id, UI_STAT_CHILD_VALUE),
                            TextEncodeParams(n < 0 ? STR_NEGATIVE : STR_POSITIVE, params));
        return 0;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlStatValueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: {
        FrameMsgClassInfo* info = (FrameMsgClassInfo*)p1;
        *info->styles |= 0xa4000;
        // Makes the text control the base, so the messages not handled here, including the colour
        // and effect set at creation, reach it.
        info->baseProc = CtlTextProc;
        return 0;
    }
    case FRAME_MSG_CREATE:
        // The colour is passed by address and the effect as a value in the pointer argument; keep
        // the two forms apart when changing them.
        FrameSendMsg(hdr->frameId, CTLTEXT_MSG_SET_COLOR, (void*)&VALUE_COLOR, nullptr);
        FrameSendMsg(hdr->frameId, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)VALUE_EFFECT, nullptr);
        FramePushClass(hdr->frameId, ValueBorderProc, 0);
        return 0;
    case FRAME_MSG_MEASURE: {
        // The base must run first because it writes the result adjusted below. A width of 15 is
        // raised to 23, and one of 40 stays.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FrameVec2* size = ((const FrameMsgMeasure*)p1)->result;
        if (size->x < VALUE_MIN_WIDTH)
            size->x = VALUE_MIN_WIDTH;
        return result;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlTitleBarFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
        const FrameMsgBuildContent& msg = *(const FrameMsgBuildContent*)p1;
        const FrameRect& f = msg.frame;
        // With a frame of {0, 0, 200, 100} this is {-3, -5, 203, 112}, and the art strip becomes
        // {5, 80, 195, 112}. Its lower edge, 80, is f.y1 - 20, which matches the title's rectangle
        // and the margin reserved below; change these together.
        const FrameRect grown = {f.x0 - 3, f.y0 - 5, f.x1 + 3, f.y1 + 12};
        if (msg.invalidLayers & 1)
            FrameAddArtBorderThirds(hdr->frameId, {grown.x0 + 8, grown.y1 - 32, grown.x1 - 8, grown.y1},
                                    UiArtPath(TITLE_BAR_ART).path, {128, 32}, 7, 0, 0);
        // Art and title sit on separate layers, so each is rebuilt only when its own bit is set.
        if (msg.invalidLayers & 1 << 3) {
            TArray<HGrModel> models;
            FrameBuildText(hdr->frameId, FrameGetTitle(hdr->frameId), 20, {f.x0 + 32, f.y1 - 20, f.x1 - 32, f.y1}, 1,
                           64, TITLE_COLOR, &models);
            FrameAddModels(hdr->frameId, models.Count(), models.Ptr(), 3);
            for (HGrModel model : models)
                GrModelClose(model);
        }
        break;
    }
    // Keeps the client area clear of the 20 units at the y1 edge where the title is drawn.
    case FRAME_MSG_GET_MARGINS: *(FrameRect*)p2 = {0, 0, 0, 20}; return 0;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlTextStyle3Proc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlTextProc; return 0;
    // The style is set first and the message then goes on to the text control's own creation.
    case FRAME_MSG_CREATE: FrameSetTextStyle(hdr->frameId, 3); break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

int UiCtlPlusBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: {
        // The button's base, flags and caption are all supplied here, so whoever creates the frame
        // need not pass them.
        FrameMsgClassInfo* info = (FrameMsgClassInfo*)p1;
        *info->styles |= 0x20000;
        info->baseProc = UiCtlBtnProc;
        info->baseFlags = UI_BTN_CHECK;
        info->baseParam = (uintptr_t)TextEncodeLiteral(L"+");
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        // The extra 16 units of width are added to the size the base has just written, so the call
        // has to come first.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        ((const FrameMsgMeasure*)p1)->result->x += 16;
        return result;
    }
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
