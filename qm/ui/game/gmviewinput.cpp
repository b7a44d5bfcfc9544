// The world's clicks and the selection requests: a left click picks the
// agent under the cursor and asks for its selection (a double click acts),
// a click on nothing walks to the ground; a selected agent of the own side
// is reported to the game server, and the world action follows unless the
// request only selects. Clicks that find no action add to the click
// pressure, which a hint answers on missions whose players must learn to
// click their targets.
#include "qm/ui/game/gmviewinput.h"

#include <cmath>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcli.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmapi.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmviewdlg.h"
#include "qm/ui/game/gmviewinputint.h"
#include "qm/ui/game/gmviewinputtest.h"
#include "qm/ui/game/gmwalk.h"

namespace {

// The observing filter is the playing one without bit 0x02000000, so a pick while observing passes
// over what that bit stands for and the rest stays the same.
const uint32_t PICK_FILTER = 0x060026DB, PICK_FILTER_OBSERVING = 0x040026DB;
const uint32_t PICK_FILTER_CHARACTER = 219;
// All three low modifier bits must be down together; ClickLeft compares the masked value with 7
// and does not accept just one of them.
const unsigned MODIFIERS_CAMERA_PICK = 7;
// A mouse message names the button that changed by index and the buttons now down by mask; the
// mask bit is 1 shifted left by the index.
const unsigned BUTTON_INDEX_LEFT = 0, BUTTON_INDEX_1 = 1, BUTTON_INDEX_2 = 2;
const unsigned HELD_LEFT = 0x1, HELD_1 = 0x2, HELD_2 = 0x4;
const uint32_t CHAR_FLAG_DEAD = 0x10;
const unsigned MISSION_KIND_CLICK_HINT_A = 7, MISSION_KIND_CLICK_HINT_B = 11;
const uint32_t MISSION_FLAG_NO_CLICK_HINT = 0x40000;
const unsigned MISSION_NO_WALK = 467;
const float CLICK_PRESSURE_HINT = 5;
const unsigned HINT_CODE = 95;
const UiMsgHint CLICK_HINT = {0x10000000, 2243, 0, 15000, 18};
const unsigned CALL_TARGET_DEAD = 0, CALL_TARGET = 10;

// The pointer is kept, not a copy of the table, so the table must live as long as it is installed.
// Null until then, and each entry may be null too, hence the double tests at every call.
const GmViewInputHooks* s_hooks = nullptr;
FPickProc s_pickProc = nullptr;

bool Suppressed() {
    return (GmViewGetFlags() & GMVIEW_FLAG_SUPPRESS) != 0;
}

bool Dead(AgentId agent) {
    return (AvCharGetFlags(agent) & CHAR_FLAG_DEAD) != 0;
}

AgentId Pick(uint32_t filter, const float point[2]) {
    return s_pickProc ? s_pickProc(filter, point) : AvPick(filter, point);
}

// The mission's client record, when the client plays one.
const ConstMissionClientData* Mission() {
    // The mission number is checked before it indexes the client data, so callers must be ready
    // for null.
    const unsigned mission = MissionCliGetMission();
    return mission < MISSIONS ? &ConstMissionGetClientData(mission) : nullptr;
}

// Answers 0 to 5 for an action or GMVIEW_ACTION_NONE. The view flags and the controlled character
// are tested before the hook is asked, so actionKind never sees an agent refused here.
unsigned ActionKind(AgentId agent, bool basic, bool single) {
    if (Suppressed() || (single && (GmViewGetFlags() & GMVIEW_FLAG_SINGLE_CLICK_IDLE)))
        return GMVIEW_ACTION_NONE;
    const AgentId controlled = CharCliAgentGetControlled();
    if (!controlled || Dead(controlled) || agent == controlled)
        return GMVIEW_ACTION_NONE;
    // A single click on a character of allegiance 1, 2, 4 or 5 only selects it; a double click or
    // a key still goes on to the hook.
    if (single && AvGetType(agent) == AV_TYPE_CHAR) {
        const unsigned state = AvCharGetAllegiance(agent);
        if (state == 1 || state == 2 || state == 4 || state == 5)
            return GMVIEW_ACTION_NONE;
    }
    if (!s_hooks || !s_hooks->actionKind) {
        LogPrintf(LOG_INFO, "GmView: no world action for agent %u", agent);
        return GMVIEW_ACTION_NONE;
    }
    const unsigned kind = s_hooks->actionKind(agent);
    // Basic keeps kinds 1 and 4 and turns the other acting kinds into 1: 3 becomes 1, 4 stays 4. A
    // kind above 5, such as GMVIEW_ACTION_NONE, passes unchanged, so narrowing never invents an
    // action.
    if (!basic || kind > 5)
        return kind;
    return kind == 1 || kind == 4 ? kind : 1;
}

// Clicks that found no action on a mission that teaches clicking.
void AddClickPressure() {
    const ConstMissionClientData* mission = Mission();
    if (!mission || (mission->words[CONST_MISSION_WORD_FLAGS] & MISSION_FLAG_NO_CLICK_HINT))
        return;
    const unsigned kind = mission->words[CONST_MISSION_WORD_KIND];
    if (kind != MISSION_KIND_CLICK_HINT_A && kind != MISSION_KIND_CLICK_HINT_B)
        return;
    // A reference into the view's shared state, so the count lasts between calls. From 0, four
    // calls return early and the fifth reaches 5 and gives the hint.
    float& pressure = IGmView().clickPressure;
    pressure += 1;
    if (pressure < CLICK_PRESSURE_HINT)
        return;
    // A hint control hidden by the customize setting keeps the hint back, yet the pressure still
    // returns to 0 below, so the count starts over either way.
    if (!(IGmView().hidden[HINT_CODE] & (1u << GMVIEW_SHOW_CUSTOMIZE))) {
        UiMsgHint hint = CLICK_HINT;
        FrameBroadcast(UI_MSG_HINT, &hint, sizeof(hint));
    }
    pressure = 0;
}

// The selection told to the game server: the agent's player when it is of
// the own side, else the agent when it is.
void Report(AgentId agent, uint32_t player) {
    // Suppression stops only the message to the server; the callers have already set the local
    // target. At most one message goes out, the player's taking precedence over the agent's.
    if (Suppressed())
        return;
    if (!player)
        player = CharCliAgentGetPlayer(agent);
    if (GmIsOwnSidePlayer(player))
        CharCliSendSelectPlayer(player);
    else if (GmIsOwnSideAgent(agent))
        CharCliSendSelectAgent(agent);
}

// For the player message the agent field holds a player number, which has to be turned into an
// agent before the common part below can use it.
void OnSelectRequest(unsigned msgId, const UiMsgGameSelect& m) {
    AgentId agent = m.agent;
    if (msgId == UI_MSG_GAME_SELECT_PLAYER) {
        agent = CharCliPlayerGetAgent(m.agent);
        GmViewSelectPlayer(agent, m.agent);
    } else {
        if (AvValidate(agent))
            AvSelectSetTarget(agent);
        Report(agent, 0);
    }
    if (!AvValidate(agent))
        return;
    if (m.selectFlags & UiMsgGameSelect::FLAG_DUE_TO_CLICK)
        GmCamNoteClickSelect();
    if (GmViewGetFlags() & GMVIEW_FLAG_EXAMINE)
        GmViewExamine();
    // GmViewSelect asserts that FLAG_NO_INTERACT is absent, so requests that only select must be
    // held back here.
    if (!(m.selectFlags & UiMsgGameSelect::FLAG_NO_INTERACT))
        GmViewSelect(agent, false, m.selectFlags);
}

void CloseVendorDialogs(FrameId view) {
    GmViewOpenDialog(view, DLG_VENDOR, false, 0);
    GmViewOpenDialog(view, DLG_VENDOR_NPC_INTERACT, false, 0);
}

// The click is tried as a camera pick, then as an agent pick, then as a walk, and the first that
// applies ends it. Closing the vendor dialogs and giving up the focus come first, so they happen
// even when nothing is hit.
void ClickLeft(FrameId view, const FrameMsgMouse& m, bool observing) {
    CloseVendorDialogs(view);
    FrameSetFocus(0);
    const float point[2] = {m.x, m.y};
    if ((m.modifiers & MODIFIERS_CAMERA_PICK) == MODIFIERS_CAMERA_PICK && s_hooks && s_hooks->missionFlag2 &&
        s_hooks->missionFlag2()) {
        if (const AgentId agent = Pick(PICK_FILTER_CHARACTER, point); AvValidate(agent))
            GmCamSetTarget(agent);
        // The camera pick uses up the click even if no character was under the cursor, so a miss
        // does not start a walk.
        return;
    }
    if (const AgentId agent = Pick(observing ? PICK_FILTER_OBSERVING : PICK_FILTER, point); AvValidate(agent)) {
        // 3 is FLAG_DBL_CLICK with FLAG_DUE_TO_CLICK, 2 the latter alone. The broadcast comes back
        // to this view through GmViewInputMessage, so clicks and other selection requests share
        // OnSelectRequest.
        UiMsgGameSelect select = {m.doubleClick & 1 ? 3u : 2u, agent};
        FrameBroadcast(UI_MSG_GAME_SELECT, &select, sizeof(select));
        return;
    }
    if (observing || Suppressed() || (GmViewGetFlags() & GMVIEW_FLAG_NO_GROUND_WALK) ||
        MissionCliGetMission() == MISSION_NO_WALK)
        return;
    GmCamNoteSelect();
    GmWalkClickGround(point);
}

}  // namespace

void GmViewInputSetHooks(const GmViewInputHooks* hooks) {
    s_hooks = hooks;
}

const GmViewInputHooks* IGmViewInputHooks() {
    return s_hooks;
}

void GmViewInputTestSetPick(FPickProc proc) {
    s_pickProc = proc;
}

void GmViewInputCreate(FrameId view) {
    FrameRegisterBroadcast(view, UI_MSG_GAME_SELECT);
    FrameRegisterBroadcast(view, UI_MSG_GAME_SELECT_PLAYER);
}

bool GmViewInputMessage(FrameId view, unsigned msgId, void* data) {
    switch (msgId) {
    case UI_MSG_GAME_SELECT:
    case UI_MSG_GAME_SELECT_PLAYER:
        // A request without data is still answered as handled, so it does not fall through to the
        // drag messages.
        if (data)
            OnSelectRequest(msgId, *(const UiMsgGameSelect*)data);
        return true;
    default: return GmViewDragMessage(view, msgId, data);
    }
}

void GmViewOnMouseButton(FrameId view, const FrameMsgMouse& m) {
    if ((GmViewGetFlags() & GMVIEW_FLAG_WORLD_MAP_FULL) || AvIsCinematic())
        return;
    const bool observing = MissionCliIsObserver();
    // Dragging starts with the first of the two buttons: index 1 with state 0x2 sets the mode,
    // then index 2 with state 0x6 does not set it again.
    if ((m.button == BUTTON_INDEX_1 && !(m.buttonState & HELD_2)) ||
        (m.button == BUTTON_INDEX_2 && !(m.buttonState & HELD_1)))
        GmCamSetMode(CAM_MODE_DRAG, 1);
    // Left must be the only button down for a click, and the position must be finite before it
    // reaches the picks. With another button also held, the left press begins a cursor walk
    // instead.
    if (m.button == BUTTON_INDEX_LEFT && m.buttonState == HELD_LEFT && std::isfinite(m.x) && std::isfinite(m.y)) {
        ClickLeft(view, m, observing);
    } else if (m.button == BUTTON_INDEX_LEFT && (m.buttonState & ~HELD_LEFT) && !observing) {
        CloseVendorDialogs(view);
        GmWalkBeginCursorWalk();
    }
    if (!observing)
        GmWalkButtonsChanged(m.buttonState, true);
}

void GmViewSelect(AgentId agent, bool basic, uint32_t selectFlags) {
    ASSERT_TEXT(!(selectFlags & UiMsgGameSelect::FLAG_NO_INTERACT), "!(selectFlags & UiMsgGameSelect::FLAG_NO_INTERACT)");
    ASSERT_TEXT(!((selectFlags & UiMsgGameSelect::FLAG_DBL_CLICK) && !(selectFlags & UiMsgGameSelect::FLAG_DUE_TO_CLICK)),
                "!( (selectFlags & UiMsgGameSelect::FLAG_DBL_CLICK) && !(selectFlags & UiMsgGameSelect::FLAG_DUE_TO_CLICK) )");
    // True for FLAG_DUE_TO_CLICK without FLAG_DBL_CLICK. Key commands pass flags 0, so they count
    // as not single and act as a double click does.
    const bool single = (selectFlags & 3) == UiMsgGameSelect::FLAG_DUE_TO_CLICK;
    if (!AvValidate(agent) || MissionCliIsObserver())
        return;
    const unsigned kind = ActionKind(agent, basic, single);
    // Only a single click stops here. Without an action, a double click or a key must still get as
    // far as the report key's test, since a target can be called that cannot be acted on.
    if (kind == GMVIEW_ACTION_NONE && single)
        return;
    // A double click or a key with the report key held tells the party of the
    // target instead of acting on it.
    if (!single && s_hooks && s_hooks->reportKeyDown && s_hooks->reportKeyDown()) {
        const bool deadCharacter = AvGetType(agent) == AV_TYPE_CHAR && Dead(agent);
        if (s_hooks->callTarget)
            s_hooks->callTarget(deadCharacter ? CALL_TARGET_DEAD : CALL_TARGET, agent);
        return;
    }
    if (kind == GMVIEW_ACTION_NONE)
        return;
    // Kind 0 counts towards the click hint and is still performed below; GMVIEW_ACTION_NONE is 6
    // and has already returned.
    if (kind == 0)
        AddClickPressure();
    if (selectFlags & UiMsgGameSelect::FLAG_DUE_TO_CLICK)
        GmCamNoteSelect();
    if (s_hooks && s_hooks->actionPerform)
        s_hooks->actionPerform(kind, agent, single);
}

void GmViewSelectPlayer(AgentId agent, uint32_t player) {
    if (!player)
        player = CharCliAgentGetPlayer(agent);
    if (AvValidate(agent))
        AvSelectSetTarget(agent);
    Report(agent, player);
}
