// The effects monitor's agent counter and morale icons: a number over a
// patch of the icon's colour (the counter's grey, a bonus's green, a
// penalty's red), kept current from the character client, there while the
// counter is not 0 and the morale not neutral; their tips and the report.
#include <cstdio>
#include <cwchar>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuff.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/pref/pref.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictltip.h"
#include "qm/ui/game/gmchat.h"
#include "qm/ui/game/gmeffect.h"

namespace {

// One class serves both icons: a bool given at construction picks the value to read, the colours
// and the tip, and two thin subclasses bind that bool to a type so one template procedure can
// drive either. Creation takes the agent, makes the number child, registers for the broadcasts and
// does a first silent update. From then on a broadcast naming the agent runs Update, which reads
// the value afresh from the character client and either asks the parent to remove the icon or
// renews number, colour and tip and reports activity.
const unsigned CHILD_NUMBER = 2;
const unsigned NUMBER_STYLE = 0x94080, SMALL_ICON_STYLE = 0x1000;
const unsigned TEXT_NUMBER = 4;
const unsigned CALL_COUNTER = 6, CALL_MORALE = 7;
const unsigned LAYER = 5;
const uint32_t COUNTER_COLOUR = 0xC0505860, BONUS_COLOUR = 0xC0308040, PENALTY_COLOUR = 0xC0903028;

// Keeps no copy of the value it shows: Update and SetTip each read it from the character client,
// so a broadcast needs to carry no more than the agent.
class CSpecialIcon : public CUiCtl {
public:
    explicit CSpecialIcon(bool morale) : m_morale(morale) {}
    void OnCreate(void* createParam) override {
        // The create parameter points at a slot holding the agent id itself. It must be read
        // first, as Update and SetTip look everything up by m_agent.
        m_agent = (AgentId)*(const uintptr_t*)createParam;
        ASSERT_TEXT(m_agent, "m_agentId");
        const FrameId number = FrameCreate(m_frameId, NUMBER_STYLE, CHILD_NUMBER, CtlTextProc, 0);
        FrameSetDepthLayer(number, 1);
        FrameSetMouseFlags(number, 0, ~0u);
        FrameRegisterBroadcast(m_frameId, m_morale ? UI_MSG_AGENT_MORALE : UI_MSG_AGENT_COUNTER);
        FrameRegisterBroadcast(m_frameId, PREF_MSG_FLAG_CHANGED);
        // The monitor places it once made.
        Update(false);
    }
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        FrameSetRect(FrameGetChild(m_frameId, CHILD_NUMBER), {0, 0}, {l.clientWidth, l.clientHeight});
    }
    void OnBuildContent(void* p1) override {
        const FrameMsgBuildContent& build = *(const FrameMsgBuildContent*)p1;
        // The patch is made only when its own layer, bit 5 (mask 0x20), is being rebuilt. A colour
        // of 0 means none has been chosen yet, so nothing is drawn.
        if (!(build.invalidLayers & 1u << LAYER) || !m_colour)
            return;
        HGrTexture patch = GrTextureCreateSolid(m_colour);
        FrameAddTexture(m_frameId, build.frame, patch, {0, 0}, {1, 1}, LAYER);
        // This handle is needed only for the FrameAddTexture call; without the close, each rebuild
        // would leave one more handle open.
        HandleCloseSafe(HandleToRec(patch));
    }
    void OnMouseButton(void* p1) override {
        const FrameMsgMouse& mouse = *(const FrameMsgMouse*)p1;
        if (mouse.button == 0 && GmChatIsReportKeyDown())
            CharCliRequestCallTarget(m_morale ? CALL_MORALE : CALL_COUNTER, m_agent);
    }
    // With notify false the parent hears nothing, neither removal nor activity; creation uses
    // that. In the neutral or zero case the old number, colour and tip stay as they are, since the
    // icon is expected to be removed.
    void Update(bool notify = true) {
        const FrameId number = FrameGetChild(m_frameId, CHILD_NUMBER);
        if (m_morale) {
            const int32_t morale = CharCliAgentGetMorale(m_agent);
            if (morale == CHAR_MORALE_NEUTRAL) {
                if (notify)
                    FrameNotify(m_frameId, GM_EFFECT_NOTIFY_REMOVE, 0, nullptr);
                return;
            }
            wchar_t shown[GM_EFFECT_MORALE_CHARS];
            CtlSendMsg76Arg(number, TextEncodeLiteral(GmEffectFormatMorale(morale, shown)));
            SetColour(morale > CHAR_MORALE_NEUTRAL ? BONUS_COLOUR : PENALTY_COLOUR);
        } else {
            const uint32_t counter = CharCliAgentGetCounter(m_agent);
            if (!counter) {
                if (notify)
                    FrameNotify(m_frameId, GM_EFFECT_NOTIFY_REMOVE, 0, nullptr);
                return;
            }
            // The empty second entry ends the parameter list.
            const TextParam params[] = {{TEXT_PARAM_NUM1, counter}, {}};
            CtlSendMsg76Arg(number, TextEncodeParams(TEXT_NUMBER, params));
            SetColour(COUNTER_COLOUR);
        }
        SetTip();
        if (notify)
            FrameNotify(m_frameId, GM_EFFECT_NOTIFY_ACTIVATE, 0, nullptr);
    }
    // Runs after each shown update and also when the tips preference flips, so it must clear a tip
    // set earlier as well as set a new one.
    void SetTip() {
        if (PrefGetFlag(GM_EFFECT_PREF_NO_TIPS)) {
            FrameClearTip(m_frameId);
            return;
        }
        // Both kinds pass through one unsigned argument; GmEffectGetSpecialTip casts a morale back
        // to signed before comparing it.
        GmEffectSpecialTip tip = GmEffectGetSpecialTip(m_morale, m_agent == CharCliAgentGetControlled(),
                                                       m_morale ? (uint32_t)CharCliAgentGetMorale(m_agent)
                                                                : CharCliAgentGetCounter(m_agent));
        const wchar_t* name = CharCliAgentGetName(m_agent);
        // Three entries hold at most a number and a name plus the zeroed entry that ends the list.
        // An agent without a name leaves the name out.
        TextParam params[3] = {};
        unsigned n = 0;
        if (tip.withNumber)
            params[n++] = {TEXT_PARAM_NUM1, tip.number};
        if (tip.withName && name && *name)
            params[n++] = {TEXT_PARAM_SEGMENT1, 0, name};
        const wchar_t* text = TextEncodeParams(tip.text, params);
        // The size is in bytes and includes the terminating zero.
        FrameSetTip(m_frameId, UI_TIP_STYLE_NARROW, UiTipTextProc, text, (unsigned)((wcslen(text) + 1) * sizeof(wchar_t)));
    }
    // Only a real change rebuilds the content, so a counter going from 3 to 4 changes its text and
    // leaves the patch alone.
    void SetColour(uint32_t colour) {
        if (colour != m_colour) {
            m_colour = colour;
            FrameInvalidateContent(m_frameId);
        }
    }
    bool m_morale;
    AgentId m_agent = 0;
    // 0 until the first SetColour; OnBuildContent relies on that.
    uint32_t m_colour = 0;
};

class CCounterIcon : public CSpecialIcon {
public:
    CCounterIcon() : CSpecialIcon(false) {}
};
class CMoraleIcon : public CSpecialIcon {
public:
    CMoraleIcon() : CSpecialIcon(true) {}
};

// Handles the messages the two icons share and leaves the rest to the control's instance
// procedure. T must be the type the frame was created with, as the instance pointer is cast to it.
template <class T>
int SpecialProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case GM_EFFECT_ICON_MSG_FLOAT: return 0;  // the icons have no image of their own to zoom
    case GM_EFFECT_ICON_MSG_PLACEMENT: GmEffectPlaceTip(hdr->frameId, (unsigned)(uintptr_t)p1); return 0;
    case UI_MSG_AGENT_COUNTER:
    case UI_MSG_AGENT_MORALE: {
        T* icon = UiCtlInstance::Ptr<T>(*hdr);
        // The broadcast reaches the icons of all agents, so each compares the agent in the payload
        // with its own.
        if (p1 && *(const AgentId*)p1 == icon->m_agent)
            icon->Update();
        return 0;
    }
    case PREF_MSG_FLAG_CHANGED:
        if (p1 && ((const PrefMsg*)p1)->pref == GM_EFFECT_PREF_NO_TIPS)
            UiCtlInstance::Ptr<T>(*hdr)->SetTip();
        return 0;
    default: break;
    }
    return UiCtlInstanceProc<T>(hdr, p1, p2);
}

}  // namespace

const wchar_t* GmEffectFormatMorale(int32_t morale, wchar_t out[GM_EFFECT_MORALE_CHARS]) {
    // The plus flag forces a sign: 15 above neutral gives "+15%", 15 below gives "-15%". The text
    // is written to the caller's buffer, which must outlive the returned pointer.
    swprintf(out, GM_EFFECT_MORALE_CHARS, L"%+i%%", (int)(morale - CHAR_MORALE_NEUTRAL));
    return out;
}

// Chooses the text and which parameters it takes. A counter of 3 on another agent gives text 50498
// with the number 3 and the name; on the controlled agent it gives 50499 with the number alone.
// Morale tips never carry the number.
GmEffectSpecialTip GmEffectGetSpecialTip(bool morale, bool controlled, uint32_t value) {
    if (!morale)
        return {controlled ? 50499u : 50498u, true, value, !controlled};
    const bool bonus = (int32_t)value > CHAR_MORALE_NEUTRAL;
    if (controlled)
        return {bonus ? 50501u : 50503u, false, 0, false};
    return {bonus ? 50500u : 50502u, false, 0, true};
}

int GmEffectCounterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return SpecialProc<CCounterIcon>(hdr, p1, p2);
}

int GmEffectMoraleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    return SpecialProc<CMoraleIcon>(hdr, p1, p2);
}
