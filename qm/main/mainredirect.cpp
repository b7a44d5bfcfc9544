#include "qm/main/mainredirect.h"

#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "qm/net/cli/netcliapi.h"
#include "qm/ui/uigame.h"

namespace {

// Before the frame system hands results to the screens.
const int RESULT_PRIORITY = 1000;
const unsigned MISSION_DEFAULT = 0;

bool s_started;
bool s_waiting;
bool s_transferring;
bool s_home;  // the request is creation's

void Fail(uint32_t error, const NetAddress& server) {
    UiConnectionResult failed = {};
    failed.code = error;
    failed.server = server;
    FrameBroadcast(UI_MSG_CONNECTION_RESULT, &failed, sizeof(failed));
}

void OnGameRequest(const NetCliGameRequestResult& result) {
    LogPrintf(LOG_INFO, "Client: game request answered (%u)", result.error);
    if (result.error)
        return Fail(result.error, result.serverAddress);
    if (s_home) {
        // Creation's session: its answer's map kind names it to the game server.
        s_transferring = true;
        NetCliTransferToGame(result.mapKind, result.value1, result.serverAddress, 0, 0, 0);
        return;
    }
    // The mission, the backdrop flag (no map is loaded) and the download tracking.
    LogPrintf(LOG_INFO, "Client: loading begins");
    uint32_t words[3] = {MISSION_DEFAULT, 0, 0};
    FrameBroadcast(UI_MSG_LOADING_BEGINS, words, sizeof(words));
    // The game server the answer names: the map's entry comes on its connection.
    s_transferring = true;
    NetCliTransferToGame(result.mapKind, result.value1, result.serverAddress, 0, 0, 0);
}

void OnTransfer(const NetCliTransferResult& result) {
    LogPrintf(LOG_INFO, "Client: game server %s (%u)", result.error ? "not reached" : "reached", result.error);
    if (result.error)
        Fail(result.error, result.serverAddress);
}

template <class T>
bool Read(const EventHdr* hdr, const void* data, unsigned code, T* out) {
    EventPostedData posted;
    if (hdr->bytes < sizeof(posted))
        return false;
    memcpy(&posted, data, sizeof(posted));
    if (posted.code != code || posted.bytes < sizeof(T) || posted.bytes != hdr->bytes - sizeof(posted))
        return false;
    memcpy(out, (const uint8_t*)data + sizeof(posted), sizeof(T));
    return true;
}

void OnPosted(const EventHdr* hdr, const void* data) {
    NetCliGameRequestResult request;
    NetCliTransferResult transfer;
    uint32_t error;
    if (s_waiting && Read(hdr, data, NETCLI_RESULT_REQUEST_GAME, &request)) {
        s_waiting = false;
        OnGameRequest(request);
    } else if (s_transferring && Read(hdr, data, NETCLI_RESULT_TRANSFER, &transfer)) {
        s_transferring = false;
        OnTransfer(transfer);
    } else if (Read(hdr, data, NETCLI_RESULT_GAME_CLOSED, &error)) {
        LogPrintf(LOG_INFO, "Client: the game server's connection closed (%u)", error);
        // The connection a transfer let go of (creation's session, as its new
        // character goes to play) is not the end of the game being loaded.
        if (s_transferring && error == NETCLI_ERROR_CANCELLED)
            return;
        // A close the client asked for (a logout) has left the game already.
        const unsigned state = UiGetState();
        if (state == UI_STATE_LOADING || state == UI_STATE_GAME || state == UI_STATE_GAME_LEAVING)
            FrameBroadcast(UI_MSG_GAME_LEFT, &error, sizeof(error));
    }
}

}  // namespace

void MainRedirectStart() {
    ASSERT(!s_started);
    s_started = true;
    s_waiting = false;
    s_transferring = false;
    s_home = false;
    EventRegisterHandler(EVENT_POSTED, OnPosted, RESULT_PRIORITY);
}

void MainRedirectStop() {
    if (!s_started)
        return;
    s_started = false;
    EventUnregisterHandler(EVENT_POSTED, OnPosted);
}

void MainRedirect(const UiGameRequest* request) {
    ASSERT(request);
    LogPrintf(LOG_INFO, "Client: game request (kind %u, mission %u)", request->kind, request->mission);
    s_waiting = true;
    s_home = false;
    NetCliRequestGameDefault();
}

void MainRedirectHome(const void* target) {
    LogPrintf(LOG_INFO, "Client: creation requested (%s)", target ? "PvP" : "roleplay");
    s_waiting = true;
    s_home = true;
    NetCliGameRequest request = {};
    request.mapKind = (int)MAIN_MAP_KIND_CREATE;
    request.value1 = target ? 1 : 0;
    request.territory = NETCLI_TERRITORY_CURRENT;
    NetCliRequestGame(request);
}
