// The game master's keys: engine keys held with Ctrl and Shift, for the
// debugging displays, the free camera, the mission starts and the chat
// commands they send. Those whose display is not in the program yet log
// that they did nothing.
#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/gr/grcloth.h"
#include "engine/map/map.h"
#include "qm/agentview/agentview.h"
#include "qm/pref/pref.h"
#include "qm/ui/game/gmcam.h"
#include "qm/ui/game/gmviewinputint.h"
#include "qm/ui/game/gmviewkeysint.h"
#include "qm/ui/game/gmwalk.h"

namespace {

const unsigned GM_MODIFIERS = 0x6;  // Ctrl and Shift
const unsigned GM_KEY_FLAGS = FRAME_KEY_PRECEDENCE | FRAME_KEY_CTRL | FRAME_KEY_SHIFT;
// Replaces GM_KEY_FLAGS while the quick toggle is held. With any modifiers allowed, letting go of
// Ctrl or Shift first does not tie the key's release to the full combination.
const unsigned GM_KEY_HELD_FLAGS = FRAME_KEY_PRECEDENCE | FRAME_KEY_ANY_MODIFIERS;  // its release arrives
const unsigned KEY_QUICK_TOGGLE = 68;
const unsigned PREF_FLAG_CONCISE_SKILLS = 50;
const unsigned MISSION_START_TYPE = 1;
const uint32_t PATH_DEBUG_COLOR = 0x60FF0000;
// Both ends are included, which makes five consecutive messages.
const unsigned SKILL_EVENTS_FIRST = 0x10000023, SKILL_EVENTS_LAST = 0x10000027;
const unsigned KEYS[] = {26, 27, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 65, 68, 69, 70, 75, 76, 79, 80, 82, 83, 84, 86, 90};

struct GmKeyState {
    // No start visited yet. From -1 a step forward gives start 0 and a step back gives the last
    // one.
    int missionStart = -1;
    bool clothOff = false;
    bool pathDebug = false;
};
// Static, so the chosen start and both switches outlive the view that received the keys.
GmKeyState s_gm;

void NotHere(unsigned key, const char what[]) {
    LogPrintf(LOG_INFO, "GmView: game master key %u: %s is not in the program", key, what);
}

// Moves through the starts in a ring. With 4 starts, a step forward from 3 gives 0 and a step back
// from 0 gives 3; an index left too high by a map with more starts also returns to 0 on a step
// forward.
void StepMissionStart(int step) {
    const unsigned count = MapGetMissionStartCount(MISSION_START_TYPE);
    if (!count)
        return;
    const int next = s_gm.missionStart + step;
    // The negative case is tested first and the count is cast to int, because in an unsigned
    // comparison -1 would look like a huge index.
    s_gm.missionStart = next < 0 ? (int)count - 1 : next >= (int)count ? 0 : next;
    GmWalkGmMoveToStart((unsigned)s_gm.missionStart);
}

// The flag is flipped first and the loop then follows its new value, so the view is registered for
// the skill events only while the log is on.
void ToggleSkillLog(FrameId view) {
    uint32_t& flags = IGmView().flags;
    flags ^= GMVIEW_FLAG_SKILL_LOG;
    for (unsigned msg = SKILL_EVENTS_FIRST; msg <= SKILL_EVENTS_LAST; ++msg) {
        if (flags & GMVIEW_FLAG_SKILL_LOG)
            FrameRegisterBroadcast(view, msg);
        else
            FrameUnregisterBroadcast(view, msg);
    }
}

}  // namespace

// Without hooks, or without this particular hook, nobody counts as a game master.
bool GmViewIsGameMaster() {
    const GmViewInputHooks* hooks = IGmViewInputHooks();
    return hooks && hooks->isGameMaster && hooks->isGameMaster();
}

void GmViewRegisterGmKeys(FrameId view) {
    for (unsigned key : KEYS)
        FrameRegisterKey(view, key, GM_KEY_FLAGS);
}

// The caller must have checked GmViewIsGameMaster, as the assertion demands. True means the key
// was consumed, which includes the keys that only log.
bool GmViewOnGmKey(FrameId view, unsigned key, unsigned modifiers) {
    ASSERT_TEXT(GmViewIsGameMaster(), "MissionCliIsGameMaster()");
    // An exact match, not a mask test: a further modifier held along with Ctrl and Shift makes the
    // key fall through.
    if (modifiers != GM_MODIFIERS)
        return false;
    switch (key) {
    case 26: StepMissionStart(-1); break;
    case 27: StepMissionStart(1); break;
    case 33: NotHere(key, "the map's visibility debugging"); break;
    case 34: case 35: NotHere(key, "the model system's debug display"); break;
    case 36: NotHere(key, "the sound debug dialog"); break;
    case 37: NotHere(key, "the text debug window"); break;
    case 38: NotHere(key, "the screen effects' cycle"); break;
    case 39: MapPropsDrawDebug(); break;
    case 40:
        s_gm.clothOff = !s_gm.clothOff;
        GrClothSetEnabled(!s_gm.clothOff);
        break;
    case 41: GmViewSendChat(L"/.write"); break;
    case 42: NotHere(key, "the prop intersection test"); break;
    case 65: AvSaveLog(L"AvError.log"); break;
    case KEY_QUICK_TOGGLE:
        // Repeated key-down messages while the key is held stop here; without this each one would
        // flip the preference again.
        if (IGmView().flags & GMVIEW_FLAG_QUICK_TOGGLE)
            break;
        LogPrintf(LOG_INFO, "Engaging quick-toggle of concise skill descriptions.");
        PrefSetFlag(PREF_FLAG_CONCISE_SKILLS, !PrefGetFlag(PREF_FLAG_CONCISE_SKILLS));
        IGmView().flags |= GMVIEW_FLAG_QUICK_TOGGLE;
        // The flags must be those the key was registered with. The swap is what lets
        // GmViewOnGmKeyUp see the release.
        FrameUnregisterKey(view, key, GM_KEY_FLAGS);
        FrameRegisterKey(view, key, GM_KEY_HELD_FLAGS);
        break;
    case 69: break;
    case 70:
        GmCamSetMode(CAM_MODE_FREE, !GmCamGetModeFlag(CAM_MODE_FREE));
        // The keys are registered again only after the camera mode has changed, so
        // GmViewRegisterKeys runs with the new mode in force.
        FrameUnregisterAllKeys(view);
        GmViewRegisterKeys(view);
        break;
    case 75: NotHere(key, "the terrain textures' flush"); break;
    case 76: ToggleSkillLog(view); break;
    case 79: NotHere(key, "the path tile map"); break;
    case 80:
        s_gm.pathDebug = !s_gm.pathDebug;
        MapPathDrawDebug(s_gm.pathDebug ? PATH_DEBUG_COLOR : 0);
        break;
    case 83: AgentResyncAll(); break;
    case 84: GmWalkGmMoveToCursor(IGmView().cursor); break;
    case 86: NotHere(key, "the occluder debugging"); break;
    case 90: GmViewSendChat(L"/.hotkey 1 4"); break;
    default: return false;
    }
    return true;
}

// Ends what key 68 began. The flag decides, not the modifiers, so a release without an engaged
// toggle returns false and changes nothing.
bool GmViewOnGmKeyUp(FrameId view, unsigned key) {
    if (key != KEY_QUICK_TOGGLE || !(IGmView().flags & GMVIEW_FLAG_QUICK_TOGGLE) || !GmViewIsGameMaster())
        return false;
    LogPrintf(LOG_INFO, "Disengaging quick-toggle of concise skill descriptions.");
    // A second flip undoes the first, off to on to off, as long as nothing else has changed the
    // preference in between.
    PrefSetFlag(PREF_FLAG_CONCISE_SKILLS, !PrefGetFlag(PREF_FLAG_CONCISE_SKILLS));
    IGmView().flags &= ~GMVIEW_FLAG_QUICK_TOGGLE;
    // The reverse of the swap made on key down, so the next press needs Ctrl and Shift again.
    FrameUnregisterKey(view, key, GM_KEY_HELD_FLAGS);
    FrameRegisterKey(view, key, GM_KEY_FLAGS);
    return true;
}
