#pragma once

#include <cstdint>

#include "external/src/tonal/win32/src/tonal_result.h"

namespace tonal {

class ChannelReal;
class DSPI;
class Output;
class SystemI;

// The voices an output offers, handed out by their state bits.
class ChannelPool {
public:
    TonalResult init(SystemI* owner, Output* from, int32_t count);
    // Releases every voice and the pool itself.
    void release();
    TonalResult getCount(int32_t* count) const;
    TonalResult setChannel(int32_t at, ChannelReal* channel, DSPI* templateUnit);
    TonalResult getChannel(int32_t at, ChannelReal** channel) const;
    // `wanted` voices from any index (-1) or the one at `at`; all or none.
    TonalResult allocate(ChannelReal** out, int32_t at, int32_t wanted, int32_t* found, bool allowReserved);

    int32_t count = 0;
    int32_t secondCount = 0;
    SystemI* system = nullptr;
    Output* output = nullptr;
    ChannelReal** channels = nullptr;
};

TonalResult ChannelPoolCreate(SystemI* system, Output* output, int32_t count, ChannelPool** pool);

}  // namespace tonal
