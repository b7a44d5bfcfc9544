// The labelled edit field.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frmtext.h"
#include "qm/ui/controls/uictlskin.h"

namespace {

// Joins a label and an edit into one control that its owner can use much like a plain edit. Create
// makes both children, Layout places them, and measuring reports the taller of the two. Edit
// messages sent to this frame are passed down to the field, and the children's unhandled
// notifications are passed up under this frame's id.
const unsigned CHILD_EDIT = 0, CHILD_LABEL = 1;
const unsigned CHILD_STYLES = FRAME_STYLE_SIZE_NOTIFY | FRAME_STYLE_SIZE_PARENT;
const unsigned LABEL_EFFECT = 16;

// The label at the left, level with the field's text; the field takes the
// rest after half a line of gap.
void Layout(FrameId id, float width, float height) {
    const FrameId edit = FrameGetChild(id, CHILD_EDIT), label = FrameGetChild(id, CHILD_LABEL);
    // The base create runs before the children are made, so a layout that comes that early has
    // nothing to place.
    if (!edit || !label)
        return;
    const FrameVec2 labelSize = FrameMeasureUnbounded(label), editSize = FrameMeasureUnbounded(edit);
    const float editHeight = std::min(editSize.y, height);
    // With a 50 by 12 label, an edit 22 high, a font height of 16 and a 200 by 30 client area, the
    // label goes to y 5 and the field to x 58, 142 wide and 22 high. A label taller than the field
    // stays at y 0, and a field with no room left gets width 0.
    FrameSetRect(label, {0, std::max(0.0f, (editHeight - labelSize.y) / 2)}, labelSize);
    const float x = labelSize.x + FrameGetFontHeight(id) / 2;
    FrameSetRect(edit, {x, 0}, {std::max(0.0f, width - x), editHeight});
}

}  // namespace

int UiCtlEditLabeledProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // p1 points to a word that holds the create parameter, hence the two steps.
        const UiEditLabeledCreate* param = (const UiEditLabeledCreate*)*(const uintptr_t*)p1;
        ASSERT_TEXT(param, "msg.createParam");
        const int result = FrameCallBaseProc(hdr, p1, p2);
        FrameCreate(id, param->editStyles | CHILD_STYLES, CHILD_EDIT, UiCtlEditProc, 0);
        const FrameId label = FrameCreate(id, CHILD_STYLES, CHILD_LABEL, CtlTextMlProc, 0);
        if (param->codedLabel)
            CtlTextMlSetCodedText(label, param->codedLabel);
        CtlTextMlSetStyle(label, LABEL_EFFECT);
        // The label takes no mouse input.
        FrameSetMouseFlags(label, 0, 0xFFFFFFFF);
        return result;
    }
    case FRAME_MSG_ENABLE: FrameEnable(FrameGetChild(id, CHILD_EDIT), p1 != nullptr); break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* notify = (const FrameMsgNotify*)p1;
        // The child's id is not checked, so the label's notifications in this range go up as well.
        if (notify->notifyId >= FRAME_NOTIFY_EX && notify->notifyId <= 11 && !notify->handled)
            FrameNotify(id, notify->notifyId, notify->notifyParam, notify->notifyData);
        break;
    }
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout* layout = (const FrameMsgLayout*)p1;
        Layout(id, layout->clientWidth, layout->clientHeight);
        break;
    }
    case FRAME_MSG_MEASURE: {
        // The base's answer is then overwritten: the full inner width is taken, so that the field
        // can stretch.
        const int result = FrameCallBaseProc(hdr, p1, p2);
        const FrameMsgMeasure* measure = (const FrameMsgMeasure*)p1;
        const float label = FrameMeasureUnbounded(FrameGetChild(id, CHILD_LABEL)).y;
        const float edit = FrameMeasureUnbounded(FrameGetChild(id, CHILD_EDIT)).y;
        *measure->result = {measure->innerWidth, std::max(label, edit)};
        return result;
    }
    case UI_EDIT_LABELED_MSG_LABEL_SIZE:
        ASSERT(p2);
        *(FrameVec2*)p2 = FrameMeasureUnbounded(FrameGetChild(id, CHILD_LABEL));
        return 0;
    case UI_EDIT_LABELED_MSG_LABEL_COLOR:
        CtlTextMlSetTextColor(FrameGetChild(id, CHILD_LABEL), (const uint32_t*)p1);
        return 0;
    default:
        // Numbers below the label messages belong to the edit and do not reach this frame's base.
        // A new message of this control needs its own case, or a number outside this range.
        if (hdr->msgId >= FRAME_MSG_EX && hdr->msgId < UI_EDIT_LABELED_MSG_LABEL_SIZE)
            return FrameSendMsg(FrameGetChild(id, CHILD_EDIT), hdr->msgId, p1, p2);
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
