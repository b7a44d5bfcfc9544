#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_link.h"
#include "external/src/tonal/src/tonal_result.h"

namespace tonal {

class ChannelGroupI;
class SystemI;

// Channel handles: system id in bits 28..31, slot in 16..27, reuse count in 0..15.
using TonalChannel = uint32_t;

constexpr TonalChannel ChannelHandle(int32_t systemId, int32_t index, uint32_t count) {
    return (uint32_t(systemId) << 28) | ((uint32_t(index) & 0xfff) << 16) | (count & 0xffff);
}

// One channel slot of a system. What plays on it arrives with the channels'
// own parts; until then no slot has a real channel behind it.
class ChannelI {
public:
    void construct(int32_t slot, SystemI* owner);
    TonalResult stop();
    // What a channel group asks of its channels when its settings change:
    // send the own value again, which the mixer multiplies with the group's.
    TonalResult updateVolume(bool force);
    TonalResult updateFrequency();
    TonalResult updatePaused();
    TonalResult updateMute();

    ChannelI* next = nullptr;
    ChannelI* prev = nullptr;
    SystemI* system = nullptr;
    int32_t index = 0;
    TonalChannel handle = 0;  // the full handle of the current play
    void* realChannel = nullptr;
    ChannelGroupI* group = nullptr;
    TonalLink groupLink = {};  // in the group's channels
    void* extra = nullptr;  // freed with the channel array
};

}  // namespace tonal
