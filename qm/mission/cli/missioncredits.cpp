// The credits' message, in a table of its own on the game connection.
#include "qm/mission/cli/missioncredits.h"

#include <iterator>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"

namespace {

using msgfield::V;

// Word 0 holds the message's number, so the chapter is word 1. Chapters 0 to 5 are broadcast; 6
// and up are logged and dropped, and the result is 1 either way.
int OnCredits(const void* msg, uintptr_t) {
    uint32_t chapter = ((const uint32_t*)msg)[1];
    if (chapter >= MISSION_CREDITS_CHAPTERS) {
        LogPrintf(LOG_ERROR, "MissionCli: credits of chapter %u refused", chapter);
        return 1;
    }
    FrameBroadcast(UI_MSG_MISSION_CREDITS, &chapter, sizeof chapter);
    return 1;
}

const uint32_t sCredits[] = {MISSION_S_CREDITS, V};
const MsgRecvDef s_missioncreditsRecvs[] = {{sCredits, (unsigned)std::size(sCredits), OnCredits}};

}  // namespace

// The table is static, so the pointer stays valid after the call.
const MsgRecvDef* MissionCliCreditsChannelGetRecvDefs(unsigned* count) {
    *count = (unsigned)std::size(s_missioncreditsRecvs);
    return s_missioncreditsRecvs;
}
