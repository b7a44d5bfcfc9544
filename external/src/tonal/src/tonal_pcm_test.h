// What the PCM kernels offer tests.
#pragma once

namespace tonal {

// The scalar members forced; or the eight-lane members alone turned off, to
// run the narrower ones over whole blocks.
void PcmForceScalar(bool force);
void PcmForceNoAvx2(bool force);

}  // namespace tonal
