// The name page of create state 5: a label and the name entry control,
// whose validity the context keeps.
#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/text/text.h"
#include "qm/ui/controls/uiart.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/charcreate/crcontext.h"
#include "qm/ui/game/charcreate/crpages.h"
#include "qm/ui/uinamecreator.h"

namespace {

const unsigned TEXT_LABEL = 359;
const unsigned CHILD_LABEL = 0, CHILD_ENTRY = 1;
const unsigned TYPING_SOUND = 175334;

// The frame's parameter slot holds the context pointer itself, not an object made for the page, so
// there is nothing to free and no destroy case. It returns a reference so that creation can store
// through it.
CCrContext*& Context(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param, "hdr.param");
    return *(CCrContext**)hdr->param;
}

}  // namespace

int CrNameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId page = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: {
        // UiCtlAnswerClass fills in the class info first; the two fields are overwritten
        // afterwards, so this order must stay.
        const int result = UiCtlAnswerClass(p1, UiArtPanelBorderProc, 0);
        *((FrameMsgClassInfo*)p1)->styles = 0;
        ((FrameMsgClassInfo*)p1)->baseParam = 0;  // the context is this page's own
        return result;
    }
    case FRAME_MSG_CREATE: {
        // Stored before any child exists, because a change notification from the entry reads the
        // context.
        Context(hdr) = CrPageContext(p1);
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FramePushClass(page, CtlDefProc, 0);
        FrameCreate(page, 768, CHILD_LABEL, CtlTextProc, (uintptr_t)TextEncodeId(TEXT_LABEL));
        const FrameId entry = FrameCreate(page, 768, CHILD_ENTRY, UiNameCreatorProc, NAME_CREATOR_CHARACTER);
        // Gives the entry the keyboard at once, so the player can type without clicking it.
        FrameSetFocus(entry);
        return result;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify& n = *(const FrameMsgNotify*)p1;
        if (n.childId == CHILD_ENTRY && n.notifyId == UI_NAME_NOTIFY_CHANGED) {
            CrPlaySound(TYPING_SOUND);
            // Starts at 0, so if the entry leaves it unanswered the name counts as invalid.
            uint32_t valid = 0;
            FrameSendMsg(FrameGetChild(page, CHILD_ENTRY), UI_NAME_MSG_IS_VALID, nullptr, &valid);
            // Validity is asked again on each change and pushed to the context, so it does not go
            // stale while the player types.
            CrContextSetNameValid(Context(hdr), valid != 0);
        }
        break;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& layout = *(const FrameMsgLayout*)p1;
        const FrameId label = FrameGetChild(page, CHILD_LABEL), entry = FrameGetChild(page, CHILD_ENTRY);
        const FrameVec2 labelSize = FrameMeasure(label, {layout.clientWidth, 0});
        const FrameVec2 entrySize = FrameMeasure(entry, {layout.clientWidth, 0});
        // Both children hang from the top edge, with y growing upwards. With top 200, a label 20
        // high and an entry 30 high, the label starts at 180 and the entry at 200 - 20 - 16 - 30 =
        // 134.
        const float top = layout.client.y1;
        FrameSetRect(label, {layout.client.x0, top - labelSize.y}, labelSize);
        FrameSetRect(entry, {layout.client.x0, top - labelSize.y - 16 - entrySize.y}, entrySize);
        return 0;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // Measured without a width limit, so the page asks for the full width of its wider child.
        const FrameVec2 a = FrameMeasureUnbounded(FrameGetChild(page, CHILD_LABEL));
        const FrameVec2 b = FrameMeasureUnbounded(FrameGetChild(page, CHILD_ENTRY));
        *m.result = {a.x > b.x ? a.x : b.x, a.y + b.y + 4};
        return 0;
    }
    // The page keeps no copy of the name; the request goes to the entry with both arguments
    // unchanged, and the entry's result is returned.
    case CR_NAME_MSG_GET_NAME: return FrameSendMsg(FrameGetChild(page, CHILD_ENTRY), UI_NAME_MSG_GET_NAME, p1, p2);
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
