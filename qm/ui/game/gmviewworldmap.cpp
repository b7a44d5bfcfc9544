// The game view's world view overlay (child 133): made on first showing,
// faded in over 0.3 s, then open with the HUD hidden; hidden by the toggle
// or by its own close notification, fading out over 0.3 s.
#include "base/rtl/log.h"
#include "engine/frame/frmdraw.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/gmviewint.h"
#include "qm/ui/game/mapwindow/gmmapworld.h"

namespace {

// The state is kept in the map frame's user data, so it lives and goes with the frame. No frame at
// all means closed.
enum : unsigned { OPENING = 0, CLOSING = 1, OPEN = 2 };
const unsigned STYLES = 0xa0, TIMER_OPENED = 1;
const float FADE_SECONDS = 0.3f;

FrameId WorldMap(FrameId view) {
    return FrameGetChild(view, GMVIEW_CHILD_WORLD_MAP);
}

unsigned State(FrameId map) {
    return (unsigned)FrameGetUserData(map);
}

void Show(FrameId view) {
    FrameId map = WorldMap(view);
    // Only a missing map or one that is closing gets past this. A closing map is reused and opened
    // again rather than made a second time.
    if (map && (State(map) == OPENING || State(map) == OPEN))
        return;
    if (!map) {
        const unsigned mission = MissionCliGetMission();
        // The mission number is checked before it indexes the table; one out of range gives world
        // 0.
        const uintptr_t world = mission < MISSIONS ? ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_KIND] : 0;
        map = FrameCreate(view, STYLES, GMVIEW_CHILD_WORLD_MAP, GmMapWorldProc, world);
        GmViewPlaceWorldMap(view);
        // A new frame starts transparent, so it does not flash at full opacity before the fade.
        FrameSetOpacity(map, 0);
    }
    FrameSetUserData(map, OPENING);
    FrameFadeOpacity(map, 0, 1, FADE_SECONDS, 0);
    // The timer sits on the view, not on the map, and lasts as long as the fade. Its end moves the
    // map from OPENING to OPEN.
    FrameSetTimer(view, TIMER_OPENED, FADE_SECONDS);
    FrameSendMsg(map, GM_MAP_WORLD_MSG_OPEN, (void*)1, nullptr);
    LogPrintf(LOG_INFO, "GmView: world view opening");
}

}  // namespace

void GmViewHideWorldMap(FrameId view) {
    const FrameId map = WorldMap(view);
    if (!map)
        return;
    // Hidden during the fade in, the map must not be declared open by the timer still pending.
    if (State(map) == OPENING)
        FrameKillTimer(view, TIMER_OPENED);
    // The HUD is hidden only once the map is OPEN, so only then are the flag and the HUD restored.
    if (State(map) == OPEN) {
        IGmView().flags &= ~GMVIEW_FLAG_WORLD_MAP_FULL;
        GmViewSetHudShown(view, GMVIEW_SHOW_WORLD_MAP, true);
    }
    FrameSendMsg(map, GM_MAP_WORLD_MSG_OPEN, nullptr, nullptr);
    FrameSetUserData(map, CLOSING);
    FrameFadeOpacity(map, 1, 0, FADE_SECONDS, 1);
    LogPrintf(LOG_INFO, "GmView: world view closing");
}

// A map that is fading out counts as hidden, so toggling it shows it again.
void GmViewToggleWorldMap(FrameId view) {
    const FrameId map = WorldMap(view);
    if (map && State(map) != CLOSING)
        GmViewHideWorldMap(view);
    else
        Show(view);
}

void GmViewWorldMapTimer(FrameId view, unsigned code) {
    const FrameId map = WorldMap(view);
    // Other timers of the view and a map that has left OPENING in the meantime are ignored.
    if (code != TIMER_OPENED || !map || State(map) != OPENING)
        return;
    FrameSetUserData(map, OPEN);
    IGmView().flags |= GMVIEW_FLAG_WORLD_MAP_FULL;
    GmViewSetHudShown(view, GMVIEW_SHOW_WORLD_MAP, false);
    LogPrintf(LOG_INFO, "GmView: world view open");
}

// A map still fading in or already fading out does not count as open, and neither does a view
// without a frame.
bool GmViewIsWorldMapOpen() {
    const FrameId view = IGmView().frame;
    const FrameId map = view ? WorldMap(view) : 0;
    return map && State(map) == OPEN;
}

// Does nothing while there is no map, so it can be called regardless of the overlay's state.
void GmViewPlaceWorldMap(FrameId view) {
    if (const FrameId map = WorldMap(view))
        FrameSetRect(map, {0, 0}, {IGmView().viewSize[0], IGmView().viewSize[1]});
}
