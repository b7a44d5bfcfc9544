// The mission channel's requests.
#include <cstring>

#include "base/os/win32/core/ederror.h"
#include "engine/agent/agent.h"
#include "net/msg/msgconn.h"
#include "qm/mission/cli/missioncli.h"

// Packs a character's name and two value words into one fixed-size request and sends it if there
// is a connection; otherwise the request is dropped.
void MissionCliRequestCreateCharacter(const wchar_t name[], const uint32_t value[2]) {
    ASSERT(name && value);
    const unsigned NAME_WORDS = MISSION_CREATE_NAME_CHARS / 2;
    uint32_t words[1 + NAME_WORDS + 2] = {MISSION_C_CREATE_CHARACTER};
    // Two characters share a word, the first in the low half: "Ab" gives 0x00620041. Stopping one
    // short of the room leaves a zero terminator, since the words start zeroed.
    for (unsigned i = 0; i < MISSION_CREATE_NAME_CHARS - 1 && name[i]; ++i)
        words[1 + i / 2] |= (uint32_t)(uint16_t)name[i] << (i % 2 * 16);
    words[1 + NAME_WORDS] = value[0];
    words[2 + NAME_WORDS] = value[1];
    if (MsgConn* conn = AgentGetConnection())
        MsgConnSend(conn, (unsigned)sizeof(words), words);
}
