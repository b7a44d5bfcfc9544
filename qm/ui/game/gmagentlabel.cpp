// The agent name label: the profession text at the left, the name beside it,
// each following the agent's view, and the profession text itself.
#include "qm/ui/game/gmagentlabel.h"

#include <algorithm>

#include "engine/controls/ctldef.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frmdraw.h"
#include "engine/frame/frmtext.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/agentview/avchardata.h"
#include "qm/agentview/avmsg.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/const/constchar.h"
#include "qm/gadget/cli/gadgetcli.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/game/gmagentstatus.h"

namespace {

const unsigned TEXT_STYLE = 0x300 | CTLTEXT_STYLE_VCENTRE | CTLTEXT_STYLE_ONE_LINE;
// Each id goes with a fixed set of params in GmProfessionLevelText: TEXT_BOTH takes two nested
// segments and a number, TEXT_PRIMARY one segment and a number, TEXT_NUMBER the number alone.
const unsigned TEXT_BOTH = 826, TEXT_PRIMARY = 825, TEXT_NUMBER = 705, TEXT_EMPTY = 1;
const float GAP = 6, BELOW_MIDDLE = 1;
const float FADED = 0.5f;

// The label follows either an agent or a player. Messages and broadcasts change what is followed
// and then call RefreshName and RefreshProfessions, which read the texts afresh; SetText asks for
// a new layout after each change.
class CGmAgentNameLabel : public CUiCtl {
public:
    void OnCreate(void*) override {
        if (!FrameTestStyles(m_frameId, AGENT_LABEL_STYLE_NO_NAME))
            MakeText(AGENT_LABEL_CHILD_NAME);
        MakeText(AGENT_LABEL_CHILD_PROFESSION);
        if (FrameTestStyles(m_frameId, AGENT_LABEL_STYLE_FADED))
            FrameSetOpacity(m_frameId, FADED);
        FrameRegisterBroadcast(m_frameId, AV_MSG_CHAR_CREATED);
        FrameRegisterBroadcast(m_frameId, AV_MSG_CHAR_LEVEL);
        FrameRegisterBroadcast(m_frameId, AV_MSG_CHAR_PROFESSIONS);
        // A label without the name child has no use for name changes, so it does not register for
        // them.
        if (Child(AGENT_LABEL_CHILD_NAME))
            FrameRegisterBroadcast(m_frameId, UI_MSG_AGENT_NAME_CHANGED);
    }
    // From the bottom up the texts sit one pixel below the middle: the professions, then the name.
    void OnLayout(void* p1) override {
        const FrameMsgLayout& l = *(const FrameMsgLayout*)p1;
        float left = 0;
        // The profession is placed first because the name starts where it ends. In a client 100
        // wide a profession text of 30 leaves the name at 36 with at most 64.
        for (unsigned code : {AGENT_LABEL_CHILD_PROFESSION, AGENT_LABEL_CHILD_NAME}) {
            const FrameId text = Shown(code);
            if (!text)
                continue;
            const FrameVec2 size = FrameMeasure(text, {std::max(l.clientWidth - left, 0.0f), l.clientHeight});
            // The width is cut to what is left. Once the space is used up this gives 0 and not a
            // negative width.
            const float width = std::min(size.x, std::max(l.clientWidth - left, 0.0f));
            FrameSetRect(text, {left, (l.clientHeight - size.y) / 2 - BELOW_MIDDLE}, {width, size.y});
            left += width + GAP;
        }
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        FrameVec2 total = {0, 0};
        for (unsigned code : {AGENT_LABEL_CHILD_PROFESSION, AGENT_LABEL_CHILD_NAME})
            if (const FrameId text = Shown(code)) {
                const FrameVec2 size = FrameMeasure(text, {m.innerWidth, m.innerHeight});
                // The gap counts only when something with a width stands before it: texts of 30
                // and 50 give 86, a name alone gives 50.
                total.x += size.x + (total.x > 0 ? GAP : 0);
                total.y = std::max(total.y, size.y);
            }
        *m.result = total;
    }

    void Message(unsigned msgId, void* p1) {
        switch (msgId) {
        case AGENT_LABEL_MSG_AGENT:
            // An id that GmAgentIdOk refuses changes nothing: the label goes on following what it
            // had.
            if (!GmAgentIdOk((uint32_t)(uintptr_t)p1, "GmAgentNameLabel"))
                return;
            m_agent = (AgentId)(uintptr_t)p1;
            // The player has to be cleared, because RefreshName prefers the player's name to the
            // agent's.
            m_player = 0;
            RefreshName();
            RefreshProfessions();
            break;
        case AGENT_LABEL_MSG_COLOR:
            for (unsigned code : {AGENT_LABEL_CHILD_NAME, AGENT_LABEL_CHILD_PROFESSION})
                if (const FrameId text = Child(code))
                    FrameSendMsg(text, CTLTEXT_MSG_SET_COLOR, p1, nullptr);
            break;
        case AGENT_LABEL_MSG_ENABLE:
            // Disabling leaves the texts as they stand. Agents set meanwhile are still stored, and
            // both refreshes on enabling catch up with them, so the flag must change before they
            // run.
            m_disabled = p1 == nullptr;
            if (!m_disabled) {
                RefreshName();
                RefreshProfessions();
            }
            break;
        case AGENT_LABEL_MSG_TEXT_STYLE:
            for (unsigned code : {AGENT_LABEL_CHILD_NAME, AGENT_LABEL_CHILD_PROFESSION})
                if (const FrameId text = Child(code))
                    FrameSetTextStyle(text, (unsigned)(uintptr_t)p1);
            FrameInvalidateLayout(m_frameId);
            break;
        case AGENT_LABEL_MSG_PLAYER:
            m_player = (uint32_t)(uintptr_t)p1;
            // The player's agent is looked up here and kept. Player 0 clears both ids and so
            // empties both texts.
            m_agent = m_player ? CharCliPlayerGetAgent(m_player) : 0;
            RefreshName();
            RefreshProfessions();
            break;
        // The text is not stored, so the next RefreshName that has a name to set replaces it. It
        // is taken by a disabled label too, as SetText does not test the flag.
        case AGENT_LABEL_MSG_NAME: SetText(AGENT_LABEL_CHILD_NAME, (const wchar_t*)p1); break;
        case AGENT_LABEL_MSG_PROFESSIONS: {
            const uint32_t* w = (const uint32_t*)p1;
            // The third word is signed: 0xffffffff becomes -1 and leaves the number out.
            SetText(AGENT_LABEL_CHILD_PROFESSION, GmProfessionLevelText(w[0], w[1], (int)w[2]));
            break;
        }
        default: break;
        }
    }
    // The view's creation passes the agent itself; the others a record that begins with it.
    void Broadcast(unsigned msgId, const void* p1, unsigned bytes) {
        // A null or short record yields agent 0, which cannot match below, since a label without
        // an agent has returned by then.
        const AgentId agent = msgId == AV_MSG_CHAR_CREATED ? (AgentId)(uintptr_t)p1
                              : p1 && bytes >= sizeof(uint32_t) ? *(const uint32_t*)p1
                                                                 : 0;
        if (m_disabled || !m_agent || agent != m_agent)
            return;
        // A new view refreshes both texts, a name change the name alone, and a level or profession
        // change the professions alone.
        if (msgId == AV_MSG_CHAR_CREATED || msgId == UI_MSG_AGENT_NAME_CHANGED)
            RefreshName();
        if (msgId != UI_MSG_AGENT_NAME_CHANGED)
            RefreshProfessions();
    }

private:
    FrameId Child(unsigned code) const { return FrameGetChild(m_frameId, code); }
    // Layout and measure go through this, so a hidden text takes neither room nor gap.
    FrameId Shown(unsigned code) const {
        const FrameId text = Child(code);
        return text && FrameIsShown(text) ? text : 0;
    }
    void MakeText(unsigned code) {
        const FrameId text = FrameCreate(m_frameId, TEXT_STYLE, code, CtlTextProc, 0);
        FrameSetMouseFlags(text, 0, ~0u);
    }
    void SetText(unsigned code, const wchar_t coded[]) {
        const FrameId text = Child(code);
        if (!text)
            return;
        // Null and empty coded texts are set as a plain empty string, so callers may pass null to
        // clear.
        if (coded && coded[0])
            CtlTextSetCodedText(text, coded);
        else
            CtlTextSetText(text, L"");
        // The width of one text moves the other and changes what OnMeasure answers, so both the
        // layout and the reported size are renewed.
        FrameInvalidateLayout(m_frameId);
        FrameContentSizeChanged(m_frameId);
    }
    // A player or the character style is enough without a view; otherwise the agent's type
    // decides.
    bool Character() const {
        return m_player || FrameTestStyles(m_frameId, AGENT_LABEL_STYLE_CHARACTER) ||
               (m_agent && AvGetType(m_agent) == AV_TYPE_CHAR);
    }
    void RefreshName() {
        if (m_disabled || !Child(AGENT_LABEL_CHILD_NAME))
            return;
        // The player's name is looked up by player id, so it is shown even when no agent was found
        // for the player.
        if (m_player) {
            SetText(AGENT_LABEL_CHILD_NAME, CharCliPlayerGetName(m_player));
            return;
        }
        if (!m_agent) {
            SetText(AGENT_LABEL_CHILD_NAME, nullptr);
            return;
        }
        const uint32_t type = AvGetType(m_agent);
        if (Character())
            SetText(AGENT_LABEL_CHILD_NAME, CharCliAgentGetName(m_agent));
        else if (type == AV_TYPE_GADGET)
            SetText(AGENT_LABEL_CHILD_NAME, GadgetCliGetName(m_agent));
        // Items lying in the world are named by the view's own label; other kinds keep the text.
    }
    void RefreshProfessions() {
        if (m_disabled)
            return;
        if (!m_agent || !Character()) {
            SetText(AGENT_LABEL_CHILD_PROFESSION, TextEncodeId(TEXT_EMPTY));
            return;
        }
        if (!FrameTestStyles(m_frameId, AGENT_LABEL_STYLE_NO_NUMBER)) {
            SetText(AGENT_LABEL_CHILD_PROFESSION, GmAgentProfessionLevelText(m_agent));
            return;
        }
        unsigned primary = 0, secondary = 0;
        AvCharGetProfessions(m_agent, &primary, &secondary);
        // The -1 keeps the number out, as AGENT_LABEL_STYLE_NO_NUMBER asks.
        SetText(AGENT_LABEL_CHILD_PROFESSION, GmProfessionLevelText(primary, secondary, -1));
    }

    AgentId m_agent = 0;
    // When this is not 0, m_agent is the agent found for the player at the time of the message.
    uint32_t m_player = 0;
    bool m_disabled = false;
};

}  // namespace

// Professions 1 and 2 with number 20 give TEXT_BOTH, 1 and 0 give TEXT_PRIMARY, 0 and 0 give
// TEXT_NUMBER. The number 0 is a number and is shown; a negative one is left out.
const wchar_t* GmProfessionLevelText(unsigned primary, unsigned secondary, int number) {
    // A profession past the table has no abbreviation: it counts as none.
    if (primary >= CHAR_PROFESSIONS)
        primary = CHAR_PROFESSION_NONE;
    if (secondary >= CHAR_PROFESSIONS)
        secondary = CHAR_PROFESSION_NONE;
    // Without a number this is an empty param, the same as the one that ends the lists below. It
    // therefore has to stay the last param before the end.
    const TextParam num = number >= 0 ? TextParam{TEXT_PARAM_NUM1, (uint32_t)number} : TextParam{};
    if (primary == CHAR_PROFESSION_NONE && secondary == CHAR_PROFESSION_NONE) {
        if (number < 0)
            return TextEncodeId(TEXT_EMPTY);
        const TextParam params[] = {num, {}};
        return TextEncodeParams(TEXT_NUMBER, params);
    }
    // The abbreviations nest as coded texts of their own; scratch text holds until the next free.
    const wchar_t* first = TextEncodeId(ConstCharGetProfessionAbbrev(primary));
    if (secondary != CHAR_PROFESSION_NONE) {
        const wchar_t* second = TextEncodeId(ConstCharGetProfessionAbbrev(secondary));
        const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, first}, {TEXT_PARAM_SEGMENT1 + 1, 0, second}, num, {}};
        return TextEncodeParams(TEXT_BOTH, params);
    }
    const TextParam params[] = {{TEXT_PARAM_SEGMENT1, 0, first}, num, {}};
    return TextEncodeParams(TEXT_PRIMARY, params);
}

const wchar_t* GmAgentProfessionLevelText(AgentId agent) {
    unsigned primary = 0, secondary = 0;
    AvCharGetProfessions(agent, &primary, &secondary);
    const unsigned level = AvCharGetInfoByte(agent);
    // An unknown level becomes -1, so the professions appear without a number.
    return GmProfessionLevelText(primary, secondary, level == AV_CHAR_LEVEL_UNKNOWN ? -1 : (int)level);
}

int GmAgentNameLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO) {
        ((FrameMsgClassInfo*)p1)->baseProc = CtlDefProc;
        return 0;
    }
    // The label's own messages need the instance. While there is none they fall through to
    // UiCtlInstanceProc with the rest.
    if (hdr->param && *hdr->param) {
        CGmAgentNameLabel* self = (CGmAgentNameLabel*)*hdr->param;
        switch (hdr->msgId) {
        case AGENT_LABEL_MSG_AGENT:
        case AGENT_LABEL_MSG_COLOR:
        case AGENT_LABEL_MSG_ENABLE:
        case AGENT_LABEL_MSG_TEXT_STYLE:
        case AGENT_LABEL_MSG_PLAYER:
        case AGENT_LABEL_MSG_NAME:
        case AGENT_LABEL_MSG_PROFESSIONS: self->Message(hdr->msgId, p1); return 0;
        case AV_MSG_CHAR_CREATED:
        case AV_MSG_CHAR_LEVEL:
        case AV_MSG_CHAR_PROFESSIONS:
        case UI_MSG_AGENT_NAME_CHANGED:
            // The byte count lets Broadcast check that a record is long enough to hold an agent
            // id.
            self->Broadcast(hdr->msgId, p1, FrameGetBroadcastBytes());
            return 0;
        default: break;
        }
    }
    return UiCtlInstanceProc<CGmAgentNameLabel>(hdr, p1, p2);
}
