// The stand-in game server's screen effects on the player's view, in the
// layout the stand-in knows of them (32-bit id, then the fields), and the
// effects a test asks for, sent once the player is in the map.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/standin/siauth.h"
#include "tools/standin/sicodec.h"
#include "tools/standin/siserver.h"

namespace standin {

// The message's definition, added to the game server's table.
void AddScreenDefs(Defs* defs);

MsgBuilder ScreenEffect(uint32_t kind, float strength);  // 0x1e8: kinds 0..3, strength 0 ends them

struct ScreenEffectAsk {
    uint32_t kind;
    float strength;
};

// The effects asked for, in order, each sent once by the first Send after it.
class ScreenEffects {
public:
    void Ask(const ScreenEffectAsk& effect) { m_asked.push_back(effect); }
    // The number sent.
    unsigned Send(Conn* conn);

private:
    std::vector<ScreenEffectAsk> m_asked;
};

}  // namespace standin
