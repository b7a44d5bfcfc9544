// The party window's title: "Party" with the key that toggles it on a game
// map; while a party is being formed in an outpost, the party's size against
// the mission's limit.
#include "engine/text/text.h"
#include "qm/const/constmission.h"
#include "qm/mission/cli/missioncli.h"
#include "qm/ui/game/party/ptform.h"
#include "qm/ui/game/party/ptint.h"
#include "qm/ui/game/party/ptsearchint.h"
#include "qm/ui/ui.h"
#include "qm/ui/uiwindow.h"

namespace {

const unsigned TEXT_PARTY = 1207, TEXT_PARTY_SIZE = 52068;
const unsigned KEY_PARTY_WINDOW = 191;

}  // namespace

void PtWindowTitle(FrameId window) {
    const wchar_t* title = nullptr;
    if (FrameGetChild(window, PT_CHILD_FORMATION)) {
        const ConstMissionClientData* mission = PtSearchMission();
        const TextParam params[] = {{TEXT_PARAM_NUM1, PtUtilGetPartySize(PARTY_OWN)},
                                    {TEXT_PARAM_NUM1 + 1, mission ? PtSearchMissionPartyLimit(*mission) : 0},
                                    {}};
        title = TextEncodeParams(TEXT_PARTY_SIZE, params);
    }
    FrameSetTitle(window, title ? title : TextEncodeId(TEXT_PARTY));
    // The caption names the key of the window's command; a command without
    // a key leaves the caption's key as it was.
    if (MissionCliGetMap() == MISSION_MAP_GAME)
        UiWindowSetCaption(window, UI_TEXT_NONE, KEY_PARTY_WINDOW);
}
