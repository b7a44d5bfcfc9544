// The equipment visibility word and its messages on the game connection.
#include "qm/char/cli/charclivisibility.h"

#include <iterator>

#include "base/os/win32/core/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/msg/msgchannel.h"
#include "qm/char/cli/charcliint.h"
#include "qm/net/cli/netcli.h"

namespace {

// Keeps the equipment visibility word, takes new values from the server and sends the player's
// changes. A received word goes through OnBits to CharCliStatSetVisibility, which checks it,
// stores it and tells the UI if it changed. A request sends bits and mask without touching the
// stored word.
enum : uint32_t {
    VISIBILITY_C_SET = 0x5d,  // bits, mask
    VISIBILITY_S_BITS = 0x430,  // the project's own: the whole bit word
};
using msgfield::V;

// A character property: it stays from map to map.
uint32_t s_visibility;

// A refused word is logged by the setter; the message still counts as handled.
int OnBits(const void* msg, uintptr_t) {
    CharCliStatSetVisibility(((const uint32_t*)msg)[1]);
    return 1;
}

const uint32_t cSet[] = {VISIBILITY_C_SET, V, V};
const uint32_t sBits[] = {VISIBILITY_S_BITS, V};
const MsgSendDef s_visibilitySends[] = {{cSet, (unsigned)std::size(cSet)}};
const MsgRecvDef s_visibilityRecvs[] = {{sBits, (unsigned)std::size(sBits), OnBits}};

}  // namespace

uint32_t CharCliStatGetVisibility() {
    return s_visibility;
}

bool CharCliStatSetVisibility(uint32_t bits) {
    // One unknown bit refuses the whole word, and the old value stays.
    if (bits & ~CHAR_VISIBILITY_BITS) {
        LogPrintf(LOG_ERROR, "CharCli: equipment visibility 0x%x refused", bits);
        return false;
    }
    const uint32_t changed = bits ^ s_visibility;
    // Stored before the broadcast, so a listener that calls CharCliStatGetVisibility sees the new
    // word. Setting the same word again succeeds without a broadcast.
    s_visibility = bits;
    if (changed) {
        uint32_t words[1] = {bits};
        FrameBroadcast(UI_MSG_EQUIP_VISIBILITY, words, sizeof(words));
    }
    return true;
}

void CharCliRequestSetEquipVisibility(uint32_t bits, uint32_t mask) {
    // bits must lie within mask: with mask 0x3, bits 0x4 fails.
    ASSERT_TEXT(!(mask & ~CHAR_VISIBILITY_BITS) && !(bits & ~mask), "(bits & mask) == bits");
    const uint32_t words[] = {VISIBILITY_C_SET, bits, mask};
    ICharCliSend(words, (unsigned)std::size(words));
}

void CharCliVisibilityChannelRegister() {
    MsgChannelRegister(NETCLI_PROTOCOL_GAME, 0, s_visibilitySends, (unsigned)std::size(s_visibilitySends), s_visibilityRecvs,
                       (unsigned)std::size(s_visibilityRecvs));
}
