// A skill's icon in the effects monitor: the buffs of the skill on the
// agent as instances, the shown rank, the timer and blinking of the timed
// ones, the tip and the clicks.
#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/os/win32/core/exeheap.h"
#include "base/rtl/time.h"
#include "engine/frame/frmdraw.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/controls/gmctlskimage.h"
#include "qm/ui/game/gmchat.h"
#include "qm/ui/game/gmeffect.h"
#include "qm/ui/game/gmskilltip.h"

namespace {

// Gathers the buffs of one skill on one agent into a single icon. Buffs come in from the monitor's
// message or by broadcast and are kept sorted by value; each change updates the rank in the tip
// and may restart the shared timer, which ticks only while it runs. The icon tells its parent when
// a buff is added or extended, and again when the last one is gone; it does not destroy itself.
// Expiry of the timer merely leaves the image dim, as removal waits for the buff's own message.
const unsigned CHILD_IMAGE = 0, CHILD_FLOATER = 1;
const unsigned IMAGE_STYLE = 0x80 | FRAME_STYLE_FILL;
const float DIM = 0.25f;
const unsigned UI_MSG_SELECT_AGENT = 0x100000b1;
const unsigned SELECT_CLICK = 6, SELECT_DOUBLE_CLICK = 7;
const SkillId SKILL_CALLED_AS_TARGET = 2854;
const unsigned CALL_TARGET_SKILL_EFFECT = 8;
const uint32_t POWER_TYPE_RANK = 2;

struct Icon {
    FrameId frame;
    AgentId agent;
    SkillId skill;
    int32_t rank;
    TArray<GmEffectInstance> instances;
    GmEffectTimer timer;
};

Icon* Get(const FrameMsgHdr* hdr) {
    return hdr->param ? (Icon*)*hdr->param : nullptr;
}

FrameId Image(const Icon* i) {
    return FrameGetChild(i->frame, CHILD_IMAGE);
}

void SetTip(const Icon* i) {
    if (PrefGetFlag(GM_EFFECT_PREF_NO_TIPS)) {
        FrameClearTip(i->frame);
        return;
    }
    GmSkillTipSet(i->frame, {i->skill, 0, POWER_TYPE_RANK, 0, (uint32_t)i->rank});
}

void UpdateRank(Icon* i) {
    const int32_t rank = GmEffectShownRank(i->instances);
    // Saves rebuilding the tip. Create has already set one for rank 0, so a first buff with shown
    // rank 0 needs no new tip.
    if (rank == i->rank)
        return;
    i->rank = rank;
    SetTip(i);
}

void Restart(Icon* i, float seconds) {
    // One timer serves all instances, and a shorter time than the one still running changes
    // nothing. With 3 s left of 10, a new 4 s is taken and the image gets 4 of 10, since the
    // longest time is kept.
    if (!i->timer.Restart(seconds))
        return;
    // Blinking may have left the image dim.
    FrameSetOpacity(Image(i), 1);
    const GmCtlSkillImageTime time = {seconds, i->timer.longest};
    FrameSendMsg(Image(i), GM_CTL_SKILL_IMAGE_MSG_SET_ACTIVATION, (void*)&time, nullptr);
    FrameRegisterBroadcast(i->frame, FRAME_MSG_TICK);
}

void Tick(Icon* i, float seconds) {
    const bool changed = i->timer.Step(seconds);
    if (!i->timer.running)
        FrameUnregisterBroadcast(i->frame, FRAME_MSG_TICK);
    if (changed)
        FrameSetOpacity(Image(i), i->timer.dim ? DIM : 1);
}

void Add(Icon* i, const CharCliTargetBuff& buff) {
    GmEffectInsertInstance(&i->instances, {buff.buffId, buff.source, buff.value});
    if (buff.duration > 0) {
        // The buff may have begun some time ago: one of 10 s that started 3000 ms back has 7 s
        // left. If its time is already over, the instance is still listed, but no timer starts.
        const float left = buff.duration - (float)(TimeGetMs() - buff.startMs) / 1000;
        if (left > 0)
            Restart(i, left);
    }
    UpdateRank(i);
    FrameNotify(i->frame, GM_EFFECT_NOTIFY_ACTIVATE, 0, nullptr);
}

void Extend(Icon* i, const CharCliBuffExtended& e) {
    // The broadcast names no agent or skill here; an id that is not in the list belongs to another
    // icon and is ignored.
    for (GmEffectInstance& instance : i->instances)
        if (instance.buffId == e.buffId) {
            instance.value = e.value;
            Restart(i, e.duration);
            UpdateRank(i);
            FrameNotify(i->frame, GM_EFFECT_NOTIFY_ACTIVATE, 0, nullptr);
            return;
        }
}

void Remove(Icon* i, uint32_t buffId) {
    for (unsigned n = i->instances.Count(); n--;)
        if (i->instances[n].buffId == buffId) {
            i->instances.RemoveAt(n);
            UpdateRank(i);
            if (!i->instances.Count())
                FrameNotify(i->frame, GM_EFFECT_NOTIFY_REMOVE, 0, nullptr);
            return;
        }
}

void Click(const Icon* i, const FrameMsgMouse& mouse) {
    if (mouse.button != 0)
        return;
    // Goes from the highest value down and selects the first source that is still valid; if there
    // is none, nothing is selected. A report below can follow in either case.
    for (unsigned n = i->instances.Count(); n--;)
        if (AvValidate(i->instances[n].source)) {
            uint32_t select[2] = {mouse.doubleClick & 1 ? SELECT_DOUBLE_CLICK : SELECT_CLICK, i->instances[n].source};
            FrameBroadcast(UI_MSG_SELECT_AGENT, select, sizeof(select));
            break;
        }
    if (!GmChatIsReportKeyDown())
        return;
    if (i->skill == SKILL_CALLED_AS_TARGET)
        CharCliRequestCallTarget(CALL_TARGET_SKILL_EFFECT, i->agent);
    else
        CharCliRequestCallEffect(i->agent, i->skill);
}

void Create(const FrameMsgHdr* hdr, const GmEffectSkillCreate* create) {
    ASSERT_TEXT(create, "msg.createParam");
    ASSERT_TEXT(create->agent, "m_agentId");
    ASSERT_TEXT(create->skill, "m_skillId");
    Icon* i = new (ExeHeapAlloc(sizeof(Icon), 0, __FILE__, __LINE__)) Icon;
    i->frame = hdr->frameId;
    i->agent = create->agent;
    i->skill = create->skill;
    i->rank = 0;
    *hdr->param = (uintptr_t)i;
    const FrameId image = FrameCreate(i->frame, IMAGE_STYLE, CHILD_IMAGE, GmCtlSkillImageProc, 0);
    FrameSendMsg(image, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)i->skill, nullptr);
    FrameSetMouseFlags(image, 0, ~0u);
    for (unsigned msg : {UI_MSG_BUFF_ADDED, UI_MSG_BUFF_EXTENDED, UI_MSG_BUFF_REMOVED, PREF_MSG_FLAG_CHANGED})
        FrameRegisterBroadcast(i->frame, msg);
    SetTip(i);
}

void OnBroadcast(Icon* i, unsigned msg, void* p1) {
    switch (msg) {
    case UI_MSG_BUFF_ADDED: {
        const CharCliBuffAddedNote& note = *(const CharCliBuffAddedNote*)p1;
        if (note.agent == i->agent && note.buff->skill == i->skill)
            Add(i, *note.buff);
        break;
    }
    case UI_MSG_BUFF_EXTENDED: Extend(i, *(const CharCliBuffExtended*)p1); break;
    case UI_MSG_BUFF_REMOVED: Remove(i, (uint32_t)(uintptr_t)p1); break;
    case PREF_MSG_FLAG_CHANGED:
        if (p1 && *(const uint32_t*)p1 == GM_EFFECT_PREF_NO_TIPS)
            SetTip(i);
        break;
    default: break;
    }
}

}  // namespace

bool GmEffectTimer::Restart(float seconds) {
    // What is left of the running time is the bar to beat; a fresh timer has 0 left, so any
    // positive time starts it.
    if (!(seconds > duration - elapsed))
        return false;
    longest = std::fmax(longest, seconds);
    elapsed = 0;
    duration = seconds;
    dim = false;
    // 10 s blink from 8 on and 30 s from 26 on, as 6 is cut to 4. A time of 1.5 s would start at
    // -0.5, so it blinks from 0.
    blinkAt = std::fmax(0.0f, seconds - std::fmin(std::fmax(0.2f * seconds, 2.0f), 4.0f));
    running = true;
    return true;
}

bool GmEffectTimer::Step(float seconds) {
    if (!running)
        return false;
    elapsed += seconds;
    if (elapsed > duration) {
        running = false;
        // A change is reported only if the blinking had not already left the image dim.
        const bool changed = !dim;
        dim = true;
        return changed;
    }
    if (elapsed <= blinkAt)
        return false;
    dim = !dim;
    // The pause is an eighth of what remains, within 0.0625 and 0.333 s: with a duration of 10,
    // the change at 8 is followed by ones at 8.25 and about 8.47. A call makes one change at most,
    // however long the tick.
    blinkAt += std::fmin(std::fmax((duration - blinkAt) / 8, 0.0625f), 0.333f);
    return true;
}

void GmEffectInsertInstance(TArray<GmEffectInstance>* instances, const GmEffectInstance& instance) {
    unsigned at = 0;
    // Inserting 5 into 3, 5, 5 puts it at index 1, so the older equal ones stay nearer the end,
    // where Click looks first.
    while (at < instances->Count() && (*instances)[at].value < instance.value)
        ++at;
    instances->Insert(at, instance);
}

int32_t GmEffectShownRank(const TArray<GmEffectInstance>& instances) {
    if (!instances.Count())
        return 0;
    const int32_t value = instances[instances.Count() - 1].value;
    // 112 is shown as 12 and 100 as 0, while 99 stays.
    return value > 99 ? value - 100 : value;
}

int GmEffectSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Icon* i = Get(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        Create(hdr, p1 ? (const GmEffectSkillCreate*)*(const uintptr_t*)p1 : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        if (i) {
            i->~Icon();
            ExeHeapFree(i);
            *hdr->param = 0;
        }
        break;
    case FRAME_MSG_TICK:
        if (i && p1)
            Tick(i, *(const float*)p1);
        return 0;
    case FRAME_MSG_MOUSE_DOWN:
        if (i && p1)
            Click(i, *(const FrameMsgMouse*)p1);
        break;
    case FRAME_MSG_CHILD_NOTIFY: {
        const FrameMsgNotify* n = (const FrameMsgNotify*)p1;
        if (i && n && n->childId == CHILD_FLOATER && n->notifyId == GM_EFFECT_NOTIFY_ACTIVATE)
            GmEffectEndFloater(i->frame, CHILD_FLOATER, Image(i));
        return 0;
    }
    case GM_EFFECT_ICON_MSG_FLOAT:
        if (i)
            GmEffectPlayFloater(i->frame, CHILD_FLOATER, Image(i), i->skill, 1);
        return 0;
    case GM_EFFECT_ICON_MSG_PLACEMENT: GmEffectPlaceTip(hdr->frameId, (unsigned)(uintptr_t)p1); return 0;
    case GM_EFFECT_ICON_MSG_ADD_BUFF: {
        const CharCliTargetBuff* buff = (const CharCliTargetBuff*)p1;
        ASSERT_TEXT(i && buff && buff->skill == i->skill, "targetBuff.skill == m_skillId");
        Add(i, *buff);
        return 0;
    }
    default:
        // The icon's own messages are handled above, so what arrives here from this id on is taken
        // as a broadcast and kept from the base procedure.
        if (i && hdr->msgId >= FRAME_MSG_UI_NOTIFY_FIRST) {
            OnBroadcast(i, hdr->msgId, p1);
            return 0;
        }
        break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
