// A maintained buff's icon in the effects monitor: the skill's icon, its
// tip (the skill, the agent it is maintained on and a fixed line), a click
// that targets that agent and a double click that drops the buff.
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/controls/gmctlskimage.h"
#include "qm/ui/game/gmchat.h"
#include "qm/ui/game/gmeffect.h"

namespace {

// Creation copies the added note into a heap record whose address is kept in the frame's parameter
// slot, and later messages fetch the record from there until destruction frees it. The skill image
// is a child that also serves as the anchor for a temporary floater child. Clicks become requests
// to the character client or a new target in the agent view. The icon does not remove itself: a
// matching removal broadcast makes it ask its parent to do so.
const unsigned CHILD_FLOATER = 0, CHILD_IMAGE = 1;
const unsigned IMAGE_STYLE = 0x80;
const unsigned TEXT_LINE_BREAK = 2, TEXT_UNKNOWN = 704, TEXT_UPKEEP_LINE = 1114;

// The buff is held by value, so the icon does not depend on the note it was created from.
struct Upkeep {
    FrameId frame;
    AgentId source;
    CharCliSourceBuff buff;
};

// Null when there is no slot, before creation has filled it and after destruction has cleared it;
// the handlers test for that.
Upkeep* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (Upkeep*)*hdr->param : nullptr;
}

void OnCreate(const FrameMsgHdr* hdr, const CharCliUpkeepAddedNote* c) {
    ASSERT_TEXT(c && c->buff, "createParam");
    ASSERT_TEXT(c->agent, "m_sourceAgentId");
    ASSERT_TEXT(c->buff->buffId, "m_sourceBuff.buffId");
    // The record is built in place in memory from the engine's heap, so it has to be released with
    // ExeHeapFree and not with delete.
    Upkeep* u = new (ExeHeapAlloc(sizeof(Upkeep), 0, __FILE__, __LINE__)) Upkeep{hdr->frameId, c->agent, *c->buff};
    *hdr->param = (uintptr_t)u;
    const FrameId image = FrameCreate(u->frame, IMAGE_STYLE, CHILD_IMAGE, GmCtlSkillImageProc, 0);
    FrameSendMsg(image, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)u->buff.skill, nullptr);
    FrameSetDepthLayer(image, 0);
    FrameSetMouseFlags(image, 0, ~0u);
    FrameRegisterBroadcast(u->frame, UI_MSG_UPKEEP_REMOVED);
    TArray<wchar_t> text;
    // The text is built once, at creation; the tip keeps the target's name as it was then.
    GmUpkeepInfoText(u->buff.skill, u->buff.target, &text);
    FrameSetTip(u->frame, 0, UiTipTextProc, text.Ptr(), (unsigned)((wcslen(text.Ptr()) + 1) * sizeof(wchar_t)));
}

void Click(const Upkeep* u, const FrameMsgMouse& mouse) {
    if (mouse.button != 0)
        return;
    // The double click is tested first and returns, so dropping the buff does not also change the
    // target.
    if (mouse.doubleClick & 1) {
        CharCliRequestDropEffect(u->buff.buffId);
        return;
    }
    // The target may have left the agent view since the buff was cast. In that case neither the
    // selection nor the report happens.
    if (!AvValidate(u->buff.target))
        return;
    AvSelectSetTarget(u->buff.target);
    if (GmChatIsReportKeyDown())
        CharCliRequestCallBuff(u->source, u->buff.buffId);
}

}  // namespace

// Builds three lines in the caller's buffer; the first call starts the text and the later ones
// append, so their order is the order on screen. A target that is not a character, or has no name,
// shows the unknown text.
const wchar_t* GmUpkeepInfoText(SkillId skill, AgentId target, TArray<wchar_t>* buffer) {
    TextBufferEncodeId(buffer, ConstSkillGetData(skill).nameTextId);
    TextBufferAppendId(buffer, TEXT_LINE_BREAK);
    const wchar_t* name = AvGetType(target) == AV_TYPE_CHAR ? CharCliAgentGetName(target) : nullptr;
    if (name && *name)
        TextBufferAppendCoded(buffer, name);
    else
        TextBufferAppendId(buffer, TEXT_UNKNOWN);
    TextBufferAppendId(buffer, TEXT_LINE_BREAK);
    return TextBufferAppendId(buffer, TEXT_UPKEEP_LINE);
}

int GmEffectUpkeepProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Upkeep* u = Get(hdr);
    switch (hdr->msgId) {
    // Two steps of indirection: p1 points at a slot, and the slot holds the address of the note. A
    // null p1 becomes a null note, which OnCreate asserts on.
    case FRAME_MSG_CREATE: OnCreate(hdr, p1 ? (const CharCliUpkeepAddedNote*)*(const uintptr_t*)p1 : nullptr); break;
    case FRAME_MSG_DESTROY:
        if (u) {
            ExeHeapFree(u);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (u && p1)
            Click(u, *(const FrameMsgMouse*)p1);
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        // Activity reported by the floater child is the cue to end it and hand back to the image.
        if (u && n && n->childId == CHILD_FLOATER && n->notifyId == GM_EFFECT_NOTIFY_ACTIVATE)
            GmEffectEndFloater(u->frame, CHILD_FLOATER, FrameGetChild(u->frame, CHILD_IMAGE));
        return 0;
    }
    case GM_EFFECT_ICON_MSG_FLOAT:
        if (u)
            GmEffectPlayFloater(u->frame, CHILD_FLOATER, FrameGetChild(u->frame, CHILD_IMAGE), u->buff.skill, 1);
        return 0;
    case GM_EFFECT_ICON_MSG_PLACEMENT: GmEffectPlaceTip(hdr->frameId, (unsigned)(uintptr_t)p1); return 0;
    case UI_MSG_UPKEEP_REMOVED:
        // The buff id is the second 32-bit word of the payload. Other buffs' removals arrive here
        // too and are ignored.
        if (u && p1 && ((const uint32_t*)p1)[1] == u->buff.buffId)
            FrameNotify(u->frame, GM_EFFECT_NOTIFY_REMOVE, 0, nullptr);
        return 0;
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
