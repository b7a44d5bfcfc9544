// The action menu button: a drop-down that lists the world actions its
// target offers and the call to the party, and carries out the one picked.
// Its face is a plain square in the colour of its state.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctldef.h"
#include "engine/frame/frmdraw.h"
#include "engine/gr/grtexture.h"
#include "engine/text/text.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/ui/controls/uictl.h"
#include "qm/ui/controls/uictldropmenu.h"
#include "qm/ui/controls/uictlsmall.h"
#include "qm/ui/game/gmchat.h"
#include "qm/ui/game/gmcoreaction.h"

namespace {

const unsigned CHILD_MENU = 0;
// What a call request carries: CALL_DEAD for a dead character, CALL_LIVE for a live one and also
// for a target that is no character.
const unsigned CALL_DEAD = 0, CALL_LIVE = 10;

// The order of the tests matters: the type is read only once the view is known to be valid, and
// the character flags only of a character. Agent 0 answers false at the first test.
bool LiveCharacter(AgentId agent) {
    return agent && AvValidate(agent) && AvGetType(agent) == AV_TYPE_CHAR &&
           !(AvCharGetFlags(agent) & CHAR_STATUS_FLAG_DEAD);
}

// The drop-down's button, whose fills are the solid squares of the states.
int FaceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INFO: return UiCtlAnswerClass(p1, UiCtlDropMenuButtonProc, 0);
    case FRAME_MSG_FILL: {
        const FrameMsgFill& fill = *(const FrameMsgFill*)p1;
        // Colour 0 stands for a state without a face, such as fill 0 or one past the table; the
        // message then goes on to the base procedure.
        const uint32_t colour = GmCoreActionMenuFillColor(fill.fill);
        if (!colour)
            break;
        HGrTexture solid = GrTextureCreateSolid(colour);
        FrameAddTexture(hdr->frameId, fill.rect, solid, {0, 0}, {1, 1}, fill.layer);
        // The handle made for this one fill is closed here, so that repeated painting does not
        // pile up textures.
        HandleCloseSafe(HandleToRec(solid));
        return 0;
    }
    default: break;
    }
    return FrameCallBaseProc(hdr, p1, p2);
}

// Holds the target and leaves the list itself to its one child, the drop-down. A message sets the
// target; the drop-down's OPENED notice makes Fill work out the lines, so they follow the target's
// state at that moment and not at the time it was set; its CHOSEN notice brings back the id of a
// line, which Perform turns into a request.
class CGmCoreActionMenu : public CUiCtl {
public:
    void OnCreate(void*) override {
        // Static, since the child is given its address: it stays valid however long the child
        // keeps the pointer.
        static const UiDropMenuCreate menu = {FaceProc, 0};
        FrameCreate(m_frameId, FRAME_STYLE_FILL, CHILD_MENU, UiCtlDropMenuProc, (uintptr_t)&menu, L"Menu");
    }
    void OnMeasure(void* p1) override {
        const FrameMsgMeasure& m = *(const FrameMsgMeasure*)p1;
        *m.result = FrameMeasure(Menu(), {m.innerWidth, m.innerHeight});
    }
    void OnChildNotify(const FrameMsgNotify* n) override {
        if (n->childId != CHILD_MENU)
            return;
        if (n->notifyId == UI_DROPMENU_NOTIFY_OPENED)
            Fill();
        else if (n->notifyId == UI_DROPMENU_NOTIFY_CHOSEN)
            Perform((unsigned)n->notifyParam);
    }

    void Message(unsigned msgId, void* p1) {
        // All four kinds of target are cleared before one is set, which keeps at most one in
        // force. Agent 0, an empty name or an id of 0 therefore leaves no target at all.
        m_agent = 0, m_name[0] = 0, m_idA = 0, m_idB = 0;
        switch (msgId) {
        case GM_CORE_ACTION_MENU_MSG_AGENT: {
            const AgentId agent = (AgentId)(uintptr_t)p1;
            ASSERT_TEXT(!agent || AvValidate(agent), "AvValidate(agentId)");
            m_agent = agent;
            break;
        }
        case GM_CORE_ACTION_MENU_MSG_NAME:
            if (!p1 || !*(const wchar_t*)p1)
                return;
            // The limit is the size of m_name, so a longer name cannot run past it.
            StrCopy(m_name, (const wchar_t*)p1, GM_CORE_ACTION_MENU_NAME_CHARS);
            break;
        case GM_CORE_ACTION_MENU_MSG_ID_A: m_idA = (uint32_t)(uintptr_t)p1; break;
        case GM_CORE_ACTION_MENU_MSG_ID_B: m_idB = (uint32_t)(uintptr_t)p1; break;
        default: return;
        }
        // A refill is asked for only when there is a new target; clearing the target sends nothing
        // to the drop-down.
        if (m_agent || m_name[0] || m_idA || m_idB)
            FrameSendMsg(Menu(), UI_DROPMENU_MSG_REFILL, nullptr, nullptr);
    }

private:
    FrameId Menu() const { return FrameGetChild(m_frameId, CHILD_MENU); }
    // Only adds lines and clears none, so it counts on the drop-down being empty when it reports
    // OPENED.
    void Fill() {
        unsigned list[GM_CORE_ACTIONS];
        const unsigned count = GmCoreActionList(m_agent, list);
        if (!count) {
            // The line of an empty menu is added disabled. Its id, 31, is just past the last
            // action id, 30, and would fail the assert in Perform if it were ever picked.
            const UiDropMenuItem none = {GM_CORE_ACTION_NONE_LINE, UiCtlDropMenuLineEntryProc, nullptr, 0,
                                         TextEncodeId(GmCoreActionText(GM_CORE_ACTION_NONE_LINE, false))};
            FrameSendMsg(Menu(), UI_DROPMENU_MSG_ADD_DISABLED, (void*)&none, nullptr);
        }
        const bool live = LiveCharacter(m_agent);
        for (unsigned i = 0; i < count; ++i) {
            const UiDropMenuItem item = {list[i], UiCtlDropMenuLineEntryProc, nullptr, 0,
                                         TextEncodeId(GmCoreActionText(list[i], live))};
            FrameSendMsg(Menu(), UI_DROPMENU_MSG_ADD, (void*)&item, nullptr);
        }
        LogPrintf(LOG_INFO, "CoreAction: the menu of agent %u, %u actions", m_agent, count);
    }
    void Perform(unsigned id) {
        ASSERT_TEXT(id < GM_CORE_ACTIONS, "actionId < CORE_ACTIONS");
        // The target may have gone while the menu was open: nothing is sent for it.
        if (!m_agent || !AvValidate(m_agent)) {
            LogPrintf(LOG_INFO, "CoreAction: action %u on agent %u, which is gone", id, m_agent);
            return;
        }
        LogPrintf(LOG_INFO, "CoreAction: action %u on agent %u", id, m_agent);
        // The ids of the world actions are shifted back to 0..5 here: a picked 26 is world action
        // 2. An id that is neither one of these nor the call does nothing.
        if (id >= GM_CORE_ACTION_WORLD_FIRST && id < GM_CORE_ACTION_WORLD_FIRST + CHAR_WORLD_ACTIONS)
            GmCoreActionPerform(id - GM_CORE_ACTION_WORLD_FIRST, m_agent, false);
        else if (id == GM_CORE_ACTION_CALL_TARGET)
            CharCliRequestCallTarget(LiveCharacter(m_agent) || AvGetType(m_agent) != AV_TYPE_CHAR ? CALL_LIVE : CALL_DEAD,
                                     m_agent);
    }

    AgentId m_agent = 0;
    wchar_t m_name[GM_CORE_ACTION_MENU_NAME_CHARS] = {};
    uint32_t m_idA = 0, m_idB = 0;
};

}  // namespace

unsigned GmCoreActionText(unsigned coreAction, bool liveCharacter) {
    static const unsigned WORLD[CHAR_WORLD_ACTIONS] = {38887, 38890, 38892, 38893, 38894, 38895};
    if (coreAction == GM_CORE_ACTION_CALL_TARGET)
        return 38888;
    // Answered ahead of the assert below, because 31 lies outside the world actions' range of
    // 24..29.
    if (coreAction == GM_CORE_ACTION_NONE_LINE)
        return 38889;
    ASSERT_TEXT(coreAction >= GM_CORE_ACTION_WORLD_FIRST && coreAction < GM_CORE_ACTION_WORLD_FIRST + CHAR_WORLD_ACTIONS,
                "No valid case for switch variable 'coreAction'");
    // Core action 25 is world action 1, going to the target: it reads 38890 for a live character
    // and 38891 for anything else. The other actions read the same for every target.
    const unsigned action = coreAction - GM_CORE_ACTION_WORLD_FIRST;
    return action == 1 && !liveCharacter ? 38891 : WORLD[action];
}

uint32_t GmCoreActionMenuFillColor(unsigned state) {
    static const uint32_t COLOURS[] = {0, 0xff404040, 0xff808080, 0x80ffffff, 0x808080ff, 0x8080ff80};
    // The bounds test comes first, so a state of 6 or more gives 0 just as state 0 does.
    return state < sizeof(COLOURS) / sizeof(COLOURS[0]) ? COLOURS[state] : 0;
}

// The class question is answered without an instance. The range test relies on the four target
// messages having consecutive numbers; a new one must be added inside that range to reach Message.
int GmCoreActionMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_INFO)
        return UiCtlAnswerClass(p1, CtlDefProc, 0);
    if (hdr->msgId >= GM_CORE_ACTION_MENU_MSG_AGENT && hdr->msgId <= GM_CORE_ACTION_MENU_MSG_ID_B) {
        UiCtlInstance::Ptr<CGmCoreActionMenu>(*hdr)->Message(hdr->msgId, p1);
        return 0;
    }
    return UiCtlInstanceProc<CGmCoreActionMenu>(hdr, p1, p2);
}
