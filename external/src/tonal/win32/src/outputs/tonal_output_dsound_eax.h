#pragma once

#include <cstdint>

#include "external/src/tonal/src/tonal_output.h"
#include "external/src/tonal/src/tonal_reverbi.h"

struct IKsPropertySet;

namespace tonal {

struct DSoundOutput;

// The EAX generation a DirectSound device answers to, newest first.
enum DSoundEaxLevel : int32_t {
    DSOUND_EAX_NONE = 0,
    DSOUND_EAX4 = 2,
    DSOUND_EAX3 = 3,
    DSOUND_EAX2 = 4,
};

// Tries one generation's property sets on the listener set; with `support` the
// bits of the listener properties that answer get and set. Mutes the room.
bool DSoundEaxProbeSet(IKsPropertySet* set, int32_t level, uint32_t* support);
// Puts back what a probe of `level` changed.
void DSoundEaxUndoSet(IKsPropertySet* set, int32_t level, uint32_t support);

// Probes EAX 4, then 3, then 2 on a probe buffer of the output's and keeps the
// first that answers (its set and probe sample); DSOUND_EAX_NONE when none does.
int32_t DSoundEaxDetect(DSoundOutput* out);
// Undoes the kept level's probe and lets its set and sample go.
void DSoundEaxRelease(DSoundOutput* out);

// The listener's reverb from the core's properties, by the output's EAX level.
TonalResult DSoundSetReverbProperties(OutputState* state, const ReverbProperties* properties);
TonalResult DSoundEaxSetListener(IKsPropertySet* set, int32_t level, uint32_t support,
                                 const ReverbProperties* properties);

// A hardware 3D channel's reverb through its buffer's property set.
TonalResult DSoundEaxSetChannel(IKsPropertySet* set, int32_t level, const ReverbChannelProperties* properties);
TonalResult DSoundEaxGetChannel(IKsPropertySet* set, int32_t level, ReverbChannelProperties* properties);

}  // namespace tonal
