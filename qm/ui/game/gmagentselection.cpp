// The HUD's target frame: the selected agent's health on a tinted panel, and
// a button that clears the target.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmimglist.h"
#include "engine/gr/grmaterial.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avmsg.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictldlg.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmagentart.h"
#include "qm/ui/game/gmagentstatus.h"

namespace {

// The target's actions drop down from the button at the health bar's left.
const unsigned STATUS_STYLE = AGENT_STATUS_STYLE_SHOW_HEALTH | AGENT_STATUS_STYLE_ACTION_MENU | 0x100;
const unsigned CLEAR_STYLE = 0x100;
const float SIDE = 7, TOP = 9, CLEAR = 16, ACROSS = 0.2f;
// Used when one target replaces another: the status starts at 0.65 opacity and is full after a
// quarter of a second.
const float FADE_FROM = 0.65f, FADE_SECONDS = 0.25f;
const uint32_t TINT_ALPHA = 0x80000000;
const unsigned MOUSE_FLAGS = 0x11;  // takes presses and hover

// Shared by the clear buttons of the class: created on class init, closed and nulled on class
// exit. It stays null when the frame system was not initialized.
HFrameImageList s_imageList;

// Pushed on the clear button: its picture follows its state.
int ClearButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
        ASSERT_TEXT(!s_imageList, "!s_imageList");
        if (FrameIsInitialized())  // art needs the device
            s_imageList = FrameImageListCreate({GR_FORMAT_ARGB8888, GR_TEXOP_BLEND_ALPHA, 18}, {16, 16}, {64, 16},
                                               UiArtPath(GM_AGENT_ART_CLEAR).path, 3);
        return 0;
    case FRAME_MSG_CLASS_EXIT:
        HandleCloseSafe(HandleToRec(s_imageList));
        s_imageList = nullptr;
        return 0;
    case FRAME_MSG_FILL: {
        const FrameMsgFill* fill = (const FrameMsgFill*)p1;
        // Only the pass with this flag at zero draws the picture; the other goes on to the
        // button's own procedure.
        if (fill->fill)
            break;
        const unsigned image =
            GmAgentSelectionClearImage(CtlSendMsg73Out(hdr->frameId) != 0, FrameIsMouseOver(hdr->frameId));
        // Without the list nothing is drawn, but the message still counts as handled.
        if (s_imageList)
            FrameAddImage(hdr->frameId, fill->rect, s_imageList, image, fill->layer, (HGrModel*)fill->model);
        return 0;
    }
    case FRAME_MSG_GET_MARGINS: return 0;
    case FRAME_MSG_MEASURE: *((const FrameMsgMeasure*)p1)->result = {CLEAR, CLEAR}; return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Gives 0, no tint, outside a game map and for agents that are not valid characters. The agent is
// validated before its type is asked.
uint32_t Tint(AgentId agent) {
    if (MissionCliGetMap() != MISSION_MAP_GAME || !AvValidate(agent) || AvGetType(agent) != AV_TYPE_CHAR)
        return 0;
    // The colour's own alpha gives way to half: 0xff3366cc becomes 0x803366cc.
    return (AvGetAgentColor(agent, 0) & 0x00ffffff) | TINT_ALPHA;
}

// Brings the children in line with the selection. The status follows the effective agent, but the
// children show only when there is a target as well.
void Update(FrameId frame) {
    const AgentId effective = AvSelectGetEffective(), target = AvSelectGetTarget();
    const FrameId status = FrameGetChild(frame, GM_AGENT_TARGET_CHILD_STATUS);
    if (status)
        FrameSendMsg(status, GM_AGENT_STATUS_MSG_SET_AGENT, (void*)(uintptr_t)effective, nullptr);
    const bool shown = effective && target;
    // The HUD shows and hides the frame for its own reasons: the target's
    // absence hides the children.
    if (shown && status) {
        // This reads whether the status was visible before the loop below shows it, so it must
        // come first. A status that was hidden appears at full opacity with no fade.
        if (FrameIsShown(status))
            FrameFadeOpacity(status, FADE_FROM, 1, FADE_SECONDS, 0);
        else
            FrameSetOpacity(status, 1);
    }
    if (const FrameId back = FrameGetChild(frame, GM_AGENT_TARGET_CHILD_BACK)) {
        const uint32_t tint = shown ? Tint(effective) : 0;
        FrameSendMsg(back, UI_TIP_MSG_SET_COLOR, (void*)&tint, nullptr);
    }
    for (unsigned code : {GM_AGENT_TARGET_CHILD_STATUS, GM_AGENT_TARGET_CHILD_BACK, GM_AGENT_TARGET_CHILD_CLEAR})
        if (const FrameId child = FrameGetChild(frame, code))
            FrameShow(child, shown);
}

}  // namespace

// Pressed wins over hover: a held button under the mouse gives 2, hover alone 1.
unsigned GmAgentSelectionClearImage(bool pressed, bool mouseOver) {
    return pressed ? 2 : mouseOver ? 1 : 0;
}

int GmAgentSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The status control takes a pointer to an agent id as its creation parameter. It starts
        // empty, and Update below hands it the real agent.
        const AgentId none = 0;
        FrameCreate(id, STATUS_STYLE, GM_AGENT_TARGET_CHILD_STATUS, GmAgentStatusProc, (uintptr_t)&none);
        if (const FrameId back = FrameCreate(id, 0, GM_AGENT_TARGET_CHILD_BACK, UiCtlTipProc, 0))
            FrameSetDepthLayer(back, -1);
        if (const FrameId clear = FrameCreate(id, CLEAR_STYLE, GM_AGENT_TARGET_CHILD_CLEAR, CtlBtnProc, 0)) {
            // The picture procedure sits on top of CtlBtnProc, so what it does not handle, clicks
            // included, still reaches the button.
            FramePushClass(clear, ClearButtonProc, 0);
            FrameSetMouseFlags(clear, MOUSE_FLAGS, 0);
            FrameSetDepthLayer(clear, 1);
        }
        FrameRegisterBroadcast(id, AV_MSG_SELECTION_CHANGED);
        // A target may be selected already, so the first update cannot wait for a broadcast. It
        // needs the children created above.
        Update(id);
        break;
    }
    case AV_MSG_SELECTION_CHANGED: Update(id); return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (n->childId == GM_AGENT_TARGET_CHILD_CLEAR && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // Only the target is changed here; the children are hidden by Update when the
            // selection change comes in.
            AvSelectSetTarget(0);
            return 0;
        }
        break;
    }
    case FRAME_MSG_GET_MARGINS:
        ASSERT_TEXT(p2, "clientBorder");
        *(FrameRect*)p2 = {0, 2, 0, 1};  // left, bottom, right, top
        return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float w = l.clientWidth, h = l.clientHeight;
        if (const FrameId back = FrameGetChild(id, GM_AGENT_TARGET_CHILD_BACK))
            FrameSetRect(back, {0, 0}, {w, h});
        // Worked from the right edge: at 200 by 40 the button lies at 177, 12 and the status gets
        // 170 by 22 from 7, 9. Without the button the status would be 186 wide.
        float right = w - SIDE;
        if (const FrameId clear = FrameGetChild(id, GM_AGENT_TARGET_CHILD_CLEAR)) {
            FrameSetRect(clear, {right - CLEAR, (h - CLEAR) / 2}, {CLEAR, CLEAR});
            right -= CLEAR;
        }
        if (const FrameId status = FrameGetChild(id, GM_AGENT_TARGET_CHILD_STATUS))
            FrameSetRect(status, {SIDE, TOP}, {std::max(right - SIDE, 0.0f), std::max(h - 2 * TOP, 0.0f)});
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        // The height is a fifth of the width, 40 for 200, held to the height offered. An offered
        // height of 0 sets no limit.
        const float height = ACROSS * m.innerWidth;
        *m.result = {m.innerWidth, m.innerHeight > 0 ? std::min(height, m.innerHeight) : height};
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
