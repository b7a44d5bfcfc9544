#pragma once

#include "external/src/tonal/src/tonal_channelreal.h"

namespace tonal {

// A voice of the software mixer that places a 3D channel around the listener
// itself: it turns the direction to the sound into speaker levels, blended
// with the channel's 2D setting by its 3D pan level.
class ChannelReal3D : public ChannelReal {
public:
    TonalResult update3D() override;
    TonalResult prepareSound(SoundI* played) override;

    float angleFromFront = 0.0f;  // degrees
};

}  // namespace tonal
