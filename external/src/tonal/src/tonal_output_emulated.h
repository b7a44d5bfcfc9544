#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

class ChannelPool;

// A voice that makes no sound: it keeps the play position by the clock so a
// virtual channel is where it should be when it is heard again, and keeps a
// silent head unit so the channel's effects stay attached.
class ChannelEmulated : public ChannelReal {
public:
    TonalResult init(int32_t poolIndex, SystemI* owner, Output* from, DSPI* templateUnit) override;
    TonalResult setChannelGroup(ChannelGroupI* from, ChannelGroupI* to) override;
    TonalResult close() override;
    TonalResult prepareSound(SoundI* played) override;
    TonalResult timedUpdate(uint32_t milliseconds) override;
    TonalResult stopEx(bool release, bool playCount, bool immediate) override;
    TonalResult stop(bool release, bool playCount) override { return stopEx(release, playCount, false); }
    bool isVirtual() const override { return true; }
    DSPI* head() const override { return headUnit; }

    DSPI* headUnit = nullptr;
};

// The output of the emulated voices: one per channel slot of the system.
class OutputEmulated {
public:
    static TonalResult Create(SystemI* system, int32_t count, OutputEmulated** out);
    void release();
    // One voice for a play, or RESULT_CHANNEL_ALLOC.
    TonalResult take(ChannelReal** voice);

    Output output;
    ChannelPool* pool = nullptr;
    ChannelEmulated* channels = nullptr;
    int32_t count = 0;
};

}  // namespace tonal
