#pragma once

#include "external/src/tonal/src/tonal_channelreal.h"
#include "external/src/tonal/src/tonal_speakermix.h"

namespace tonal {

// A voice of the software mixer that places a 3D channel around the listener
// itself: it turns the direction to the sound into speaker levels, blended
// with the channel's 2D setting by its 3D pan level.
class ChannelReal3D : public ChannelReal {
public:
    TonalResult update3D() override;
    TonalResult prepareSound(SoundI* played) override;

    float angleFromFront = 0.0f;  // degrees

private:
    // Speaker rows by input columns: the 2D setting's share of a 3D pan level below 1.
    void blend2D(float (*m)[SPEAKER_MIX_MAX_INPUTS], int32_t columns, float p3) const;
    // Two-channel matrix surround hears every column through its own two rows.
    void foldToTwo(float (*m)[SPEAKER_MIX_MAX_INPUTS], int32_t columns) const;
};

}  // namespace tonal
