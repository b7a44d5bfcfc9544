// The commander panels' portrait: a doll dressed in the agent's appearance
// as the character client has it (a character that is no player's shows
// its class's), taken again when the panel's agent changes.
#include "qm/char/cli/charcliagent.h"
#include "qm/ui/game/gmdoll.h"
#include "qm/ui/game/party/ptint.h"

namespace {

const unsigned PORTRAIT_STYLE = DOLL_STYLE_PLAYER_FLAG | FRAME_STYLE_NORMALISED;
const uint32_t PORTRAIT_MOUSE[3] = {0, 0, DOLL_VIEW_COMPUTED}, PORTRAIT_VIEW[2] = {DOLL_VIEW_COMPUTED, 1};

}  // namespace

FrameId PtPortraitCreate(FrameId panel, unsigned code) {
    const FrameId doll = FrameCreate(panel, PORTRAIT_STYLE, code, GmDollProc, 0, L"Portrait");
    FrameSendMsg(doll, DOLL_MSG_MOUSE, (void*)PORTRAIT_MOUSE, nullptr);
    return doll;
}

void PtPortraitShow(FrameId doll, AgentId agent) {
    if (!doll || !agent)
        return;
    const CharCliAppearanceSummary* summary = CharCliAgentGetAppearance(agent);
    const uint32_t appearance = summary ? summary->appearance : CharCliAgentGetClassData(agent).appearance;
    FrameSendMsg(doll, DOLL_MSG_APPEARANCE, (void*)(uintptr_t)appearance, nullptr);
    FrameSendMsg(doll, DOLL_MSG_VIEW, (void*)PORTRAIT_VIEW, nullptr);
}
