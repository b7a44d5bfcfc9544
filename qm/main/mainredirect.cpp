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

void OnPosted(const EventHdr* hdr, const void* data) {
    EventPostedData posted;
    if (!s_waiting || hdr->bytes < sizeof(posted))
        return;
    memcpy(&posted, data, sizeof(posted));
    if (posted.code != NETCLI_RESULT_REQUEST_GAME || posted.bytes < sizeof(NetCliGameRequestResult) ||
        posted.bytes != hdr->bytes - sizeof(posted))
        return;
    s_waiting = false;
    NetCliGameRequestResult result;
    memcpy(&result, (const uint8_t*)data + sizeof(posted), sizeof(result));
    LogPrintf(LOG_INFO, "Client: game request answered (%u)", result.error);
    if (result.error) {
        UiConnectionResult failed = {};
        failed.code = result.error;
        failed.server = result.serverAddress;
        FrameBroadcast(UI_MSG_CONNECTION_RESULT, &failed, sizeof(failed));
        return;
    }
    // The mission, the backdrop flag (no map is loaded) and the download tracking.
    LogPrintf(LOG_INFO, "Client: loading begins");
    uint32_t words[3] = {MISSION_DEFAULT, 0, 0};
    FrameBroadcast(UI_MSG_LOADING_BEGINS, words, sizeof(words));
}

}  // namespace

void MainRedirectStart() {
    ASSERT(!s_started);
    s_started = true;
    s_waiting = false;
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
    NetCliRequestGameDefault();
}
