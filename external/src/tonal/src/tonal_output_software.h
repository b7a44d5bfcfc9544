#pragma once

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

// The internal output that owns the software-mixed voices. It is never
// registered: the system makes it at init unless the software mixer is off.
// Its voices, the software channels, are made with it (SoftwareChannelsCreate).
class OutputSoftware : public Output {
public:
    static TonalResult Create(SystemI* system, OutputSoftware** out);
};

}  // namespace tonal
