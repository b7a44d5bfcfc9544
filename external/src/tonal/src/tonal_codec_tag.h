#pragma once

#include "external/src/tonal/src/tonal_codec.h"

namespace tonal {

// Offered every file first: collects its ID3v1/ID3v2 tags, moves the file's
// start past the leading ones, and never accepts the file.
CodecDescription* CodecTagGetDescription();

}  // namespace tonal
