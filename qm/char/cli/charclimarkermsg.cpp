// The map markers as the services send them: a marker placed or changed,
// and a marker taken away; each raises the marker's notification.
#include <cstring>
#include <iterator>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcli.h"
#include "qm/net/cli/netcli.h"

namespace {

using msgfield::V;

const uint32_t* Words(const void* msg) {
    return (const uint32_t*)((const uint8_t*)msg + 4);
}

float Float(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void Notify(uint32_t id) {
    FrameBroadcast(UI_MSG_MAP_MARKER, &id, sizeof id);
}

int OnMarker(const void* msg, uintptr_t) {
    const uint32_t* w = Words(msg);
    // The compass keeps its markers in an array by id.
    if (w[0] > CHAR_MARKER_ID_MAX) {
        LogPrintf(LOG_ERROR, "CharCli: marker %u is dropped, ids end at %u", w[0], CHAR_MARKER_ID_MAX);
        return 1;
    }
    CharCliMarker marker = {};
    marker.markerId = w[0];
    marker.x = Float(w[1]), marker.y = Float(w[2]);
    for (unsigned i = 0; i < 4; ++i)
        marker.words[i] = w[3 + i];
    if (CharCliMarkerSet(marker))  // else refused with a log line
        Notify(marker.markerId);
    return 1;
}

int OnMarkerGone(const void* msg, uintptr_t) {
    const uint32_t id = Words(msg)[0];
    CharCliMarker marker;
    if (!CharCliMarkerGet(id, &marker)) {
        LogPrintf(LOG_ERROR, "CharCli: marker %u to remove is not known", id);
        return 1;
    }
    CharCliMarkerRemove(id);
    Notify(id);
    return 1;
}

const uint32_t sMarker[] = {CHAR_S_MAP_MARKER, V, V, V, V, V, V, V};
const uint32_t sGone[] = {CHAR_S_MAP_MARKER_GONE, V};

const MsgRecvDef s_markerRecvs[] = {{sMarker, (unsigned)std::size(sMarker), OnMarker},
                              {sGone, (unsigned)std::size(sGone), OnMarkerGone}};

}  // namespace

void CharCliMarkerChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, nullptr, 0, s_markerRecvs, (unsigned)std::size(s_markerRecvs));
}
