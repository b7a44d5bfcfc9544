#pragma once

#include "external/src/tonal/src/tonal_codec.h"

namespace tonal {

// Headerless PCM whose format the caller gives.
CodecDescription* CodecRawGetDescription();
// Sounds the caller fills itself: a format and a length, no bytes.
CodecDescription* CodecUserGetDescription();

}  // namespace tonal
