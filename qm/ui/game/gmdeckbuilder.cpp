// The deck builder: the window in which the player puts skills on the bar
// of the character: a copy of the agent's skill bar under a skill list of
// every skill the agent may put on it, from which skills are dragged onto
// the bar in outposts.
#include <algorithm>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldef.h"
#include "engine/text/text.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclibuild.h"
#include "qm/char/cli/charcliskill.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/controls/gmctlsklist.h"
#include "qm/ui/game/gmskacq.h"
#include "qm/ui/game/gmskill.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/templates/templates.h"

namespace {

const unsigned UI_MSG_DECK_BUILDER = 0x1000018b, UI_MSG_DECK_BUILDER_QUERY = 0x1000018c;
const unsigned TEXT_TITLE = 35886, TEXT_CAPTION = 44160, TEXT_NO_NAME = 3;
const unsigned BAR_STYLES = 0x11100, LIST_STYLES = 0x1100;
const float BAR_SLOT_MAX = 48, LIST_GAP = 2, TEMPLATES_MENU_HEIGHT = 26;
// The dialog's size: it keeps no size of its own.
const FrameVec2 DEFAULT_SIZE = {420, 440};

bool InOutpost() {
    return MissionCliGetMap() == MISSION_MAP_OUTPOST;
}

class CSkills final : public CUiCtl {
public:
    AgentId m_agent = 0;

    FrameId Bar() const { return FrameGetChild(m_frameId, GM_DECK_BUILDER_SKILLS_CHILD_BAR); }
    FrameId List() const { return FrameGetChild(m_frameId, GM_DECK_BUILDER_SKILLS_CHILD_LIST); }

    void OnCreate(void*) override {
        FrameCreate(m_frameId, BAR_STYLES, GM_DECK_BUILDER_SKILLS_CHILD_BAR, GmSkillBarProc, 0);
        const FrameId list = FrameCreate(m_frameId, LIST_STYLES, GM_DECK_BUILDER_SKILLS_CHILD_LIST, GmCtlSkillListProc, 0);
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)GM_CTL_SKILL_LIST_PREF_DECK, nullptr);
        FrameRegisterBroadcast(m_frameId, UI_MSG_OWNED_SKILLS);
    }
    void SetAgent(AgentId agent) {
        if (agent == m_agent)
            return;
        m_agent = agent;
        FrameSendMsg(Bar(), SKILL_BAR_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
        FrameSendMsg(List(), GM_CTL_SKILL_LIST_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
        const wchar_t* name = agent ? CharCliAgentGetName(agent) : nullptr;
        TArray<wchar_t> nameText, caption;
        if (name)
            TextBufferAppendCoded(&nameText, name);
        else
            TextBufferEncodeId(&nameText, TEXT_NO_NAME);
        const TextParam p[] = {{TEXT_PARAM_SEGMENT1, 0, nameText.Ptr()}, {}};
        FrameSendMsg(List(), GM_CTL_SKILL_LIST_MSG_SET_CAPTION, (void*)TextBufferEncodeParams(&caption, TEXT_CAPTION, p),
                     nullptr);
        Fill();
    }
    void Fill() {
        FrameSendMsg(List(), GM_CTL_SKILL_LIST_MSG_CLEAR, nullptr, nullptr);
        if (!m_agent)
            return;
        if (m_agent != CharCliAgentGetControlled()) {
            // The account's skill unlocks are not kept by the client yet.
            LogPrintf(LOG_WARNING, "DeckBuilder: agent %u is not the character; its skills are not known", m_agent);
            return;
        }
        unsigned cursor = 0;
        while (const CharCliOwnedSkill* owned = CharCliSkillEnumOwned(&cursor))
            for (uint32_t c = 0; c < owned->copies; ++c) {
                const GmSkillListEntry e = {owned->skill, 0};
                FrameSendMsg(List(), GM_CTL_SKILL_LIST_MSG_ADD_ENTRY, (void*)&e, nullptr);
            }
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != GM_DECK_BUILDER_SKILLS_CHILD_LIST)
            return;
        if (n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_DRAG_SIZE) {
            ASSERT_TEXT(n->notifyData, "dragModelDims");
            FrameSendMsg(Bar(), SKILL_BAR_MSG_GET_SLOT_SIZE, nullptr, n->notifyData);
        } else if (n->notifyId == GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOWED && n->notifyData) {
            *(uint32_t*)n->notifyData = InOutpost() ? 1 : 0;
        }
    }
    void OnLayout(void* p1) override {
        const FrameRect r = ((const FrameMsgLayout*)p1)->client;
        const float width = r.x1 - r.x0, height = r.y1 - r.y0;
        if (width <= 0 || height <= 0)
            return;
        const float slot = std::min(BAR_SLOT_MAX, width / CHAR_SKILL_HOTKEYS);
        const FrameVec2 bar = {slot * CHAR_SKILL_HOTKEYS, slot};
        FrameSetRect(Bar(), {r.x0 + (width - bar.x) / 2, r.y0}, bar);
        FrameSetRect(List(), {r.x0, r.y0 + bar.y + LIST_GAP}, {width, std::max(0.0f, height - bar.y - LIST_GAP)});
    }
};

int SkillsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->param && *hdr->param) {
        CSkills* s = UiCtlInstance::Ptr<CSkills>(*hdr);
        if (hdr->msgId == GM_DECK_BUILDER_SKILLS_MSG_SET_AGENT) {
            s->SetAgent((AgentId)(uintptr_t)p1);
            return 0;
        }
        if (hdr->msgId == UI_MSG_OWNED_SKILLS) {
            if (s->m_agent && s->m_agent == CharCliAgentGetControlled())
                s->Fill();
            return 0;
        }
    }
    return UiCtlInstanceProc<CSkills>(hdr, p1, p2);
}

struct DeckBuilder {
    AgentId agent;
};

void ShowAgent(FrameId dialog, DeckBuilder* d, AgentId agent) {
    if (agent == d->agent)
        return;
    d->agent = agent;
    FrameSendMsg(FrameGetChild(dialog, GM_DECK_BUILDER_CHILD_SKILLS), GM_DECK_BUILDER_SKILLS_MSG_SET_AGENT,
                 (void*)(uintptr_t)agent, nullptr);
    FrameSendMsg(FrameGetChild(dialog, GM_DECK_BUILDER_CHILD_TEMPLATES), TEMPLATES_STORAGE_MSG_SET_AGENT,
                 (void*)(uintptr_t)agent, nullptr);
    FrameSetTitle(dialog, TextEncodeId(TEXT_TITLE));
    FrameBroadcast(UI_MSG_DECK_BUILDER, &agent, sizeof agent);
}

void Create(FrameId dialog, const AgentId* agent) {
    DeckBuilder* d = new DeckBuilder{0};
    FrameSetUserData(dialog, (uintptr_t)d);
    FrameCreate(dialog, 0x100, GM_DECK_BUILDER_CHILD_SKILLS, SkillsProc, 0);
    const FrameId templates = FrameCreate(dialog, 0x100, GM_DECK_BUILDER_CHILD_TEMPLATES, GmTemplatesStorageMenuProc, 0);
    FrameSendMsg(templates, TEMPLATES_STORAGE_MSG_SET_TYPE, (void*)(uintptr_t)ACCOUNT_TEMPLATE_TYPE_SKILL, nullptr);
    FrameRegisterBroadcast(dialog, UI_MSG_DECK_BUILDER_QUERY);
    GmSkAcqCenter(dialog, DEFAULT_SIZE);
    ShowAgent(dialog, d, agent && *agent ? *agent : CharCliAgentGetControlled());
}

DeckBuilder* Of(FrameId dialog) {
    return (DeckBuilder*)FrameGetUserData(dialog);
}

}  // namespace

int GmDeckBuilderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const FrameId dialog = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc; return 0;
    case FRAME_MSG_CREATE: Create(dialog, (const AgentId*)*(const uintptr_t*)p1); break;
    case FRAME_MSG_DESTROY:
        if (DeckBuilder* d = Of(dialog)) {
            AgentId none = 0;
            FrameBroadcast(UI_MSG_DECK_BUILDER, &none, sizeof none);
            delete d;
            FrameSetUserData(dialog, 0);
        }
        break;
    case UI_MSG_DECK_BUILDER_QUERY:
        if (DeckBuilder* d = Of(dialog); d && p2 && !FrameIsDestroying(dialog))
            *(AgentId*)p2 = d->agent;
        return 0;
    case FRAME_MSG_MEASURE:
        *((const FrameMsgMeasure*)p1)->result = DEFAULT_SIZE;
        return 0;
    case FRAME_MSG_LAYOUT: {
        const FrameRect& client = ((const FrameMsgLayout*)p1)->client;
        // The template menu in a strip along the top right, above the skills.
        const float strip = TEMPLATES_MENU_HEIGHT + 12;
        FrameSetRect(FrameGetChild(dialog, GM_DECK_BUILDER_CHILD_SKILLS), {client.x0, client.y0},
                     {client.x1 - client.x0, std::max(0.0f, client.y1 - client.y0 - strip)});
        FrameSetRect(FrameGetChild(dialog, GM_DECK_BUILDER_CHILD_TEMPLATES),
                     {client.x0 + 2, client.y1 - TEMPLATES_MENU_HEIGHT - 10},
                     {client.x1 - client.x0 - 4, TEMPLATES_MENU_HEIGHT});
        break;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}
