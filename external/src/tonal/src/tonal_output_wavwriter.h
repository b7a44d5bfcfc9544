#pragma once

#include "external/src/tonal/src/tonal_output.h"

namespace tonal {

// Writes the mix to a RIFF/WAVE file, one block per system update.
OutputDescription* OutputWavWriterGetDescription();

}  // namespace tonal
