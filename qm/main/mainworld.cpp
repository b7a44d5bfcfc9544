/*
 * Ties the game connection's world events to the map, the agents and their views. MainWorldStart
 * registers the channels and installs the callback table, and from then on the callbacks turn each
 * event into a frame broadcast or a change to the agent views. The UI reaches back through the
 * hook table filled in mainui.cpp, where MainWorldLoadMap builds a map with its views and
 * MainWorldLeave takes them down. Both sides share s_views, which says whether agents may have
 * views, and s_transfer, which says whether a leave keeps the connection.
 */
#include "qm/main/mainworld.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "qm/agentview/agentview.h"
#include "qm/char/cli/charcliagent.h"
#include "qm/char/cli/charclimsg.h"
#include "qm/char/cli/charcliworld.h"
#include "qm/comm/commcli.h"
#include "qm/guild/cli/guildcli.h"
#include "qm/mission/cli/missionfeatmsg.h"
#include "qm/mission/cli/missionobserve.h"
#include "qm/mission/cli/missionprogress.h"
#include "qm/mission/cli/missiontourn.h"
#include "qm/party/cli/partyclibattle.h"
#include "qm/ui/game/gmnpc.h"
#include "qm/const/constmission.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/ui.h"
#include "qm/ui/uigame.h"
#include "qm/trade/cli/tradecli.h"

namespace {

bool s_started;
bool s_views;     // the agent views live
bool s_transfer;  // the map is left for another on the same connection

void StopViews() {
    if (!s_views)
        return;
    // Lowered before the destroy, so an agent removed from here on touches no view and a second
    // call does nothing.
    s_views = false;
    AvDestroy();
}

void OnMapEnter(unsigned mission, unsigned mapKind) {
    // A map's progress records are its own.
    MissionCliClearProgress();
    const unsigned fileId = ConstMissionGetClientData(mission).words[CONST_MISSION_WORD_MAP_FILE];
    static const wchar_t DEFAULT_MAP[] = L"(null)";
    wchar_t pseudo[FILE_PSEUDO_PATH_CHARS];
    const wchar_t* path = DEFAULT_MAP;
    // Ids run from 1 to FILE_PSEUDO_PATH_IDS; 0, a mission without a file, takes the default map.
    if (fileId && fileId - 1 < FILE_PSEUDO_PATH_IDS) {
        ArchiveFileIdToPath(fileId, pseudo, FILE_PSEUDO_PATH_CHARS);
        path = pseudo;
    } else {
        LogPrintf(LOG_WARNING, "Client: mission %u names no map file (%u): the default map", mission, fileId);
    }
    uint32_t result = 0;
    // The message points at this function's own pseudo and result, so a receiver may use them only
    // during the broadcast. The result counts as a failure until a receiver writes something other
    // than 0.
    UiLoadMapMsg msg = {path, mission, mapKind, 0, 0, 0, 0, &result};
    FrameBroadcast(UI_MSG_LOAD_MAP, &msg, sizeof(msg));
    if (!result)
        LogPrintf(LOG_ERROR, "Client: the map of mission %u was not loaded", mission);
}

void OnAgentCreate(AgentId agent, uint32_t def, uint32_t defObject) {
    if (!s_views)
        return;
    // A player's character knows its player: the own one shows its fights' numbers.
    if (def == QM_AGENTDEF_CHAR)
        AvCharCreateEx(agent, defObject, CharCliAgentGetPlayer(agent));
}

void OnAgentRemove(AgentId agent) {
    // OnAgentCreate gives a view to QM_AGENTDEF_CHAR agents alone, so an agent removed here may
    // have none.
    if (s_views && AvCharExists(agent))
        AvCharRemove(agent);
}

void OnAgentInit(AgentId agent) {
    LogPrintf(LOG_INFO, "Client: the player's agent %u is ready", agent);
    FrameBroadcast(UI_MSG_AGENT_INIT_REPORTING, nullptr, 0);
}

void OnMapTransfer(unsigned mission, unsigned mapKind) {
    LogPrintf(LOG_INFO, "Client: redirected to mission %u (kind %u)", mission, mapKind);
    // The Game frame leaves the map for the loading screen; the next map's
    // entry comes on the same connection.
    s_transfer = true;
    uint32_t words[3] = {mission, 0, 0};
    FrameBroadcast(UI_MSG_LOADING_BEGINS, words, sizeof(words));
    // The flag spans just the broadcast: a MainWorldLeave run within it keeps the connection,
    // while one run later would disconnect.
    s_transfer = false;
}

const CharCliWorldHooks WORLD_HOOKS = {OnMapEnter, OnAgentCreate, OnAgentRemove, OnAgentInit, OnMapTransfer};

}  // namespace

void MainWorldStart() {
    ASSERT(!s_started);
    s_started = true;
    CharCliChannelRegister();
    CommCliChannelRegister();
    GmNpcChannelRegister();
    TradeCliChannelRegister();
    GuildCliChannelRegister();
    MissionCliTournChannelRegister();
    MissionCliProgressChannelRegister();
    MissionCliFeatChannelRegister();
    MissionCliObserveChannelRegister();
    PartyCliBattleChannelRegister();
    CharCliSetWorldHooks(&WORLD_HOOKS);
}

void MainWorldStop() {
    if (!s_started)
        return;
    MainWorldLeave();
    CharCliSetWorldHooks(nullptr);
    s_started = false;
}

unsigned MainWorldLoadMap(const UiLoadMapMsg* msg) {
    ASSERT(msg && msg->mapFile);
    StopViews();
    MapLoad(msg->mapFile, nullptr, nullptr);
    MapSetId(msg->mapId);
    float rect[4];
    MapGetRect(rect);
    // The bounds come from the new map, so they can be set only after MapLoad.
    AgentSetWorldBounds(rect);
    AvInit();
    s_views = true;
    LogPrintf(LOG_INFO, "Client: map of mission %u loaded", msg->mapId);
    return 1;
}

void MainWorldLeave() {
    // Taken before the teardown, since afterwards the map test reads false. A leave with no world
    // entered and no map, such as a second one in a row, ends without a disconnect.
    const bool inMap = CharCliWorldIsEntered() || MapIsCreated();
    const unsigned agents = AgentGetCount(), views = AvGetViewCount();
    StopViews();
    CharCliWorldLeave();
    if (MapIsCreated())
        MapDestroy();
    if (!inMap)
        return;
    // What the map held is gone: the test of a leave that leaks nothing.
    LogPrintf(LOG_INFO, "Client: map unloaded (agents %u, agent views %u, map %s) of %u agents, %u views", AgentGetCount(),
              AvGetViewCount(), MapIsCreated() ? "loaded" : "none", agents, views);
    if (s_transfer) {
        LogPrintf(LOG_INFO, "Client: map left for the next one");
        return;
    }
    NetCliDisconnectGame();
    LogPrintf(LOG_INFO, "Client: map left");
}

bool MainWorldIsMapCreated() {
    return MapIsCreated();
}
