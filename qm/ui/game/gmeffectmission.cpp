// The effects monitor's mission effect icon, there while its agent carries a
// buff of the mission effect skill: a patch of the state's colour (the
// mission can still be completed, or it is finished), a thin bar of the
// character client's two mission effect counters and the first counter's
// number while the second is not 0; its tip and the report.
#include <cmath>
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/char/cli/charclimission.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictlprogressthin.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmchat.h"
#include "qm/ui/game/gmeffect.h"
#include "qm/ui/game/gmquestcomplete.h"

namespace {

// Shows the mission effect as a coloured patch with a bar and a number, all drawn from the
// client's current counters and the current mission's record. The broadcasts serve as triggers: a
// change of counters, mission state or tip preference leads to Refresh, which reads everything
// anew and updates patch, children and tip together. The rules for what is finished and which tip
// applies are plain functions without frame access. When the last buff of the skill is gone, the
// icon asks its parent to remove it.
const unsigned CHILD_BAR = 2, CHILD_NUMBER = 3;
const unsigned CHILD_STYLE = 0x100;
const unsigned NUMBER_EFFECT = 8;
const unsigned TEXT_NUMBER = 4;
const unsigned CALL_MISSION = 4;
const unsigned LAYER = 5;
const uint32_t OPEN_COLOUR = 0xC0285090, FINISHED_COLOUR = 0xC0806020;  // images 0 and 1
const uint32_t BAR_FINISHED = 0xFFCCAA00, BAR_OPEN = 0xFFCC0000;
const uint32_t TEXT_WHITE = 0xFFFFFFFF;
// The mission effect's state changed: the quest completions' last message.
const unsigned UI_MSG_MISSION_STATE = QUEST_MSG_DONE_3;
const float BAR_WIDTH = 0.85f, BAR_Y = 0.04f, NUMBER_RIGHT = 0.89f, NUMBER_Y = 0.125f;

// The current mission's state, from its record and its progress.
GmEffectMissionState CurrentState(uint32_t* flags) {
    const unsigned mission = MissionCliGetMission();
    *flags = 0;
    // Guards the record lookup. Without a valid mission the state is all false, which counts as
    // finished because nothing can be completed.
    if (mission >= MISSIONS)
        return {};
    const ConstMissionClientData& record = ConstMissionGetClientData(mission);
    *flags = record.words[CONST_MISSION_WORD_FLAGS];
    GmEffectMissionState state = {};
    // The result can be ignored: the function clears the state first, so a failure leaves a
    // mission that cannot be completed.
    GmEffectGetMissionState(record.words[CONST_MISSION_WORD_TYPE], record.words[CONST_MISSION_WORD_KIND],
                            CharCliMissionGetState(mission), &state);
    return state;
}

// Whether the agent still carries a buff of the mission effect skill.
bool Carried(AgentId agent) {
    // The cursor has to start at 0 and is carried from call to call by the enumeration.
    unsigned cursor = 0;
    CharCliTargetBuff buff;
    while (CharCliBuffEnumTarget(agent, &cursor, &buff))
        if (buff.skill == GM_EFFECT_SKILL_MISSION)
            return true;
    return false;
}

class CMissionIcon : public CUiCtl {
public:
    void OnCreate(void* createParam) override {
        m_agent = (AgentId)*(const uintptr_t*)createParam;
        ASSERT_TEXT(m_agent, "m_agentId");
        const FrameId bar = FrameCreate(m_frameId, CHILD_STYLE, CHILD_BAR, UiCtlProgressThinProc, 0);
        FrameSetDepthLayer(bar, 2);
        FrameSetMouseFlags(bar, 0, ~0u);
        const FrameId number = FrameCreate(m_frameId, CHILD_STYLE, CHILD_NUMBER, CtlTextProc, 0);
        FrameSendMsg(number, CTLTEXT_MSG_SET_COLOR, (void*)&TEXT_WHITE, nullptr);
        FrameSendMsg(number, CTLTEXT_MSG_SET_EFFECT, (void*)(uintptr_t)NUMBER_EFFECT, nullptr);
        FrameSetDepthLayer(number, 1);
        FrameSetMouseFlags(number, 0, ~0u);
        for (unsigned msg : {UI_MSG_MISSION_COUNTERS, UI_MSG_MISSION_STATE, UI_MSG_BUFF_REMOVED, PREF_MSG_FLAG_CHANGED})
            FrameRegisterBroadcast(m_frameId, msg);
        // Comes last because it looks up both children by their codes.
        Refresh();
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        const float w = l.clientWidth, h = l.clientHeight, pixel = FrameGetPixelSize();
        const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR), number = FrameGetChild(m_frameId, CHILD_NUMBER);
        const float barW = BAR_WIDTH * w, barH = FrameMeasure(bar, {barW, 0}).y;
        // Rounds down to a whole pixel to keep the thin bar sharp: with a height of 52 and a pixel
        // size of 1, 2.08 becomes 2. A pixel size of 0 would divide by zero, so the raw value is
        // used then.
        const float barY = pixel > 0 ? std::floor(BAR_Y * h / pixel) * pixel : BAR_Y * h;
        FrameSetRect(bar, {(w - barW) / 2, barY}, {barW, barH});
        const FrameVec2 size = FrameMeasureUnbounded(number);
        // The right edge is fixed and the number grows to the left: at a width of 52 it ends at
        // 46.28, so a text 12 wide starts at 34.28.
        FrameSetRect(number, {NUMBER_RIGHT * w - size.x, NUMBER_Y * h}, size);
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        if (!(build.invalidLayers & 1u << LAYER))
            return;
        HGrTexture patch = GrTextureCreateSolid(m_finished ? FINISHED_COLOUR : OPEN_COLOUR);
        FrameAddTexture(m_frameId, build.frame, patch, {0, 0}, {1, 1}, LAYER);
        // A new texture is made at each build, so this handle is closed here each time.
        HandleCloseSafe(HandleToRec(patch));
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        if (mouse.button == 0 && GmChatIsReportKeyDown())
            CharCliRequestCallTarget(CALL_MISSION, m_agent);
    }
    // The image, the number and the bar from the counters and the mission's state.
    void Refresh() {
        const uint32_t first = CharCliMissionCounterGetFirst(), second = CharCliMissionCounterGetSecond();
        uint32_t flags = 0;
        const GmEffectMissionState state = CurrentState(&flags);
        const bool finished = GmEffectMissionFinished(state, flags, second);
        // m_finished starts as false, so without m_built the first refresh of an unfinished
        // mission would not ask for the patch to be drawn.
        if (finished != m_finished || !m_built) {
            m_finished = finished;
            m_built = true;
            FrameInvalidateContent(m_frameId);
        }
        const FrameId number = FrameGetChild(m_frameId, CHILD_NUMBER);
        // At 0 the old text stays in place, but the number is hidden below.
        if (second) {
            const TextParam params[] = {{TEXT_PARAM_NUM1, first}, {}};
            CtlSendMsg76Arg(number, TextEncodeParams(TEXT_NUMBER, params));
        }
        FrameShow(number, second != 0);
        const FrameId bar = FrameGetChild(m_frameId, CHILD_BAR);
        // The bar shows the first counter's share of both: 30 and 10 give 30 of 40. With both at 0
        // there is no share, so the bar is hidden and left as it was.
        const uint32_t sum = first + second;
        FrameShow(bar, sum != 0);
        if (sum) {
            // Has to be read before the new value is sent, or a rise could not be seen. The bar
            // flashes only when the first counter has grown, not when it falls or stays.
            unsigned before = 0;
            FrameSendMsg(bar, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &before);
            FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)sum, nullptr);
            FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)first, nullptr);
            if (before < first)
                FrameSendMsg(bar, UI_PROGRESS_THIN_MSG_FLASH, nullptr, nullptr);
            const uint32_t colour = finished ? BAR_FINISHED : BAR_OPEN;
            FrameSendMsg(bar, UI_PROGRESS_THIN_MSG_SET_COLOR, (void*)&colour, nullptr);
        }
        // The number is placed by its measured width, which may have changed with the text.
        FrameInvalidateLayout(m_frameId);
        SetTip(state, flags, first, second);
        LogPrintf(LOG_INFO, "Effects: mission effect %u of %u%s", first, sum, finished ? ", finished" : "");
    }
    void SetTip(const GmEffectMissionState& state, uint32_t flags, uint32_t first, uint32_t second) {
        if (PrefGetFlag(GM_EFFECT_PREF_NO_TIPS)) {
            FrameClearTip(m_frameId);
            return;
        }
        const GmEffectSpecialTip tip = GmEffectGetMissionTip(state, flags, first, second);
        const TextParam params[] = {{TEXT_PARAM_NUM1, tip.number}, {}};
        const wchar_t* text = tip.withNumber ? TextEncodeParams(tip.text, params) : TextEncodeId(tip.text);
        // The size is in bytes and includes the terminating null.
        FrameSetTip(m_frameId, UI_TIP_STYLE_NARROW, UiTipTextProc, text, (unsigned)((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    void OnBuffRemoved() {
        // The broadcast is not matched to a buff; the agent's remaining buffs decide. If it
        // carries two of this skill and loses one, the icon stays.
        if (!Carried(m_agent))
            FrameNotify(m_frameId, GM_EFFECT_NOTIFY_REMOVE, 0, nullptr);
    }

    AgentId m_agent = 0;
    bool m_finished = false, m_built = false;
};

}  // namespace

bool GmEffectGetMissionState(uint32_t type, uint32_t world, unsigned progress, GmEffectMissionState* out) {
    *out = {};
    // Other types are an ordinary case, not an error: true, with a state that cannot be completed.
    if (type != 5 && type != 6)
        return true;
    // One of the two bits alone is not enough.
    const bool complete = progress == (CHAR_MISSION_PRIMARY | CHAR_MISSION_BONUS);
    switch (world) {
    case 0: *out = {true, false, complete}; return true;
    case 2:
    case 4:
    case 5:
    case 6: *out = {true, true, complete}; return true;
    default:
        // The mission table is content: a world without completion rules is
        // shown as one that cannot be completed.
        LogPrintf(LOG_ERROR, "Effects: mission of type %u in world %u has no completion rule", type, world);
        return false;
    }
}

bool GmEffectMissionFinished(const GmEffectMissionState& state, uint32_t flags, uint32_t second) {
    // A running second counter overrides the state: with the flag set and 5 left in it, even a
    // completed mission is unfinished. At 0, or without the flag, the state alone decides.
    const bool counting = (flags & GM_EFFECT_MISSION_FLAG_COUNTED) && second;
    return !counting && (!state.canBeCompleted || state.isComplete);
}

GmEffectSpecialTip GmEffectGetMissionTip(const GmEffectMissionState& state, uint32_t flags, uint32_t first,
                                         uint32_t second) {
    // The flag goes first, so a counting mission shows its number whatever its state; the second
    // counter only picks the text. The order below matters too: the medal texts are for missions
    // that can be completed but are not yet complete.
    if (flags & GM_EFFECT_MISSION_FLAG_COUNTED)
        return {second ? 64880u : 64879u, true, first, false};
    if (!state.canBeCompleted)
        return {64878, false, 0, false};
    if (state.isComplete)
        return {64875, false, 0, false};
    return {state.usesMedals ? 64876u : 64877u, false, 0, false};
}

int GmEffectMissionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case GM_EFFECT_ICON_MSG_FLOAT: return 0;  // a patch, no image of its own to zoom
    case GM_EFFECT_ICON_MSG_PLACEMENT: GmEffectPlaceTip(hdr->frameId, (unsigned)(uintptr_t)p1); return 0;
    case UI_MSG_MISSION_COUNTERS:
        // Only the size of the broadcast is checked; Refresh takes the values from the client, not
        // from the message.
        if (FrameGetBroadcastBytes() >= 2 * sizeof(uint32_t))
            UiCtlInstance::Ptr<CMissionIcon>(*hdr)->Refresh();
        return 0;
    case UI_MSG_MISSION_STATE: UiCtlInstance::Ptr<CMissionIcon>(*hdr)->Refresh(); return 0;
    case UI_MSG_BUFF_REMOVED: UiCtlInstance::Ptr<CMissionIcon>(*hdr)->OnBuffRemoved(); return 0;
    case PREF_MSG_FLAG_CHANGED:
        if (p1 && ((const PrefMsg*)p1)->pref == GM_EFFECT_PREF_NO_TIPS)
            UiCtlInstance::Ptr<CMissionIcon>(*hdr)->Refresh();
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<CMissionIcon>(hdr, p1, p2);
}
